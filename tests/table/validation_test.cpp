/*
 * Checks how a table judges its cells and what it tells the user about a bad one. A configurable
 * table turns on the limits and hooks that the checks consult; tests then put values into its
 * cells and ask for validity, colours or a check of the whole table, reading messages from a
 * scripted UI and shown cells from a memory window. One test runs two equal tables side by side,
 * one of which lets its columns be judged from their stored values, and expects the same outcome
 * from both. The last tests cover key filtering and which tables can be selected, the latter
 * through a global mode flag that has to be restored.
 */
#include "table/base_table.h"

#include "util/app_flags.h"
#include "platform/byte_stream.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "support/test_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The list ends with a null pointer. Its three entries make 0 to 2 the valid values, so 3 is the
// first one out of range.
constexpr const char* level_choices[] = {"Low", "Mid", "High", nullptr};

// For the integer columns and the lists of numbers, the number ORed into the flags is the largest
// value allowed: 99 for Delay, 64 for Amplifiers. It comes back in messages such as "max is 64".
constexpr column_def check_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Level", .type = ft_choice, .choices = level_choices},
    {.name = "Inputs", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Amplifiers", .type = ft_string, .flags = cf_list | 64},
    {.name = "Ranges", .type = ft_string, .flags = cf_list | cf_disabled | 64},
    {.name = "Source", .type = ft_string, .flags = cf_reference},
    {.name = "Delay", .type = ft_int, .flags = cf_disabled | 99},
    {.name = "Fixed", .type = ft_int, .flags = cf_read_only | 9},
    {.name = "Quiet", .type = ft_choice, .choices = level_choices, .flags = cf_blank_zero},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Note", .type = ft_string},
    {.name = "Profile", .type = ft_choice, .flags = cf_choice_text | cf_blank_zero},
};
// These index check_columns and must follow its order. The stored-value test also relies on name
// being first, as it starts its walk at level to leave the names alone.
enum { name, level, inputs, amplifiers, ranges, source, delay, fixed, quiet, password, note, profile };

// Profiles whose tables can turn the hooks the checks consult.
class check_table : public test::test_table {
public:
    // The key column is where names are checked for duplicates. The default of three rows matters
    // to tests that write to row 2 or expect row 3 to be missing.
    explicit check_table(int rows = 3) : test_table("Profiles", check_columns, rows) { key_column = name; }

    // A column without an entry in the map keeps the base table's minimum, so a test raises or
    // lowers just the columns it names.
    int get_min_value(int col, int row) override
    {
        const auto found = min_values.find(col);
        return found != min_values.end() ? found->second : test_table::get_min_value(col, row);
    }
    // This is the fewest entries a list may have: 1 makes an empty list invalid, and 0 asks for
    // nothing.
    int get_list_entry_limit(int col) override { return col == entry_limit_column ? 1 : 0; }
    // This is the most entries a list may have; -1 sets no limit.
    int get_list_value_limit(int col) override { return col == value_limit_column ? 2 : -1; }
    int get_table_state() override { return state; }
    bool is_cell_valid(int col, int row) override
    {
        // The refused cell comes first, so it is invalid even where the base rules would accept
        // its content. For passwords the base rules are not asked at all; being non-empty is
        // enough.
        if (col == refused_column && row == refused_row)
            return false;
        if (col == password)
            return !get_cell_text(col, row).empty();
        return test_table::is_cell_valid(col, row);
    }
    std::string validate_cell(int col, int row) override
    {
        // An empty string means that the table has no message of its own. A cell that fails
        // without one is reported by a general text, as "Error in cell" for the refused cell.
        return (col == password && get_cell_text(col, row).empty()) ? "Empty password not permitted" : "";
    }
    // Not the columns whose cells the table judges itself.
    bool is_column_checked_as_stored(int col) override
    {
        // Password and the refused column get their verdict from the is_cell_valid override above.
        // Offering them as stored would let the check pass over that override and accept an empty
        // password.
        return checked_as_stored && col != password && col != refused_column;
    }

    std::map<int, int> min_values;
    int entry_limit_column = -1;
    int value_limit_column = -1;
    int state = table_normal;
    // A cell the table itself finds invalid, whatever the base rules say.
    int refused_column = -1;
    // Row and column are set together; with the column at -1 no cell is refused.
    int refused_row = -1;
    bool checked_as_stored = false;
};

