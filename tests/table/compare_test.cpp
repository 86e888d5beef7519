/*
 * Compares two tables with the same columns, or two lists of text lines, and checks the report
 * this leaves in the results lines. In the table tests `mine` holds the present state and `other`
 * the earlier one, so a change reads as was (other) and now (mine). The tests fill cells, run the
 * comparison and match the complete list of lines, so an extra line fails as surely as a missing
 * one. The results lines are shared state outside the tables, which is why they are cleared before
 * each test and again between looped cases.
 */
#include "table/base_table.h"

#include "util/results.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr column_def profile_columns[] = {
    {.name = "Profile Name", .type = ft_string, .flags = 20},
    {.name = "Level", .type = ft_int, .flags = 99},
    {.name = "Code", .type = ft_string, .flags = cf_password | 16},
    {.name = "Fixed", .type = ft_int, .flags = cf_read_only | 99},
};

// With key_column set, rows of two tables are paired by Profile Name instead of by row number.
struct profile_table : test::test_table {
    profile_table() : test_table("Profiles", profile_columns, 4) { key_column = 0; }
};

class CompareReport : public ::testing::Test {
protected:
    void SetUp() override { results_clear(); }

    test::scripted_ui ui;
};

TEST_F(CompareReport, EqualTablesGiveTheirHeaderAndAnEmptyLine)
{
    profile_table mine;
    profile_table other;
    mine.set_cell_text("Day", 0, 0);
    other.set_cell_text("Day", 0, 0);
    mine.compare_with(other);
    EXPECT_EQ(results_lines(), (std::vector<std::string>{"---------------Profiles Table---------------", ""}));
}

// "Day" is in row 0 of one table and row 2 of the other, yet its cells are compared with each
// other. "Dusk" has no counterpart, so its filled cells are reported as changed from an empty
// text, while "Night" gets a single line for the whole row.
TEST_F(CompareReport, ChangedCellsAndDeletedRowsOfAKeyedTable)
{
    profile_table mine;
    profile_table other;
    mine.set_cell_text("Day", 0, 0);
    mine.set_cell_value(5, 1, 0);
    mine.set_cell_text("new", 2, 0);
    mine.get_cell(3, 0).value = 8;  // read-only cells never differ
    other.set_cell_text("Night", 0, 0);
    other.set_cell_text("Day", 0, 2);
    other.set_cell_value(3, 1, 2);
    // This text has five characters in six bytes of UTF-8. The report masks it with five
    // asterisks, so the mask counts characters, not bytes.
    other.set_cell_text("\xC3\xA4lter", 2, 2);
    mine.set_cell_text("Dusk", 0, 1);
    mine.set_cell_value(1, 1, 1);
    // The key has a trailing blank and sits in different rows of the two tables. The rows still
    // pair up and add nothing to the report.
    mine.set_cell_text("Same ", 0, 3);
    other.set_cell_text("Same ", 0, 1);

    mine.compare_with(other);
    EXPECT_EQ(results_lines(), (std::vector<std::string>{
                                   "---------------Profiles Table---------------",
                                   "Day: Level was \"3\" now \"5\"",
                                   "Day: Code was \"*****\" now \"***\"",
                                   "Dusk: Profile Name was \"\" now \"Dusk\"",
                                   "Dusk: Level was \"\" now \"1\"",
                                   "Night has been deleted",
                                   "",
                               }));
}

TEST_F(CompareReport, CellsThatDifferOnlyByBlanksAroundThemAreEqual)
{
    profile_table mine;
    profile_table other;
    std::string own;
    std::string others;
    mine.set_cell_text("Day ", 0, 0);
    other.set_cell_text("\tDay", 0, 0);
    // The arguments are column, own row, row in the other table, then two strings that receive the
    // texts. They come back untrimmed even though the comparison ignores the outer blanks.
    EXPECT_FALSE(mine.cells_differ(0, 0, 0, other, own, others));
    EXPECT_EQ(own, "Day ");
    EXPECT_EQ(others, "\tDay");
    // A blank inside the text does count as a difference.
    other.set_cell_text("Da y", 0, 0);
    EXPECT_TRUE(mine.cells_differ(0, 0, 0, other, own, others));
    // Row -1 means that the other table has no matching row; the other text then comes back empty.
    EXPECT_TRUE(mine.cells_differ(0, 0, -1, other, own, others));
    EXPECT_EQ(others, "");
    EXPECT_FALSE(mine.cells_differ(3, 0, -1, other, own, others)) << "a read-only cell without a counterpart";
}

// No key_column is set for these tables, so the cf_key columns identify a row, and their names and
// values form its label in the report.
constexpr column_def numbered_columns[] = {
    {.name = "Panel", .type = ft_int, .flags = cf_key | 99},
    {.name = "Loop", .type = ft_int, .flags = cf_key | 99},
    {.name = "Label", .type = ft_string},
};

TEST_F(CompareReport, RowsWithoutANameAreNamedByTheirKeyColumns)
{
    test::test_table mine("Loops", numbered_columns, 2);
    test::test_table other("Loops", numbered_columns, 2);
    for (test::test_table* t : {&mine, &other}) {
        t->set_cell_value(1, 0, 1);
        t->set_cell_value(2, 1, 1);
    }
    mine.set_cell_text("Lift", 2, 1);
    mine.compare_with(other);
    EXPECT_EQ(results_lines(), (std::vector<std::string>{"---------------Loops Table---------------",
                                                         "Panel 1 Loop 2 : Label was \"\" now \"Lift\"", ""}));
}

TEST_F(CompareReport, TextTablesListAddedAndDeletedLines)
{
    using lines = std::vector<std::string>;
    struct Case {
        const char* name;
        lines mine;
        lines other;
        lines report;
    };
    // After a difference, the two lists meet again at a line they share, such as "c3". In the case
    // with one-character lines, "}" and the empty line are equal on both sides but are still
    // listed as added and deleted; the lists meet again at "z9".
    const Case cases[] = {
        {"equal", {"a1", "b2"}, {"a1", "b2"}, {}},
        {"one line inserted", {"a1", "new", "b2"}, {"a1", "b2"}, {"Added...", "   new"}},
        {"one line changed", {"a1", "now", "c3"}, {"a1", "was", "c3"}, {"Added...", "   now", "Deleted...", "   was"}},
        {"one line removed", {"a1", "c3"}, {"a1", "b2", "c3"}, {"Deleted...", "   b2"}},
        {"all lines of the other are gone", {}, {"a1", "b2", "c3"}, {"Deleted...", "   a1", "   b2", "   c3"}},
        {"lines only added at the end", {"a1", "b2"}, {"a1"}, {"Added...", "   b2"}},
        {"a change followed by one-character lines", {"a1", "now", "}", "", "z9"}, {"a1", "was", "}", "", "z9"},
         {"Added...", "   now", "   }", "   ", "Deleted...", "   was", "   }", "   "}},
        {"nothing in common", {"x1", "y2"}, {"a1"}, {"Added...", "   x1", "   y2", "Deleted...", "   a1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results_clear();
        test::test_document doc;
        doc.compare_report(c.mine, c.other);
        EXPECT_EQ(results_lines(), c.report);
    }
}

}  // namespace
}  // namespace zk46
