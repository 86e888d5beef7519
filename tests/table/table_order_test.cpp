/*
 * Checks how a table decides which rows it shows and in what order: sorting, filtering, showing
 * all rows again, the popup commands, column widths and rebuilding the display order. Most tests
 * take a seven-row table from the Ordering fixture, fill cells by model row, run commands and
 * compare the leading entries of display_order with a list of model rows. Grid rows and cursor_row
 * count the header as 0, so display_order[i] stands at grid row i + 1. Popup and dialog answers
 * are set in stage.ui before the call, because the chosen command runs within that call.
 */
#include "support/display_stage.h"
#include "table/base_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::display_stage;
using test::test_table;

// A choice cell holds an index into this null-terminated list. The list is not alphabetical, so
// ordering by text gives 1, 2, 0 (Alpha, Mike, Zulu), which comparing the stored indexes would
// not.
const char* const modes[] = {"Zulu", "Alpha", "Mike", nullptr};

// These index order_columns, so both lists must keep the same order. They also serve as display
// columns as long as column_order is unchanged.
enum : int { c_number, c_name, c_level, c_enabled, c_mode, c_password };

// Zone No is the one key column. The popup tests and the column-moving test depend on that: a
// click on it is treated like one on the header, and it cannot be moved.
constexpr column_def order_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Level", .type = ft_int, .flags = 10},
    {.name = "Enabled", .type = ft_bool},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Password & PIN", .type = ft_string, .flags = cf_password | 16},
};

// Rows named by a test, with cells that do not apply and popup items of its own.
class order_table : public test_table {
public:
    explicit order_table(int rows) : test_table("Zones", order_columns, rows) {}
    // The set holds model rows. A row in it keeps its number cell, so its key still shows and can
    // be matched, while its other cells do not apply.
    int get_cell_lock(int col, int row) override
    {
        return not_applicable.count(row) && col != c_number ? lock_not_applicable : test_table::get_cell_lock(col, row);
    }
    // Null, the default, leaves the standard popup in place. A list set here ends in nullptr.
    const char* const* add_popup_items(int display_col, int display_row) override { return own_items; }
    // Records the column, the model row and the caption, for instance "1,5 Play & Stop", so a test
    // can tell which row arrived and whether the caption was altered for the menu.
    void on_custom_popup_command(int col, int row, const std::string& caption) override
    {
        custom_commands.push_back(std::to_string(col) + "," + std::to_string(row) + " " + caption);
    }

    std::set<int> not_applicable;
    const char* const* own_items = nullptr;
    std::vector<std::string> custom_commands;
};

// Entries of display_order past display_row_count still hold rows that are not shown, so only the
// leading part is returned.
std::vector<int> shown_rows(Tbase_table& table)
{
    return {table.display_order.begin(), table.display_order.begin() + table.display_row_count};
}

std::vector<std::string> captions(const std::vector<popup_item>& items)
{
    std::vector<std::string> texts;
    for (const popup_item& item : items)
        texts.push_back(item.caption);
    return texts;
}

struct Ordering : ::testing::Test {
    void name_rows(const std::vector<std::string>& names)
    {
        for (std::size_t r = 0; r < names.size(); ++r)
            table.set_cell_text(names[r], c_name, static_cast<int>(r));
    }
    void sort_by(int display_col, bool descending)
    {
        // sort_rows has no column parameter and sorts by the column under the cursor, so
        // cursor_col has to be set first.
        table.cursor_col = display_col;
        table.sort_rows(descending);
    }

    // stage must stay declared before table: members are initialised in declaration order, and
    // table is a reference obtained from stage.show.
    display_stage stage;
    order_table& table = stage.show<order_table>(7);
};

// Case is ignored, so Alpha (row 2) and alpha (row 4) are equal and keep that order both ways.
// Descending is therefore not the ascending list read backwards: the empty rows move to the front
// still as 1, 6, and 2 stays ahead of 4.
TEST_F(Ordering, SortingTextPutsEmptyCellsLastAndKeepsEqualTextsInOrder)
{
    // The literal is split after \x89 because a hex escape takes in every hex digit that follows,
    // and the c of "clair" is one.
    name_rows({"bravo", "", "Alpha", "\xC3\x89" "clair", "alpha", "Charlie", ""});
    sort_by(c_name, false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{2, 4, 0, 5, 3, 1, 6}));
    sort_by(c_name, true);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 6, 3, 5, 0, 2, 4}));
    EXPECT_TRUE(table.sorted_or_filtered);
}

