/*
 * Follows the text of list cells through the table: it is split into entries, an entry is parsed
 * into letters and numbers, judged against the column's limits, and converted to a single running
 * number and back. Several steps exist in two forms, one building items and one reading the text
 * in place, and the tests feed both the same input so that they cannot drift apart. Limits and
 * part ranges are set on the table before it is asked. The remaining tests cover profile choice
 * from listed items, the text lock and its questions, and identifiers made from titles.
 */
#include "platform/exception.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/subpoint_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// Column 0 supplies the separators and sub-point rules in the tests below. Column 2 has no list
// flag and just holds the text to be split.
constexpr column_def list_columns[] = {
    {.name = "Inputs", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Numbers", .type = ft_string, .flags = cf_list},
    {.name = "Raw", .type = ft_string},
};

class ListCells : public ::testing::Test {
protected:
    // Writes the cell's text member directly, so the list readers get exactly these characters,
    // blanks included, whatever set_cell_text would do with them.
    void put(std::string_view text) { table.get_cell(2, 0).text.assign(text); }

    test::test_table table{"Modules", list_columns, 2};
};

// Letters go into prefix whether they stand before or after the numbers, but the first ones found
// are kept: "AB1/2.3x" gives "AB" and drops the x. An empty part ends the numbers, so "12..3"
// yields only 12. A digit run too large for an int becomes INT_MAX instead of wrapping round. The
// item's text stays as given, leading blanks included.
TEST_F(ListCells, ItemsAreParsedFromTheirText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string prefix;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"number", "12", "", {12}},
        {"prefix", "A3", "A", {3}},
        {"sub-point after blanks", " 3.2", "", {3, 2}},
        {"slash separates too", "3/2", "", {3, 2}},
        {"suffix letters", "12B", "B", {12}},
        {"letters only", "x", "x", {}},
        {"prefix and parts", "  B12.3", "B", {12, 3}},
        {"one separator only", "12..3", "", {12}},
        {"a range yields its start", "3-5", "", {3}},
        {"digit run too long for 32 bits", "99999999999.2", "", {INT_MAX, 2}},
        {"digit run too long for 64 bits", "3.123456789012345678901234567890", "", {3, INT_MAX}},
        {"letters after the numbers of a prefixed item", "AB1/2.3x", "AB", {1, 2, 3}},
        {"more parts than an item read in place keeps", "C1.2.3.4.5.6", "C", {1, 2, 3, 4, 5, 6}},
        {"empty", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tcell_item item = table.parse_list_item(0, c.text);
        EXPECT_EQ(item.prefix, c.prefix);
        EXPECT_EQ(item.numbers, c.numbers);
        EXPECT_EQ(item.text, c.text);
        // Read in place, the same item: its first numbers kept, all counted.
        const Tcell_item_view view = Tbase_table::read_list_item(c.text, table.get_subpoint_separators(0));
        EXPECT_EQ(view.prefix, c.prefix);
        EXPECT_EQ(view.text, c.text);
        // The count covers the parts in the text and can exceed what kept() holds, so it is no
        // bound for indexing the kept numbers.
        EXPECT_EQ(view.count, static_cast<int>(c.numbers.size()));
        const std::span<const int> kept = view.kept();
        EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()),
                  std::vector<int>(c.numbers.begin(),
                                   c.numbers.begin() + std::min<std::ptrdiff_t>(std::ssize(c.numbers),
                                                                                Tcell_item_view::kept_numbers)));
    }
    EXPECT_TRUE(table.parse_list_item(0, " ,").is_blank());
    EXPECT_FALSE(table.parse_list_item(0, "x").is_blank());
}

// Both a dot and a slash are read, but only the dot is written, so "3/2" comes back as "3.2".
// Where the letters go depends on the table's setting and not on how the item was typed.
TEST_F(ListCells, ItemsAreWrittenWithTheFirstSeparator)
{
    Tcell_item item;
    item.prefix = "A";
    item.numbers = {3, 2};
    EXPECT_EQ(table.format_list_item(0, item), "A3.2");
    table.letters_after_numbers = true;
    EXPECT_EQ(table.format_list_item(0, item), "3.2A");
    EXPECT_EQ(table.format_list_item(0, Tcell_item{}), "");
}