TEST(CellValidity, FollowsTheRulesOfEachKindOfCell)
{
    struct Case {
        const char* name;
        int col;
        std::function<void(check_table&)> setup;
        bool valid;
    };
    // The setups write into the cell itself, not through set_cell_text. The range cases show that
    // a range must rise: "1-3" passes while "3-1" and "1-1" fail, and "1-65" fails on its upper
    // end because the column stops at 64.
    const Case cases[] = {
        {"blanks and commas both separate numbers", amplifiers, [](check_table& t) { t.get_cell(amplifiers, 0).text = "1, 3 5"; }, true},
        {"range where none is allowed", amplifiers, [](check_table& t) { t.get_cell(amplifiers, 0).text = "1-3"; }, false},
        {"rising range", ranges, [](check_table& t) { t.get_cell(ranges, 0).text = "1-3"; }, true},
        {"falling range", ranges, [](check_table& t) { t.get_cell(ranges, 0).text = "3-1"; }, false},
        {"range of one", ranges, [](check_table& t) { t.get_cell(ranges, 0).text = "1-1"; }, false},
        {"range past the maximum", ranges, [](check_table& t) { t.get_cell(ranges, 0).text = "1-65"; }, false},
        {"number past the maximum", amplifiers, [](check_table& t) { t.get_cell(amplifiers, 0).text = "65"; }, false},
        {"0 below the minimum of 1", amplifiers, [](check_table& t) { t.get_cell(amplifiers, 0).text = "0"; }, false},
        {"empty list that needs an entry", amplifiers,
         [](check_table& t) { t.entry_limit_column = amplifiers; }, false},
        {"blank list that needs an entry", amplifiers,
         [](check_table& t) {
             t.entry_limit_column = amplifiers;
             // Spaces hold no entry, so the count is 0 against a minimum of 1, the same as for an
             // empty text.
             t.get_cell(amplifiers, 0).text = "   ";
         },
         false},
        {"more entries than allowed", amplifiers,
         [](check_table& t) {
             t.value_limit_column = amplifiers;
             t.get_cell(amplifiers, 0).text = "1, 2, 3";
         },
         false},
        {"as many entries as allowed", amplifiers,
         [](check_table& t) {
             // The limit itself is allowed: two entries against a limit of 2 pass, and the three
             // in the case before do not.
             t.value_limit_column = amplifiers;
             t.get_cell(amplifiers, 0).text = "1, 2";
         },
         true},
        {"sub-points", inputs, [](check_table& t) { t.get_cell(inputs, 0).text = "1.1, A2.3"; }, true},
        {"blank sub-point", inputs, [](check_table& t) { t.get_cell(inputs, 0).text = "1.1,,2.2"; }, false},
        {"sub-point of one part", inputs, [](check_table& t) { t.get_cell(inputs, 0).text = "1.1, 5"; }, false},
        {"sub-point list that needs an entry and has one", inputs,
         [](check_table& t) {
             // The entry limit counts sub-points in a reference list as it counts numbers in a
             // plain one, so the single "1.1" meets it.
             t.entry_limit_column = inputs;
             t.get_cell(inputs, 0).text = "1.1";
         },
         true},
        {"empty sub-point", source, [](check_table&) {}, true},
        {"sub-point of three parts", source, [](check_table& t) { t.get_cell(source, 0).text = "1.2.3"; }, false},
        {"0 that shows Disabled below the minimum", delay, [](check_table& t) { t.min_values[delay] = 5; }, true},
        {"number below the minimum", delay,
         [](check_table& t) {
             // Being below 5 is excused only for 0, which this column shows as Disabled, as the
             // case before has it. A 3 has no such meaning and fails.
             t.min_values[delay] = 5;
             t.get_cell(delay, 0).value = 3;
         },
         false},
        {"number past the maximum", delay, [](check_table& t) { t.get_cell(delay, 0).value = 100; }, false},
        {"choice", level, [](check_table& t) { t.get_cell(level, 0).value = 2; }, true},
        {"choice out of range", level, [](check_table& t) { t.get_cell(level, 0).value = 3; }, false},
        {"empty choice with blank zero", quiet, [](check_table&) {}, true},
        {"plain text", note, [](check_table& t) { t.get_cell(note, 0).text = "anything"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps limits set by one setup from reaching the next.
        check_table table;
        c.setup(table);
        EXPECT_EQ(table.is_cell_valid(c.col, 0), c.valid);
    }
}

// The column has no choices of its own, so the texts have to come from the table it is related to.
constexpr column_def related_columns[] = {{.name = "Profile", .type = ft_choice}};

TEST(CellValidity, ChoicesOfARelatedTableNameItsRows)
{
    check_table profiles;
    profiles.set_cell_text("Day", name, 0);
    profiles.set_cell_text("Night", name, 1);
    struct Case {
        int kind;
        int value;
        const char* text;
        bool valid;
    };
    // Kind 2 offers "None" first, kind 1 an empty choice last.
    const Case cases[] = {
        {0, 1, "Night", true}, {0, 3, "??", false}, {1, 2, "", true},
        {1, 0, "Day", true},   {2, 0, "None", true}, {2, 2, "Night", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        test::test_table zones("Zones", related_columns, 1);
        zones.related = &profiles;
        zones.related_column = 0;
        zones.related_kind = c.kind;
        zones.get_cell(0, 0).value = c.value;
        // The text is settled first, since a verdict on validity means little if the value stands
        // for another row than intended.
        ASSERT_EQ(zones.get_cell_text(0, 0), c.text);
        EXPECT_EQ(zones.is_cell_valid(0, 0), c.valid);
    }
}

TEST(CellColours, LockStatesDecideBeforeValidity)
{
    check_table table;
    // Only three choices exist, so 9 makes row 0 invalid while row 1 stays valid. Under a profile
    // lock the bad cell still turns red, but not applicable and read-only keep their own colours.
    // Row 1 shows the colours of a valid cell under a profile lock and without a lock.
    table.get_cell(level, 0).value = 9;
    EXPECT_EQ(table.get_cell_colour(level, 0, lock_not_applicable), clr_button_shadow);
    EXPECT_EQ(table.get_cell_colour(level, 0, lock_profile), clr_red);
    EXPECT_EQ(table.get_cell_colour(level, 0, lock_read_only), clr_light_yellow);
    EXPECT_EQ(table.get_cell_colour(level, 1, lock_profile), clr_light_yellow);
    EXPECT_EQ(table.get_cell_colour(level, 1, lock_editable), clr_window);
}

class CheckCells : public ::testing::Test {
protected:
    // The document hands out the table by reference, so doc has to be declared before table. All
    // three passwords are filled because check_table rejects an empty one, which would otherwise
    // be reported ahead of what a test has set up.
    CheckCells() : table(doc.add<check_table>())
    {
        doc.window = &window;
        table.set_cell_text("Day", name, 0);
        table.set_cell_text("Night", name, 1);
        table.set_cell_text("secret", password, 0);
        table.set_cell_text("secret", password, 1);
        table.set_cell_text("secret", password, 2);
    }

    test::scripted_ui ui;
    test::memory_window window;
    test::test_document doc;
    check_table& table;
};

TEST_F(CheckCells, ReportsTheFirstBadCellWithItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(check_table&)> setup;
        int col;
        int row;
        std::string message;
    };
    // Each entry gives the defect, then the cell and the message expected for it. In the first,
    // "day" differs from "Day" in case only, and it is the later row, 2, that is reported.
    const Case cases[] = {
        {"names that differ in case only", [](check_table& t) { t.set_cell_text("day", name, 2); }, name, 2,
         "A profile has a duplicate name: 'day' on 'Profiles' page.\nPlease rename it."},
        {"choice", [](check_table& t) { t.get_cell(level, 1).value = 7; }, level, 1, "Invalid choice for cell"},
        {"blank sub-point", [](check_table& t) { t.get_cell(inputs, 0).text = "1.1, , 2.2"; }, inputs, 0,
         "Blank subpoint in list"},
        {"bad sub-point in a list", [](check_table& t) { t.get_cell(inputs, 0).text = "1.1, 5"; }, inputs, 0,
         "In list: Not enough numbers in subpoint"},
        {"letters in numbers", [](check_table& t) { t.get_cell(amplifiers, 0).text = "1, x"; }, amplifiers, 0,
         "Invalid format for list of numbers"},
        {"number too large", [](check_table& t) { t.get_cell(amplifiers, 0).text = "1, 99"; }, amplifiers, 0,
         "Number too large in list of numbers; max is 64"},
        {"number too small", [](check_table& t) { t.get_cell(amplifiers, 0).text = "0"; }, amplifiers, 0,
         "Number too small in list of numbers; min is 1"},
        {"falling range", [](check_table& t) { t.get_cell(ranges, 0).text = "3-1"; }, ranges, 0,
         "Invalid format for list of numbers"},
        {"too many entries", [](check_table& t) {
             t.value_limit_column = amplifiers;
             t.get_cell(amplifiers, 0).text = "1, 2, 3";
         },
         amplifiers, 0, "Error in cell"},
        {"a blank list short of its fewest entries", [](check_table& t) {
             t.entry_limit_column = amplifiers;
             t.get_cell(amplifiers, 0).text = "  ";
         },
         amplifiers, 0, "Error in cell"},
        {"a list of sub-points short of its fewest entries", [](check_table& t) {
             // The column is left empty, so the missing entry alone makes it fail. There is no
             // wrong number or sub-point to name, hence the general message.
             t.entry_limit_column = inputs;
         },
         inputs, 0, "Error in cell"},
        {"one sub-point", [](check_table& t) { t.get_cell(source, 1).text = "1.2.3"; }, source, 1,
         "Too many numbers in subpoint"},
        {"integer too large", [](check_table& t) { t.get_cell(delay, 2).value = 100; }, delay, 2,
         "Integer too large; max is 99"},
        {"integer too small", [](check_table& t) {
             t.min_values[delay] = 5;
             t.get_cell(delay, 2).value = 3;
         },
         delay, 2, "Integer too small; min is 5"},
        {"both limits broken", [](check_table& t) {
             // 150 is over the maximum of 99 and under the minimum of 200 at once; the message
             // about the minimum wins.
             t.min_values[delay] = 200;
             t.get_cell(delay, 2).value = 150;
         },
         delay, 2, "Integer too small; min is 200"},
        {"the table's own message", [](check_table& t) { t.set_cell_text("", password, 1); }, password, 1,
         "Empty password not permitted"},
        {"the table's own rule", [](check_table& t) {
             t.refused_column = note;
             t.refused_row = 2;
         },
         note, 2, "Error in cell"},
        {"rows come before columns", [](check_table& t) {
             // Level stands left of Delay, but its bad cell is one row further down. Row 0 is
             // finished first, so Delay is the one reported.
             t.get_cell(delay, 0).value = 100;
             t.get_cell(level, 1).value = 7;
         },
         delay, 0, "Integer too large; max is 99"},
        {"a stored cell of an earlier row before a cell the table judges", [](check_table& t) {
             // Passwords are judged by the table even when other columns are judged as stored. The
             // two ways must still meet in row order, so row 0 is reported before row 1.
             t.get_cell(amplifiers, 0).text = "65";
             t.set_cell_text("", password, 1);
         },
         amplifiers, 0, "Number too large in list of numbers; max is 64"},
        {"a cell the table judges before a later stored cell of its row", [](check_table& t) {
             // Both defects are in row 1, and Inputs comes before Delay. Judging stored columns
             // first and the table's own afterwards would report the wrong one.
             t.refused_column = inputs;
             t.refused_row = 1;
             t.get_cell(delay, 1).value = 100;
         },
         inputs, 1, "Error in cell"},
        {"a stored cell before a later cell the table judges in its row", [](check_table& t) {
             // The reverse of the case before: the stored column is the one further left, so its
             // message comes first.
             t.get_cell(amplifiers, 2).text = "1, 99";
             t.set_cell_text("", password, 2);
         },
         amplifiers, 2, "Number too large in list of numbers; max is 64"},
        {"a sub-point with letters in a list of plain ones", [](check_table& t) {
             // Sub-points now need exactly two parts of at most 9 each. "1.1" fits; in "B10.1" the
             // letter is accepted and the 10 is what fails.
             t.part_range = Tpart_range{2, 2};
             t.subpoint_limits = std::vector<int>{9, 9};
             t.get_cell(inputs, 2).text = "1.1, B10.1";
         },
         inputs, 2, "In list: Subpoint number too large"},
        {"a bad cell below a good one that its column leaves to the table", [](check_table& t) {
             // The good "A1.1" in row 0 must not end the check of the column: the "5" in row 2 has
             // just one part and still has to be found.
             t.get_cell(inputs, 0).text = "A1.1";
             t.get_cell(inputs, 2).text = "1.1, 5";
         },
         inputs, 2, "In list: Not enough numbers in subpoint"},
    };
    // The same with every column the table lets the check judge as stored.
    for (const bool stored : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stored ? ", judged as stored" : ""));
            test::test_document case_doc;
            case_doc.window = &window;
            check_table& t = case_doc.add<check_table>();
            t.checked_as_stored = stored;
            t.set_cell_text("Day", name, 0);
            t.set_cell_text("Night", name, 1);
            for (int r = 0; r < 3; ++r)
                t.set_cell_text("secret", password, r);
            // The setup comes after the names and passwords, as some cases overwrite them, for
            // instance by clearing the password in row 1.
            c.setup(t);
            // UI and window belong to the fixture and serve all cases, so what the last case left
            // has to go before the counts of exactly one.
            ui.messages.clear();
            window.shown.clear();

            EXPECT_FALSE(t.check_cells());
            // This has to stop the test on a mismatch, since the next lines index the first
            // message.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].icon, icon_error);
            ASSERT_EQ(window.shown.size(), 1u);
            EXPECT_EQ(window.shown[0].table, &t);
            EXPECT_EQ(window.shown[0].col, c.col);
            EXPECT_EQ(window.shown[0].row, c.row);
        }
    }
}

