/*
 * Checks how a search moves through a grid, a single string and a text buffer, and what it asks
 * when it runs out of matches. Grid tests place the cursor, call start_find, which clears the
 * shared find_across_columns flag, and then search on from the cell where the last search ended.
 * Questions go to a scripted ui, so an answer has to be queued before the search that will ask for
 * it. Grid positions count the header, which makes the table's first row grid row 1.
 */
#include "views/find_rules.h"

#include "platform/text_buffer.h"
#include "support/display_stage.h"
#include "table/column_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// These serve both as table columns and as grid columns. The numbers agree because the column that
// is switched off comes last.
enum : int { c_name, c_code, c_notes, c_spare };

// The cf_password flag keeps Code out of the search: a match in its cells is passed over.
constexpr column_def find_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 24},
    {.name = "Code", .type = ft_string, .flags = cf_password | 16},
    {.name = "Notes", .type = ft_string, .flags = 40},
    {.name = "Spare", .type = ft_string, .flags = 20},
};

// Four rows; its last column is switched off, so the grid shows three.
class find_table final : public test::test_table {
public:
    explicit find_table(int rows = 4) : test_table("Sirens", find_columns, rows) {}
    bool is_tab_enabled(int col) override { return col != c_spare; }

    // The first text goes to table row 0, which the unfiltered grid shows as row 1. A short list
    // leaves the remaining rows as they were.
    void fill(int col, const std::vector<const char*>& texts)
    {
        for (std::size_t row = 0; row < texts.size(); ++row)
            set_cell_text(texts[row], col, static_cast<int>(row));
    }
};

constexpr const char* column_question = "Search columns to the right|Continue from the top of this column|Cancel Search";
// An answer is the zero-based position of a button between the bars. Cancel Search is 1 here but 2
// in column_question, so the answer names below fit only that one, and this question is answered
// with plain 0 or 1.
constexpr const char* remaining_question = "Continue with leftmost column|Cancel Search";
enum : int { answer_right, answer_top, answer_cancel };

class GridFind : public ::testing::Test {
protected:
    // The flag is a global that outlives a test, so a search to the right in one test could
    // otherwise silence the question in the next.
    void SetUp() override { find_across_columns = false; }

    // Puts the grid on a display cell, as the user's click would, and starts a search.
    bool find_from(int col, int row)
    {
        stage.grid.current_col = col;
        stage.grid.current_row = row;
        return start_find(table);
    }

    bool find_next(const char* text, bool match_case = false)
    {
        return find_next_in_grid(table, {text, match_case, false});
    }

    // Grid and table must agree on the cell. Both count displayed rows, so under a filter row 2 is
    // the second row shown, whatever its table row.
    void expect_at(int col, int row)
    {
        EXPECT_EQ(stage.grid.col(), col);
        EXPECT_EQ(stage.grid.row(), row);
        EXPECT_EQ(table.current_col, col);
        EXPECT_EQ(table.current_row, row);
    }

    // Joins text and buttons so that one comparison covers both. The icon is checked on the way,
    // so a call can itself record a failure.
    std::vector<std::string> questions() const
    {
        std::vector<std::string> asked;
        for (const auto& message : stage.ui.messages) {
            EXPECT_EQ(message.icon, icon_question);
            asked.push_back(message.text + " [" + message.buttons + "]");
        }
        return asked;
    }

    // The stage has to be declared before the table: members are initialized in declaration order,
    // and the reference is bound to what stage.show returns.
    test::display_stage stage;
    find_table& table = stage.show<find_table>();
};

TEST_F(GridFind, TheGridShowsOnlyTheColumnsOnDisplay)
{
    EXPECT_EQ(stage.grid.col_count(), 3);
    EXPECT_EQ(stage.grid.row_count(), 5);
}

// The search starts below the current cell and folds case: from row 1 it finds "Horn" in row 2,
// and the second call goes on from there to "horn two" in row 3.
TEST_F(GridFind, MovesDownTheColumnToTheNextMatch)
{
    table.fill(c_name, {"Bell", "Horn", "horn two", "Strobe"});
    ASSERT_TRUE(find_from(c_name, 1));
    EXPECT_TRUE(find_next("HORN"));
    expect_at(c_name, 2);
    EXPECT_TRUE(find_next("HORN"));
    expect_at(c_name, 3);
    EXPECT_TRUE(stage.ui.messages.empty());
    EXPECT_EQ(stage.box.content, "horn two") << "the shared edit box follows the cell found";
    EXPECT_GT(stage.grid.focus_count, 0);
}

// Starting on "Horn" in row 2, rows 3 and 4 hold no match, so the question comes up. Answering
// with the top restarts at row 1 and includes the starting cell, and it leaves the flag for
// crossing columns off.
TEST_F(GridFind, AMatchInTheCurrentCellIsFoundOnlyAfterWrappingTheColumn)
{
    table.fill(c_name, {"Bell", "Horn", "Strobe", "Beacon"});
    ASSERT_TRUE(find_from(c_name, 2));
    stage.ui.answer(answer_top);
    EXPECT_TRUE(find_next("horn"));
    expect_at(c_name, 2);
    EXPECT_EQ(questions(), std::vector<std::string>{"'horn' Not found in this column [" + std::string(column_question) + "]"});
    EXPECT_FALSE(find_across_columns);
}

