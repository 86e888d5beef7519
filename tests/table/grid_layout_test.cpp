/*
 * Checks how a table lays itself out in a grid, how positions map between table and grid, and how
 * the shared edit box follows a cell. show_in_grid() sizes rows and columns, picks the shown
 * columns and places the cursor; goto_cell() takes a model column and row, while select_cell()
 * takes a grid row. Grid row 1 shows model row display_order[0], and entries from
 * display_row_count on are hidden. Tests often change these fields directly and call
 * show_in_grid() again where the grid has to follow. advanced_mode and editor_frozen are global,
 * so they are set through scoped values.
 */
#include "util/app_flags.h"
#include "platform/exception.h"
#include "util/scoped_value.h"
#include "support/display_stage.h"
#include "table/base_table.h"
#include "table/grid_flags.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::display_stage;
using test::test_table;

constexpr column_def two_narrow[] = {
    {.name = "Zone", .type = ft_string, .width = 60},
    {.name = "Level", .type = ft_int, .width = 60},
};
constexpr column_def grouped[] = {
    {.name = "Zone", .type = ft_string, .width = 60},
    {.name = "Delay", .type = ft_int, .group = "Timing", .width = 60},
};
constexpr column_def three_wide[] = {
    {.name = "A", .type = ft_string, .width = 300},
    {.name = "B", .type = ft_string, .width = 300},
    {.name = "C", .type = ft_string, .width = 300},
};
constexpr column_def four_of_100[] = {
    {.name = "A", .type = ft_string, .width = 100},
    {.name = "B", .type = ft_string, .width = 100},
    {.name = "C", .type = ft_string, .width = 100},
    {.name = "D", .type = ft_string, .width = 100},
};
constexpr column_def two_keys[] = {
    {.name = "Card", .type = ft_int, .flags = cf_key | 8, .width = 100},
    {.name = "Input", .type = ft_int, .flags = cf_key | 20, .width = 100},
    {.name = "Name", .type = ft_string, .width = 100},
    {.name = "Level", .type = ft_int, .width = 100},
};

// Copies the whole vector when count is negative, else its first count elements; count must not
// exceed the size. The short form suits display_order, whose entries after display_row_count are
// not shown.
std::vector<int> ints(const vec<int>& values, int count = -1)
{
    return {values.begin(), count < 0 ? values.end() : values.begin() + count};
}

TEST(GridLayout, RowHeightsWidthsAndFixedCells)
{
    struct Case {
        std::string_view name;
        std::span<const column_def> columns;
        int pixels_per_inch;
        int header_height;
        int band_height;
        int row_height;
        std::vector<int> widths;
        int fixed_cols;
    };
    // At 144 pixels per inch sizes are 1.5 times those at 96, with halves rounded up: 13 gives
    // 19.5 and becomes 20, 27 gives 40.5 and becomes 41. Two columns of 60 stretch three times to
    // 180, four of 100 stretch to 150, and three of 300 stay as they are.
    const Case cases[] = {
        {"defaults, narrow columns stretched to 300 %", two_narrow, 96, 40, 13, 27, {180, 180}, 0},
        {"the same at 144 pixels per inch", two_narrow, 144, 60, 20, 41, {270, 270}, 0},
        {"a group heading makes the header taller", grouped, 96, 54, 13, 27, {180, 180}, 0},
        {"wide columns keep 100 %", three_wide, 96, 40, 13, 27, {300, 300, 300}, 0},
        {"400 pixels stretch to 150 %", four_of_100, 96, 40, 13, 27, {150, 150, 150, 150}, 0},
        {"leading key columns are fixed", two_keys, 96, 40, 13, 27, {150, 150, 150, 150}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_stage stage;
        stage.grid.ppi = c.pixels_per_inch;
        auto& table = stage.show<test_table>("Zones", c.columns, 5);
        EXPECT_EQ(stage.grid.row_count(), 6);
        EXPECT_EQ(stage.grid.fixed_rows(), 1);
        EXPECT_EQ(stage.grid.row_height(0), c.header_height);
        EXPECT_EQ(table.group_band_height, c.band_height);
        EXPECT_EQ(stage.grid.row_height(1), c.row_height);
        EXPECT_EQ(stage.grid.row_height(5), c.row_height);
        EXPECT_EQ(stage.grid.widths, c.widths);
        EXPECT_EQ(stage.grid.fixed_cols(), c.fixed_cols);
        EXPECT_TRUE(stage.grid.visible);
        EXPECT_FALSE(grid_positioning);
    }
}

TEST(GridLayout, UserWidthsAreScreenPixelsAndDefaultWidthsIgnoreThemWithoutClearing)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 3);
    // 77 is used as it stands, without the stretch, while the column without a user width keeps
    // its stretched 180.
    table.user_widths[1] = 77;
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.widths, (std::vector<int>{180, 77}));

    table.show_in_grid(true);
    EXPECT_EQ(stage.grid.widths, (std::vector<int>{180, 180}));
    EXPECT_EQ(table.user_widths[1], 77);

    table.user_widths[1] = 0;
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.widths, (std::vector<int>{180, 180})) << "a user width of 0 is the default width";
}