// Many names, some of them differing only in a bit that tells a letter's
// cases apart in bytes that are not letters ("@" and "`"), so that they meet
// in the names' index without being equal: only the later spelling of a name
// in other case is a duplicate.
TEST_F(CheckCells, ADuplicateAmongManyNamesIsTheFirstRowThatRepeatsOne)
{
    // Rows go in pairs with the same number: row 0 is "Zone`0", row 1 "Zone@0", row 2 "Zone`1".
    // Without a planted duplicate all 500 names differ, and the passwords are filled so that
    // nothing else is reported.
    const auto names = [](check_table& t, int rows) {
        for (int r = 0; r < rows; ++r)
            t.set_cell_text((r % 2 ? "Zone@" : "Zone`") + std::to_string(r / 2), name, r);
        for (int r = 0; r < rows; ++r)
            t.set_cell_text("secret", password, r);
    };
    // The -1 stands for no duplicate, when the check has to pass. The others plant one near the
    // start, in the middle and in the last row.
    for (const int duplicate_row : {-1, 1, 299, 499}) {
        SCOPED_TRACE(duplicate_row);
        test::test_document case_doc;
        case_doc.window = &window;
        check_table& t = case_doc.add<check_table>(500);
        names(t, 500);
        // Dividing by 4 picks a name from an earlier even row. For 299 it gives "zONE`74", which
        // repeats "Zone`74" of row 148; for 499 it gives 124, found in row 248; for 1 it gives 0,
        // found in row 0.
        if (duplicate_row >= 0)
            t.set_cell_text("zONE`" + std::to_string(duplicate_row / 4), name, duplicate_row);
        ui.messages.clear();
        window.shown.clear();

        EXPECT_EQ(t.check_cells(), duplicate_row < 0);
        if (duplicate_row < 0) {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "A profile has a duplicate name: 'zONE`" + std::to_string(duplicate_row / 4) +
                                           "' on 'Profiles' page.\nPlease rename it.");
        ASSERT_EQ(window.shown.size(), 1u);
        EXPECT_EQ(window.shown[0].row, duplicate_row);
    }
}

