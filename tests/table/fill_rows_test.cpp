/*
 * Runs the commands that change many cells at once (fills, Delete, Insert Row, Delete Row) on a
 * small edit setup and compares whole columns of text with the expected result. A test writes
 * column texts, selects cells or places the cursor by grid row, where row 0 is the header, and
 * calls a command. Columns are read back in model row order, which differs from the grid once
 * display_order changes. Many tests then look at the undo stack, the repaint count and the guard
 * flags, and undo once to see the old texts return.
 */
#include "platform/exception.h"
#include "util/scoped_flag.h"
#include "support/edit_table.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The values are positions in fill_columns, so both lists must keep the same order. They are model
// columns and match grid columns only while column_order is untouched.
enum : int {
    c_name,
    c_label,
    c_count,
    c_point,
    c_colour,
    c_enabled,
    c_fixed,
    c_locked,
};

// The columns differ in how a command treats them: Point counts in sub-points, Fill Series leaves
// choices and bools alone, and the row commands skip key and read-only columns.
constexpr column_def fill_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Label", .type = ft_string, .flags = 30},
    {.name = "Count", .type = ft_int},
    {.name = "Point", .type = ft_string, .flags = cf_reference},
    {.name = "Colour", .type = ft_choice, .choices = test::colour_choices},
    {.name = "Enabled", .type = ft_bool},
    {.name = "Fixed", .type = ft_string, .flags = cf_read_only | 20},
    {.name = "Locked", .type = ft_bool},
};

using texts = std::vector<std::string>;

class FillRows : public ::testing::Test {
protected:
    FillRows()
    {
        s.set_column_texts(c_name, {"N0", "N1", "N2", "N3", "N4"});
        s.table.stores.clear();
    }

    test::edit_setup s{fill_columns, 5};
};

