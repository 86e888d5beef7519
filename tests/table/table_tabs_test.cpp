/*
 * Checks the parts of a table that change its rows as a group: main rows that collapse and expand
 * their sub-rows, tabs, the view of used rows only, and row heights fitted to multi-line cells.
 * The small table classes supply the row structure through overrides, and the base table turns it
 * into display_order, collapsed and the grid layout. Tests name model rows when they collapse,
 * expand or go to a cell, while the grid counts its header as row 0, so a full table of ten rows
 * gives eleven grid rows.
 */
#include "util/scoped_flag.h"
#include "support/display_stage.h"
#include "table/base_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::display_stage;
using test::test_table;

constexpr column_def module_columns[] = {
    {.name = "Module", .type = ft_string, .flags = 16},
    {.name = "Level", .type = ft_int, .flags = 10},
};

std::vector<int> shown_rows(Tbase_table& table)
{
    return {table.display_order.begin(), table.display_order.begin() + table.display_row_count};
}

// Ten rows as a module table keeps them: main rows 0 (inputs 1-3), 4 (inputs
// 5-6) and 8 (which claims five inputs though only row 9 follows it); row 7
// stands alone. Two tabs: even and odd rows.
class module_table : public test_table {
public:
    module_table() : test_table("Modules", module_columns, 10) {}
    bool has_subrows(int row) override { return row == 0 || row == 4 || row == 8; }
    // The count is the same whether the row is collapsed or not. Row 8 claims rows 9 to 13 in a
    // table that ends at 9, so expanding has to stop at the last row.
    int get_collapsed_subrow_count(int row) override
    {
        switch (row) {
        case 0:
            return 3;
        case 4:
            return 2;
        case 8:
            return 5;
        default:
            return 0;
        }
    }
    bool is_row_hidden(int row) override
    {
        // Only the nearest main row above decides. For row 6 that is row 4, and 6 <= 4 + 2, so it
        // is hidden while row 4 is collapsed. Row 7 finds row 4 as well but lies past its inputs,
        // so it is never hidden. Row 0 has nothing above it.
        for (int main = row - 1; main >= 0; --main)
            if (has_subrows(main))
                return row <= main + get_collapsed_subrow_count(main) && collapsed[main];
        return false;
    }
    int get_tab_count() override { return tabs; }
    std::string get_tab_caption(int tab) override { return tab == 0 ? "Even" : "Odd"; }
    // Without tabs each row belongs to whatever tab is current.
    bool is_in_tab(int tab, int row) override { return tabs == 0 || row % 2 == tab; }

    int tabs = 0;
};

struct SubRows : ::testing::Test {
    display_stage stage;
    module_table& table = stage.show<module_table>();
};

TEST_F(SubRows, CollapsingEveryMainRowLeavesOtherRowsAlone)
{
    // -1 stands for all main rows. Row 7 has no sub-rows and must not be marked, or it would count
    // as collapsed.
    table.collapse_rows(-1, false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 4, 7, 8}));
    EXPECT_TRUE(table.collapsed[0]);
    EXPECT_FALSE(table.collapsed[7]);
    EXPECT_TRUE(table.is_collapsed(8));
    EXPECT_EQ(stage.grid.row_count(), 5);
}

TEST_F(SubRows, ExpandingShowsTheSubRowsOnceAndNeverPastTheTable)
{
    table.collapse_rows(-1, false);
    table.expand_row(4);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(table.is_expanded(4));
    // Expanding inserts rows into display_order, so a second call that did not notice the row is
    // already open would list 5 and 6 twice.
    table.expand_row(4);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 4, 5, 6, 7, 8})) << "expanding again shows them once";

    table.expand_row(8);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 4, 5, 6, 7, 8, 9}));
    table.expand_row(0);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(stage.grid.row_count(), 11);
}

// A card as the panel's module tables keep it: it counts its sub-rows only
// while collapsed, and row 2 is a point this card's type lacks.
class card_table : public test_table {
public:
    card_table() : test_table("Cards", module_columns, 6) {}
    bool has_subrows(int row) override { return row == 0; }
    // The count drops to 0 as soon as the row is open, so expand_row has to read it before it
    // clears the mark.
    int get_collapsed_subrow_count(int row) override { return row == 0 && collapsed[0] ? 2 : 0; }
    // The count of 2 covers rows 1 and 3, not 1 and 2: row 2 is hidden in either state. Expanding
    // has to pass over it without counting it, or row 3 would be left out.
    bool is_row_hidden(int row) override { return row == 2 || (row >= 1 && row <= 3 && collapsed[0]); }
};

TEST(SubRowsOfACard, ExpandingShowsThePointsTheCardHasPassingOverTheOthers)
{
    display_stage stage;
    card_table& table = stage.show<card_table>();
    table.collapse_rows(-1, false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 4, 5}));
    table.expand_row(0);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_TRUE(table.is_expanded(0));
    EXPECT_EQ(stage.grid.row_count(), 6);
}