// Limits are matched to parts from the right. For "9.1" under {4, 8, 20} the 1 is held against 20
// and the 9 against 8, which refuses it; in "100.8.20" under {8, 20} the 100 has no limit at all.
// Without a range exactly two parts are wanted. Parts are checked from left to right, so "0.99" is
// reported for its 0 and not for 99 being over 20.
TEST_F(ListCells, SubpointChecksNameTheFirstFault)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<int>> limits;
        std::optional<Tpart_range> range;
        std::string error;
    };
    const Case cases[] = {
        {"valid with the default rules", "3.2", std::nullopt, std::nullopt, ""},
        {"one number", "7", std::nullopt, std::nullopt, "Not enough numbers in subpoint"},
        {"three numbers", "1.2.3", std::nullopt, std::nullopt, "Too many numbers in subpoint"},
        {"a zero part", "0.2", std::nullopt, std::nullopt, "Subpoint number smaller than 1"},
        {"first part over its limit", "9.1", std::vector<int>{8, 20}, std::nullopt, "Subpoint number too large"},
        {"last part at its limit", "8.20", std::vector<int>{8, 20}, std::nullopt, ""},
        {"limits align to the last parts", "9.1", std::vector<int>{4, 8, 20}, std::nullopt,
         "Subpoint number too large"},
        {"parts align to the last limits", "8.20", std::vector<int>{4, 8, 20}, std::nullopt, ""},
        {"a leading part without a limit", "100.8.20", std::vector<int>{8, 20}, Tpart_range{1, 3}, ""},
        {"a number check stops at the first fault", "0.99", std::vector<int>{8, 20}, std::nullopt,
         "Subpoint number smaller than 1"},
        {"a fault past the numbers an item read in place keeps", "1.2.3.4.5.9", std::vector<int>{9, 9, 9, 9, 9, 8},
         Tpart_range{1, 6}, "Subpoint number too large"},
        {"six parts within their limits", "1.2.3.4.5.8", std::vector<int>{9, 9, 9, 9, 9, 8}, Tpart_range{1, 6}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are assigned for each case, nullopt included, which brings back the default rules
        // and keeps one case's limits out of the next.
        table.subpoint_limits = c.limits;
        table.part_range = c.range;
        // A marker that has to survive a valid item: the message is written only when there is a
        // fault.
        std::string error = "untouched";
        const bool valid = table.is_subpoint_valid(0, table.parse_list_item(0, c.text), &error);
        EXPECT_EQ(valid, c.error.empty());
        EXPECT_EQ(error, c.error.empty() ? "untouched" : c.error);
        // The message is optional; a null pointer must not change the verdict.
        EXPECT_EQ(table.is_subpoint_valid(0, table.parse_list_item(0, c.text), nullptr), valid);
        // An item read in place is judged alike, with the same message.
        std::string view_error = "untouched";
        const Tcell_item_view view = Tbase_table::read_list_item(c.text, table.get_subpoint_separators(0));
        EXPECT_EQ(table.is_subpoint_valid(0, view, &view_error), valid);
        EXPECT_EQ(view_error, error);
        // The column's rules asked once accept what the table accepts, up to
        // the parts they judge; longer items are the table's.
        Tsubpoint_rules rules(table, 0);
        EXPECT_EQ(rules.accepts(view), valid && view.count <= Tsubpoint_rules::max_parts);
    }
}

// A column whose sub-points take only the letters of two circuit kinds.
class lettered_table : public test::test_table {
public:
    using test_table::test_table;
    // The empty prefix is accepted as well, so that this rule does not turn away items without
    // letters.
    bool is_subpoint_prefix_valid(int col, std::string_view prefix) override
    {
        return prefix.empty() || prefix == "R" || prefix == "S";
    }
};