// Fill Down and Fill Series over one column, model rows in display order.
TEST_F(FillRows, FillsWriteTheSeriesDownTheSelection)
{
    struct Case {
        const char* name;
        bool series;
        int col;
        texts before;
        // First selected grid row, counted from 1. A series takes its start from this row and its
        // step from the row below.
        int top;
        int bottom;
        texts after;
        std::vector<int> limits = {};  // sub-point limits; empty keeps the defaults
    };
    // The first two rows set the step: 1 and 3 give 2, so the next rows become 5 and 7. From 5 and
    // 30 the step would be 25, which falls back to 1, and the 30 is overwritten with 6. Sub-points
    // carry over at their limits: with 8 and 20, 1.19 goes to 1.20 and then to 2.1. At 2147483647
    // a number series ends and the rows below keep what they had.
    const Case cases[] = {
        {"fill down copies the first row", false, c_label, {"A", "x", "y", "z", "w"}, 1, 4, {"A", "A", "A", "A", "w"}},
        {"fill down of one row changes nothing", false, c_label, {"A", "x", "y", "z", "w"}, 2, 2,
         {"A", "x", "y", "z", "w"}},
        {"fill down of a choice", false, c_colour, {"Blue", "Red", "Green", "Red", "Red"}, 2, 5,
         {"Blue", "Red", "Red", "Red", "Red"}},
        {"zones step by two", true, c_label, {"Zone 1", "Zone 3", "", "", "x"}, 1, 4,
         {"Zone 1", "Zone 3", "Zone 5", "Zone 7", "x"}},
        {"a step above ten counts one by one", true, c_count, {"5", "30", "0", "0", "0"}, 1, 5,
         {"5", "6", "7", "8", "9"}},
        {"an empty second row counts one by one", true, c_label, {"5", "", "", "", ""}, 1, 4,
         {"5", "6", "7", "8", ""}},
        {"a backwards step counts one by one", true, c_count, {"9", "4", "0", "0", "0"}, 1, 3,
         {"9", "10", "11", "0", "0"}},
        {"the suffix stays", true, c_label, {"A1b", "A3", "", "", ""}, 1, 3, {"A1b", "A3b", "A5b", "", ""}},
        {"a text without digits counts from 0", true, c_label, {"Spare", "", "", "", ""}, 1, 3,
         {"Spare", "Spare1", "Spare2", "", ""}},
        {"a step text with trailing letters counts one by one", true, c_label, {"R2", "R4a", "", "", ""}, 1, 3,
         {"R2", "R3", "R4", "", ""}},
        {"numbers stop before they would wrap", true, c_count, {"2147483646", "0", "0", "0", "0"}, 1, 4,
         {"2147483646", "2147483647", "0", "0", "0"}},
        {"choices are left alone", true, c_colour, {"Red", "Green", "Red", "Red", "Red"}, 1, 4,
         {"Red", "Green", "Red", "Red", "Red"}},
        {"bools are left alone", true, c_enabled, {"Yes", "No", "No", "No", "No"}, 1, 4,
         {"Yes", "No", "No", "No", "No"}},
        {"sub-points run through their limits", true, c_point, {"1.19", "", "", "", ""}, 1, 4,
         {"1.19", "1.20", "2.1", "2.2", ""}, {8, 20}},
        {"sub-points take the step of the second row", true, c_point, {"1.1", "1.4", "", "", ""}, 1, 4,
         {"1.1", "1.4", "1.7", "1.10", ""}, {8, 20}},
        {"sub-points keep their letters and parts", true, c_point, {"B2.3.7", "", "", "", ""}, 1, 3,
         {"B2.3.7", "B2.3.8", "B2.4.1", "", ""}, {4, 8, 8}},
        {"sub-points stop before the first part passes 32 bits", true, c_point,
         {"2147483647.2147483646", "", "", "", ""}, 1, 4,
         {"2147483647.2147483646", "2147483647.2147483647", "", "", ""}},
        {"a seed that is no sub-point fills nothing", true, c_point, {"7", "", "", "", ""}, 1, 3,
         {"7", "", "", "", ""}, {8, 20}},
        {"a second row that is no sub-point fills nothing", true, c_point, {"1.1", "x", "", "", ""}, 1, 3,
         {"1.1", "x", "", "", ""}, {8, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{fill_columns, 5};
        if (!c.limits.empty()) {
            fresh.table.subpoint_limits = c.limits;
            // The range runs from 2 to the number of limits: {8, 20} gives {2, 2} and {4, 8, 8}
            // gives {2, 3}. A seed of "7" has too few parts.
            fresh.table.part_range = Tpart_range{2, static_cast<int>(c.limits.size())};
        }
        fresh.set_column_texts(c.col, c.before);
        // Removes what the set-up logged, since the guard checks below are about stores made by
        // the fill alone.
        fresh.table.stores.clear();
        const texts before = fresh.column_texts(c.col);
        fresh.select(c.col, c.top, c.col, c.bottom);
        if (c.series)
            fresh.table.fill_series();
        else
            fresh.table.fill_down();

        EXPECT_EQ(fresh.column_texts(c.col), c.after);
        EXPECT_EQ(fresh.undo_caption(), c.series ? "Fill series" : "Fill");
        // One more than the selected cells: rows 1 to 4 give 5. The depth is the same when the
        // fill changes nothing, as with choices or an unusable seed.
        EXPECT_EQ(fresh.undo_depth(), static_cast<std::size_t>(c.bottom - c.top + 2))
            << "every selected cell is recorded, the first row too";
        EXPECT_EQ(fresh.grid.invalidate_all_count, 1);
        EXPECT_EQ(fresh.ui.busy_cursor_changes, (std::vector<bool>{true, false}));
        // The log keeps the flags as they were during each store. Recording has to be off there
        // because the fill records the cells itself; a store that recorded too would raise the
        // depth.
        for (const auto& guards : fresh.table.stores) {
            EXPECT_TRUE(guards.filling);
            EXPECT_TRUE(guards.recording_off);
        }
        EXPECT_FALSE(fresh.table.filling);
        EXPECT_FALSE(fresh.document.undo_recording_off);

        // A single undo has to take back the whole fill and leave the stack empty, although each
        // cell has its own record.
        fresh.table.undo();
        EXPECT_EQ(fresh.column_texts(c.col), before);
        EXPECT_EQ(fresh.document.undo_size(), 0u);
    }
}

TEST_F(FillRows, FillsLeaveLockedCellsAndTheLockColumnAlone)
{
    s.table.lock_column = c_locked;
    s.set_column_texts(c_label, {"A", "x", "y", "z", "w"});
    s.set_column_texts(c_count, {"1", "2", "0", "0", "0"});
    s.set_column_texts(c_fixed, {"f0", "f1", "f2", "f3", "f4"});
    {
        Tscoped_flag loading(s.table.loading);
        s.table.set_cell_value(1, c_locked, 0);
        s.table.set_cell_value(1, c_locked, 2);
    }
    s.table.locks[{c_label, 3}] = lock_not_applicable;

    s.select(c_label, 1, c_locked, 5);
    s.table.fill_series();
    // Row 0 is locked but still supplies the seed "A". A2 falls on the locked row 2 and A3 on the
    // cell that is not applicable, so neither is written and the last row gets A4.
    EXPECT_EQ(s.column_texts(c_label), (texts{"A", "A1", "y", "z", "A4"}))
        << "locked cells keep their text and still count";
    EXPECT_EQ(s.column_texts(c_count), (texts{"1", "2", "0", "4", "5"}));
    EXPECT_EQ(s.column_texts(c_fixed), (texts{"f0", "f1", "f2", "f3", "f4"}));
    EXPECT_EQ(s.column_texts(c_locked), (texts{"Yes", "No", "Yes", "No", "No"}));
    EXPECT_TRUE(s.ui.messages.empty()) << "no lock question";

    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (texts{"A", "x", "y", "z", "w"}));
    EXPECT_EQ(s.column_texts(c_count), (texts{"1", "2", "0", "0", "0"}));
    EXPECT_TRUE(s.ui.messages.empty());
}

TEST_F(FillRows, AnUnusableSeedEndsFillSeriesForTheColumnsAfterIt)
{
    s.table.subpoint_limits = std::vector<int>{8, 20};
    s.set_column_texts(c_label, {"1", "", "", "", ""});
    s.set_column_texts(c_point, {"bad", "", "", "", ""});
    s.set_column_texts(c_count, {"1", "0", "0", "0", "0"});
    // Shown in the order label, point, count.
    std::swap(s.table.column_order[c_count], s.table.column_order[c_point]);
    // The right edge is grid column 3, which shows Count after the swap; c_count here would stop
    // at Point, now in grid column 2.
    s.select(c_label, 1, 3, 3);
    s.table.fill_series();
    EXPECT_EQ(s.column_texts(c_label), (texts{"1", "2", "3", "", ""})) << "columns before it are filled";
    // Columns are filled in grid order: Label is done, then Point with its seed "bad" ends the
    // command, so Count does not get 2 and 3.
    EXPECT_EQ(s.column_texts(c_count), (texts{"1", "0", "0", "0", "0"}));
    EXPECT_EQ(s.undo_caption(), "Fill series");
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (texts{"1", "", "", "", ""}));
}