TEST_F(CheckCells, AGoodTableAndATableThatDoesNotApplyPass)
{
    EXPECT_TRUE(table.check_cells());
    // Below its lower limit, but a disabled delay is kept as 0.
    table.min_values[delay] = 5;
    table.get_cell(delay, 1).value = 0;
    EXPECT_TRUE(table.check_cells());
    // The 9 is no valid choice, yet the next check passes, as a table in the not applicable state
    // is not examined at all.
    table.get_cell(level, 0).value = 9;
    table.state = table_not_applicable;
    EXPECT_TRUE(table.check_cells());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CheckCells, LockedCellsAreNotReportedButLockedProfilesAre)
{
    // The column allows at most 9, so 50 would be an error if the cell could be edited.
    table.get_cell(fixed, 0).value = 50;
    EXPECT_TRUE(table.check_cells()) << "a read-only cell is never reported";
    table.lock_column = quiet;
    // The 1 marks row 1 as locked and is itself a valid choice, so the message below can only be
    // about Delay.
    table.get_cell(quiet, 1).value = 1;
    table.get_cell(delay, 1).value = 500;
    EXPECT_FALSE(table.check_cells()) << "a row of a locked profile is";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Integer too large; max is 99");
}

TEST_F(CheckCells, LeavingTheTableOffersToIgnoreItsErrors)
{
    doc.current_table = &table;
    // Two bad cells are set up so that the single message below shows that ignoring the first
    // covers the second as well.
    table.get_cell(delay, 0).value = 100;
    table.get_cell(delay, 2).value = 200;
    // The offer to ignore depends on this flag, which stands for the user switching to another
    // table. With it off, at the end of the test, the same error is reported plainly.
    table.selecting = true;

    // Answers count the buttons from 0, so 1 picks "Ignore errors in this table for now" and the 0
    // further down picks "Highlight error so it can be fixed".
    ui.answer(1);
    EXPECT_TRUE(table.check_cells()) << "ignored for now";
    ASSERT_EQ(ui.messages.size(), 1u) << "one question for the whole table";
    EXPECT_EQ(ui.messages[0].text, "Integer too large; max is 99");
    EXPECT_EQ(ui.messages[0].buttons, "Highlight error so it can be fixed|Ignore errors in this table for now");
    EXPECT_EQ(ui.messages[0].icon, icon_question);

    ui.answer(0);
    EXPECT_FALSE(table.check_cells()) << "shown to be fixed";
    // Messages were not cleared in between, so 2 means one more question. The earlier choice to
    // ignore did not carry over to this check.
    EXPECT_EQ(ui.messages.size(), 2u);

    table.selecting = false;
    EXPECT_FALSE(table.check_cells());
    EXPECT_EQ(ui.messages.back().icon, icon_error) << "without switching away there is nothing to ignore";
}