// A table whose columns are shown only in advanced mode, or not at all.
class chosen_columns_table : public test_table {
public:
    using test_table::test_table;
    // By default the tables here show all their columns: 100 lies above their column numbers, and
    // an advanced_only of -1 matches none of them.
    bool is_tab_enabled(int col) override { return col < enabled_below; }
    bool is_tab_shown_in_basic_mode(int col) override { return col != advanced_only; }
    int enabled_below = 100;
    int advanced_only = -1;
};

TEST(GridLayout, ShownColumnsFollowTheModeAndKeepTheUsersOrder)
{
    // Restores advanced_mode at the end, which also covers the direct assignment further down.
    Tscoped_value<bool> basic(advanced_mode, false);
    display_stage stage;
    auto& table = stage.show<chosen_columns_table>("Zones", four_of_100, 3);
    table.column_order = {2, 0, 3, 1};
    table.show_in_grid(false);
    EXPECT_EQ(ints(table.column_order), (std::vector<int>{2, 0, 3, 1})) << "a moved order is kept";

    // Hiding column 3 changes which columns are shown, and that drops the moved order {2, 0, 3,
    // 1}: 0, 1 and 2 come first and 3 after them. While the same columns were shown, the order was
    // kept.
    table.advanced_only = 3;
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.col_count(), 3);
    EXPECT_EQ(ints(table.column_order), (std::vector<int>{0, 1, 2, 3})) << "shown columns first, then the others";

    advanced_mode = true;
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.col_count(), 4);
    EXPECT_EQ(ints(table.column_order), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridLayout, ATableWithNoShownColumnStillGetsAllItsColumns)
{
    display_stage stage;
    // Added through the document and not through show(), so enabled_below is 0 before the first
    // layout. With no column left to show, the table falls back to all four.
    auto& table = stage.document.add<chosen_columns_table>("Zones", four_of_100, 3);
    table.enabled_below = 0;
    table.set_grid(&stage.grid);
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.col_count(), 4);
    EXPECT_EQ(ints(table.column_order), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GridLayout, TheCursorPassesOverLeadingKeyColumnsUnlessTheKeyIsTheOnlyColumn)
{
    constexpr column_def only_key[] = {{.name = "Name", .type = ft_string, .flags = cf_key | 16}};
    display_stage stage;
    stage.show<test_table>("Cards", two_keys, 3);
    // Columns 0 and 1 are keys, so the cursor starts in column 2, on the first data row. The
    // one-column table below has no other column to move to and keeps it in 0.
    EXPECT_EQ(stage.grid.col(), 2);
    EXPECT_EQ(stage.grid.row(), 1);

    display_stage single;
    auto& table = single.show<test_table>("Profiles", only_key, 3);
    EXPECT_EQ(single.grid.col(), 0);
    EXPECT_EQ(table.cursor_col, 0);
    EXPECT_EQ(single.grid.fixed_cols(), 0) << "a grid keeps one column that scrolls";
}