TEST_F(FillRows, FillsFollowTheDisplayOrder)
{
    // Grid rows 1 to 3 now show model rows 2, 1 and 0, so the seed is the 10 in model row 2. The
    // next row holds 0, a backwards step that falls back to 1.
    s.table.display_order[0] = 2;
    s.table.display_order[2] = 0;
    s.set_column_texts(c_count, {"0", "0", "10", "0", "0"});
    s.select(c_count, 1, c_count, 3);
    s.table.fill_series();
    EXPECT_EQ(s.column_texts(c_count), (texts{"12", "11", "10", "0", "0"}));
}

// Not the same as a one-row selection in a larger table, which still takes undo records: here
// neither command leaves a record or a repaint.
TEST_F(FillRows, ATableOfOneRowIsNotFilled)
{
    test::edit_setup single{fill_columns, 1};
    single.table.set_cell_text("A", c_label, 0);
    single.select(c_label, 1, c_label, 1);
    single.table.fill_down();
    single.table.fill_series();
    EXPECT_EQ(single.document.undo_size(), 0u);
    EXPECT_EQ(single.grid.invalidate_all_count, 0);
}

TEST_F(FillRows, AFailedStoreReleasesTheGuards)
{
    // The exception leaves the first store in the middle of the fill, so the guards and the busy
    // cursor have to be reset on the exception path as well.
    s.table.after_store = [](int, int) { throw Exception("store failed"); };
    s.select(c_label, 1, c_label, 3);
    EXPECT_THROW(s.table.fill_down(), Exception);
    EXPECT_FALSE(s.table.filling);
    EXPECT_FALSE(s.document.undo_recording_off);
    EXPECT_EQ(s.ui.busy_cursor_changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.undo_caption(), "Fill") << "the records taken first stay";
}