TEST_F(CheckCells, ListsTheJsonWriterRefusesCannotBeIgnored)
{
    doc.current_table = &table;
    table.selecting = true;
    // This error may be ignored and lies in row 0, so the question comes up first. The answer lets
    // the check go on, and it must still stop at the list in row 2.
    table.get_cell(delay, 0).value = 100;
    table.get_cell(amplifiers, 2).text = "1, 99";
    // The column lies to the right of Amplifiers in the same row, so the list with the 99 is met
    // first. This text stays in place for the second half, where the writer has to accept it.
    table.get_cell(ranges, 2).text = "-";

    ui.answer(1);
    EXPECT_FALSE(table.check_cells());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].buttons, "Highlight error so it can be fixed|Ignore errors in this table for now");
    EXPECT_EQ(ui.messages[1].text, "Number too large in list of numbers; max is 64");
    EXPECT_EQ(ui.messages[1].buttons, "OK") << "no second offer to ignore";
    EXPECT_EQ(window.shown.back().col, amplifiers);
    EXPECT_EQ(window.shown.back().row, 2);

    // What the writer takes may be ignored: a list cleared with a blank is written empty.
    table.get_cell(amplifiers, 2).text = "1, 9";
    ui.messages.clear();
    ui.answer(1);
    EXPECT_TRUE(table.check_cells());
    memory_stream out;
    // Delay still holds 100 and Ranges still holds "-", so this shows that what the user could
    // ignore can also be written.
    EXPECT_NO_THROW(doc.write_config_json(out, "x"));
}