TEST_F(SubRows, ExpandingARowThatIsNotShownOnlyRepaints)
{
    table.collapse_rows(-1, false);
    // No name matches "zzz", so row 4 has no place in display_order after which its sub-rows could
    // go. It stays collapsed.
    table.filter_rows("zzz", false, 0);
    const int repaints = stage.grid.invalidate_all_count;
    table.expand_row(4);
    EXPECT_EQ(table.display_row_count, 0);
    EXPECT_TRUE(table.collapsed[4]);
    EXPECT_EQ(stage.grid.invalidate_all_count, repaints + 2);
}

TEST_F(SubRows, NothingMovesWhileAFillRuns)
{
    table.collapse_rows(4, false);
    const std::vector<int> before = shown_rows(table);
    // The flag stays set until the end of the test, so both calls below run during a fill and must
    // leave the order alone.
    Tscoped_flag fill(table.filling);
    table.collapse_rows(-1, true);
    table.expand_row(4);
    EXPECT_EQ(shown_rows(table), before);
}

TEST_F(SubRows, CollapsingKeepsTheCursorOnTheMainRow)
{
    table.goto_cell(1, 6, false);
    EXPECT_EQ(stage.grid.row(), 7);
    // The cursor is on model row 6, which this hides. It goes to main row 4, at grid row 5, and
    // keeps its column.
    table.collapse_rows(4, true);
    EXPECT_EQ(stage.grid.row(), 5);
    EXPECT_EQ(table.current_model_row(), 4);
    EXPECT_EQ(stage.grid.col(), 1);
}

TEST_F(SubRows, TabsRebuildTheDisplayOrderAndKeepCollapsedRows)
{
    table.tabs = 2;
    table.collapse_rows(4, false);
    table.set_sorted_or_filtered(true);
    stage.grid.selected = {0, 2, 1, 5};

    table.select_tab(2, true);
    EXPECT_EQ(table.current_tab, 0) << "there is no third tab";
    EXPECT_EQ(stage.window.selected_tab, -1);

    table.select_tab(1, true);
    EXPECT_EQ(stage.window.selected_tab, 1);
    // Row 5 is odd too but stays hidden, because its main row 4 is still collapsed even though
    // that row is not on this tab.
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 7, 9}));
    EXPECT_EQ(stage.grid.row_count(), 5);
    EXPECT_EQ(stage.grid.selected, (Tgrid_block{0, 1, 0, 1})) << "laid out again from the reduced selection";
    EXPECT_FALSE(table.sorted_or_filtered);
    EXPECT_TRUE(table.collapsed[4]);

    // The count of 1 is a marker: a rebuild would turn it back into 4. tabs_dirty forces that
    // rebuild even when the tab does not change.
    table.display_row_count = 1;
    table.set_tab(1, true);
    EXPECT_EQ(table.display_row_count, 1) << "the current tab again changes nothing";
    table.tabs_dirty = true;
    table.set_tab(1, false);
    EXPECT_EQ(table.display_row_count, 4);
    EXPECT_EQ(stage.grid.row_count(), 5) << "not laid out without show";
}

TEST_F(SubRows, TheTabBarIsRebuiltOnlyWhenItsCaptionsChange)
{
    table.tabs = 2;
    table.show_in_grid(false);
    EXPECT_TRUE(stage.window.tabs_visible);
    EXPECT_EQ(stage.window.tabs, (std::vector<std::string>{"Even", "Odd"}));
    EXPECT_EQ(stage.window.selected_tab, 0);

    // A rebuilt bar selects the current tab again, so -1 is kept only if the bar was left alone.
    // tabs_dirty forces the rebuild although the captions are the same, and is cleared by it.
    stage.window.selected_tab = -1;
    table.show_in_grid(false);
    EXPECT_EQ(stage.window.selected_tab, -1) << "the same captions are kept";

    table.tabs_dirty = true;
    table.show_in_grid(false);
    EXPECT_EQ(stage.window.selected_tab, 0);
    EXPECT_FALSE(table.tabs_dirty);

    table.tabs = 0;
    table.show_in_grid(false);
    EXPECT_FALSE(stage.window.tabs_visible);
}

TEST_F(SubRows, RefreshRebuildsTheDisplayOfAShownTable)
{
    table.filter_rows("zzz", false, 0);
    table.refresh();
    EXPECT_EQ(table.display_row_count, 10);
    EXPECT_FALSE(table.sorted_or_filtered);

    // Without a grid, refresh must leave the filter in place, so the count stays 0.
    table.set_grid(nullptr);
    table.filter_rows("zzz", false, 0);
    table.refresh();
    EXPECT_EQ(table.display_row_count, 0) << "a table out of its grid is left as it is";
}