// "Q9" has two faults, a refused letter and one number where two are needed. The prefix is the one
// reported.
TEST(ListCellPrefixes, AnInvalidPrefixIsReportedFirst)
{
    lettered_table table("Outputs", list_columns, 1);
    std::string error;
    EXPECT_FALSE(table.is_subpoint_valid(0, table.parse_list_item(0, "Q9"), &error));
    EXPECT_EQ(error, "Prefix/suffix of subpoint is invalid");
    EXPECT_TRUE(table.is_subpoint_valid(0, table.parse_list_item(0, "R3.1"), &error));
    // The rules ask each prefix once and keep its answer, a refusal too.
    Tsubpoint_rules rules(table, 0);
    // The second pass meets prefixes that were already asked for, so it checks the kept answers.
    // "R3" shows that an accepted prefix does not settle the item: its single part is still
    // refused.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(rules.accepts(Tbase_table::read_list_item("Q9.1", rules.separators())));
        EXPECT_TRUE(rules.accepts(Tbase_table::read_list_item("R3.1", rules.separators())));
        EXPECT_TRUE(rules.accepts(Tbase_table::read_list_item("3.1S", rules.separators())));
        EXPECT_FALSE(rules.accepts(Tbase_table::read_list_item("R3", rules.separators())));
    }
}

// Blanks around a comma belong to that one separator, and blanks alone separate too. Only a second
// comma makes a blank item, and a comma at the end adds none.
TEST_F(ListCells, CellsSplitIntoItems)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"commas and blanks", "1, 2,3", {"1", "2", "3"}},
        {"two commas make a blank item", "1,,3", {"1", "", "3"}},
        {"a comma after blanks", "A1 , B2", {"A1", "B2"}},
        {"blanks only", "   ", {}},
        {"empty", "", {}},
        {"a trailing comma", "4,", {"4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.text);
        std::vector<std::string> items;
        for (const Tcell_item& item : table.get_cell_list(2, 0))
            items.push_back(item.text);
        EXPECT_EQ(items, c.items);
    }
    // This reads one item from the cell and stops at the blank, so the 4 is not taken as a third
    // number.
    put("B12.3 4");
    const Tcell_item whole = table.get_cell_item_numbers(2, 0);
    EXPECT_EQ(whole.prefix, "B");
    EXPECT_EQ(whole.numbers, (std::vector<int>{12, 3}));
}