TEST_F(CheckCells, ARangeWhereNoneIsAllowedCannotBeIgnored)
{
    doc.current_table = &table;
    table.selecting = true;
    // The column has no ranges, so "3-5" is a format error. No answer is scripted, as the message
    // offers nothing but OK.
    table.get_cell(amplifiers, 1).text = "3-5";
    EXPECT_FALSE(table.check_cells());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Invalid format for list of numbers");
    EXPECT_EQ(ui.messages[0].buttons, "OK") << "the writer would keep only the 3";
}

// What a check reports: whether it passed, its messages and the cells it showed.
std::string check_outcome(check_table& table, test::scripted_ui& ui, test::memory_window& window)
{
    // Both tables of a comparison report into the same UI and window, so without clearing, the
    // second outcome would contain the first. A Delay of 100 in row 2 gives "failed | Integer too
    // large; max is 99 @ 6,2".
    ui.messages.clear();
    window.shown.clear();
    std::string outcome = table.check_cells() ? "passed" : "failed";
    for (const auto& message : ui.messages)
        outcome += " | " + message.text;
    for (const auto& shown : window.shown)
        outcome += " @ " + std::to_string(shown.col) + "," + std::to_string(shown.row);
    return outcome;
}

TEST(CellsCheckedAsStored, ReportWhatTheTableWouldReport)
{
    struct Setup {
        const char* name;
        std::function<void(check_table&)> apply;
    };
    // Enough profiles that they are found by their names' hash, not by a walk.
    check_table profiles(40);
    profiles.set_cell_text("Day", name, 0);
    profiles.set_cell_text("Night", name, 1);
    // Longer than a word, with a sign whose byte differs from another's only
    // where a letter's cases differ.
    profiles.get_cell(name, 2).text = "Evening shift@1";
    for (int r = 3; r < 40; ++r)
        profiles.get_cell(name, r).text = "Profile " + std::to_string(r);
    const Setup setups[] = {
        {"as laid out", [](check_table&) {}},
        {"lists that need an entry", [](check_table& t) { t.entry_limit_column = amplifiers; }},
        {"sub-point lists that need an entry", [](check_table& t) { t.entry_limit_column = inputs; }},
        {"lists of at most two", [](check_table& t) { t.value_limit_column = ranges; }},
        {"raised minimums",
         [](check_table& t) {
             // With the minimum at 5 a Delay of 4 fails and 5 passes, while 0 remains Disabled.
             // For Amplifiers the minimum of 3 turns "1" into an error.
             t.min_values[delay] = 5;
             t.min_values[amplifiers] = 3;
         }},
        {"sub-points of one to three parts up to 9",
         [](check_table& t) {
             // Up to three parts are allowed but just two limits are given, so a text such as
             // "1.2.3" has a part without a limit of its own.
             t.part_range = Tpart_range{1, 3};
             t.subpoint_limits = std::vector<int>{9, 9};
         }},
        {"sub-points of five parts",
         [](check_table& t) {
             t.part_range = Tpart_range{5, 5};
             t.subpoint_limits = std::vector<int>{9, 9, 9, 9, 9};
         }},
        {"profiles of a related table",
         [&](check_table& t) {
             // The table is captured by reference and shared by both compared tables, so it has to
             // outlive the loop over the setups.
             t.related = &profiles;
             t.related_column = profile;
             t.related_kind = 1;
         }},
    };
    // The same texts go into columns of different kinds, so most are right in one column and wrong
    // in another: "1-3" suits Ranges but not Amplifiers. The spellings of "Evening shift@1" at the
    // end try the lookup by name, in other case and with a sign that merely resembles it.
    const char* const texts[] = {"",         " ",       "1",          "0",        "64",          "65",
                                 "1, 3 5",   "1,3",     "1-3",        "3-1",      "1-65",        "-",
                                 "1,,2",     "x",       "1.1",        "12.3",     "9.9",         "10.1",
                                 "0.1",      "1.2.3",   "1.2.3.4.5",  "A2.3",     "2.3B",        "1.1!",
                                 "1.",       " 1.1",    "1.1 ",       "1.1, 2.2", "1.1,,2.2",    "1.1, 10.1",
                                 "1/1",      "99999999999.1",         "Low",      "low",         "Night",
                                 "Evening shift@1",     "EVENING SHIFT@1",    "Evening Shift`1",     "evening shift@"};
    // The values lie on both sides of the limits in use: 2 and 3 around the end of the level
    // choices, 4 and 5 around the raised minimum, 99 and 100 around the maximum of Delay.
    const int values[] = {-300, -2, -1, 0, 1, 2, 3, 4, 5, 9, 10, 64, 65, 99, 100, 255, 256};

    test::scripted_ui ui;
    test::memory_window window;
    int failures = 0;
    for (const Setup& setup : setups) {
        test::test_document doc;
        doc.window = &window;
        check_table& asked = doc.add<check_table>();
        check_table& stored = doc.add<check_table>();
        // This is the one difference between the two tables. Any other would make unequal outcomes
        // say nothing about how the cells are judged.
        stored.checked_as_stored = true;
        for (check_table* t : {&asked, &stored}) {
            t->set_cell_text("Day", name, 0);
            t->set_cell_text("Night", name, 1);
            for (int r = 0; r < 3; ++r)
                t->set_cell_text("secret", password, r);
            setup.apply(*t);
        }
        for (int col = level; col < static_cast<int>(std::size(check_columns)); ++col) {
            // How the column is stored decides which field of the cell is filled and which list of
            // trial values is used, not the type it is declared with.
            const bool as_text = asked.storage_type(col) == ft_string;
            const int count = as_text ? static_cast<int>(std::size(texts)) : static_cast<int>(std::size(values));
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(std::string(setup.name) + ", " + check_columns[col].name + ": " +
                             (as_text ? std::string("\"") + texts[i] + "\"" : std::to_string(values[i])));
                // One copy serves both tables, as they were laid out alike. Putting it back after
                // the trial keeps a bad value from being reported again in the trials that follow.
                const Tcell saved = asked.get_cell(col, 2);
                for (check_table* t : {&asked, &stored}) {
                    if (as_text)
                        t->get_cell(col, 2).text = texts[i];
                    else
                        t->get_cell(col, 2).value = values[i];
                }
                // The table asked cell by cell sets the standard. Comparing whole outcomes covers
                // verdict, messages and shown cells at once.
                const std::string outcome = check_outcome(asked, ui, window);
                EXPECT_EQ(check_outcome(stored, ui, window), outcome);
                failures += outcome.starts_with("failed");
                asked.get_cell(col, 2) = saved;
                stored.get_cell(col, 2) = saved;
            }
        }
    }
    // Two tables that both pass would agree without proving anything, so a good number of trials
    // has to fail.
    EXPECT_GT(failures, 100) << "the values hardly try the rules";
}

