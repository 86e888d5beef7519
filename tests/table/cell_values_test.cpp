/*
 * Checks how tables turn text into cell values and back, with columns for numbers, choices,
 * yes/no, text and lists. Many tests loop over an array of cases, each of which stores or reads a
 * cell and compares the return value, the stored value or the shown text. A scripted user
 * interface records the questions that a store asks and supplies the answers, so the lock tests
 * can try both refusal and consent. A second table class keeps its cells in one block and is
 * written in step with the ordinary table to show that both behave alike.
 */
#include "platform/ui.h"
#include "support/scripted_ui.h"
#include "support/test_table.h"
#include "table/base_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace zk46 {
namespace {

const char* const colour_choices[] = {"Red", "Green", "Blue", nullptr};

// These numbers are positions in cell_columns, so both lists must keep the same order; a column
// inserted in one alone would make the tests address the wrong cells. They run from 0 to 15, which
// makes 16 the first invalid column.
enum : int {
    c_number,
    c_delay,
    c_level,
    c_spare,
    c_group,
    c_zones,
    c_colour,
    c_tone,
    c_enabled,
    c_muted,
    c_label,
    c_circuits,
    c_points,
    c_point,
    c_style,
    c_ranges,
};

// The plain number in flags is a limit whose meaning depends on the type: Delay goes up to 60,
// Label holds 8 bytes, and for Enabled the 1 makes Yes the default. The cf_ bits combined with it
// select special readings, so Delay shows 0 as Disabled, and Zones, with its limit of 254, shows
// 255 as All.
constexpr column_def cell_columns[] = {
    {.name = "Number", .type = ft_int, .flags = 100},
    {.name = "Delay", .type = ft_int, .flags = cf_disabled | 60},
    {.name = "Level", .type = ft_int, .flags = cf_default | 10},
    {.name = "Spare", .type = ft_int, .flags = cf_blank_zero | 10},
    {.name = "Group", .type = ft_int, .flags = cf_none | 10},
    {.name = "Zones", .type = ft_int, .flags = cf_list | 254},
    {.name = "Colour", .type = ft_choice, .choices = colour_choices},
    {.name = "Tone", .type = ft_choice, .choices = colour_choices, .flags = cf_blank_zero},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Muted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Label", .type = ft_string, .flags = 8},
    {.name = "Circuits", .type = ft_string, .flags = cf_list},
    {.name = "Points", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Point", .type = ft_string, .flags = cf_reference},
    {.name = "Style", .type = ft_choice, .choices = colour_choices, .flags = cf_choice_text},
    {.name = "Ranges", .type = ft_string, .flags = cf_list | cf_disabled},
};

class CellValues : public ::testing::Test {
protected:
    test::scripted_ui ui;
    test::test_table table{"Zones", cell_columns, 3};
};

// Each case overwrites row 1 and reads it back both as a number and as text. A number is read from
// the front and ends at the first character that does not fit: 12abc gives 12, and 0x5 gives 0
// because the x stops it. In Delay that same 0 then shows as Disabled. A word such as Disabled has
// a meaning only in a column with the matching flag; in Number it is simply 0.
TEST_F(CellValues, TextToValueAndBackForEveryColumnKind)
{
    struct Case {
        const char* name;
        int col;
        std::string input;
        int value;
        std::string shown;
        bool result;
    };
    // A false result does not mean that nothing was stored: 123456789 is cut to 12345678, kept,
    // and reported as false. The limit counts bytes, but a character is not split: abcdefg and a
    // two-byte letter make 9 bytes, so the whole letter goes and 7 bytes remain. An unknown choice
    // still counts as a successful store, with the value -1.
    const Case cases[] = {
        {"number", c_number, "42", 42, "42", true},
        {"number ignores text after digits", c_number, "12abc", 12, "12", true},
        {"number with blanks and sign", c_number, "  -7", -7, "-7", true},
        {"number empty is its default", c_number, "", 0, "0", true},
        {"number too large saturates", c_number, "99999999999", INT_MAX, "2147483647", true},
        {"number too small saturates", c_number, "-99999999999", INT_MIN, "-2147483648", true},
        {"number without special words", c_number, "Disabled", 0, "0", true},
        {"number base prefix is not read", c_number, "0x5", 0, "0", true},
        {"disabled by letter", c_delay, "d", 0, "Disabled", true},
        {"disabled by word", c_delay, "Disabled", 0, "Disabled", true},
        {"disabled by any D word", c_delay, "dummy", 0, "Disabled", true},
        {"disabled column takes numbers", c_delay, "7", 7, "7", true},
        {"disabled column 0x5", c_delay, "0x5", 0, "Disabled", true},
        {"default by word", c_level, "default", 0, "Default", true},
        {"blank zero shows nothing", c_spare, "0", 0, "", true},
        {"blank zero other value", c_spare, "3", 3, "3", true},
        {"none by letter", c_group, "n", 0, "None", true},
        {"all by letter", c_zones, "a", 255, "All", true},
        {"all by number", c_zones, "255", 255, "All", true},
        {"all after blanks", c_zones, "  all", 255, "All", true},
        {"list int plain value", c_zones, "12", 12, "12", true},
        {"choice any case", c_colour, "green", 1, "Green", true},
        {"choice not in list", c_colour, "Purple", -1, "??", true},
        {"choice empty is default", c_colour, "", 0, "Red", true},
        {"blank zero choice empty", c_tone, "", 0, "", true},
        {"blank zero choice other", c_tone, "Blue", 2, "Blue", true},
        {"bool yes any case", c_enabled, "YES", 1, "Yes", true},
        {"bool 1 is not yes", c_enabled, "1", 0, "No", true},
        {"bool empty is no", c_enabled, "", 0, "No", true},
        {"blank zero bool", c_muted, "no", 0, "", true},
        {"text within limit", c_label, "Foyer", 0, "Foyer", true},
        {"text cut to limit", c_label, "123456789", 12345678, "12345678", false},
        {"text cut before a split character", c_label, "abcdefg\xC3\xA9", 0, "abcdefg", false},
        {"choice kept as text", c_style, "Anything", 0, "Anything", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.set_cell_text(c.input, c.col, 1), c.result);
        EXPECT_EQ(table.get_cell_value(c.col, 1), c.value);
        EXPECT_EQ(table.get_cell_text(c.col, 1), c.shown);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Two kinds of list follow different rules. A plain list keeps ranges, treats other characters as
// separators and drops empty entries, so 3-5,,7 becomes 3-5, 7. A list of sub-points has no ranges
// and keeps empty entries in the middle, so 4 - 5 becomes 4, , 5 with the dash leaving an empty
// entry. Empty entries at its end are dropped.
TEST_F(CellValues, ListsAreStoredInNormalForm)
{
    struct Case {
        const char* name;
        int col;
        std::string input;
        std::string stored;
        bool result;
    };
    // An empty text and a single blank differ: the first stores an empty list, the second the mark
    // for a cleared one. Point holds one entry and is read only as far as that entry goes, so
    // 3.2-4 stores 3.2. A bare 7 is stored as well, but the store returns false because a part is
    // missing.
    const Case cases[] = {
        {"commas blanks and ranges", c_circuits, "1,3 - 5 7", "1, 3-5, 7", true},
        {"any other separator", c_circuits, "2;4", "2, 4", true},
        {"empty", c_circuits, "", "", true},
        {"a blank marks a cleared list", c_circuits, " ", "-", true},
        {"the cleared mark stores as itself", c_circuits, "-", "-", true},
        {"double comma", c_circuits, "3-5,,7", "3-5, 7", true},
        {"leading minus dropped", c_circuits, "-4", "4", true},
        {"letters separate", c_circuits, "1x2", "1, 2", true},
        {"leading zeros and huge runs", c_circuits, "007,99999999999", "7, 2147483647", true},
        {"no digits", c_circuits, "abc", "", true},
        {"sub-points rewritten", c_points, "A3/2 B12.1 , 7", "A3.2, B12.1, 7", true},
        {"sub-point empty entry kept visible", c_points, "A3.2,,B1.1", "A3.2, , B1.1", true},
        {"sub-point empty entries at the end dropped", c_points, "A3.2, 4 - 5 \n", "A3.2, 4, , 5", true},
        {"one sub-point", c_point, "  12/3", "12.3", true},
        {"one sub-point with too few parts", c_point, "7", "7", false},
        {"one sub-point parsed up to a range", c_point, "3.2-4", "3.2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.set_cell_text(c.input, c.col, 0), c.result);
        EXPECT_EQ(table.get_cell_text(c.col, 0), c.stored);
    }
}

// A list text that counts as normal is stored as it is, without being
// rewritten: that must never keep a text that rewriting would change. And
// what rewriting gives must count as normal, or every list read from JSON
// would be rewritten again.
TEST(ListNormalForm, ATextTakenAsNormalIsItsOwnNormalForm)
{
    struct Case {
        const char* name;
        std::optional<Tbase_table::Tlist_item_form> form;
    };
    const Case cases[] = {
        {"plain numbers", std::nullopt},
        {"sub-points", Tbase_table::Tlist_item_form{"./", '.', false}},
        {"letters after the numbers", Tbase_table::Tlist_item_form{"./", '.', true}},
        {"no separators", Tbase_table::Tlist_item_form{"", '.', false}},
        {"a dash between the parts", Tbase_table::Tlist_item_form{"-", '-', false}},
    };
    constexpr std::string_view alphabet = "0123456789 ,-./ABz";
    std::mt19937 random(46);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tbase_table::Tlist_item_form* form = c.form ? &*c.form : nullptr;
        int taken_as_normal = 0;
        for (int i = 0; i < 20000; ++i) {
            // Texts have 0 to 13 characters. The seed is fixed and the generator's output is
            // defined by the C++ standard, so a failing text turns up again on the next run.
            // Longer texts would rarely be in normal form by chance, and the count below has to
            // pass 100.
            std::string text(random() % 14, ' ');
            for (char& ch : text)
                ch = alphabet[random() % alphabet.size()];
            const std::string normal = Tbase_table::normal_list_text(text, form);
            // Results of ten or more characters may fail to count as normal without failing the
            // test. The largest number, 2147483647, has ten digits, so a shorter result cannot
            // contain a run of digits that long and has to be recognised.
            EXPECT_TRUE(Tbase_table::is_normal_list_text(normal, form) || normal.size() >= 10) << normal;
            if (Tbase_table::is_normal_list_text(text, form)) {
                ++taken_as_normal;
                EXPECT_EQ(normal, text);
            }
        }
        // The random texts reach the texts taken as they are, not only the rewritten ones.
        EXPECT_GT(taken_as_normal, 100);
    }
    EXPECT_TRUE(Tbase_table::is_normal_list_text("", nullptr));
    EXPECT_TRUE(Tbase_table::is_normal_list_text("-", nullptr));
    EXPECT_FALSE(Tbase_table::is_normal_list_text("007", nullptr));
}

// The index is written straight into the cell, which allows values that no stored text would give.
// A negative index down to -256 is read by its low byte: -254 has the low byte 2 and shows Blue,
// while -2 has 254 and shows question marks. In Tone the recovered 0 is blank, just like an
// ordinary 0.
TEST_F(CellValues, ChoiceIndexesOutOfRangeShowQuestionMarks)
{
    struct Case {
        const char* name;
        int col;
        int index;
        std::string shown;
    };
    const Case cases[] = {
        {"no valid choice", c_colour, -1, "??"},
        {"past the last choice", c_colour, 3, "??"},
        {"byte index 254", c_colour, 254, "??"},
        {"sign-widened byte 0", c_colour, -256, "Red"},
        {"sign-widened byte 2", c_colour, -254, "Blue"},
        {"sign-widened byte 254", c_colour, -2, "??"},
        {"sign-widened byte 0 with blank zero", c_tone, -256, ""},
        {"far negative", c_colour, -257, "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.get_cell(c.col, 2).value = c.index;
        EXPECT_EQ(table.get_cell_text(c.col, 2), c.shown);
    }
}

// The value is written as digits and worked out from the text again on reading. For that the whole
// text must be a number: 12 followed by a blank reads as 0, unlike in a number column, where 12abc
// reads as 12. A leading sign is accepted.
TEST_F(CellValues, SettingAValueOfATextColumnStoresItsDigits)
{
    EXPECT_TRUE(table.set_cell_value(-15, c_label, 0));
    EXPECT_EQ(table.get_cell_text(c_label, 0), "-15");
    EXPECT_EQ(table.get_cell_value(c_label, 0), -15);
    table.set_cell_text("12 ", c_label, 0);
    EXPECT_EQ(table.get_cell_value(c_label, 0), 0) << "only a whole number reads as a value";
    table.set_cell_text("+8", c_label, 0);
    EXPECT_EQ(table.get_cell_value(c_label, 0), 8);
}

// Row 2 is not written here, so it shows what a new table holds. Enabled takes its default from
// its limit, whereas for Level the limit of 10 is only a maximum and the default is 0. For
// Circuits the cell is an empty text that reads as 0, yet get_default_value gives 1, the smallest
// entry of a list.
TEST_F(CellValues, DefaultsFollowTheColumnKind)
{
    struct Case {
        const char* name;
        int col;
        int value;
        std::string shown;
    };
    const Case cases[] = {
        {"bool default from its limit", c_enabled, 1, "Yes"},
        {"bool default no", c_muted, 0, ""},
        {"plain number", c_number, 0, "0"},
        {"default word", c_level, 0, "Default"},
        {"first choice", c_colour, 0, "Red"},
        {"list text", c_circuits, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.get_cell_value(c.col, 2), c.value);
        EXPECT_EQ(table.get_cell_text(c.col, 2), c.shown);
    }
    EXPECT_EQ(table.get_default_value(c_enabled, 0), 1);
    EXPECT_EQ(table.get_default_value(c_level, 0), 0);
    EXPECT_EQ(table.get_default_value(c_circuits, 0), 1) << "a list's minimum entry is 1";
    EXPECT_EQ(table.get_min_value(c_circuits, 0), 1);
    EXPECT_EQ(table.get_min_value(c_zones, 0), 0);
    EXPECT_EQ(table.get_max_value(c_delay, -1), 60);
}

// A table whose numbers start at 1, so that 0 is only allowed as a word.
class minimum_one_table : public test::test_table {
public:
    using test_table::test_table;
    int get_min_value(int col, int row) override { return 1; }
};

// A value is special if the column gives it a meaning of its own and it also lies outside the
// allowed range. With the minimum raised to 1, 0 is special in Delay, where it means Disabled, but
// not in Number, where it means nothing in particular. 255 is special in Zones, being above 254
// and read as All; in Delay it is merely too large.
TEST_F(CellValues, SpecialValuesAreWordsOutsideTheRange)
{
    minimum_one_table numbers("Numbers", cell_columns, 1);
    struct Case {
        const char* name;
        int col;
        int value;
        bool special;
    };
    const Case cases[] = {
        {"disabled", c_delay, 0, true},
        {"default", c_level, 0, true},
        {"blank zero", c_spare, 0, true},
        {"none", c_group, 0, true},
        {"zero of a list", c_zones, 0, true},
        {"all above the limit", c_zones, 255, true},
        {"plain zero", c_number, 0, false},
        {"ordinary value", c_delay, 5, false},
        {"255 of a column without lists", c_delay, 255, false},
        {"not a number column", c_muted, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers.is_special_value(c.value, c.col, 0), c.special);
    }
    EXPECT_FALSE(table.is_special_value(0, c_delay, 0)) << "0 is in range when the minimum is 0";
}

// reset_cells takes the first row, the last row and the first column; both rows are included and
// the columns run on to the end. So 2, 2, 4 resets row 2 from Note onward and leaves its Level
// alone. The cells are first given values unlike their defaults, such as 0 in On, whose default is
// 1, so that a skipped cell would show.
TEST_F(CellValues, ResetKeepsKeyAndReadOnlyColumns)
{
    constexpr column_def columns[] = {
        {.name = "No", .type = ft_int, .flags = cf_key | 99},
        {.name = "Name", .type = ft_string, .flags = cf_key},
        {.name = "Serial", .type = ft_string, .flags = cf_read_only},
        {.name = "Level", .type = ft_int, .flags = 50},
        {.name = "Note", .type = ft_string},
        {.name = "On", .type = ft_bool, .flags = 1},
    };
    test::test_table rows("Rows", columns, 3);
    for (int r = 0; r < 3; ++r) {
        rows.set_cell_value(r + 1, 0, r);
        rows.set_cell_text("name", 1, r);
        rows.set_cell_text("S1", 2, r);
        rows.set_cell_value(9, 3, r);
        rows.set_cell_text("note", 4, r);
        rows.set_cell_value(0, 5, r);
    }

    rows.reset_cells(0, 1, 0);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows.get_cell_value(0, r), r + 1);
        EXPECT_EQ(rows.get_cell_text(1, r), "name");
        EXPECT_EQ(rows.get_cell_text(2, r), "S1");
        EXPECT_EQ(rows.get_cell_value(3, r), 0);
        EXPECT_EQ(rows.get_cell_text(4, r), "");
        EXPECT_EQ(rows.get_cell_value(5, r), 1);
    }
    EXPECT_EQ(rows.get_cell_value(3, 2), 9) << "rows after the block are untouched";

    rows.reset_cells(2, 2, 4);
    EXPECT_EQ(rows.get_cell_value(3, 2), 9) << "columns before the first are untouched";
    EXPECT_EQ(rows.get_cell_text(4, 2), "");

    rows.set_cell_value(7, 3, 0);
    rows.loading = true;
    rows.reset_cells(0, 0, 0);
    EXPECT_EQ(rows.get_cell_value(3, 0), 7) << "a reset during a load leaves the loaded cells alone";
    EXPECT_TRUE(rows.loading);

    rows.loading = false;
    // This goes further than reset_cells: it also clears the read-only Serial text and sets the
    // numeric key back to 0. Only the key text stays.
    rows.set_default_values(true);
    EXPECT_EQ(rows.get_cell_text(1, 0), "name") << "key texts are never cleared";
    EXPECT_EQ(rows.get_cell_text(2, 0), "") << "read-only texts are cleared with the others";
    EXPECT_EQ(rows.get_cell_value(0, 0), 0);
    EXPECT_FALSE(rows.loading);
}

class ProfileLocks : public ::testing::Test {
protected:
    static constexpr column_def columns[] = {
        {.name = "Name", .type = ft_string, .flags = cf_key},
        {.name = "Locked", .type = ft_int, .flags = 2},
        {.name = "Level", .type = ft_int, .flags = 50},
        {.name = "Serial", .type = ft_string, .flags = cf_read_only},
    };
    static constexpr const char* unlock_text =
        "This row is locked.   WARNING The changing of standard profiles and/or system logic can alter "
        "system operation severely, and invalidate compliance with standards.  \nDo you really want to "
        "unlock?";

    ProfileLocks() { table.lock_column = 1; }

    test::scripted_ui ui;
    test::test_table table{"Profiles", columns, 2};
};

// Only a change between 0 and another value asks: 0 to 1 locks, 1 to 2 stays locked and passes
// silently, 2 to 0 unlocks. An answer is the position of a button among those separated by bars,
// so 0 consents and 1 refuses. A refused store returns false and leaves the old value in place.
// Messages add up over the test, hence the growing sizes.
TEST_F(ProfileLocks, LockingAndUnlockingARowAsks)
{
    EXPECT_FALSE(table.set_cell_value(1, 1, 0)) << "the question defaults to No";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Are you sure you want to lock this profile ?\n");
    EXPECT_EQ(ui.messages[0].buttons, "Yes I'm sure|No");
    EXPECT_EQ(table.get_cell_value(1, 0), 0);

    ui.answer(0);
    EXPECT_TRUE(table.set_cell_text("1", 1, 0));
    EXPECT_EQ(table.get_cell_value(1, 0), 1);

    EXPECT_TRUE(table.set_cell_value(2, 1, 0)) << "1 to 2 asks nothing";
    EXPECT_EQ(ui.messages.size(), 2u);

    ui.answer(1);
    EXPECT_FALSE(table.set_cell_value(0, 1, 0));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, unlock_text);
    EXPECT_EQ(ui.messages[2].buttons, "Yes unlock. I accept the consequences|Cancel Unlock");
    EXPECT_EQ(ui.messages[2].icon, icon_question);
    EXPECT_EQ(table.get_cell_value(1, 0), 2);

    ui.answer(0);
    EXPECT_TRUE(table.set_cell_value(0, 1, 0));
    EXPECT_EQ(table.get_cell_value(1, 0), 0);
}

TEST_F(ProfileLocks, NothingIsAskedWhileLoading)
{
    table.loading = true;
    EXPECT_TRUE(table.set_cell_value(1, 1, 0));
    EXPECT_TRUE(table.set_cell_value(0, 1, 0));
    EXPECT_TRUE(ui.messages.empty());
}

// The lock is stored with loading on so that no question comes up, and loading is off again before
// the states are read. Row 0 is then locked and row 1 is not. Key and read-only columns report
// their own kind of lock even in the locked row. Day is stored so that the empty editable text of
// the key cell must come from its lock; a cell locked by its row still gives its text.
TEST_F(ProfileLocks, LockStatesOfCells)
{
    table.loading = true;
    table.set_cell_value(1, 1, 0);
    table.loading = false;
    table.set_cell_text("Day", 0, 0);
    struct Case {
        const char* name;
        int col;
        int row;
        int lock;
        std::string editable;
    };
    const Case cases[] = {
        {"key column", 0, 0, lock_key, ""},
        {"lock column itself", 1, 0, lock_editable, "1"},
        {"cell of a locked row", 2, 0, lock_profile, "0"},
        {"read-only column wins over the row lock", 3, 0, lock_read_only, ""},
        {"cell of an unlocked row", 2, 1, lock_editable, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.get_cell_lock(c.col, c.row), c.lock);
        EXPECT_EQ(table.get_editable_cell_text(c.col, c.row), c.editable);
    }

    // This flag does not belong to the table, so it has to be set back or later tests would find
    // no row locked. A failing ASSERT here would leave the test before that happens; EXPECT
    // carries on.
    ignore_profile_locks = true;
    EXPECT_EQ(table.get_cell_lock(2, 0), lock_editable);
    ignore_profile_locks = false;
}

// A lock value typed as a word takes another path than a number: Disabled turns 1 into 0 at once,
// although storing the number 0 over a locked value asks first.
TEST_F(ProfileLocks, TypedLettersStoreWithoutAsking)
{
    constexpr column_def columns[] = {
        {.name = "Locked", .type = ft_int, .flags = cf_disabled | 2},
        {.name = "Level", .type = ft_int},
    };
    test::test_table profiles("Profiles", columns, 1);
    profiles.lock_column = 0;
    profiles.loading = true;
    profiles.set_cell_value(1, 0, 0);
    profiles.loading = false;
    EXPECT_TRUE(profiles.set_cell_text("Disabled", 0, 0));
    EXPECT_EQ(profiles.get_cell_value(0, 0), 0);
    EXPECT_TRUE(ui.messages.empty());
}

// A table that does not apply in this configuration.
class unavailable_table : public test::test_table {
public:
    using test_table::test_table;
    int get_table_state() override { return table_not_applicable; }
};

TEST(CellValuesUnavailable, NoTextIsEditableInATableThatDoesNotApply)
{
    constexpr column_def columns[] = {{.name = "Level", .type = ft_int}};
    unavailable_table table("Off", columns, 1);
    table.set_cell_value(4, 0, 0);
    EXPECT_EQ(table.get_cell_text(0, 0), "4");
    EXPECT_EQ(table.get_editable_cell_text(0, 0), "");
}

// Choices are the named rows of the related table: only rows 0 and 2 of the four profiles have a
// name, so the others are left out. related_kind decides what is added: nothing for 0, an empty
// entry at the end for 1, None at the front for 2.
TEST(CellValuesChoices, RelatedTablesOfferTheirNamedRows)
{
    constexpr column_def profile_columns[] = {
        {.name = "Name", .type = ft_string},
        {.name = "Notes", .type = ft_string},
    };
    test::test_table profiles("Profiles", profile_columns, 4);
    profiles.key_column = 0;
    profiles.set_cell_text("Day", 0, 0);
    profiles.set_cell_text("Daytime levels", 1, 0);
    profiles.set_cell_text("Night", 0, 2);

    constexpr column_def zone_columns[] = {{.name = "Profile", .type = ft_choice}};
    test::test_table zones("Zones", zone_columns, 1);
    zones.related = &profiles;
    zones.related_column = 0;

    struct Case {
        const char* name;
        int kind;
        bool with_notes_column;
        std::vector<std::string> choices;
        std::vector<std::string> notes;
        std::string first;
    };
    // A note stands at the position of its choice, with a dash where there is none, so None shifts
    // the notes by one. For kinds 0 and 2 the notes run one entry past the choices; code that
    // walks both must take its length from the choices.
    const Case cases[] = {
        {"must name a row", 0, true, {"Day", "Night"}, {"Daytime levels", "-", "-"}, "Day"},
        {"may be empty", 1, true, {"Day", "Night", ""}, {"Daytime levels", "-", "-"}, "Day"},
        {"may be None", 2, true, {"None", "Day", "Night"}, {"-", "Daytime levels", "-", "-"}, "None"},
        {"no notes column", 0, false, {"Day", "Night"}, {}, "Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zones.related_kind = c.kind;
        profiles.notes_column = c.with_notes_column ? 1 : -1;
        vec<std::string> choices;
        vec<std::string> notes;
        zones.get_cell_choices(0, 0, choices, nullptr, &notes);
        EXPECT_EQ(std::vector<std::string>(choices.begin(), choices.end()), c.choices);
        EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.end()), c.notes);
        EXPECT_EQ(zones.get_choice_list(0, 0), c.first);
    }

    zones.related_kind = 0;
    EXPECT_TRUE(zones.set_cell_text("night", 0, 0));
    EXPECT_EQ(zones.get_cell_text(0, 0), "Night");
    // The start value cannot be a result, so the 2 proves that the row was written. It is a row of
    // the profiles table, not the position among the choices, where Night is 1.
    int row = -5;
    EXPECT_EQ(zones.get_related_row(0, 0, row), &profiles);
    EXPECT_EQ(row, 2);

    test::test_table empty_profiles("Profiles", profile_columns, 2);
    empty_profiles.key_column = 0;
    zones.related = &empty_profiles;
    const std::pair<int, std::vector<std::string>> empty_cases[] = {
        {0, {"No choices programmed"}},
        {1, {""}},
        {2, {"None"}},
    };
    for (const auto& [kind, expected] : empty_cases) {
        SCOPED_TRACE(kind);
        zones.related_kind = kind;
        vec<std::string> choices;
        zones.get_column_choices(0, 0, choices);
        EXPECT_EQ(std::vector<std::string>(choices.begin(), choices.end()), expected);
    }

    empty_profiles.key_column = -1;
    vec<std::string> choices;
    try {
        zones.get_column_choices(0, 0, choices);
        FAIL() << "a related table without names offers nothing to choose";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Attempt to get choices from table without index");
    }
}

// A table that keeps its cells in one block, as the panel tables do, and,
// unless told otherwise, its lock column and text limits per layout; the
// tests change those after layout.
class block_table : public Tbase_table {
public:
    block_table(std::span<const column_def> definitions, int rows, bool rules_per_layout = true)
        : rules_per_layout(rules_per_layout),
          rows(rows),
          columns(static_cast<int>(definitions.size())),
          cells(static_cast<std::size_t>(rows) * definitions.size())
    {
        // cells has its full size before this body runs and is not resized later, so pointers from
        // get_row stay valid. limits and lock_column are initialised by now too; an override
        // called from set_layout finds no changed limits and a lock column of -1.
        set_cell_block(cells, columns);
        set_layout(definitions);
    }