constexpr column_def named_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 16},
    {.name = "Level", .type = ft_int, .flags = 10},
};

class named_table : public test_table {
public:
    named_table() : test_table("Profiles", named_columns, 6) { key_column = 0; }
};

TEST(UsedRows, OnlyRowsWithAKeyTextStayUntilAllRowsAreShown)
{
    display_stage stage;
    auto& table = stage.show<named_table>();
    table.set_cell_text("Day", 0, 1);
    table.set_cell_text("Night", 0, 4);
    // Row 2 gets a level but no name. Only the key column's text makes a row used, so it is not
    // listed.
    table.set_cell_value(5, 1, 2);
    table.goto_cell(1, 4, false);

    table.show_used_rows();
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 4}));
    EXPECT_EQ(stage.grid.row_count(), 3);
    EXPECT_EQ(stage.grid.row(), 2) << "the cursor stays on its row";
    EXPECT_EQ(stage.grid.col(), 1);

    // A row that gains a key text joins at the next rebuild, since the used-only view stays on
    // until show_all_rows.
    table.set_cell_text("Weekend", 0, 3);
    table.rebuild_display_order(false);
    EXPECT_EQ(shown_rows(table), (std::vector<int>{1, 3, 4}));

    table.show_in_grid(false);
    table.goto_cell(1, 4, false);
    table.show_all_rows();
    EXPECT_EQ(table.display_row_count, 6);
    EXPECT_EQ(stage.grid.row(), 5);
}

constexpr column_def note_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 16},
    {.name = "Notes", .type = ft_string, .flags = cf_multiline | 200},
};

TEST(RowHeights, GrowAndShrinkToTheLinesOfMultiLineCells)
{
    struct Case {
        std::string_view name;
        std::string text;
        std::string editor;
        int pixels_per_inch;
        int height;
    };
    // Two lines take 30 pixels and three take 43, so each further line adds 13; a single line
    // stays at the standard 27. At 144 pixels per inch the standard is 27 * 144 / 96 = 40.5,
    // rounded up to 41, and two lines fit within it. An open editor's text replaces the cell's, so
    // "\n" over "a\nb" gives 27, not 30.
    const Case cases[] = {
        {"one line keeps the standard height", "North", "", 96, 27},
        {"trailing line breaks add no line", "a\nb\r\n\r\n", "", 96, 30},
        {"a final line feed adds no line", "a\nb\nc\n", "", 96, 43},
        {"the open editor's text counts", "a", "x\ny\nz", 96, 43},
        {"a lone line feed in the editor is one line", "a\nb", "\n", 96, 27},
        {"the standard height is scaled", "a\nb", "", 144, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display_stage stage;
        stage.grid.ppi = c.pixels_per_inch;
        auto& table = stage.show<test_table>("Notes", note_columns, 3);
        table.set_cell_text(c.text, 1, 1);
        stage.grid.editing = !c.editor.empty();
        stage.grid.editor_col = 1;
        stage.grid.editor_row = 2;
        stage.grid.editor = c.editor;
        // The row starts taller than any case needs, so the first fit has to shrink it and report
        // a change.
        stage.grid.set_row_height(2, 100);

        EXPECT_TRUE(table.fit_row_heights(2));
        EXPECT_EQ(stage.grid.row_height(2), c.height);
        EXPECT_FALSE(table.fit_row_heights(2)) << "no change the second time";
    }
}

TEST(RowHeights, AreFittedForTheRowsAboutToBePaintedOnly)
{
    display_stage stage;
    auto& table = stage.show<test_table>("Notes", note_columns, 4);
    for (int r = 0; r < 4; ++r)
        table.set_cell_text("1\n2\n3", 1, r);
    // The range is in grid rows. Row 0 is the header and keeps its 40 pixels. Rows outside the
    // range wait until they are painted, and an end past the table, such as 99, stops at the last
    // row.
    EXPECT_TRUE(table.fit_rows_before_paint(0, 2));
    EXPECT_EQ(stage.grid.heights, (std::vector<int>{40, 43, 43, 27, 27}));
    EXPECT_FALSE(table.fit_rows_before_paint(1, 2));
    EXPECT_TRUE(table.fit_rows_before_paint(3, 99));
    EXPECT_EQ(stage.grid.heights, (std::vector<int>{40, 43, 43, 43, 43}));

    display_stage plain;
    auto& names = plain.show<test_table>("Names", module_columns, 4);
    names.set_cell_text("1\n2\n3", 0, 0);
    EXPECT_FALSE(names.fit_rows_before_paint(1, 4)) << "single-line columns keep their rows";
    EXPECT_EQ(plain.grid.heights, (std::vector<int>{40, 27, 27, 27, 27}));
}

}  // namespace
}  // namespace zk46