TEST(FilterKey, ColumnsTakeTheKeysOfTheirValues)
{
    constexpr column_def key_columns[] = {
        {.name = "Number", .type = ft_int, .flags = 99},
        {.name = "Delay", .type = ft_int, .flags = cf_disabled | 99},
        {.name = "Volume", .type = ft_int, .flags = cf_default | 99},
        {.name = "Profile", .type = ft_int, .flags = cf_none | 99},
        {.name = "Sites", .type = ft_int, .flags = cf_list | 99},
        {.name = "Numbers", .type = ft_string, .flags = cf_list | 99},
        {.name = "Ranges", .type = ft_string, .flags = cf_list | cf_disabled | 99},
        {.name = "Points", .type = ft_string, .flags = cf_list | cf_reference},
        {.name = "Name", .type = ft_string},
    };
    struct Case {
        int col;
        const char* accepted;
        const char* swallowed;
    };
    // The second string holds keys the column takes, the third those it swallows. Letters go with
    // the column's flag, in either case: d for cf_disabled or cf_default, n for cf_none, a for an
    // integer list. A plain integer takes digits and backspace but no minus, while a list of
    // ranges needs the minus.
    const Case cases[] = {
        {0, "09\b", "-dDnNaA ,x"},  {1, "5dD", "nNaA-"},      {2, "dD", "nNa-"},          {3, "nN", "dDaA-"},
        {4, "aA", "dDnN-"},         {5, "7, ", "-aAx."},      {6, "7, -", "aAx"},         {7, "-aA. x,", ""},
        {8, "-aAx .,\t", ""},
    };
    test::test_table table("Keys", key_columns, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(key_columns[c.col].name);
        for (const char* k = c.accepted; *k; ++k) {
            // filter_key gets the key by reference and sets it to 0 to swallow it, so it must work
            // on a copy and not on the case's text.
            char key = *k;
            table.filter_key(key, c.col, 0);
            EXPECT_EQ(key, *k) << "'" << *k << "' swallowed";
        }
        for (const char* k = c.swallowed; *k; ++k) {
            char key = *k;
            table.filter_key(key, c.col, 0);
            EXPECT_EQ(key, 0) << "'" << *k << "' taken";
        }
    }
}