// The first search finds nothing below row 1 of Name, asks, passes over the password column and
// stops at row 2 of Notes. The flag set by that answer suppresses the column question until
// start_find clears it.
TEST_F(GridFind, SearchingRightAsksOnceThenCrossesColumnEndsUntilFindStartsAgain)
{
    table.fill(c_name, {"Bell", "Horn", "Strobe", "Beacon"});
    table.fill(c_code, {"zz", "zz", "zz", "zz"});
    table.fill(c_notes, {"", "zz here", "", ""});
    table.fill(c_spare, {"zz", "zz", "zz", "zz"});
    ASSERT_TRUE(find_from(c_name, 1));

    stage.ui.answer(answer_right);
    EXPECT_TRUE(find_next("zz"));
    expect_at(c_notes, 2);
    EXPECT_TRUE(find_across_columns);
    ASSERT_EQ(stage.ui.messages.size(), 1u) << "the password column's end is crossed without asking";

    // The switched-off column is not searched: past the last shown column
    // the search asks, then goes on from the leftmost column.
    stage.ui.answer(0);
    // Rows 3 and 4 of Notes are empty, so the search wraps to Name, skips Code again and comes
    // back to the cell it left.
    EXPECT_TRUE(find_next("zz"));
    expect_at(c_notes, 2);
    const std::vector<std::string> asked = questions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "'zz' Not found in remaining columns [" + std::string(remaining_question) + "]");

    // Find starts afresh: the column's end asks again, and Cancel moves nothing.
    ASSERT_TRUE(find_from(c_notes, 2));
    EXPECT_FALSE(find_across_columns);
    stage.ui.answer(answer_cancel);
    EXPECT_FALSE(find_next("zz"));
    expect_at(c_notes, 2);
    EXPECT_EQ(questions().size(), 3u);
}