// The plain numbers read ahead of the token reader are the tokens it would
// give, and it reads on from where they stop with the tokens that are left.
TEST(PlainListNumbers, AreTheTokensTheTokenReaderGives)
{
    struct Case {
        const char* text;
        std::vector<int> numbers;
        std::vector<std::string> rest;
    };
    // Nine digits are still read as a plain number, while ten stop the reader even if the value
    // would fit an int. An entry that turns out not to be plain is left whole: "3.4" goes to the
    // token reader with its 3. After "1,,3" the reader has to stop where the empty entry can still
    // be seen, or the rest would lose its "".
    const Case cases[] = {
        {"1, 2,3", {1, 2, 3}, {}},
        {"  7  8 ", {7, 8}, {}},
        {"1 , 2", {1, 2}, {}},
        {"4,", {4}, {}},
        {"0012, 123456789", {12, 123456789}, {}},
        {"", {}, {}},
        {"   ", {}, {}},
        {"1,,3", {1}, {"", "3"}},
        {",1", {}, {"", "1"}},
        {"5, 1234567890, 6", {5}, {"1234567890", "6"}},
        {"12, 3.4, 5", {12}, {"3.4", "5"}},
        {"1, 7=8", {1}, {"7=8"}},
        {"C1, 2", {}, {"C1", "2"}},
        {"2 3x", {2}, {"3x"}},
        {"9-", {}, {"9-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The token reader goes over the whole text first and gives the reference that the split
        // reading is compared with.
        std::vector<std::string> tokens;
        std::size_t pos = 0;
        std::string_view token;
        while (next_list_token(c.text, pos, token))
            tokens.emplace_back(token);
        std::vector<int> numbers;
        pos = read_plain_list_numbers(c.text, [&](int n) { numbers.push_back(n); });
        std::vector<std::string> rest;
        while (next_list_token(c.text, pos, token))
            rest.emplace_back(token);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(rest, c.rest);
        // This has to stop the test on a mismatch, since the loop below indexes tokens by the size
        // of numbers.
        ASSERT_EQ(tokens.size(), numbers.size() + rest.size());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(std::stoi(tokens[i]), numbers[i]);
    }
}

// A plain number, one part without letters, is taken by the rules' short way
// exactly when the column's rules take it as an item.
TEST_F(ListCells, PlainItemsAreJudgedAsTheRulesJudgeThem)
{
    struct Case {
        const char* name;
        std::optional<std::vector<int>> limits;
        std::optional<Tpart_range> range;
    };
    const Case cases[] = {
        {"two parts by default", std::nullopt, std::nullopt},
        {"one to three parts, the last limit 20", std::vector<int>{8, 20}, Tpart_range{1, 3}},
        {"one part up to 8", std::vector<int>{8}, Tpart_range{1, 1}},
        {"one or two parts, no limits", std::vector<int>{}, Tpart_range{1, 2}},
        {"two parts at least", std::vector<int>{8, 20}, Tpart_range{2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before rules is built, because it asks the table for the column's rules once and
        // would not see later changes.
        table.subpoint_limits = c.limits;
        table.part_range = c.range;
        Tsubpoint_rules rules(table, 0);
        // The values sit on both sides of the limits used above. Under {8, 20} with one to three
        // parts a single number is held against the last limit, so 20 passes and 21 does not;
        // where two parts are the least, no single number passes.
        for (const int n : {INT_MIN, -1, 0, 1, 7, 8, 9, 20, 21, INT_MAX}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(rules.accepts_plain(n), rules.accepts({}, std::span<const int>(&n, 1)));
        }
    }
}

// This reader wants plain integers and is stricter than the item parser. An empty entry ends the
// list quietly with what was read so far, while an entry that is no integer raises an exception.
TEST_F(ListCells, PlainListsGiveTheirNumbers)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"commas and blanks", "1, 2,3", {1, 2, 3}},
        {"stops at an empty entry", "1,,3", {1}},
        {"signed numbers", "-4 +5", {-4, 5}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.text);
        EXPECT_EQ(table.get_cell_items(2, 0), c.numbers);
    }

    // As items, "3-5" would give its start and the long number would become INT_MAX; here both are
    // refused, with the entry quoted in the message.
    const std::pair<std::string, std::string> refused[] = {
        {"1, x", "'x' is not a valid integer value"},
        {"3-5", "'3-5' is not a valid integer value"},
        {"99999999999", "'99999999999' is not a valid integer value"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        put(text);
        try {
            (void)table.get_cell_items(2, 0);
            FAIL() << "an entry that is no integer must be reported";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Parts count from 1 and work like digits whose bases are the limits of the parts to their right.
// Under {4, 8, 20}, "2.1.1" is ((2 - 1) * 8 + 0) * 20 + 1 = 161. The first part's own limit does
// not enter, which is why "12.1" under {8, 20} still gives 11 * 20 + 1 = 221.
TEST_F(ListCells, SubpointsNumberLinearlyAndBack)
{
    struct Case {
        const char* name;
        std::vector<int> limits;
        std::string item;
        long long number;
    };
    const Case cases[] = {
        {"first sub-point", {8, 20}, "1.1", 1},
        {"last input of the first module", {8, 20}, "1.20", 20},
        {"first input of the second module", {8, 20}, "2.1", 21},
        {"parts bounded by the last limits", {4, 8, 20}, "2.3", 23},
        {"three parts", {4, 8, 20}, "2.1.1", 161},
        {"default limits need 64 bits", {INT_MAX, INT_MAX, INT_MAX}, "2.1", 2147483648LL},
        {"a module beyond its limit still numbers", {8, 20}, "12.1", 221},
        {"more parts than are numbered without allocating", {2, 2, 2, 2, 2, 2, 2, 2, 2}, "2.1.1.1.1.1.1.1.2", 258},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.subpoint_limits = c.limits;
        const Tcell_item item = table.parse_list_item(0, c.item);
        EXPECT_EQ(table.subpoint_to_number(0, item), c.number);
        // The number of parts has to be passed in because the number alone does not tell it: under
        // {4, 8, 20}, 21 is "2.1" in two parts and "1.2.1" in three.
        const std::optional<Tcell_item> back =
            table.number_to_subpoint(0, "", static_cast<int>(item.numbers.size()), c.number);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(table.format_list_item(0, *back), c.item) << "exactly as many parts as the item has";
    }

    table.subpoint_limits = std::vector<int>{8, 20};
    // Zero cannot be mistaken for a sub-point, as the lowest one, with all parts 1, is number 1.
    // It also differs from nullopt, which means that the item cannot be numbered.
    EXPECT_EQ(table.subpoint_to_number(0, table.parse_list_item(0, "B")), 0) << "an item without numbers";
    // Back from 22 under {8, 20}: 21 / 20 = 1 gives first part 2, and the remainder 1 gives second
    // part 2. The prefix is passed through to the item.
    const std::optional<Tcell_item> lettered = table.number_to_subpoint(0, "B", 2, 22);
    ASSERT_TRUE(lettered.has_value());
    EXPECT_EQ(table.format_list_item(0, *lettered), "B2.2");
}

TEST_F(ListCells, NumberingStopsRatherThanOverflow)
{
    table.part_range = Tpart_range{1, 4};
    struct Case {
        const char* name;
        std::vector<int> limits;
        std::string item;
    };
    // The first case needs 3 * INT_MAX * INT_MAX, which is past the range of long long. In the
    // last one the only limit belongs to the third part, so there is no base for the second and
    // the first cannot be weighted.
    const Case unnumbered[] = {
        {"product of default limits past 64 bits", {INT_MAX, INT_MAX, INT_MAX}, "4.1.1"},
        {"a zero limit", {8, 0}, "1.1"},
        {"too few limits for the parts", {20}, "1.1.1"},
    };
    for (const Case& c : unnumbered) {
        SCOPED_TRACE(c.name);
        table.subpoint_limits = c.limits;
        EXPECT_EQ(table.subpoint_to_number(0, table.parse_list_item(0, c.item)), std::nullopt);
    }

    // 2 * INT_MAX * INT_MAX + 1 is still within 64 bits, so the refusal above begins exactly at
    // first part 4.
    table.subpoint_limits = std::vector<int>{INT_MAX, INT_MAX, INT_MAX};
    EXPECT_EQ(table.subpoint_to_number(0, table.parse_list_item(0, "3.1.1")), 9223372028264841219LL)
        << "the largest first part that still fits";

    // Numbers start at 1 and an item needs at least one part, so a 0 for either is refused.
    // LLONG_MAX / 20 is far beyond an int and must not be cut down to one.
    table.subpoint_limits = std::vector<int>{8, 20};
    EXPECT_EQ(table.number_to_subpoint(0, "", 2, 0), std::nullopt);
    EXPECT_EQ(table.number_to_subpoint(0, "", 0, 5), std::nullopt);
    EXPECT_EQ(table.number_to_subpoint(0, "", 2, LLONG_MAX), std::nullopt) << "a first part past 32 bits";
    // The way back divides by the last limit, so a zero has to be caught before that.
    table.subpoint_limits = std::vector<int>{8, 0};
    EXPECT_EQ(table.number_to_subpoint(0, "", 2, 5), std::nullopt) << "a zero limit numbers nothing";
}

class ProfileMatch : public ::testing::Test {
protected:
    static constexpr column_def columns[] = {
        {.name = "Name", .type = ft_string},
        {.name = "Default for", .type = ft_string},
    };

    // Fills one row: the profile's name, and the list of items it is the default for.
    void name(int row, const char* profile, const char* default_for)
    {
        table.set_cell_text(profile, 0, row);
        table.set_cell_text(default_for, 1, row);
    }

    test::test_table table{"Profiles", columns, 3};
};

TEST_F(ProfileMatch, ListedItemThenCatchAllThenFirstRow)
{
    // Set here and not in the fixture, because the next test needs the same table without a names
    // column.
    table.key_column = 0;
    name(0, "Day", "3, 5");
    name(1, "Night", "All Others");
    name(2, "Spare", "13");
    // A listed item beats a catch-all wherever it stands: "13" gives row 2 although the catch-all
    // in row 1 comes earlier.
    EXPECT_EQ(table.match_profile_rows("5"), "Day");
    EXPECT_EQ(table.match_profile_rows("13"), "Spare");
    EXPECT_EQ(table.match_profile_rows("4"), "Night");
    EXPECT_EQ(table.match_profile_rows("1"), "Night") << "whole elements only: 1 is not in 13";

    for (const char* catch_all : {"*", "All", "Others"}) {
        SCOPED_TRACE(catch_all);
        name(1, "Night", catch_all);
        EXPECT_EQ(table.match_profile_rows("4"), "Night");
    }
    // Catch-all words are matched with their case, so this text is an ordinary list entry that "4"
    // does not match.
    name(1, "Night", "all others");
    EXPECT_EQ(table.match_profile_rows("4"), "Day") << "without a catch-all the first profile applies";
}

// The "*" would match, but there is no names column to take the answer from, so the result is
// empty.
TEST_F(ProfileMatch, ATableWithoutNamesHasNoProfile)
{
    name(0, "Day", "*");
    EXPECT_EQ(table.match_profile_rows("4"), "");
}

class TextLock : public ::testing::Test {
protected:
    TextLock()
    {
        notes.text_control = std::make_unique<Ttext_buffer>();
        notes.text_control->set_view(&view);
    }

    test::scripted_ui ui;
    // Declared before notes and so destroyed after it: the text control in notes is given the
    // address of this view and reports lock changes to it.
    test::recording_text_view view;
    test::test_table notes{"Notes", {}, 0};
};

// The argument is the state asked for and the result is the state afterwards, so a refused unlock
// returns true. Answer 0 consents and 1 cancels; with no answer prepared the question's default
// applies.
TEST_F(TextLock, LockingAndUnlockingTakeTheUsersConsent)
{
    EXPECT_FALSE(notes.toggle_text_lock(true)) << "the question defaults to No";
    EXPECT_FALSE(notes.text_control->locked());

    ui.answer(0);
    EXPECT_TRUE(notes.toggle_text_lock(true));
    EXPECT_TRUE(notes.text_locked);
    EXPECT_TRUE(notes.text_control->locked());
    // Two calls have been made, but only the accepted one reached the view.
    EXPECT_EQ(view.lock_changes, 1);

    ui.answer(1);
    EXPECT_TRUE(notes.toggle_text_lock(false));
    EXPECT_TRUE(notes.text_control->locked());

    ui.answer(0);
    EXPECT_FALSE(notes.toggle_text_lock(false));
    EXPECT_FALSE(notes.text_control->locked());

    // One question was asked per call, so index 2 is the unlock that was cancelled.
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0].text, "Are you sure you want to lock this profile ?\n");
    EXPECT_EQ(ui.messages[2].buttons, "Yes unlock. I accept the consequences|Cancel Unlock");
}

// Characters are counted, not bytes: the accented letter takes two bytes in UTF-8 but gives one
// underscore, and the hyphen gives the other. Neighbouring underscores are not merged.
TEST(Identifiers, EveryOtherCharacterBecomesOneUnderscore)
{
    struct Case {
        std::string title;
        std::string identifier;
    };
    const Case cases[] = {
        {"Zones", "Zones"},
        {"Emergency Zones", "Emergency_Zones"},
        {"S/B Amp", "S_B_Amp"},
        {"Caf\xC3\xA9-Bar", "Caf__Bar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        test::test_table table(c.title, list_columns, 1);
        EXPECT_EQ(table.get_identifier(), c.identifier);
    }
}

}  // namespace
}  // namespace zk46