TEST(FilterKey, AMinusIsTakenWhereNumbersGoBelowZero)
{
    check_table table;
    char key = '-';
    table.filter_key(key, delay, 0);
    EXPECT_EQ(key, 0);
    table.min_values[delay] = -10;
    // The key was set to 0 by the call before and has to be a minus again. With the minimum now at
    // -10, the same column lets it through.
    key = '-';
    table.filter_key(key, delay, 0);
    EXPECT_EQ(key, '-');
}

// The three answers that is_selectable depends on become plain fields, so a case can set each of
// them apart from the others.
class selectable_table : public test::test_table {
public:
    selectable_table() : test_table("Options", check_columns, 1) {}
    int get_table_state() override { return state; }
    bool is_tab_enabled(int col) override { return enabled; }
    bool is_tab_shown_in_basic_mode(int col) override { return basic; }
    int state = table_normal;
    bool enabled = true;
    bool basic = true;
};

TEST(Selectable, TablesHiddenInBasicModeNeedAdvancedMode)
{
    struct Case {
        int state;
        bool enabled;
        bool basic;
        bool advanced;
        bool selectable;
    };
    // A table can be selected if it is enabled, applies, and is either shown in basic mode or
    // looked at in advanced mode. The second and third cases differ in the mode alone. The state 1
    // in the fifth shows that being other than normal does not rule a table out.
    const Case cases[] = {
        {table_normal, true, true, false, true},   {table_normal, true, false, false, false},
        {table_normal, true, false, true, true},   {table_not_applicable, true, true, true, false},
        {1, true, true, true, true},               {table_normal, false, true, true, false},
    };
    // The mode is a global that outlives this test, so its value is kept and put back after the
    // loop. The check inside uses EXPECT, which does not leave the function on a failure and skip
    // that.
    const bool saved = advanced_mode;
    for (const Case& c : cases) {
        selectable_table table;
        table.state = c.state;
        table.enabled = c.enabled;
        table.basic = c.basic;
        advanced_mode = c.advanced;
        EXPECT_EQ(table.is_selectable(), c.selectable)
            << c.state << " " << c.enabled << " " << c.basic << " " << c.advanced;
    }
    advanced_mode = saved;
}

}  // namespace
}  // namespace zk46