TEST_F(Ordering, SortingNumbersComparesWithoutOverflowAndPutsCellsThatDoNotApplyLast)
{
    // The extremes rule out comparing by subtraction: 5 - INT_MIN does not fit an int, and neither
    // does -2000000000 - INT_MAX.
    const int levels[] = {5, INT_MIN, 7, INT_MAX, 3, 9, -2000000000};
    for (int r = 0; r < 7; ++r)
        table.set_cell_value(levels[r], c_level, r);
    table.not_applicable = {2, 5};
    sort_by(c_level, false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 6, 4, 0, 2, 5, 3}));
}

TEST_F(Ordering, ChoicesSortByTheirText)
{
    // Alpha is held by rows 1, 3 and 6, Mike by 2 and 5, Zulu by 0 and 4. Rows with the same
    // choice stay in row order.
    const int choices[] = {0, 1, 2, 1, 0, 2, 1};
    for (int r = 0; r < 7; ++r)
        table.set_cell_value(choices[r], c_mode, r);
    sort_by(c_mode, false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 6, 2, 5, 0, 4}));
}

TEST_F(Ordering, ComparingTwoRowsOutsideASort)
{
    struct Case {
        std::string_view name;
        int col;
        int row_a;
        int row_b;
        int sign;
    };
    name_rows({"alpha", "ALPHA", "", "beta"});
    table.set_cell_value(INT_MIN, c_level, 0);
    table.set_cell_value(INT_MAX, c_level, 1);
    // Row 3 holds "beta", but as it does not apply it compares equal to the empty text of row 2.
    // In Level it ranks after row 2, where nothing was written.
    table.not_applicable = {3};
    const Case cases[] = {
        {"texts equal but for case", c_name, 0, 1, 0},
        {"an empty text after a text", c_name, 2, 0, 1},
        {"a text that does not apply counts as empty", c_name, 3, 2, 0},
        {"extreme numbers", c_level, 0, 1, -1},
        {"a number that does not apply after a small one", c_level, 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int order = table.compare_rows(c.row_a, c.row_b, c.col);
        // Only the sign of the result is a promise, so it is reduced to -1, 0 or 1 before
        // comparing. Swapping the rows must flip the sign, or a sort could not rely on the
        // comparison.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        const int reverse = table.compare_rows(c.row_b, c.row_a, c.col);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(Sorting, ATablesOwnComparisonDecidesTheOrder)
{
    // Sorts by the length of the name, longest first, whatever the column.
    class length_table : public order_table {
    public:
        length_table() : order_table(4) {}
        int compare_rows(int row_a, int row_b, int col) override
        {
            // The sizes are unsigned, so the difference wraps when row_b is shorter, and the cast
            // turns it negative again: for rows 1 and 0, 2 - 4 becomes -2 and the longer row 1
            // comes first.
            return static_cast<int>(get_cell_text(c_name, row_b).size() - get_cell_text(c_name, row_a).size());
        }
    };
    display_stage stage;
    auto& table = stage.show<length_table>();
    const char* const names[] = {"ab", "abcd", "a", "abc"};
    for (int r = 0; r < 4; ++r)
        table.set_cell_text(names[r], c_name, r);
    // Nothing was written to Level, so the order 1, 3, 0, 2 (lengths 4, 3, 2, 1) can only come
    // from the override.
    table.cursor_col = c_level;
    table.sort_rows(false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 0, 2}));
}

TEST_F(Ordering, SortingTouchesOnlyTheDisplayedRowsAndTellsTheWindow)
{
    name_rows({"g", "f", "e", "d", "c", "b", "a"});
    // The four shown rows 6, 0, 3, 5 hold a, g, d, b and sort to 6, 5, 3, 0. The hidden tail 1, 2,
    // 4 must stay as it is, although its names would sort in between.
    table.display_order = {6, 0, 3, 5, 1, 2, 4};
    table.display_row_count = 4;
    const int captions_before = stage.window.caption_updates;
    sort_by(c_name, false);
    EXPECT_EQ(std::vector<int>(table.display_order.begin(), table.display_order.end()),
              (std::vector<int>{6, 5, 3, 0, 1, 2, 4}));
    EXPECT_EQ(stage.grid.row_count(), 5) << "the table is laid out again";
    EXPECT_EQ(stage.window.caption_updates, captions_before + 1);

    table.display_row_count = 1;
    // The sort above set the flag, so it is cleared here to show that sorting a single row does
    // not set it again.
    table.set_sorted_or_filtered(false);
    sort_by(c_name, true);
    EXPECT_FALSE(table.sorted_or_filtered) << "one row is not sorted";
}

TEST_F(Ordering, Filters)
{
    struct Case {
        std::string_view name;
        int col;
        std::string text;
        bool invert;
        std::vector<int> rows;
    };
    // A star at the end makes the text a prefix pattern; without one the whole text has to match.
    // Number columns compare values, which is why " 4" finds row 4 in spite of the blank, and
    // "four" is read as 0.
    const Case cases[] = {
        {"a pattern keeps texts that start with it, in any case", c_name, "Zone*", false, {0, 1, 5}},
        {"a star alone is a plain text", c_name, "*", false, {3}},
        {"a whole text ignores case", c_name, "EXIT", false, {2}},
        {"Hide keeps the others", c_name, "zone*", true, {2, 3, 4, 6}},
        {"a cell that does not apply counts as empty", c_name, "", false, {4, 6}},
        {"a key column is matched as it shows", c_number, "6", false, {6}},
        {"yes keeps the ticked rows", c_enabled, "yes", false, {1, 2}},
        {"and Hide the others", c_enabled, "Yes", true, {0, 3, 4, 5, 6}},
        {"a number", c_level, " 4", false, {4}},
        {"a text that is no number looks for 0", c_level, "four", false, {0, 6}},
        {"a choice by its text", c_mode, "mike", false, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This stage and table hide the fixture's. A filter works on the rows still shown, so a
        // table reused between cases would already be narrowed.
        display_stage stage;
        auto& table = stage.show<order_table>(7);
        const char* const names[] = {"Zone 1", "zone 2", "Exit", "*", "", "ZONE*", "Hall"};
        for (int r = 0; r < 7; ++r) {
            table.set_cell_text(names[r], c_name, r);
            table.set_cell_value(r, c_number, r);
            table.set_cell_value(r == 1 || r == 2, c_enabled, r);
            table.set_cell_value(r, c_level, r);
            table.set_cell_value(r % 3, c_mode, r);
        }
        // Row 6 holds "Hall" and level 6, yet filters see an empty text and 0 there: it turns up
        // for "" and for "four". Its number cell still applies, so "6" in the key column finds it.
        table.not_applicable = {6};
        table.filter_rows(c.text, c.invert, c.col);
        EXPECT_EQ(shown_rows(table), c.rows);
        EXPECT_TRUE(table.sorted_or_filtered);
    }
}

// The first filter leaves rows 0, 1, 3 and 5. The second is inverted and drops the ticked rows 1
// and 3 from those; it does not bring back unticked rows such as 2.
TEST_F(Ordering, FilteringTwiceNarrowsAndShowAllBringsEveryRowBack)
{
    name_rows({"Zone 1", "Zone 2", "Exit", "Zone 3", "Hall", "Zone 4", "Lift"});
    table.set_cell_value(1, c_enabled, 1);
    table.set_cell_value(1, c_enabled, 3);
    table.filter_rows("zone*", false, c_name);
    table.filter_rows("yes", true, c_enabled);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 5}));
    table.filter_rows("nothing", false, c_name);
    EXPECT_EQ(table.display_row_count, 0);

    // Laying out the grid with no rows left must not keep show_all_rows from restoring all seven,
    // plus the header.
    table.show_in_grid(false);
    table.show_all_rows();
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(table.sorted_or_filtered);
    EXPECT_EQ(stage.grid.row_count(), 8);
}