// From the last shown column, asking for the right still leads nowhere, so a second question
// follows the first. Both answers are queued up front and used in order. Restarting the find in
// each case clears the flag the previous case set, which is why both cases see two questions.
TEST_F(GridFind, PastTheLastColumnTheLeftmostFollowsOrNothingMoves)
{
    struct Case {
        const char* name;
        int answer;
        bool found;
    };
    const Case cases[] = {
        {"continue with the leftmost column from its first row", 0, true},
        {"cancel", 1, false},
    };
    table.fill(c_name, {"Bell", "Horn", "Strobe", "Beacon"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage.ui.messages.clear();
        ASSERT_TRUE(find_from(c_notes, 3));
        stage.ui.answer(answer_right);
        stage.ui.answer(c.answer);
        EXPECT_EQ(find_next("bell"), c.found);
        if (c.found)
            expect_at(c_name, 1);
        else
            expect_at(c_notes, 3);
        EXPECT_EQ(stage.ui.messages.size(), 2u);
    }
}

// "xABCx" sits in grid row 3, so a hit moves there and a miss stays in row 1.
TEST_F(GridFind, LettersFoldUnlessMatchCase)
{
    struct Case {
        const char* name;
        const char* text;
        bool match_case;
        bool found;
    };
    const Case cases[] = {
        {"folded", "abc", false, true},
        {"exact case asked, other case stored", "abc", true, false},
        {"exact case asked and stored", "ABC", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage.ui.messages.clear();
        table.fill(c_name, {"Bell", "Horn", "xABCx", "Beacon"});
        ASSERT_TRUE(find_from(c_name, 1));
        // Only the miss reaches the end of the column and asks, so only that case needs an answer.
        if (!c.found)
            stage.ui.answer(answer_cancel);
        EXPECT_EQ(find_next(c.text, c.match_case), c.found);
        expect_at(c_name, c.found ? 3 : 1);
        EXPECT_EQ(stage.ui.messages.size(), c.found ? 0u : 1u);
    }
}

// The filter keeps table rows 0 and 3, shown as grid rows 1 and 2. The "Horn" in table row 1 is
// hidden and must be passed over, so the match is grid row 2, which maps back to table row 3.
TEST_F(GridFind, FindsOnlyRowsTheGridShows)
{
    table.fill(c_name, {"Bell", "Horn", "Strobe", "Horn"});
    table.keep_displayed_rows([](int row) { return row == 0 || row == 3; });
    table.show_in_grid(false);
    ASSERT_TRUE(find_from(c_name, 1));
    EXPECT_TRUE(find_next("horn"));
    expect_at(c_name, 2);
    EXPECT_EQ(table.model_row_at(2), 3);
}

// The grid's cell is deliberately put elsewhere. A search from there would begin at the last row
// of Name and have to ask; finding "siren" without a question shows that the table's cell was
// used. The hidden grid still follows to the match but does not take the focus.
TEST_F(GridFind, InTheFormViewTheSearchStartsAtTheTablesCellAndRefreshesTheForm)
{
    table.fill(c_notes, {"", "", "", "siren"});
    stage.window.form_view_shown = true;
    stage.grid.visible = false;
    table.current_col = c_notes;
    table.current_row = 1;
    stage.grid.current_col = c_name;
    stage.grid.current_row = 4;
    ASSERT_TRUE(start_find(table));
    const int focus_before = stage.grid.focus_count;
    EXPECT_TRUE(find_next("siren"));
    expect_at(c_notes, 4);
    EXPECT_EQ(stage.window.form_view_refreshes, 1);
    EXPECT_EQ(stage.window.focused_form_field, c_notes);
    EXPECT_EQ(stage.grid.focus_count, focus_before);
    EXPECT_TRUE(stage.ui.messages.empty());
}

// The flag is set beforehand to show that start_find clears it even when it refuses. The search
// itself also refuses, although the single cell matches, and asks nothing.
TEST(GridFindSmall, AOneRowTableIsNotSearched)
{
    test::display_stage stage;
    find_table& table = stage.show<find_table>(1);
    table.fill(c_name, {"Bell"});
    find_across_columns = true;
    EXPECT_FALSE(start_find(table));
    EXPECT_FALSE(find_across_columns);
    EXPECT_FALSE(find_next_in_grid(table, {"Bell", false, false}));
    EXPECT_TRUE(stage.ui.messages.empty());
}

// Offsets count bytes, not characters: the accented letter takes two bytes, so the second "zone"
// after it starts at 7. An offset at or past the end, or an empty search text, gives npos.
TEST(FindText, WholeWordsAndCase)
{
    struct Case {
        const char* name;
        const char* text;
        const char* what;
        std::size_t from;
        bool match_case;
        bool whole_word;
        std::size_t found;
    };
    constexpr std::size_t none = std::string_view::npos;
    const Case cases[] = {
        {"anywhere", "zones zone", "zone", 0, false, false, 0},
        {"whole word skips a longer word", "zones zone", "zone", 0, false, true, 6},
        {"whole word at the very start", "zone, zones", "zone", 0, false, true, 0},
        {"underscore joins words", "zone_1 zone", "zone", 0, false, true, 7},
        {"digits join words", "zone1", "zone", 0, false, true, none},
        {"a letter beyond ASCII joins words", "zone\xC3\xA9 zone", "zone", 0, false, true, 7},
        {"punctuation ends words", "(zone)", "zone", 0, false, true, 1},
        {"folded", "ZONE", "zone", 0, false, false, 0},
        {"match case", "ZONE zone", "zone", 0, true, false, 5},
        {"from an offset", "zone zone", "zone", 1, false, false, 5},
        {"from the end", "zone", "zone", 4, false, false, none},
        {"past the end", "zone", "zone", 5, false, false, none},
        {"nothing to find", "zone", "", 0, false, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_text(c.text, c.what, c.from, c.match_case, c.whole_word), c.found);
    }
}

class TextFind : public ::testing::Test {
protected:
    test::scripted_ui ui;
    Ttext_buffer buffer;
};

// The words start at 0, 9 and 15. Whole-word matching rejects "zones" at 9, which leaves 15 for
// the first search. The next one finds nothing further, asks, and on continuing looks from offset
// 0 itself, so the very first word can match.
TEST_F(TextFind, ContinueFromTopFindsAMatchAtTheFirstCharacter)
{
    buffer.set_text("zone one\nzones\nzone");
    const Tfind_request request{"zone", false, true};
    EXPECT_TRUE(find_next_in_text(buffer, request)) << "the caret at 0 starts the search one character on";
    EXPECT_EQ(buffer.selection_start(), 15);
    EXPECT_EQ(buffer.selection_length(), 4);

    ui.answer(0);
    EXPECT_TRUE(find_next_in_text(buffer, request));
    EXPECT_EQ(buffer.selection_start(), 0);
    EXPECT_EQ(buffer.selection_length(), 4);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'zone' Not found");
    EXPECT_EQ(ui.messages[0].buttons, "Continue from top|Cancel Search");
    EXPECT_EQ(ui.messages[0].icon, icon_question);
}

// Matching case, "main" differs from "Main", so the search has to ask; answer 1 is Cancel Search,
// and the two selected characters at 5 stay selected.
TEST_F(TextFind, CancelKeepsTheSelection)
{
    buffer.set_text("Main\nSiren");
    buffer.select(5, 2);
    ui.answer(1);
    EXPECT_FALSE(find_next_in_text(buffer, {"main", true, false}));
    EXPECT_EQ(buffer.selection_start(), 5);
    EXPECT_EQ(buffer.selection_length(), 2);
}

}  // namespace
}  // namespace zk46