TEST(GridLayout, AnEmptyDisplayHasNoFixedRowAndTheTopRowStaysInRange)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 4);
    // The top row is held between 1 and the number of shown rows: 9 becomes 4 here, and with no
    // shown rows it becomes 1.
    table.top_row = 9;
    table.show_in_grid(false);
    EXPECT_EQ(table.top_row, 4);

    table.display_row_count = 0;
    table.show_in_grid(false);
    EXPECT_EQ(stage.grid.row_count(), 1);
    EXPECT_EQ(stage.grid.fixed_rows(), 0);
    EXPECT_EQ(table.top_row, 1);

    table.display_row_count = -1;
    table.show_in_grid(false);
    EXPECT_EQ(table.display_row_count, 4) << "a negative count means every row";
}

TEST(GridLayout, MenuCommandsFollowTheTableAndTheFormView)
{
    display_stage stage;
    stage.show<test_table>("Zones", two_narrow, 4);
    EXPECT_EQ(stage.window.commands[Twindow_command::insert_row], true);
    EXPECT_EQ(stage.window.commands[Twindow_command::fill_series], true);
    EXPECT_EQ(stage.window.form_view_refreshes, 0);

    stage.window.form_view_shown = true;
    // The form view is looked at during layout, so the table has to be shown again for the
    // commands to change; that also refreshes the form once.
    stage.document.tables[0]->show_in_grid(false);
    EXPECT_EQ(stage.window.commands[Twindow_command::delete_row], false);
    EXPECT_EQ(stage.window.commands[Twindow_command::fill_down], false);
    EXPECT_EQ(stage.window.form_view_refreshes, 1);

    display_stage keyed;
    keyed.show<test_table>("Cards", two_keys, 4);
    EXPECT_EQ(keyed.window.commands[Twindow_command::insert_row], false) << "rows named by a key are not shifted";
    EXPECT_EQ(keyed.window.commands[Twindow_command::fill_down], true);
}

// The row's model column and display order as select_cell reports them.
class selection_table : public test_table {
public:
    using test_table::test_table;
    void on_selection_changed(int new_col, int new_row, int old_col, int old_row) override
    {
        reports.push_back({new_col, new_row, old_col, old_row});
    }
    std::vector<std::vector<int>> reports;
};

TEST(GridPosition, SelectingACellMovesTheCursorMirrorsItAndRepaintsBothRows)
{
    display_stage stage;
    auto& table = stage.show<selection_table>("Zones", two_narrow, 4);
    for (int r = 0; r < 4; ++r)
        table.set_cell_text("Zone " + std::to_string(r), 0, r);
    // Grid rows 1 to 4 now show model rows 3, 2, 1 and 0. No layout is run, so the cursor stays on
    // grid row 1, which from now on means model row 3.
    table.display_order = {3, 2, 1, 0};
    stage.grid.invalidated.clear();

    table.select_cell(0, 2);
    // The report is in model rows: grid row 2 is model row 2, and the row being left, grid row 1,
    // is model row 3.
    EXPECT_EQ(table.reports.back(), (std::vector<int>{0, 2, 0, 3}));
    EXPECT_EQ(stage.box.content, "Zone 2");
    EXPECT_EQ(stage.box.focus_releases, 1);
    // The blocks are left, top, right, bottom: the new row 2 is repainted first, then the old row
    // 1, both across the two columns.
    EXPECT_EQ(stage.grid.invalidated, (std::vector<Tgrid_block>{{0, 2, 1, 2}, {0, 1, 1, 1}}));
    EXPECT_EQ(table.cursor_col, 0);
    EXPECT_EQ(table.cursor_row, 2);
    EXPECT_EQ(table.previous_row, 1);
    EXPECT_EQ(table.current_row, 2);

    table.select_cell(1, 4);
    EXPECT_EQ(table.reports.back(), (std::vector<int>{1, 0, 0, 2}));
    EXPECT_EQ(table.previous_col, 0);
    EXPECT_EQ(table.previous_row, 2);
    EXPECT_EQ(table.current_col, 1);
}