TEST_F(Ordering, ShowAllKeepsTheCurrentCellAndForgetsCollapsedRowsAndUsedOnly)
{
    name_rows({"a", "b", "c", "d", "e", "f", "g"});
    table.display_order = {0, 2, 5, 1, 3, 4, 6};
    table.display_row_count = 3;
    table.collapsed[4] = true;
    table.show_used_only = true;
    // goto_cell takes a model row. Model row 2 stands at grid row 2 in this order and at grid row
    // 3 once all rows are back, so the cursor has to be moved to stay on the same cell.
    table.goto_cell(c_level, 2, false);
    table.show_all_rows();
    EXPECT_EQ(stage.grid.row(), 3);
    EXPECT_EQ(stage.grid.col(), c_level);
    EXPECT_FALSE(table.collapsed[4]);
    EXPECT_FALSE(table.show_used_only);
}

TEST_F(Ordering, TheFilterDialogStartsFromTheCursorCell)
{
    name_rows({"Zone 1", "Exit", "Zone 2", "Hall", "Zone 3", "Lift", "Stairs"});
    table.cursor_col = c_name;
    // cursor_row is a grid row: 3 means display_order[2], here model row 2, whose name "Zone 2"
    // becomes the preset text.
    table.cursor_row = 3;
    stage.ui.answer_row_filter(std::nullopt);
    table.filter_dialog();
    EXPECT_EQ(stage.ui.row_filters.back(), "Filter details|Rows where Zone Name matches...|Zone 2");
    EXPECT_FALSE(table.sorted_or_filtered) << "Cancel changes nothing";

    stage.ui.answer_row_filter(test::scripted_ui::row_filter_answer{"zone*", true});
    table.filter_dialog();
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(stage.grid.row_count(), 5);

    table.not_applicable = {3};
    // After the filter the shown rows are 1, 3, 5, 6, so grid row 2 is now model row 3, the one
    // that does not apply.
    table.cursor_row = 2;
    table.filter_dialog();
    EXPECT_EQ(stage.ui.row_filters.back(), "Filter details|Rows where Zone Name matches...|")
        << "a cell that does not apply presets nothing";
}

