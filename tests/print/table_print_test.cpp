/*
 * These tests check the print layout arithmetic directly and whole table printouts through a
 * recording sink. In a printing test, a print_table is filled, print() adds it to the fixture's
 * shared job, finish() ends the job, and the recorded pages, texts, fills and outline are compared
 * with expected values. Lengths are thousandths of an inch, so A4 is 8267 by 11690. Layout
 * positions start inside a margin of 500, while recorded drawing calls use paper coordinates, so
 * the two differ by 500. The job keeps its open page and height between print() calls, which lets
 * a later table continue below an earlier one.
 */
#include "print/print_layout.h"

#include "support/print_fixture.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46::test {
namespace {

// Name (64 pixels: 768 wide on paper) and Level (43 pixels: 516).
constexpr column_def zone_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 200},
    {.name = "Level", .type = ft_int, .flags = 99},
};

// A table whose tests can turn the printing hooks.
class print_table final : public test_table {
public:
    // The table starts with plain hooks. Tests change the public fields afterwards, which must
    // happen before print(), because the overrides read the fields at the time of the call.
    print_table(std::string title, std::span<const column_def> columns, int rows)
        : test_table(std::move(title), columns, rows)
    {
    }
    bool stretch_columns() override { return stretch; }
    bool print_scale_to_fit() override { return scale_to_fit; }
    bool print_in_column_groups() override { return column_groups; }
    // Marks a single cell as not applicable and leaves the others to the base class. Both fields
    // start at -1, which matches no real cell, so a test must set both of them to get the shading.
    int get_cell_lock(int col, int row) override
    {
        return col == not_applicable_col && row == not_applicable_row ? lock_not_applicable
                                                                      : test_table::get_cell_lock(col, row);
    }
    // Without captions the count is 0 and the table has no tabs; such tests pass -1 as the tab to
    // print().
    int get_tab_count() override { return tab_captions.empty() ? 0 : static_cast<int>(tab_captions.size()); }
    std::string get_tab_caption(int tab) override { return tab_captions.at(static_cast<std::size_t>(tab)); }
    // Rows are dealt out by parity of the zero-based index: tab 0 gets rows 0, 2, 4 and tab 1 gets
    // rows 1, 3, 5. Further tabs would get no rows.
    bool is_in_tab(int tab, int row) override { return row % 2 == tab; }

    bool stretch = true;
    bool scale_to_fit = true;
    bool column_groups = false;
    int not_applicable_col = -1;
    int not_applicable_row = -1;
    std::vector<std::string> tab_captions;
};

// Fills columns 0 and 1 of the first rows, so the table needs at least two columns and that many
// rows. Later rows stay untouched, and the printer leaves such unused rows out.
void fill_rows(test_table& table, int rows, const std::string& prefix = "Zone ")
{
    for (int r = 0; r < rows; ++r) {
        table.get_cell(0, r).text = prefix + std::to_string(r + 1);
        // Levels stay between 1 and 90: row 89 gets 90 and row 90 starts again at 1.
        table.get_cell(1, r).value = r % 90 + 1;
    }
}

class table_print_test : public print_fixture {};