TEST(GridPosition, GoingToAFilteredRow)
{
    struct Case {
        std::string_view name;
        // A model row, while cursor_row below is a grid row counted from 1.
        int row;
        bool show_all;
        int cursor_row;
        int shown_rows;
    };
    // Rows 0, 2, 4 and 6 of eight are shown.
    const Case cases[] = {
        {"a shown row", 4, false, 3, 4},
        {"a hidden row: the nearest shown row before it", 3, false, 2, 4},
        {"a row before every shown row", -5, false, 1, 4},
        {"a row after every shown row: the last row", 7, false, 4, 4},
        {"a hidden row with show all", 3, true, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_stage stage;
        auto& table = stage.show<test_table>("Zones", two_narrow, 8);
        // The shown rows come first and the hidden ones follow. Model row 4 is at index 2, so in
        // grid row 3. Model row 3 is hidden and falls back to row 2, at index 1, so to grid row 2.
        // With show all, the eight rows are back in order and row 3 is grid row 4.
        table.display_order = {0, 2, 4, 6, 1, 3, 5, 7};
        table.display_row_count = 4;
        table.set_sorted_or_filtered(true);
        table.show_in_grid(false);

        table.goto_cell(1, c.row, c.show_all);
        EXPECT_EQ(table.display_row_count, c.shown_rows);
        EXPECT_EQ(table.cursor_row, c.cursor_row);
        EXPECT_EQ(stage.grid.row(), c.cursor_row);
        EXPECT_EQ(stage.grid.col(), 1);
        EXPECT_EQ(table.sorted_or_filtered, !c.show_all);
    }
}

TEST(GridPosition, GoingToAColumnThatIsNotThereFails)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 3);
    try {
        table.goto_cell(2, 0, false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Trying to position to non existant column");
    }
    table.cursor_col = 1;
    table.goto_cell(-1, 2, false);
    EXPECT_EQ(stage.grid.col(), 1) << "column -1 keeps the cursor column";
    EXPECT_EQ(stage.grid.row(), 3);
}

TEST(GridPosition, GoingToARowFocusesItsFieldInTheFormView)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 3);
    stage.window.form_view_shown = true;
    table.column_order = {1, 0};
    table.goto_cell(0, 2, false);
    // The form is given model column 0, while the grid cursor goes to column 1, where column_order
    // now shows it.
    EXPECT_EQ(stage.window.focused_form_field, 0);
    EXPECT_EQ(stage.grid.col(), 1);
}

TEST(GridPosition, GoingToARowThatShowingAllRowsCannotShowLeavesTheGrid)
{
    class out_of_view_table : public test_table {
    public:
        using test_table::test_table;
        bool is_row_in_view(int row) override { return !hiding || (row != 1 && row != 2); }
        bool hiding = false;
    };
    display_stage stage;
    auto& table = stage.show<out_of_view_table>("Zones", two_narrow, 4);
    table.goto_cell(0, 1, false);
    table.display_row_count = 2;
    // Neither the row under the cursor nor the row asked for comes back when all rows are shown.
    table.hiding = true;
    // Rows 1 and 2 are out of view, so showing all rows leaves 0 and 3, with neither the target
    // nor the old row among them. The cursor stays on grid row 2, where the first goto_cell put
    // it.
    table.goto_cell(0, 2, true);
    EXPECT_EQ(ints(table.display_order, table.display_row_count), (std::vector<int>{0, 3}));
    EXPECT_EQ(stage.grid.row(), 2);
}

TEST(GridPosition, ShowRowRepaintsOnlyTheRowThatShowsIt)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 4);
    table.display_order = {3, 1, 2, 0};
    table.display_row_count = 3;
    stage.grid.invalidated.clear();
    // Model row 2 is at index 2 and so in grid row 3. Model row 0 is at index 3, past the three
    // shown rows, so the second call repaints nothing.
    table.show_row(2);
    table.show_row(0);
    EXPECT_EQ(stage.grid.invalidated, (std::vector<Tgrid_block>{{0, 3, 1, 3}}));
}

const char* const modes[] = {"Alarm", "Bell", nullptr};

// The number joined to the flags reaches the box as max_length for plain and password texts: 24
// for Name, 16 for Password. Number columns, lists and cells that cannot be typed into get 0.
constexpr column_def editor_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 24},
    {.name = "Notes", .type = ft_string, .flags = cf_multiline | 200},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Level", .type = ft_int, .flags = 10},
    {.name = "Volume", .type = ft_int, .flags = cf_dropdown | 10},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Zones", .type = ft_string, .flags = cf_list | 200},
    {.name = "Fixed", .type = ft_string, .flags = cf_read_only | 24},
};