TEST_F(Ordering, HeaderAndKeyColumnClicksOfferSortAndFilter)
{
    name_rows({"c", "a", "b", "d", "e", "f", "g"});
    // The answer is the index of the popup item: 0 is Sort Ascending here and 3, further down, is
    // Find.
    stage.ui.answer_popup(0);
    table.build_popup_menu(c_name, 0, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()),
              (std::vector<std::string>{"Sort Ascending", "Sort Descending", "Filter...", "Find"}));
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 2, 0, 3, 4, 5, 6}));

    stage.ui.answer_popup(3);
    table.build_popup_menu(c_number, 4, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()).front(), "Sort Ascending") << "a key column is like the header";
    EXPECT_EQ(stage.window.find_dialog_opened, 1);
    EXPECT_EQ(stage.grid.row(), 1) << "the cursor did not move";
}

// No answer is set, so the popup closes without a choice. The click alone must still move the
// cursor to the cell, and the popup opens at that cell's corner on the screen.
TEST_F(Ordering, CellClicksMoveTheCursorAndOfferTheEditingCommands)
{
    stage.grid.invalidate_all_count = 0;
    table.build_popup_menu(c_level, 3, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()),
              (std::vector<std::string>{"Copy", "Paste", "Delete", "Filter...", "Find", "Fill Down", "Fill Series"}))
        << "rows named by a key column are not inserted or deleted";
    EXPECT_EQ(stage.grid.col(), c_level);
    EXPECT_EQ(stage.grid.row(), 3);
    EXPECT_EQ(table.current_row, 3);
    const Tpoint corner = stage.grid.cell_screen_corner(c_level, 3);
    EXPECT_EQ(stage.ui.popup_points.back(), (std::pair<int, int>{corner.x, corner.y}));
    EXPECT_EQ(stage.grid.invalidate_all_count, 0) << "nothing chosen, nothing run";

    table.build_popup_menu(c_password, 2, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()).front(), "Paste") << "a password is never copied";
}

