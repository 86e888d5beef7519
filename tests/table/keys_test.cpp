/*
 * Checks how tables turn names into keys and how rows are found again by name, by saved key text
 * or by count. Lookups for loaded elements share next_row_hint, which one call leaves behind for
 * the next, so the order of the calls in those tests is part of what they check. Which lookup rule
 * applies depends on the table: a key_column, columns flagged cf_key, or neither.
 */
#include "platform/exception.h"
#include "support/test_table.h"
#include "table/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// A blank or a slash ends a word and the next one starts with a capital, while an apostrophe is
// dropped without ending the word: "Zone's" gives "Zones", not "ZoneS". Text in parentheses adds
// nothing, so a name can end up with an empty key.
TEST(Keys, MadeFromNames)
{
    struct Case {
        std::string name;
        std::string key;
    };
    const Case cases[] = {
        {"Zone Name", "ZoneName"},
        {"S/B Amp", "SBAmp"},
        {"Duration (mm:ss)", "Duration"},
        {"Zone's Name", "ZonesName"},
        {"zone 2a", "Zone2a"},
        {"Change Log", "ChangeLog"},
        {"", ""},
        {"(x)", ""},
        {"--- ---", ""},
        {"  two  blanks ", "TwoBlanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(make_key(c.name), c.key);
    }
}

// Of two texts that differ only in case the first wins, so "GREEN" gives 1 and not 2. Blanks
// count, and an empty list gives -1.
TEST(Keys, TextIndexIgnoresCase)
{
    const std::vector<std::string> texts = {"Red", "Green", "green"};
    EXPECT_EQ(find_text_index("GREEN", texts), 1);
    EXPECT_EQ(find_text_index("red", texts), 0);
    EXPECT_EQ(find_text_index("Green ", texts), -1);
    EXPECT_EQ(find_text_index("", texts), -1);
    EXPECT_EQ(find_text_index("Red", {}), -1);
}

// A table whose name can change after its key was first asked for.
class renamed_table : public test::test_table {
public:
    using test_table::test_table;
    std::string get_name() override { return name; }
    std::string name = "Zone Options";
};

// The key comes from get_name(), not from the constructor's "Zones", and later renames do not
// reach it.
TEST(Keys, TableKeyIsKeptFromTheFirstCall)
{
    constexpr column_def columns[] = {{.name = "Level", .type = ft_int}};
    renamed_table table("Zones", columns, 1);
    EXPECT_EQ(table.get_key(), "ZoneOptions");
    table.name = "Other";
    EXPECT_EQ(table.get_key(), "ZoneOptions");
}

class NamedRows : public ::testing::Test {
protected:
    static constexpr column_def columns[] = {
        {.name = "Name", .type = ft_string},
        {.name = "Level", .type = ft_int},
    };

    NamedRows()
    {
        // This makes column 0 the names; a table with neither this nor key columns refuses lookups
        // by name. Rows 1 and 3 stay unnamed, so that row numbers and counts of named rows differ.
        table.key_column = 0;
        const char* names[] = {"Alpha", "", "Beta", "", "Zone 1"};
        for (int r = 0; r < 5; ++r)
            table.set_cell_text(names[r], 0, r);
    }

    test::test_table table{"Profiles", columns, 5};
};

TEST_F(NamedRows, FoundByNameWithoutRegardToCase)
{
    EXPECT_EQ(table.find_row_by_key_text("zone 1"), 4);
    EXPECT_EQ(table.find_row_by_key_text("BETA"), 2);
    EXPECT_EQ(table.find_row_by_key_text("Gamma"), -1);
    EXPECT_EQ(table.find_row_by_key_text(""), -1);
}

TEST_F(NamedRows, CountedAmongTheNamedRows)
{
    EXPECT_EQ(table.get_row_by_key(0), 0);
    EXPECT_EQ(table.get_row_by_key(1), 2);
    EXPECT_EQ(table.get_row_by_key(2), 4);
    EXPECT_EQ(table.get_row_by_key(3), -1);
}

// The steps build on each other through the hint. Finding "Beta" in row 2 moves it to 3, and
// finding "Alpha" in row 0 does not move it back. "beta" matches no name exactly and gets empty
// row 3. "Delta" then gets nothing, although row 1 is empty, because empty rows are sought only
// from the hint on.
TEST_F(NamedRows, LoadedElementsFindTheirRowsFromTheHint)
{
    struct Step {
        const char* name;
        std::string key;
        std::string second;
        int row;
        int hint_after;
    };
    const Step steps[] = {
        {"a named row", "Beta", "", 2, 3},
        {"a named row before the hint", "Alpha", "", 0, 3},
        {"names match exactly", "beta", "", 3, 4},
        {"an update only", "Gamma", "__if_exists", -1, 4},
        {"no empty row after the hint", "Delta", "", -1, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(table.find_row_by_key(s.key, s.second), s.row);
        EXPECT_EQ(table.next_row_hint, s.hint_after);
    }
    table.next_row_hint = 0;
    EXPECT_EQ(table.find_row_by_key("", ""), 1) << "an unnamed element takes the first empty row";
    EXPECT_EQ(table.next_row_hint, 2);
}

// Only trailing space counts as free at first: with row 4 cleared the last used row is 2, so row 3
// follows it. The gap at row 1 is passed over both times.
TEST_F(NamedRows, FreeRowFollowsTheLastUsedOne)
{
    EXPECT_EQ(table.find_free_row(0), 3) << "the last row is used: the last empty row before it";
    table.set_cell_text("", 0, 4);
    EXPECT_EQ(table.find_free_row(0), 3) << "the row after the last used one";
    EXPECT_EQ(table.find_free_row(1), -1) << "every level shows a number: no row is free";
    for (int r = 0; r < 5; ++r)
        table.set_cell_text("x", 0, r);
    EXPECT_EQ(table.find_free_row(0), -1);
}

TEST(RowLookup, TablesWithoutNamesRefuseNameLookups)
{
    constexpr column_def columns[] = {{.name = "Level", .type = ft_int}};
    test::test_table table("Levels", columns, 2);
    // The plus turns each lambda into a plain function pointer. Without it the two have different
    // types and the braced list cannot be deduced.
    for (auto lookup : {+[](Tbase_table& t) { t.find_row_by_key_text("x"); },
                        +[](Tbase_table& t) { t.get_row_by_key(0); }}) {
        try {
            lookup(table);
            FAIL() << "a table without names has no row of a name";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Trying to locate row in table without index");
        }
    }
}

// With no names and no key columns the key is ignored and calls are counted. A result can
// therefore lie outside the table, as 2 and 3 do for these two rows.
TEST(RowLookup, NumberedRowsAreFilledInOrder)
{
    constexpr column_def columns[] = {{.name = "Level", .type = ft_int}};
    test::test_table table("Levels", columns, 2);
    for (int expected = 0; expected < 4; ++expected)
        EXPECT_EQ(table.find_row_by_key("anything", ""), expected) << "counting goes on past the last row";
}

// The two arguments are compared with the two cf_key columns in order, the number in its text
// form. After row 1 the hint is 2; row 2 does not match "1", "a", so the search wraps to row 0 and
// the hint falls back to 1. A failed search leaves it alone.
TEST(RowLookup, KeyColumnsMatchTheirSavedTextsFromTheHint)
{
    constexpr column_def columns[] = {
        {.name = "Panel", .type = ft_int, .flags = cf_key | 99},
        {.name = "Input", .type = ft_string, .flags = cf_key},
        {.name = "Level", .type = ft_int},
    };
    test::test_table table("Inputs", columns, 3);
    const std::pair<int, const char*> keys[] = {{1, "a"}, {1, "b"}, {2, "a"}};
    for (int r = 0; r < 3; ++r) {
        table.set_cell_value(keys[r].first, 0, r);
        table.set_cell_text(keys[r].second, 1, r);
    }
    EXPECT_EQ(table.find_row_by_key("1", "b"), 1);
    EXPECT_EQ(table.next_row_hint, 2);
    EXPECT_EQ(table.find_row_by_key("1", "a"), 0) << "the search wraps to the first row";
    EXPECT_EQ(table.next_row_hint, 1);
    EXPECT_EQ(table.find_row_by_key("1", "A"), -1) << "saved texts match exactly";
    EXPECT_EQ(table.find_row_by_key("3", "a"), -1);
    EXPECT_EQ(table.next_row_hint, 1);
}

}  // namespace
}  // namespace zk46