TEST_F(FillRows, DeleteClearsTheSelectedEditableCells)
{
    s.table.lock_column = c_locked;
    s.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
    s.set_column_texts(c_fixed, {"f0", "f1", "f2", "f3", "f4"});
    s.set_column_texts(c_colour, {"Blue", "Blue", "Blue", "Blue", "Blue"});
    {
        Tscoped_flag loading(s.table.loading);
        s.table.set_cell_value(1, c_locked, 3);
    }
    s.table.stores.clear();
    s.select(c_label, 2, c_locked, 4);
    s.table.delete_selection();

    EXPECT_EQ(s.column_texts(c_label), (texts{"a", "", "", "d", "e"}));
    EXPECT_EQ(s.column_texts(c_colour), (texts{"Blue", "Red", "Red", "Blue", "Blue"})) << "back to the default";
    EXPECT_EQ(s.column_texts(c_fixed), (texts{"f0", "f1", "f2", "f3", "f4"}));
    EXPECT_EQ(s.column_texts(c_locked), (texts{"No", "No", "No", "Yes", "No"}));
    EXPECT_EQ(s.undo_caption(), "Delete");
    EXPECT_EQ(s.grid.invalidate_all_count, 1);
    EXPECT_TRUE(s.ui.messages.empty());
    for (const auto& guards : s.table.stores)
        EXPECT_TRUE(guards.recording_off);

    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (texts{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(s.column_texts(c_colour), (texts{"Blue", "Blue", "Blue", "Blue", "Blue"}));
}

TEST_F(FillRows, DeleteClearsTheRowsAsSelectedWhenSubRowsOpen)
{
    s.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
    // Clearing row 1's label opens two sub-rows (model rows 3 and 4) under it.
    s.table.display_order[0] = 0;
    s.table.display_order[1] = 1;
    s.table.display_order[2] = 2;
    s.table.display_row_count = 3;
    // Acts like a table that changes its shown rows when a cell is stored. The test for 3 shown
    // rows lets it act once, so the stores made by undo leave the order alone.
    s.table.after_store = [this](int col, int row) {
        if (col == c_label && row == 1 && s.table.get_display_row_count() == 3) {
            s.table.display_order[1] = 1;
            s.table.display_order[2] = 3;
            s.table.display_order[3] = 4;
            s.table.display_order[4] = 2;
            s.table.display_row_count = 5;
        }
    };
    // Grid rows 2 and 3 are model rows 1 and 2 now. After the first clear, grid row 3 shows model
    // row 3, so looking rows up along the way would empty "d" and leave "c".
    s.select(c_label, 2, c_label, 3);
    s.table.delete_selection();
    EXPECT_EQ(s.column_texts(c_label), (texts{"a", "", "", "d", "e"})) << "rows that came into view keep their text";
    s.table.undo();
    EXPECT_EQ(s.column_texts(c_label), (texts{"a", "b", "c", "d", "e"}));
}

TEST_F(FillRows, DeleteNeedsADataRow)
{
    s.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
    s.grid.set_row(0);
    s.table.delete_selection();
    EXPECT_EQ(s.column_texts(c_label), (texts{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(s.document.undo_size(), 0u);
}

// Insert Row Above and Delete Row over the label and count columns.
TEST_F(FillRows, RowCommandsShiftTheDisplayedRows)
{
    struct Case {
        const char* name;
        bool insert;
        int current_row;  // grid row
        // Model rows, counted from 0, unlike current_row: {2} locks the row that grid row 3 shows.
        std::vector<int> locked_rows;
        texts labels;
        texts counts;
    };
    // Insert moves texts down from the cursor row and drops the last one; delete moves them up and
    // empties the last row. A locked row is stepped over: with model row 2 locked, insert sends b
    // from row 1 to row 3 and d to row 4 while c stays. On a locked cursor row nothing moves.
    const Case cases[] = {
        {"insert in the middle", true, 2, {}, {"a", "", "b", "c", "d"}, {"1", "0", "2", "3", "4"}},
        {"insert at the first row", true, 1, {}, {"", "a", "b", "c", "d"}, {"0", "1", "2", "3", "4"}},
        {"insert at the last row empties it only", true, 5, {}, {"a", "b", "c", "d", ""}, {"1", "2", "3", "4", "0"}},
        {"insert jumps over a locked profile", true, 2, {2}, {"a", "", "c", "b", "d"}, {"1", "0", "3", "2", "4"}},
        {"insert on a locked profile does nothing", true, 3, {2}, {"a", "b", "c", "d", "e"},
         {"1", "2", "3", "4", "5"}},
        {"delete in the middle", false, 2, {}, {"a", "c", "d", "e", ""}, {"1", "3", "4", "5", "0"}},
        {"delete at the last row empties it", false, 5, {}, {"a", "b", "c", "d", ""}, {"1", "2", "3", "4", "0"}},
        {"delete jumps over a locked profile", false, 2, {2}, {"a", "d", "c", "e", ""}, {"1", "4", "3", "5", "0"}},
        {"delete on a locked profile does nothing", false, 3, {2}, {"a", "b", "c", "d", "e"},
         {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{fill_columns, 5};
        fresh.table.lock_column = c_locked;
        fresh.set_column_texts(c_name, {"N0", "N1", "N2", "N3", "N4"});
        fresh.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
        fresh.set_column_texts(c_count, {"1", "2", "3", "4", "5"});
        fresh.set_column_texts(c_fixed, {"f0", "f1", "f2", "f3", "f4"});
        {
            Tscoped_flag loading(fresh.table.loading);
            for (const int row : c.locked_rows)
                fresh.table.set_cell_value(1, c_locked, row);
        }
        const texts locks = fresh.column_texts(c_locked);
        fresh.put_cursor(c_count, c.current_row);
        if (c.insert)
            fresh.table.insert_row();
        else
            fresh.table.delete_row();

        EXPECT_EQ(fresh.column_texts(c_label), c.labels);
        EXPECT_EQ(fresh.column_texts(c_count), c.counts);
        EXPECT_EQ(fresh.column_texts(c_name), (texts{"N0", "N1", "N2", "N3", "N4"})) << "key columns stay";
        EXPECT_EQ(fresh.column_texts(c_fixed), (texts{"f0", "f1", "f2", "f3", "f4"})) << "read-only cells stay";
        EXPECT_EQ(fresh.column_texts(c_locked), locks) << "the lock column stays";
        EXPECT_TRUE(fresh.ui.messages.empty()) << "no lock question";
        // The labels are enough to tell, since they move in each case that moves anything. Without
        // a move there must be no repaint and no undo record.
        const bool changed = c.labels != texts{"a", "b", "c", "d", "e"};
        EXPECT_EQ(fresh.document.modified, changed);
        EXPECT_EQ(fresh.grid.invalidate_all_count, changed ? 1 : 0);
        if (!changed) {
            EXPECT_EQ(fresh.document.undo_size(), 0u);
            continue;
        }
        EXPECT_EQ(fresh.undo_caption(), c.insert ? "Insert Row" : "Delete Row");
        fresh.table.undo();
        EXPECT_EQ(fresh.column_texts(c_label), (texts{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(fresh.column_texts(c_count), (texts{"1", "2", "3", "4", "5"}));
        EXPECT_TRUE(fresh.ui.messages.empty());
    }
}

TEST_F(FillRows, RowCommandsLeaveCellsThatAreNotEditable)
{
    s.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
    // Unlike a locked row, which is stepped over, this cell keeps its place in the shift: it is
    // not written but still read. On insert, row 3 receives its c and b is dropped; on delete, row
    // 1 receives it and d is dropped.
    s.table.locks[{c_label, 2}] = lock_not_applicable;
    s.put_cursor(c_label, 1);
    s.table.insert_row();
    EXPECT_EQ(s.column_texts(c_label), (texts{"", "a", "c", "c", "d"}))
        << "the cell that is not applicable stays; rows around it shift";
    s.table.undo();
    s.table.delete_row();
    EXPECT_EQ(s.column_texts(c_label), (texts{"b", "c", "c", "e", ""}));
}

TEST_F(FillRows, RowCommandsFollowTheDisplayOrder)
{
    s.set_column_texts(c_label, {"a", "b", "c", "d", "e"});
    // Sorted: e, d, c, b, a.
    for (int r = 0; r < 5; ++r)
        s.table.display_order[r] = 4 - r;
    // Grid row 2 shows model row 3, the d. In the grid, insert gives e, empty, d, c, b and delete
    // gives e, c, b, a, empty; the expected lists read the same from model row 0.
    s.put_cursor(c_label, 2);
    s.table.insert_row();
    EXPECT_EQ(s.column_texts(c_label), (texts{"b", "c", "d", "", "e"}));
    s.table.undo();
    s.table.delete_row();
    EXPECT_EQ(s.column_texts(c_label), (texts{"", "a", "b", "c", "e"}));
}

}  // namespace
}  // namespace zk46
