/*
 * Checks the table base class through a small test table: layout and column keys, range errors,
 * cell access, clipboard, saving rules, colours, the attached grid and registration in a document.
 * The tests share one set of column definitions but build their own tables, so edits do not leak
 * between them. Within a test the steps build on each other, and later expectations rely on
 * earlier edits. Small subclasses override a virtual method where a test must tell which path the
 * base class took.
 */
#include "util/range_errors.h"
#include "support/memory_views.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The order matters, since tests address columns by index. "!!!" and "(x)" are captions that leave
// nothing to build a key from. Enabled is the column whose cells start at 1, which the tests of
// defaults, saving and row data depend on. Tables point at this array instead of copying it, so it
// has to outlive them.
constexpr column_def layout_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 24},
    {.name = "Duration (mm:ss)", .type = ft_int},
    {.name = "!!!", .type = ft_bool},
    {.name = "(x)", .type = ft_string},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
};

// Returns a fixed text when nothing is thrown, so a missing exception shows up as a readable
// mismatch. Exceptions of other types pass through and fail the test.
std::string range_error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TableRangeErrorException& e) {
        return e.what();
    }
    return "no table range error";
}

TEST(TableLayout, BuildsDisplayOrderKeysAndDefaults)
{
    test::test_table table("Emergency Zones", layout_columns, 4);
    EXPECT_EQ(std::vector<int>(table.display_order.begin(), table.display_order.end()),
              (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(table.collapsed.count(), 4);
    EXPECT_EQ(table.display_row_count, 4);
    EXPECT_EQ(table.active_row_count, 4);
    EXPECT_EQ(std::vector<int>(table.column_order.begin(), table.column_order.end()),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(table.user_widths.count(), 6);
    // Spaces and the bracketed part are dropped, so "Duration (mm:ss)" becomes "Duration". Where
    // nothing is left the key is C and the column index: "!!!" at index 3 gives "C3", "(x)" at
    // index 4 gives "C4".
    EXPECT_EQ(std::vector<std::string>(table.column_keys.begin(), table.column_keys.end()),
              (std::vector<std::string>{"ZoneNo", "ZoneName", "Duration", "C3", "C4", "Enabled"}));
    EXPECT_EQ(table.get_column_key(2), "Duration");
    EXPECT_EQ(table.get_cell_text(5, 3), "Yes") << "defaults are set by the layout";
    EXPECT_FALSE(table.loading);
}

TEST(TableLayout, ATableWithoutRowsKeepsNothing)
{
    test::test_table text_table("Notes", layout_columns, 0);
    EXPECT_TRUE(text_table.display_order.empty());
    EXPECT_TRUE(text_table.column_keys.empty());
    EXPECT_TRUE(text_table.columns.empty()) << "the definitions are not even kept";
    // The number of columns is still known although their definitions were not kept.
    EXPECT_EQ(text_table.get_column_count(), 6);
}

TEST(TableLayout, LayingOutAgainKeepsDefinitionsAndClearsTexts)
{
    test::test_table table("Zones", layout_columns, 3);
    table.set_cell_text("Foyer", 1, 1);
    // The arguments are value, column, row: this puts 0 into Enabled of row 1, away from its
    // default. The lines after it disturb the row order, the column order and the row count, so
    // that the second layout has something to restore.
    table.set_cell_value(0, 5, 1);
    table.display_order[0] = 2;
    table.column_order[0] = 1;
    table.display_row_count = 1;

    // An empty list means "keep the present definitions".
    table.set_layout({});
    EXPECT_EQ(table.columns.data(), layout_columns);
    EXPECT_EQ(table.display_order[0], 0);
    EXPECT_EQ(table.column_order[0], 0);
    EXPECT_EQ(table.display_row_count, 3);
    EXPECT_EQ(table.get_cell_text(1, 1), "");
    // Back at the default of 1, so laying out again resets values as well as texts.
    EXPECT_EQ(table.get_cell_value(5, 1), 1);
}

TEST(TableRangeErrors, NameTheColumnOrRowAndTheTable)
{
    test::test_table table("Emergency Zones", layout_columns, 4);
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string message;
    };
    // With 6 columns and 4 rows the valid indexes are 0 to 5 and 0 to 3. The cases take the first
    // bad index on either side, then reach the same check through other methods.
    const Case cases[] = {
        {"column -1", [&] { table.get_cell(-1, 0); }, "Attempt to access column -1 of Emergency Zones"},
        {"column count", [&] { table.get_cell(6, 0); }, "Attempt to access column 6 of Emergency Zones"},
        {"row -1", [&] { table.get_cell(0, -1); }, "Attempt to access row -1 of Emergency Zones"},
        {"row count", [&] { table.get_cell(0, 4); }, "Attempt to access row 4 of Emergency Zones"},
        {"text of a bad row", [&] { table.get_cell_text(1, 9); }, "Attempt to access row 9 of Emergency Zones"},
        {"storing into a bad column", [&] { table.set_cell_text("x", 7, 0); },
         "Attempt to access column 7 of Emergency Zones"},
        {"definition of a bad column", [&] { table.get_column_type(6); },
         "Attempt to access column 6 of Emergency Zones"},
        {"thrown for a row", [&] { table.throw_row_range_error(12); }, "Attempt to access row 12 of Emergency Zones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(range_error_text(c.action), c.message);
    }
}

TEST(TableRangeErrors, AreProgramExceptions)
{
    // With a single row, row 1 is the first bad one. The same throw is expected under two types,
    // so handlers for either of them catch it.
    test::test_table table("Zones", layout_columns, 1);
    EXPECT_THROW(table.get_cell(0, 1), RangeErrorException);
    EXPECT_THROW(table.get_cell(0, 1), Exception);
    try {
        (void)table.get_column_key(6);
        FAIL() << "a column key past the last column must not be read";
    } catch (const VecRangeErrorException& e) {
        // Column keys are checked by the array itself, hence an error with index and element count
        // but no table name. The text includes the size of one element, so a different key type
        // can change it.
        EXPECT_STREQ(e.what(), "Array Range Error : Index= 6; Elements = 6; Element Size = 32");
    }
}

// A table that answers its cells itself and keeps no row records.
class computed_table : public test::test_table {
public:
    using test_table::test_table;
    Tcell* get_row(int row) override
    {
        test_table::get_row(row);
        // Null is how a table says that a row has no cell record; the record found by the base
        // call is dropped on purpose.
        return nullptr;
    }
    std::string get_cell_text(int col, int row) override { return "computed"; }
};

TEST(TableCells, ATableWithoutRowRecordsRefusesCellAccess)
{
    computed_table table("Computed", layout_columns, 2);
    try {
        table.get_cell(1, 1);
        FAIL() << "a row without cells must not be touched";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Row 1 of Computed keeps no cells");
    }
    const Tclipboard_cell copied = table.copy_cell(1, 1);
    // Copying falls back to the display text when there is no record to read, as this text exists
    // nowhere else.
    EXPECT_EQ(std::string(copied.bytes.begin(), copied.bytes.end()), "computed");
}

// A table whose display text differs from its stored text.
class decorated_table : public test::test_table {
public:
    using test_table::test_table;
    // The brackets show whether a caller went through the display text or read the stored text.
    std::string get_cell_text(int col, int row) override { return "<" + test_table::get_cell_text(col, row) + ">"; }
};

TEST(TableCells, ClipboardCellsCarryTheStoredText)
{
    decorated_table table("Zones", layout_columns, 2);
    table.set_cell_text("Foyer", 1, 0);
    const Tclipboard_cell copied = table.copy_cell(1, 0);
    EXPECT_EQ(copied.type, Eclipboard_type::text);
    // No brackets: where a record exists, the copy bypasses the overridden method, the opposite of
    // the computed table above.
    EXPECT_EQ(std::string(copied.bytes.begin(), copied.bytes.end()), "Foyer");

    const std::string pasted = "Lobby";
    const std::vector<std::uint8_t> bytes(pasted.begin(), pasted.end());
    EXPECT_TRUE(table.paste_cell(1, 1, Eclipboard_type::text, bytes));
    EXPECT_EQ(table.get_cell_text(1, 1), "<Lobby>");
    // Success without a change: a caller pasting a block of cells cannot tell from the result that
    // the key was left alone.
    EXPECT_TRUE(table.paste_cell(0, 1, Eclipboard_type::text, bytes)) << "a key cell reports success";
    EXPECT_EQ(table.get_cell_value(0, 1), 0) << "and keeps its value";
    EXPECT_FALSE(table.paste_cell(1, 1, Eclipboard_type::audio_data, bytes));
    EXPECT_TRUE(table.accepts_clipboard_format(1, Eclipboard_type::text));
    EXPECT_FALSE(table.accepts_clipboard_format(1, Eclipboard_type::sequence));

    table.clear_cell(1, 1);
    // The brackets come from the override, so the stored text is empty.
    EXPECT_EQ(table.get_cell_text(1, 1), "<>");
}

TEST(TableCells, SavingRulesFollowValuesAndDefaults)
{
    test::test_table table("Zones", layout_columns, 3);
    // Row and cell are separate questions. Two cells of this untouched row count as saved below,
    // yet the row does not, so a saved cell alone does not make its row saved.
    EXPECT_FALSE(table.is_row_saved(0)) << "a row at its defaults is not saved";
    EXPECT_TRUE(table.is_cell_saved(0, 0)) << "key cells are always saved";
    EXPECT_TRUE(table.is_cell_saved(5, 0)) << "a cell whose default is not 0 is saved";
    EXPECT_FALSE(table.is_cell_saved(1, 0));

    // Enabled starts at 1, so it is the 0 that differs from the default here.
    table.set_cell_value(0, 5, 1);
    EXPECT_TRUE(table.is_row_saved(1)) << "a value away from its default";
    table.set_cell_text("Foyer", 1, 2);
    EXPECT_TRUE(table.is_row_saved(2));

    // The same untouched text cell that was not saved in the three-row table is saved here.
    test::test_table one_row("System", layout_columns, 1);
    EXPECT_TRUE(one_row.is_cell_saved(1, 0)) << "every cell of a one-row table is saved";
}

TEST(TableCells, RowsHoldDataByNameOrByValue)
{
    test::test_table table("Zones", layout_columns, 2);
    // Data means a value other than 0, not a difference from the default. This is the reverse of
    // the saving rule: the untouched row has data but is not saved.
    EXPECT_TRUE(table.row_has_data(0)) << "a ticked box is data, whatever the default";
    table.set_cell_value(0, 5, 0);
    EXPECT_FALSE(table.row_has_data(0));
    table.set_cell_value(5, 2, 0);
    EXPECT_TRUE(table.row_has_data(0));
    EXPECT_TRUE(table.is_cell_used(2, 0));

    // Naming a key column switches the rule from values to that column's text. The duration of 5
    // is still in row 0 but no longer counts.
    table.key_column = 1;
    EXPECT_FALSE(table.row_has_data(0)) << "an unnamed row holds no data";
    table.set_cell_text("Foyer", 1, 1);
    EXPECT_TRUE(table.row_has_data(1));
}

TEST(TableCells, ColoursFollowTheLockState)
{
    test::test_table table("Zones", layout_columns, 1);
    struct Case {
        int lock;
        Tcolour colour;
    };
    // The lock state is passed in and the cell stays the same, so the colour can depend on nothing
    // else here. Read-only and profile cells share one colour.
    const Case cases[] = {
        {lock_key, clr_button_face},       {lock_not_applicable, clr_button_shadow},
        {lock_read_only, clr_light_yellow}, {lock_profile, clr_light_yellow},
        {lock_editable, clr_window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        EXPECT_EQ(table.get_cell_colour(1, 0, c.lock), c.colour);
    }
}

TEST(TableCells, NamesAndCaptionsComeFromTheTitle)
{
    test::test_table table("Emergency Zones", layout_columns, 2);
    EXPECT_EQ(table.get_name(), "Emergency Zones");
    EXPECT_EQ(table.get_menu_caption(), "&Emergency Zones");
    // The identifier replaces the space with an underscore, while the menu caption keeps it and
    // gains a leading ampersand.
    EXPECT_EQ(table.get_identifier(), "Emergency_Zones");
    EXPECT_EQ(table.get_column_width(0), 43);
    EXPECT_EQ(table.get_column_width(3), 32);
    EXPECT_EQ(table.get_column_width(1), 64);
    EXPECT_FALSE(table.can_insert_rows()) << "rows of a numbered table stay where they are";
    EXPECT_TRUE(table.can_delete_rows());
}

TEST(TableCells, ActiveRowCountSetsTheDisplayedRows)
{
    // Rows past the active count are out of view.
    class active_rows_table : public test::test_table {
    public:
        active_rows_table() : test_table("Zones", layout_columns, 4) {}
        // The view depends on the count being set, so the new count must be stored before the
        // displayed rows are worked out again. Rows 0 and 1 then pass, giving 2; with the old
        // count all 4 would.
        bool is_row_in_view(int row) override { return row < get_active_row_count(); }
    };
    active_rows_table table;
    table.set_active_row_count(2);
    EXPECT_EQ(table.get_active_row_count(), 2);
    EXPECT_EQ(table.get_display_row_count(), 2);
}

TEST(TableViews, RepaintsGoToTheAttachedGrid)
{
    test::test_table table("Zones", layout_columns, 2);
    // No grid is attached yet, so this must do nothing. The count of 1 further down belongs to the
    // second call.
    table.refresh_grid();
    test::memory_grid grid;
    table.set_grid(&grid);
    table.refresh_grid();
    EXPECT_EQ(grid.invalidate_all_count, 1);
    // One row more than the table has: grid row 2 is table row 1. Columns have no such offset, so
    // grid column 2 looks up column_order[2] and gives 4.
    grid.set_row_count(3);
    grid.set_col_count(6);
    grid.current_col = 2;
    grid.current_row = 2;
    table.column_order[2] = 4;
    EXPECT_EQ(table.current_model_column(), 4);
    EXPECT_EQ(table.current_model_row(), 1);
}

TEST(Documents, RegisterTheirTables)
{
    // Declared before the tables, so it is destroyed after them. It stores their addresses, which
    // is also why the extra tables below are held by pointer.
    Tgendb document;
    test::test_table zones("Zones", layout_columns, 1);
    test::test_table notes("Notes", layout_columns, 0);
    document.register_table(zones);
    document.register_table(notes);
    EXPECT_EQ(document.table_count, 2);
    EXPECT_EQ(document.tables[0], &zones);
    EXPECT_EQ(document.tables[1], &notes);
    EXPECT_EQ(document.tables[2], nullptr);
    EXPECT_EQ(zones.document, &document);

    std::vector<std::unique_ptr<test::test_table>> more;
    // Two tables are in already, and the loop adds max_tables - 3, which makes max_tables - 1.
    // With a limit of 10 that would be 2 + 7 = 9, leaving the last entry null as the end mark.
    for (int i = 2; i < Tgendb::max_tables - 1; ++i) {
        more.push_back(std::make_unique<test::test_table>("T", layout_columns, 1));
        document.register_table(*more.back());
    }
    EXPECT_EQ(document.tables[Tgendb::max_tables - 1], nullptr);
    test::test_table extra("Extra", layout_columns, 1);
    EXPECT_THROW(document.register_table(extra), Exception);
    // The refusal must come before the table is linked to the document.
    EXPECT_EQ(extra.document, nullptr);
}

}  // namespace
}  // namespace zk46