// The only column has no cf_key flag, which is what adds Insert Row Above and Delete Row ahead of
// the fill commands.
TEST(PopupMenu, RowsThatAreNumberedCanBeInsertedAndDeleted)
{
    constexpr column_def numbered[] = {{.name = "Name", .type = ft_string, .flags = 24}};
    display_stage stage;
    auto& table = stage.show<test_table>("Notes", numbered, 4);
    table.build_popup_menu(0, 2, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()),
              (std::vector<std::string>{"Copy", "Paste", "Delete", "Filter...", "Find", "Insert Row Above",
                                        "Delete Row", "Fill Down", "Fill Series"}));
}

TEST_F(Ordering, AClickInsideTheSelectionKeepsItAndIsNeverHeaderLike)
{
    // A block is given as left, top, right, bottom. Grid row 3 of the key column lies inside it,
    // so the cell popup opens instead of the sorting one. The grid's own cursor stays at row 4,
    // while cursor_col and cursor_row take the clicked cell.
    stage.grid.selected = {c_number, 2, c_level, 4};
    stage.grid.current_col = c_level;
    stage.grid.current_row = 4;
    table.build_popup_menu(c_number, 3, shift_right);
    EXPECT_EQ(captions(stage.ui.popups.back()).front(), "Copy");
    EXPECT_EQ(stage.grid.selected, (Tgrid_block{c_number, 2, c_level, 4}));
    EXPECT_EQ(stage.grid.row(), 4);
    EXPECT_EQ(table.cursor_col, c_number);
    EXPECT_EQ(table.cursor_row, 3);
}

TEST_F(Ordering, TheTablesOwnItemsReplaceTheCellPopupForOneRow)
{
    static const char* const own[] = {"Play & Stop", "Import", nullptr};
    table.own_items = own;
    table.display_order = {6, 5, 4, 3, 2, 1, 0};
    stage.ui.answer_popup(0);
    table.build_popup_menu(c_name, 2, shift_right);
    // A single ampersand in a menu caption marks the access key, so the menu gets it doubled. The
    // command handler still receives the caption as the table gave it.
    EXPECT_EQ(captions(stage.ui.popups.back()), (std::vector<std::string>{"Play && Stop", "Import"}));
    // Grid row 2 is display_order[1], which is model row 5 in this reversed order.
    EXPECT_EQ(table.custom_commands, (std::vector<std::string>{"1,5 Play & Stop"}));
    EXPECT_TRUE(table.popup_is_custom);

    const std::size_t shown = stage.ui.popups.size();
    stage.grid.selected = {c_name, 2, c_name, 3};
    table.build_popup_menu(c_name, 2, shift_right);
    EXPECT_EQ(stage.ui.popups.size(), shown) << "a selection of two rows gets no popup";
    EXPECT_FALSE(table.popup_is_custom);
    EXPECT_TRUE(table.popup_items.empty());
}

TEST_F(Ordering, AValueChosenFromAPopupIsStoredAsOneMultichoiceStep)
{
    table.set_cell_text("Zulu", c_mode, 1);
    stage.ui.answer_popup(2);
    // Grid row 2 is model row 1, and answer 2 is the index of Mike in modes. A single undo has to
    // bring back Zulu.
    table.start_cell_edit(c_mode, 2, shift_none, true);
    EXPECT_EQ(table.get_cell_text(c_mode, 1), "Mike");
    EXPECT_EQ(stage.document.get_undo_description(), "Multichoice");
    EXPECT_TRUE(stage.document.modified);
    table.undo();
    EXPECT_EQ(table.get_cell_text(c_mode, 1), "Zulu");
}