// A table that calls some cells not applicable and colours its cells.
class editor_table : public test_table {
public:
    using test_table::test_table;
    int get_cell_lock(int col, int row) override
    {
        return row == 1 ? lock_not_applicable : test_table::get_cell_lock(col, row);
    }
    Tcolour get_cell_background(int col, int row) override { return make_colour(1, 2, 3); }
};

TEST(SharedEditBox, FollowsTheCellItShows)
{
    struct Case {
        std::string_view name;
        int col;
        int row;
        std::string text;
        bool masked;
        bool read_only;
        int max_length;
        Tcolour colour;
    };
    // A cell that can be typed into gives the box its own colour; for the others the box is white
    // and read-only. North keeps its line break although South is cut off, and the list stored as
    // "1,2" is shown with a space.
    const Case cases[] = {
        {"a text cell shows its first line", 0, 0, "North\n", false, false, 24, make_colour(1, 2, 3)},
        {"a multi-line text is not typed here", 1, 0, "Line 1\n", false, true, 0, clr_white},
        {"a password is masked and shows empty: what is typed replaces it", 2, 0, "", true, false, 16,
         make_colour(1, 2, 3)},
        {"a number is typed", 3, 0, "7", false, false, 0, make_colour(1, 2, 3)},
        {"a drop-down number is picked, not typed", 4, 0, "3", false, true, 0, clr_white},
        {"a choice is picked", 5, 0, "Bell", false, true, 0, clr_white},
        {"a list of numbers has no length limit", 6, 0, "1, 2", false, false, 0, make_colour(1, 2, 3)},
        {"a read-only cell", 7, 0, "Panel", false, true, 0, clr_white},
        {"a cell that does not apply shows nothing", 0, 1, "", false, true, 0, clr_white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_stage stage;
        auto& table = stage.document.add<editor_table>("Zones", editor_columns, 2);
        table.set_cell_text("North\nSouth", 0, 0);
        table.set_cell_text("Line 1\nLine 2", 1, 0);
        table.set_cell_text("secret", 2, 0);
        table.set_cell_value(7, 3, 0);
        table.set_cell_value(3, 4, 0);
        table.set_cell_text("Bell", 5, 0);
        table.set_cell_text("1,2", 6, 0);
        table.set_cell_text("Panel", 7, 0);
        table.set_cell_text("East", 0, 1);
        stage.box.colour = clr_white;
        stage.box.enabled = false;

        table.show_cell_in_editor(c.col, c.row);
        EXPECT_EQ(stage.box.content, c.text);
        EXPECT_EQ(stage.box.masked, c.masked);
        EXPECT_EQ(stage.box.read_only, c.read_only);
        EXPECT_TRUE(stage.box.enabled);
        EXPECT_EQ(stage.box.max_length, c.max_length);
        EXPECT_EQ(stage.box.colour, c.colour);
        EXPECT_FALSE(editor_updating);
    }
}

TEST(SharedEditBox, IsLeftAloneWhileTheUserTypesIntoIt)
{
    test::memory_cell_editor_box box;
    box.content = "Nor";
    {
        // While editor_frozen is set, new text for the box is dropped, so what the user has typed
        // so far is not overwritten.
        Tscoped_value<bool> typing(editor_frozen, true);
        set_cell_editor_text("North");
    }
    EXPECT_EQ(box.content, "Nor");
    // The text is cut behind the first line break, and a carriage return with its line feed counts
    // as one break, so both characters stay.
    set_cell_editor_text("North\r\nSouth\nWest");
    EXPECT_EQ(box.content, "North\r\n");
}

TEST(SharedEditBox, FollowsTheGridsCurrentCell)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Zones", two_narrow, 3);
    table.set_cell_text("Hall", 0, 2);
    table.display_order = {2, 1, 0};
    // Set on the grid directly, without moving the table's cursor, so the box has to follow the
    // grid's position: grid row 1 is model row 2, which holds Hall.
    stage.grid.current_row = 1;
    stage.grid.current_col = 0;
    table.sync_cell_editor();
    EXPECT_EQ(stage.box.content, "Hall");

    stage.grid.current_row = 0;
    table.sync_cell_editor();
    EXPECT_EQ(stage.box.content, "") << "the header row empties the box";
}

}  // namespace
}  // namespace zk46