TEST(print_layout, FitsColumnsToThePage)
{
    // The expected fit is the scale in thousandths, whether the page turns, and the point size.
    // Scales are cut, not rounded: 7267 * 1000 / 1284 gives 5659, and 10690 * 1000 / 9216 gives
    // 1159 on the turned page. Text drops to 7 points when the scale falls below 1000.
    struct Case {
        std::string_view name;
        int total;
        bool stretch;
        bool scale_to_fit;
        Tprint_fit fit;
    };
    // A4 PDF: usable 7267 wide and 10690 high.
    const Case cases[] = {
        {"narrow table grows to the page width", 1284, true, true, {5659, false, 8}},
        {"exact fit stays at natural size", 7267, true, true, {1000, false, 8}},
        {"wider table turns and grows to the turned width", 9216, true, true, {1159, true, 8}},
        {"much wider table turns and shrinks at 7 points", 18432, true, true, {579, true, 7}},
        {"table that may not turn shrinks upright", 9216, true, false, {788, false, 7}},
        {"table that does not stretch keeps natural widths", 20000, false, true, {1000, false, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_table_to_page(c.total, 7267, 10690, c.stretch, c.scale_to_fit), c.fit);
    }
}

// The arguments are the row's top, its line count, the line height and the page height. The first
// row would reach 5000 + 100 * 140 = 19000, yet it stays because it starts above the middle at
// 5345. The other two end at 10740 and at exactly 10690.
TEST(print_layout, MovesOnlyRowsThatStartInTheLowerHalf)
{
    EXPECT_FALSE(row_breaks_page(5000, 100, 140, 10690));   // upper half: split, never moved
    EXPECT_TRUE(row_breaks_page(10600, 1, 140, 10690));     // lower half and past the bottom
    EXPECT_FALSE(row_breaks_page(10550, 1, 140, 10690));    // ends exactly at the bottom
    // A page counts as nearly full when less than 3000 is left: 10690 - 7691 is 2999, while 10690
    // - 7690 is exactly 3000 and still leaves room.
    EXPECT_TRUE(page_nearly_full(7691, 3000, 10690));
    EXPECT_FALSE(page_nearly_full(7690, 3000, 10690));
}

TEST_F(table_print_test, StretchesANarrowTableToThePageWidth)
{
    print_table table("Zones", zone_columns, 3);
    fill_rows(table, 2);
    table.print("Site", -1);
    finish();

    ASSERT_EQ(record.pages.size(), 1u);
    EXPECT_EQ(record.pages[0].width, 8267);
    // Header, heading, column names, two rows; the unused third row is left out.
    EXPECT_EQ(record.texts(1), (std::vector<std::string>{"Site /data/site.zk46", "Page 1",
                                                         "Printed On 5/03/2024 14:07:00", "Zones", "Name", "Level",
                                                         "Zone 1", "1", "Zone 2", "2"}));
    // 768 and 516 grow by 7267 / 1284 to 4346 and 2920; the heading row is
    // shaded and starts below the page header and the table heading (y 550).
    const std::vector<std::string> fills = record.calls(1, "fill ");
    ASSERT_EQ(fills.size(), 2u);
    // The column runs from 500 to 4846 on paper and its fill is inset by 5 on each side, giving
    // 505 to 4841. The next column starts at 4846, hence 4851. Vertically, layout 550 to 690
    // becomes 1050 to 1190 before the same inset.
    EXPECT_EQ(fills[0], "fill 505,1055-4841,1185 #00E0E0E0");
    EXPECT_EQ(fills[1], "fill 4851,1055-7761,1185 #00E0E0E0");
    // Cells print at 8 points, the heading at 12, the page header at 10.
    EXPECT_FALSE(record.calls(1, "font Arial h0 pt8").empty());
    EXPECT_TRUE(record.calls(1, "font Arial h0 pt7").empty());
    // The outline entry points at the heading's top: 250 below the margin, so 750 on paper.
    EXPECT_EQ(record.outline, (std::vector<print_record::outline_entry>{{"Zones", 1, 750}}));
}

TEST_F(table_print_test, TurnsATableWiderThanThePortraitPage)
{
    std::vector<column_def> wide(24, column_def{.name = "Col", .type = ft_string, .flags = 50});
    // Two rows keep this a grid, since a table of one row prints as a form.
    print_table table("Wide", wide, 2);
    table.get_cell(0, 0).text = "x";
    table.print("Site", -1);
    finish();

    ASSERT_EQ(record.pages.size(), 1u);
    EXPECT_EQ(record.pages[0].width, 11690);
    EXPECT_EQ(record.pages[0].height, 8267);
    // 24 × 768 shrinks to the turned width: 7-point cells.
    EXPECT_FALSE(record.calls(1, "font Arial h0 pt7").empty());
    // Page number right-aligned on the turned layout width: 10690 - 300 + 520.
    EXPECT_TRUE(page_has(1, "Page 1"));
    // The whole call text is compared, so a change of position, caption or colour fails here.
    EXPECT_NE(std::find(record.pages[0].canvas->calls.begin(), record.pages[0].canvas->calls.end(),
                        "textout 10910,505 [Page 1] #00000000"),
              record.pages[0].canvas->calls.end());
}

TEST_F(table_print_test, BreaksPagesWithContinuedHeadings)
{
    print_table table("Zones", zone_columns, 100);
    fill_rows(table, 100);
    table.print("Site", -1);
    finish();

    // Rows start at y 690, 140 apart; the 72nd (y 10630) no longer fits.
    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_TRUE(page_has(1, "Zone 71"));
    EXPECT_FALSE(page_has(1, "Zone 72"));
    const std::vector<std::string> second = record.texts(2);
    // Stops the test before the indexes up to 6 below could run past the end. The texts come in
    // drawing order: three of page header, the table heading, two column names, then the cells.
    ASSERT_GE(second.size(), 7u);
    EXPECT_EQ(second[1], "Page 2");
    EXPECT_EQ(second[3], "Zones Continued");
    EXPECT_EQ(second[4], "Name");
    EXPECT_EQ(second[6], "Zone 72");
    // The continued heading adds no second outline entry.
    EXPECT_EQ(record.outline.size(), 1u);
}

TEST_F(table_print_test, SplitsATallRowThatStartsHighUp)
{
    print_table table("Zones", zone_columns, 2);
    std::string lines;
    for (int i = 1; i <= 100; ++i)
        lines += "L" + std::to_string(i) + "\n";
    table.get_cell(0, 0).text = lines;
    table.get_cell(1, 0).value = 5;
    table.print("Site", -1);
    finish();

    // From y 690, 71 lines of 140 fit the page; the other 29 follow the
    // repeated headings on the next page.
    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_TRUE(page_has(1, "L71"));
    EXPECT_FALSE(page_has(1, "L72"));
    EXPECT_TRUE(page_has(2, "Zones Continued"));
    // The split neither drops nor repeats a line: L72 opens the second page and L71 stays on the
    // first.
    EXPECT_TRUE(page_has(2, "L72"));
    EXPECT_TRUE(page_has(2, "L100"));
    EXPECT_FALSE(page_has(2, "L71"));
}

// One line would just fit, as 10490 + 140 is 10630, but three lines end at 10910, past 10690. The
// row starts in the lower half, so it moves as a whole instead of being split.
TEST_F(table_print_test, MovesARowThatStartsLowDownWhole)
{
    print_table table("Zones", zone_columns, 71);
    fill_rows(table, 71);
    // The 71st row starts at y 10490 and needs three lines.
    table.get_cell(0, 70).text = "A\nB\nC";
    table.print("Site", -1);
    finish();

    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_FALSE(page_has(1, "A"));
    EXPECT_TRUE(page_has(2, "A"));
    EXPECT_TRUE(page_has(2, "C"));
}

TEST_F(table_print_test, StopsAtTheLastPageOfTheRange)
{
    // 300 rows at about 71 to a page need more than two pages, so the limit is what ends the
    // printout.
    job.print_dialog.to_page = 2;
    print_table table("Zones", zone_columns, 300);
    fill_rows(table, 300);
    table.print("Site", -1);
    finish();

    EXPECT_EQ(record.pages.size(), 2u);
}

TEST_F(table_print_test, MasksPasswordsAndShadesKeyAndInapplicableCells)
{
    constexpr column_def columns[] = {
        {.name = "Id", .type = ft_int, .flags = cf_key | 99},
        {.name = "Pin", .type = ft_string, .flags = cf_password | 20},
        {.name = "Note", .type = ft_string, .flags = 50},
    };
    print_table table("Users", columns, 2);
    for (int r = 0; r < 2; ++r) {
        table.get_cell(0, r).value = r + 1;
        table.get_cell(1, r).text = "1234";
        // The note is filled in both rows, so the different shade comes from the cell's lock and
        // not from an empty cell.
        table.get_cell(2, r).text = "n";
    }
    table.not_applicable_col = 2;
    table.not_applicable_row = 1;
    table.print("Site", -1);
    finish();

    EXPECT_TRUE(page_has(1, "****"));
    EXPECT_FALSE(page_has(1, "1234"));
    const std::vector<std::string> fills = record.calls(1, "fill ");
    // Three heading cells, a key cell per row, and the one inapplicable cell.
    ASSERT_EQ(fills.size(), 6u);
    // Fills follow the drawing order: 0 to 2 are headings, 3 and 4 the key cells of the two rows,
    // and 5 the inapplicable cell, which is last because it sits in the last column of the last
    // row.
    EXPECT_TRUE(fills[3].ends_with("#00E0E0E0"));
    EXPECT_TRUE(fills[5].ends_with("#00C0C0C0"));
}

TEST_F(table_print_test, ShortTablesShareAPageAndAFullPageEnds)
{
    print_table first("First", zone_columns, 2);
    print_table second("Second", zone_columns, 2);
    fill_rows(first, 2);
    fill_rows(second, 2);
    first.print("Site", -1);
    // Header 250, heading to 550, names to 690, two rows to 970.
    EXPECT_EQ(job.y, 970);
    // The second table starts on the page the first left open at 970, so both end up on one page
    // with an outline entry each.
    second.print("Site", -1);
    EXPECT_TRUE(job.page_open);
    finish();

    ASSERT_EQ(record.pages.size(), 1u);
    EXPECT_NE(std::find(record.pages[0].canvas->calls.begin(), record.pages[0].canvas->calls.end(),
                        "textout 520,1775 [Second] #00000000"),
              record.pages[0].canvas->calls.end());
    EXPECT_EQ(record.outline.size(), 2u);

    print_table long_table("Long", zone_columns, 60);
    fill_rows(long_table, 60);
    print_record again;
    // finish() has ended the first job, so the same job object is opened again with a record of
    // its own.
    open_print_job(job, make_recording_sink(again), true, Tpaper_area{});
    long_table.print("Site", -1);
    // 60 rows end at y 9090: less than 3000 to the bottom, so the page is closed.
    EXPECT_FALSE(job.page_open);
}

// The table has five rows but none is filled. No page may be opened for it, not even for a header.
TEST_F(table_print_test, EmptyTablePrintsNothing)
{
    print_table table("Zones", zone_columns, 5);
    table.print("Site", -1);
    EXPECT_TRUE(record.pages.empty());
    EXPECT_FALSE(job.page_open);
}

// Tab 1 holds 100 of the 200 rows, enough for a second page. Row 1 is "Zone 2", the first odd row.
TEST_F(table_print_test, TabHeadingsAndContinuationWithoutTab)
{
    print_table table("Matrix", zone_columns, 200);
    fill_rows(table, 200);
    table.tab_captions = {"Even", "Odd"};
    table.print("Site", 1);
    finish();

    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_TRUE(page_has(1, "Matrix Odd"));
    EXPECT_TRUE(page_has(1, "Zone 2"));
    // This needs a match on the whole text, because "Zone 10" and "Zone 12" are on the page.
    EXPECT_FALSE(page_has(1, "Zone 1"));
    EXPECT_TRUE(page_has(2, "Matrix Continued"));
    EXPECT_EQ(record.outline[0].caption, "Matrix Odd");
}

TEST_F(table_print_test, ColumnGroupTableStartsAPageOfItsOwnOnTheJobsPaper)
{
    print_table first("First", zone_columns, 2);
    fill_rows(first, 2);
    // Leaves the page open at 970 with plenty of room, so the second page below can only come from
    // the column group rule.
    first.print("Site", -1);
    print_table table("Matrix", zone_columns, 10);
    fill_rows(table, 10);
    table.column_groups = true;
    table.stretch = false;
    table.print("Site", -1);
    finish();

    ASSERT_EQ(record.pages.size(), 2u);
    EXPECT_EQ(record.pages[1].width, a4_width);
    EXPECT_EQ(record.pages[1].height, a4_height);
    EXPECT_TRUE(page_has(2, "Matrix"));
}

// Unlike fit_table_to_page, this fit does not enlarge: a total of 7268 turns the page and stays at
// 1000. Only a table wider than the turned page is scaled, as in 10690 * 1000 / 21380 = 500.
TEST(print_layout, FitsAWholeWidthTableToThePage)
{
    struct Case {
        std::string_view name;
        int total;
        Tprint_fit fit;
    };
    const Case cases[] = {
        {"fits the portrait page", 7267, {1000, false, 8}},
        {"wider: landscape", 7268, {1000, true, 8}},
        {"fits the landscape page", 10690, {1000, true, 8}},
        {"wider still: shrunk to the landscape width", 21380, {500, true, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_whole_width_to_page(c.total, 7267, 10690), c.fit);
    }
}

TEST_F(table_print_test, OneRowTablePrintsAsAForm)
{
    print_table table("System", zone_columns, 1);
    table.get_cell(0, 0).text = "Main";
    table.print("Site", -1);
    finish();

    // Label boxes 2400 wide, value boxes 3500: the value's right edge at 5900 + 500.
    EXPECT_TRUE(page_has(1, "Name"));
    EXPECT_TRUE(page_has(1, "Main"));
    // The label box ends at 500 + 2400 = 2900 on paper.
    EXPECT_FALSE(record.calls(1, "poly 2900,").empty());
    EXPECT_NE(record.pages[0].canvas->calls.end(),
              std::find_if(record.pages[0].canvas->calls.begin(), record.pages[0].canvas->calls.end(),
                           [](const std::string& call) { return call.find(" 6400,") != std::string::npos; }));
}

}  // namespace
}  // namespace zk46::test