TEST_F(Ordering, EditingCommandsRunFromTheCellPopup)
{
    name_rows({"Hall", "a", "b", "c", "d", "e", "f"});
    // Grid rows 1 to 3 are model rows 0 to 2, so Hall is copied into rows 1 and 2, and row 3 keeps
    // "c".
    stage.grid.selected = {c_name, 1, c_name, 3};
    stage.ui.answer_popup(5);
    table.build_popup_menu(c_name, 2, shift_right);
    EXPECT_EQ(stage.ui.popups.back()[5].caption, "Fill Down");
    EXPECT_EQ(table.get_cell_text(c_name, 2), "Hall");
    EXPECT_EQ(table.get_cell_text(c_name, 3), "c");
    EXPECT_EQ(stage.document.get_undo_description(), "Fill");

    // Item 2 is Delete, which empties cells and removes no row.
    stage.ui.answer_popup(2);
    table.build_popup_menu(c_name, 2, shift_right);
    EXPECT_EQ(table.get_cell_text(c_name, 1), "");
    EXPECT_EQ(stage.document.get_undo_description(), "Delete");
}

TEST_F(Ordering, ColumnWidthsAreSavedPerModelColumnAndReset)
{
    // Grid widths go by display column and user_widths by model column. Display column 1 shows
    // model column 2 here, so its width 60 is stored at index 2 and 70 at index 1.
    table.column_order = {0, 2, 1, 3, 4, 5};
    stage.grid.widths = {50, 60, 70, 80, 90, 100};
    stage.grid.top = 3;
    table.save_column_widths();
    EXPECT_EQ(std::vector<int>(table.user_widths.begin(), table.user_widths.end()),
              (std::vector<int>{50, 70, 60, 80, 90, 100}));
    EXPECT_EQ(table.top_row, 3);

    table.reset_column_widths();
    EXPECT_EQ(std::vector<int>(table.user_widths.begin(), table.user_widths.end()), (std::vector<int>(6, 0)));

    // The grid still has its old widths, so the 0 left by the reset shows that nothing was
    // written.
    stage.grid.visible = false;
    table.save_column_widths();
    EXPECT_EQ(table.user_widths[1], 0) << "a hidden grid saves nothing";
}

TEST_F(Ordering, MovingAColumnCarriesItsWidthAndLeavesKeyColumnsAlone)
{
    stage.grid.widths = {50, 60, 70, 80, 90, 100};
    table.move_column(c_name, c_level);
    EXPECT_EQ(std::vector<int>(table.column_order.begin(), table.column_order.end()),
              (std::vector<int>{0, 2, 1, 3, 4, 5}));
    EXPECT_EQ(stage.grid.widths, (std::vector<int>{50, 70, 60, 80, 90, 100}));
    EXPECT_EQ(stage.grid.col(), c_level);
    EXPECT_EQ(table.cursor_col, c_level);
    EXPECT_EQ(table.current_col, c_level) << "the window moves the table's current column next";

    // A move is refused both when the key column is the one moved and when it is the target.
    table.move_column(c_number, 1);
    table.move_column(1, c_number);
    EXPECT_EQ(std::vector<int>(table.column_order.begin(), table.column_order.end()),
              (std::vector<int>{0, 2, 1, 3, 4, 5}));
}

// Rows of two tabs, rows hidden for other reasons and rows without data.
class tabbed_table : public test_table {
public:
    explicit tabbed_table(int rows) : test_table("Zones", order_columns, rows) {}
    bool is_in_tab(int tab, int row) override { return row % 2 == tab; }
    bool is_row_in_view(int row) override { return row != 4; }
    int get_tab_count() override { return 2; }
};

// Tab 0 has the even rows, and row 4 is out of view, which leaves 0, 2 and 6. Passing true to
// rebuild_display_order also clears the collapsed marks; false keeps them. With show_used_only
// set, row 0 goes too, because it has no text.
TEST(DisplayOrder, RebuildingKeepsRowsOfTheTabInViewAndWithData)
{
    tabbed_table table(8);
    table.set_cell_text("Used", c_name, 2);
    table.set_cell_text("Used", c_name, 6);
    table.collapsed[3] = true;
    table.rebuild_display_order(false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 2, 6}));
    EXPECT_TRUE(table.collapsed[3]);

    table.current_tab = 1;
    table.rebuild_display_order(true);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_FALSE(table.collapsed[3]);

    table.current_tab = 0;
    table.show_used_only = true;
    table.rebuild_display_order(false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{2, 6}));
}

}  // namespace
}  // namespace zk46