    Tcell* get_row(int row) override
    {
        // The range is checked before the pointer is formed. Rows follow one another, so with 16
        // columns row 2 starts at cell 32.
        if (row < 0 || row >= rows)
            throw_row_range_error(row);
        return cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
    }
    int get_row_count() override { return rows; }
    int get_column_count() override { return columns; }
    std::string get_title() override { return "Zones"; }
    int get_lock_column() override { return lock_column; }
    int get_max_value(int col, int row) override
    {
        const auto it = limits.find(col);
        return it != limits.end() ? it->second : Tbase_table::get_max_value(col, row);
    }
    bool keeps_cell_rules_per_layout() override { return rules_per_layout; }

    int lock_column = -1;
    std::map<int, int> limits;

private:
    bool rules_per_layout;
    int rows;
    int columns;
    std::vector<Tcell> cells;
};

std::string error_text(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

// Both tables get the same text, and result, shown text and value are compared, so the ordinary
// table is the reference and no expected values are listed. Each text is tried in each column,
// including odd pairs such as Green in a number column.
TEST_F(CellValues, BlockTableStoresAndShowsAsATableAskedForEveryCell)
{
    block_table block(cell_columns, 3);
    const char* const texts[] = {
        "42", "007", "12abc", "  -7", "", "99999999999", "123456789", "0", "Disabled", "default", "None",
        "All", "255", "Yes", "no", "Green", "Basement level", "Lobby", "1,3 - 5 7", "B12.3", "x",
    };
    for (int col = 0; col < table.get_column_count(); ++col) {
        for (const char* text : texts) {
            SCOPED_TRACE(table.get_column_name(col) + " <- \"" + text + "\"");
            EXPECT_EQ(block.set_cell_text(text, col, 1), table.set_cell_text(text, col, 1));
            EXPECT_EQ(block.get_cell_text(col, 1), table.get_cell_text(col, 1));
            EXPECT_EQ(block.get_cell_value(col, 1), table.get_cell_value(col, 1));
        }
    }
    EXPECT_EQ(block.set_cell_value(7, c_label, 2), table.set_cell_value(7, c_label, 2));
    EXPECT_EQ(block.get_cell_text(c_label, 2), "7");

    // Outside the block the table's own row access answers, with its errors.
    EXPECT_EQ(error_text([&] { block.get_cell_text(0, 3); }), "Attempt to access row 3 of Zones");
    EXPECT_EQ(error_text([&] { block.set_cell_text("1", 0, -1); }), "Attempt to access row -1 of Zones");
    EXPECT_EQ(error_text([&] { block.set_cell_value(1, 16, 0); }), "Attempt to access column 16 of Zones");
}

// Rules kept per layout take effect after refresh_column_cache, rules asked on each store at once,
// and both cases must end alike. Under the new limit of 4, Basement is cut to Base. Row 1 got its
// 1 before Number became the lock column, so going on to 2 stays among the locked values and asks
// nothing.
TEST_F(CellValues, LockColumnAndTextLimitChangedAfterLayoutAreObeyed)
{
    struct Case {
        const char* name;
        bool rules_per_layout;
        bool refresh;
    };
    const Case cases[] = {
        {"kept per layout, laid out again", true, true},
        {"asked on every store", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        block_table profiles(cell_columns, 2, c.rules_per_layout);
        EXPECT_TRUE(profiles.set_cell_text("Basement", c_label, 0)) << "8 characters fit the column";
        EXPECT_TRUE(profiles.set_cell_text("1", c_number, 1)) << "no lock column yet";

        profiles.limits[c_label] = 4;
        profiles.lock_column = c_number;
        if (c.refresh)
            profiles.refresh_column_cache();
        EXPECT_FALSE(profiles.set_cell_text("Basement", c_label, 0));
        EXPECT_EQ(profiles.get_cell_text(c_label, 0), "Base");
        EXPECT_FALSE(profiles.set_cell_text("1", c_number, 0)) << "locking asks, and the answer is No";
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(profiles.get_cell_value(c_number, 0), 0);
        EXPECT_TRUE(profiles.set_cell_text("2", c_number, 1)) << "from one lock value to another asks nothing";
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

}  // namespace
}  // namespace zk46
