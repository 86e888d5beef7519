/*
 * Tests how clicks, typed keys and typed text change the cells of a table, and what each change
 * leaves behind in the undo history, the modified mark and the popups. A test fills cells with
 * set_cell_text or set_cell_value, places the cursor, calls start_cell_edit or one of the edit
 * functions, then reads back the texts and what the ui, window and document recorded. Grid rows
 * count the header as row 0, so grid row 2 is model row 1, the row that the clicks aim at.
 * Table-driven tests mostly build a new setup for each case, because undo entries and popups add
 * up within one setup.
 */
#include "support/edit_table.h"
#include "support/fixed_clock.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// The null pointer ends the list. The ampersand in the first entry matters to the popup test,
// which expects it doubled in the menu caption but single in the text handed to the command.
const char* const alarm_choices[] = {"Fire & Smoke", "Gas", nullptr};

// Each enumerator is the index of its column in edit_columns, so the two lists must keep the same
// order. A column added in the middle of one alone would shift every test after it onto the wrong
// cell.
enum : int {
    c_name,
    c_enabled,
    c_muted,
    c_colour,
    c_style,
    c_level,
    c_delay,
    c_label,
    c_zone,
    c_fixed,
    c_alarm,
};

// The number joined to the flags bounds the column: Label with 30 cuts a text of 40 characters to
// 30, and Level with 8 offers the numbers 0 to 8. cf_choice_text lets Style hold a text outside
// its choices, such as "Purple", which the stepping cases need. cf_disabled makes a Delay of zero
// read "Disabled".
constexpr column_def edit_columns[] = {
    {.name = "Name", .type = ft_string, .flags = cf_key | 20},
    {.name = "Enabled", .type = ft_bool},
    {.name = "Muted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Colour", .type = ft_choice, .choices = test::colour_choices},
    {.name = "Style", .type = ft_choice, .choices = test::colour_choices, .flags = cf_choice_text},
    {.name = "Level", .type = ft_int, .flags = cf_dropdown | 8},
    {.name = "Delay", .type = ft_int, .flags = cf_disabled | 60},
    {.name = "Label", .type = ft_string, .flags = 30},
    {.name = "Zone", .type = ft_string, .flags = cf_none},
    {.name = "Fixed", .type = ft_int, .flags = cf_read_only | 100},
    {.name = "Alarm", .type = ft_choice, .choices = alarm_choices},
};

// Fixture with one table of edit_columns whose model row 1 starts with known texts. Tests that
// loop over cases take little from it but the name, and make their own setup.
class CellEditing : public ::testing::Test {
protected:
    CellEditing()
    {
        // These texts are the starting point for tests that use s directly: "Blue" is choice 2 of
        // Colour and "Gas" is choice 1 of Alarm, which are the items the popup tests expect to be
        // checked.
        s.table.set_cell_text("Blue", c_colour, 1);
        s.table.set_cell_text("5", c_delay, 1);
        s.table.set_cell_text("Gas", c_alarm, 1);
        s.table.stores.clear();
    }

    // Clicks a cell of model row 1 (grid row 2) that is already the cursor cell.
    void click(int col, Tshift_state shift, bool in_box)
    {
        // The cursor has to be on the cell before the click, since a Ctrl click steps a choice
        // only on the cursor cell.
        s.put_cursor(col, 2);
        s.table.start_cell_edit(col, 2, shift, in_box);
    }

    // Four model rows, so grid rows 1 to 4 show data and grid row 0 is the header.
    test::edit_setup s{edit_columns, 4};
};

// Runs one click per case and then a single undo. The undo must bring back the exact text shown
// before the click, including an empty one, and must empty the history.
TEST_F(CellEditing, EveryClickPathStoresThroughTheEditPathsAndClosesItsGroup)
{
    struct Case {
        const char* name;
        int col;
        Tshift_state shift;
        bool in_box;
        // The text is set only when it is not empty, so an empty string leaves the cell as the new
        // setup made it: "No" for Enabled, empty for Muted and so on.
        std::string before;  // "" keeps the fixture's text
        std::string after;
        const char* group;  // null: nothing is recorded
        // Read only when group is set; the cases that record nothing leave the loop before the
        // undo.
        std::string undone;
    };
    // The choices run Red, Green, Blue and wrap both ways. A text outside them behaves as if it
    // stood before the first when stepping on and after the last when stepping back: "Purple"
    // becomes "Red" with Ctrl and "Blue" with Ctrl+Shift. For Delay, "Disabled" is zero, so one
    // step up gives "1" and the undo has to restore the word.
    const Case cases[] = {
        {"bool toggles on", c_enabled, shift_none, true, "", "Yes", "Toggle", "No"},
        {"bool toggles off", c_enabled, shift_none, true, "Yes", "No", "Toggle", "Yes"},
        {"blank-zero bool toggles to Yes, undo empties it", c_muted, shift_none, true, "", "Yes", "Toggle", ""},
        {"bool outside its box stays", c_enabled, shift_none, false, "", "No", nullptr, ""},
        {"Ctrl steps a choice on", c_colour, shift_ctrl, false, "Red", "Green", "Multichoice", "Red"},
        {"Ctrl wraps from the last choice", c_colour, shift_ctrl, false, "Blue", "Red", "Multichoice", "Blue"},
        {"Ctrl+Shift steps back", c_colour, shift_ctrl | shift_shift, false, "Green", "Red", "Multichoice", "Green"},
        {"Ctrl+Shift wraps to the last", c_colour, shift_ctrl | shift_shift, false, "Red", "Blue", "Multichoice",
         "Red"},
        {"Ctrl steps a text that is no choice to the first", c_style, shift_ctrl, false, "Purple", "Red",
         "Multichoice", "Purple"},
        {"Ctrl+Shift steps such a text to the last", c_style, shift_ctrl | shift_shift, false, "Purple", "Blue",
         "Multichoice", "Purple"},
        {"Ctrl steps a choice without regard to case", c_style, shift_ctrl, false, "green", "Blue", "Multichoice",
         "green"},
        {"choice without Ctrl outside its box stays", c_colour, shift_none, false, "Red", "Red", nullptr, ""},
        {"Ctrl adds one", c_delay, shift_ctrl, false, "5", "6", "Incr/Decr", "5"},
        {"Ctrl+Shift takes one", c_delay, shift_ctrl | shift_shift, false, "5", "4", "Incr/Decr", "5"},
        {"Ctrl from Disabled", c_delay, shift_ctrl, false, "Disabled", "1", "Incr/Decr", "Disabled"},
        {"Ctrl on a drop-down number outside its box", c_level, shift_ctrl, false, "7", "8", "Incr/Decr", "7"},
        {"text cells are not edited by clicks", c_label, shift_ctrl, true, "abc", "abc", nullptr, ""},
        {"read-only cells stay", c_fixed, shift_ctrl, true, "3", "3", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new setup per case keeps the undo depth checks exact: the depth of 2 below would
        // otherwise include the entries of earlier cases.
        test::edit_setup fresh{edit_columns, 4};
        if (!c.before.empty())
            fresh.table.set_cell_text(c.before, c.col, 1);
        // Taken from the table and not from c.before, so that cases with an empty before are also
        // checked against what the cell really showed.
        const std::string shown_before = fresh.table.get_cell_text(c.col, 1);
        fresh.put_cursor(c.col, 2);
        fresh.table.start_cell_edit(c.col, 2, c.shift, c.in_box);

        EXPECT_EQ(fresh.table.get_cell_text(c.col, 1), c.after);
        EXPECT_TRUE(fresh.ui.popups.empty());
        // A click that edits nothing must leave no trace at all: no undo entry, no modified mark
        // and no repaint.
        if (!c.group) {
            EXPECT_EQ(fresh.undo_depth(), 0u);
            EXPECT_FALSE(fresh.document.modified);
            EXPECT_TRUE(fresh.grid.invalidated.empty());
            continue;
        }
        EXPECT_EQ(fresh.undo_caption(), c.group);
        EXPECT_EQ(fresh.undo_depth(), 2u) << "one record and its marker";
        EXPECT_TRUE(fresh.document.modified);
        ASSERT_FALSE(fresh.grid.invalidated.empty());
        // The block is in grid coordinates, hence row 2 for model row 1, with the column and row
        // given twice because it covers a single cell.
        EXPECT_EQ(fresh.grid.invalidated.back(), (Tgrid_block{c.col, 2, c.col, 2})) << "the grid repaints the cell";
        // One undo takes away both the record and its marker, which is why the depth goes from 2
        // to 0.
        fresh.table.undo();
        EXPECT_EQ(fresh.table.get_cell_text(c.col, 1), c.undone);
        EXPECT_EQ(fresh.table.get_cell_text(c.col, 1), shown_before);
        EXPECT_EQ(fresh.undo_depth(), 0u);
    }
}

// Clicks each kind of editable column both inside and outside its box, so that neither the toggle,
// the popup nor the Ctrl step gets past a lock.
TEST_F(CellEditing, LockedCellsAndTheHeaderRowIgnoreClicks)
{
    struct Case {
        const char* name;
        int lock;
        int display_row;
    };
    // The header case uses lock_editable on purpose: only the row can then be the reason why
    // nothing happens. The other cases click a data row, so there only the lock can be.
    const Case cases[] = {
        {"read-only cell", lock_read_only, 2},
        {"not applicable cell", lock_not_applicable, 2},
        {"key cell", lock_key, 2},
        {"row of a locked profile", lock_profile, 2},
        {"header row", lock_editable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{edit_columns, 4};
        // All columns of model row 1 get the lock, so the result cannot depend on which column is
        // clicked.
        for (int col = 0; col < fresh.table.get_column_count(); ++col)
            fresh.table.locks[{col, 1}] = c.lock;
        for (const int col : {c_enabled, c_colour, c_level, c_delay}) {
            // Without this the choice cells would ignore the Ctrl click simply for not being the
            // cursor cell, and the test would pass without testing the lock.
            fresh.put_cursor(col, c.display_row);
            fresh.table.start_cell_edit(col, c.display_row, shift_ctrl, true);
            fresh.table.start_cell_edit(col, c.display_row, shift_ctrl, false);
        }
        EXPECT_EQ(fresh.undo_depth(), 0u);
        EXPECT_TRUE(fresh.ui.popups.empty());
        EXPECT_EQ(fresh.table.get_cell_text(c_enabled, 1), "No");
        EXPECT_EQ(fresh.table.get_cell_text(c_delay, 1), "Disabled");
    }
}

// A step past either end would overflow a signed int, which is undefined in C++. The step must
// therefore be dropped, leaving the value as it was and recording no undo entry.
TEST_F(CellEditing, CtrlStepsStopAtTheEndsOfTheIntegerRange)
{
    for (const int value : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(value);
        // Stores the value directly, past the edit paths, so the undo history is still empty when
        // the click comes.
        s.table.set_cell_value(value, c_delay, 1);
        // Steps outwards: up from INT_MAX and down from INT_MIN.
        click(c_delay, value == INT_MAX ? shift_ctrl : shift_ctrl | shift_shift, false);
        EXPECT_EQ(s.table.get_cell_value(c_delay, 1), value);
        EXPECT_EQ(s.undo_depth(), 0u);
    }
}

// The cursor stays on Delay while Colour is clicked. A first Ctrl click on another cell must leave
// its choice alone, so "Blue" does not wrap to "Red".
TEST_F(CellEditing, CtrlStepsAChoiceOnlyOnTheCursorCell)
{
    s.put_cursor(c_delay, 2);
    s.table.start_cell_edit(c_colour, 2, shift_ctrl, false);
    EXPECT_EQ(s.table.get_cell_text(c_colour, 1), "Blue");
    EXPECT_EQ(s.undo_depth(), 0u);
}

// The search starts after the cell's present value, goes round the end of the list and ignores
// case, also for letters outside ASCII.
TEST_F(CellEditing, ALetterPicksTheNextAvailableChoiceThatBeginsWithIt)
{
    // The empty entry in the middle shows that the null pointer, and not an empty text, ends the
    // list: "école", "Bell" and "bureau" behind it must still be found.
    const char* const places[] = {"Écoute", "Alarm", "", "école", "Bell", "bureau", nullptr};
    const column_def columns[] = {
        {.name = "Place", .type = ft_choice, .choices = places},
        {.name = "Named", .type = ft_choice, .choices = places, .flags = cf_choice_text},
    };
    struct Case {
        const char* name;
        int col;
        const char* value;
        char32_t letter;
        int unavailable;  // -1: all are available
        std::optional<std::string> picked;
    };
    // Indexes count from 0 with the empty entry included, so "Bell" is 4 and "bureau" is 5. From
    // "Alarm" the letter b would reach "Bell" first; with index 4 unavailable it goes on to
    // "bureau". "Alarm" is the only entry with an a, and coming round to itself gives no pick.
    const Case cases[] = {
        {"the next one after the value", 0, "Bell", U'b', -1, "bureau"},
        {"round the end of the list", 0, "bureau", U'B', -1, "Bell"},
        {"a capital letter picks a small one", 0, "Écoute", U'É', -1, "école"},
        {"a small letter picks a capital one", 0, "école", U'é', -1, "Écoute"},
        {"the value itself is no next one", 0, "Alarm", U'a', -1, std::nullopt},
        {"an unavailable one is passed over", 0, "Alarm", U'b', 4, "bureau"},
        {"no choice begins with the letter", 0, "Alarm", U'x', -1, std::nullopt},
        {"a value among none of them searches from the top", 1, "Zed", U'b', -1, "Bell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{columns, 2};
        fresh.table.set_cell_text(c.value, c.col, 0);
        if (c.unavailable >= 0)
            fresh.table.unavailable[{c.col, c.unavailable}] = 1;
        // The function only answers which choice would be picked; storing it is left to the
        // caller.
        EXPECT_EQ(fresh.table.next_choice_by_letter(c.col, 0, c.letter), c.picked);
        EXPECT_EQ(fresh.table.get_cell_text(c.col, 0), c.value) << "asking changes nothing";
    }
}

// Keys that follow each other closely join into a prefix, and the first available choice beginning
// with it is picked. One letter, alone or repeated, steps through the choices that begin with it
// instead.
TEST_F(CellEditing, KeysTypedInQuickSuccessionPickTheChoiceBeginningWithThemAll)
{
    const char* const amps[] = {"DualEx 120W", "Quad 50W", "Dual 60W", "Quad 25W", "Single 100W", nullptr};
    const column_def columns[] = {{.name = "Amp Type", .type = ft_choice, .choices = amps}};
    struct key_press {
        char32_t key;
        std::uint32_t at_ms;
        int row = 0;
    };
    // Keys 100 ms apart, as a user types a word.
    const auto typed = [](std::u32string_view keys, std::uint32_t from_ms) {
        std::vector<key_press> presses;
        // The size is read before the key is added, so the first key falls exactly on from_ms and
        // the next ones 100, 200 and more milliseconds later.
        for (const char32_t key : keys)
            presses.push_back({key, from_ms + static_cast<std::uint32_t>(presses.size()) * 100});
        return presses;
    };
    struct Case {
        const char* name;
        std::vector<key_press> keys;
        const char* stored;
        int unavailable = -1;
    };
    // The cells start at "Single 100W". One q finds "Quad 50W" by going round the end, and a
    // second q moves on to "Quad 25W". A gap of 999 ms still joins keys and one of 1000 ms does
    // not; it is counted from the previous key, since the sixth key at 4995 ms still completes
    // "quad 2". In "quxd" the last key must not start a new prefix, or it would pick "Dual 60W".
    const Case cases[] = {
        {"a whole caption", typed(U"Quad 25W", 0), "Quad 25W"},
        {"a caption in other case", typed(U"dual 6", 0), "Dual 60W"},
        {"a prefix picks the first choice with it", typed(U"dual", 0), "DualEx 120W"},
        {"an unavailable choice is passed over", typed(U"dual", 0), "Dual 60W", 0},
        {"one letter steps to the next choice with it", {{U'q', 0}}, "Quad 50W"},
        {"the same letter again steps on", {{U'q', 0}, {U'q', 300}}, "Quad 25W"},
        {"the same letter round the list", {{U'q', 0}, {U'q', 300}, {U'q', 600}}, "Quad 50W"},
        {"a key after a pause starts afresh", {{U'q', 0}, {U'd', 1000}}, "Dual 60W"},
        {"a key within the gap goes on", {{U'q', 0}, {U'u', 999}, {U'a', 1998}, {U'd', 2997}, {U' ', 3996}, {U'2', 4995}},
         "Quad 25W"},
        {"a prefix no choice has leaves the cell", typed(U"qux", 0), "Quad 50W"},
        {"keys after a prefix no choice has change nothing", typed(U"quxd", 0), "Quad 50W"},
        {"a key on another cell starts afresh", {{U'q', 0, 1}, {U'u', 100}}, "Single 100W"},
        {"the clock wrapping round", typed(U"Quad 2", UINT32_MAX - 250), "Quad 25W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // choice_for_typed_key is given no time, so the clock has to be set before each key and
        // has to live through the whole case.
        test::fixed_clock clock;
        test::edit_setup fresh{columns, 2};
        for (int row : {0, 1})
            fresh.table.set_cell_text("Single 100W", 0, row);
        if (c.unavailable >= 0)
            fresh.table.unavailable[{0, c.unavailable}] = 1;
        // Stored as the grid stores what a key picks.
        for (const key_press& press : c.keys) {
            clock.ticks = press.at_ms;
            // Each pick is stored before the next key is handled, because a repeated letter steps
            // on from the value then in the cell. No pick leaves the cell alone.
            if (const std::optional<std::string> choice = fresh.table.choice_for_typed_key(0, press.row, press.key))
                fresh.table.edit_cell_text(*choice, 0, press.row);
        }
        // Only row 0 is checked. In the case with two cells the q goes to row 1, and the u that
        // follows on row 0 finds nothing by itself, so "Single 100W" stays; joined as "qu" it
        // would have picked a Quad.
        EXPECT_EQ(fresh.table.get_cell_text(0, 0), c.stored);
    }
}

TEST_F(CellEditing, AClickOnTheArrowOpensTheChoicePopup)
{
    // The answer is scripted before the click, because the popup is shown and answered inside
    // start_cell_edit.
    s.ui.answer_popup(2);
    // Starts the cursor on another cell, so that the checks on cursor_col and cursor_row prove
    // that the click moved it.
    s.put_cursor(c_delay, 3);
    s.table.start_cell_edit(c_colour, 2, shift_none, true);

    ASSERT_EQ(s.ui.popups.size(), 1u);
    const std::vector<popup_item>& items = s.ui.popups[0];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "Red");
    EXPECT_EQ(items[2].caption, "Blue");
    EXPECT_TRUE(items[2].checked) << "the cell's own value";
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(s.table.cursor_col, c_colour);
    EXPECT_EQ(s.table.cursor_row, 2);
    EXPECT_TRUE(s.table.popup_is_values);
    EXPECT_EQ(std::vector<std::string>(s.table.popup_items.begin(), s.table.popup_items.end()),
              (std::vector<std::string>{"Red", "Green", "Blue"}));
    // The command is the item's index counted from 0, so 2 stands for "Blue" in popup_items.
    EXPECT_EQ(s.table.popup_commands, (std::vector<int>{2})) << "the item chosen runs as a popup command";
}

TEST_F(CellEditing, APopupClosedWithoutAChoiceRunsNothing)
{
    // No answer is scripted here, which the scripted ui treats as a popup closed without a choice.
    click(c_colour, shift_none, true);
    EXPECT_EQ(s.ui.popups.size(), 1u);
    EXPECT_TRUE(s.table.popup_commands.empty());
    EXPECT_EQ(s.undo_depth(), 0u);
}

// Opens two popups in one setup, so popups[0] belongs to Colour and popups[1] to Alarm, while
// popup_items holds the values of the later one.
TEST_F(CellEditing, ValuePopupItemsShowAmpersandsAndAvailability)
{
    s.table.unavailable[{c_colour, 1}] = 1;
    s.table.unavailable[{c_colour, 2}] = 2;
    click(c_colour, shift_none, true);
    click(c_alarm, shift_none, true);

    ASSERT_EQ(s.ui.popups.size(), 2u);
    const std::vector<popup_item>& colours = s.ui.popups[0];
    // Values in state 1 or 2 keep their place in the list and are only disabled or hidden, so an
    // item's index still equals its choice index.
    EXPECT_TRUE(colours[0].enabled && colours[0].visible);
    EXPECT_FALSE(colours[1].enabled) << "state 1 shows the value disabled";
    EXPECT_TRUE(colours[1].visible);
    EXPECT_FALSE(colours[2].visible) << "state 2 hides it";
    const std::vector<popup_item>& alarms = s.ui.popups[1];
    // A menu takes a single ampersand as the mark of an access key, so the caption doubles it. The
    // text kept for the command must stay as it is, or the cell would receive both ampersands.
    EXPECT_EQ(alarms[0].caption, "Fire && Smoke") << "shown with a single ampersand";
    EXPECT_TRUE(alarms[1].checked);
    EXPECT_EQ(s.table.popup_items[0], "Fire & Smoke") << "the command receives the text itself";
}

// Shows the same values once with captions and once without. The cell holds "5", which is index 4,
// and that index is also marked unavailable, so both effects are read from one item.
TEST_F(CellEditing, CaptionsAreShownInPlaceOfTheValues)
{
    const char* const many[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                                "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
                                "23", "24", "25", "26", "27", "28", "29", "30", "31", nullptr};
    const column_def columns[] = {{.name = "Choice", .type = ft_choice, .choices = many}};
    struct Case {
        const char* name;
        const char* caption_prefix;
    };
    const Case cases[] = {
        {"31 captions", "Item "},
        {"31 values", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{columns, 2};
        fresh.table.caption_prefix = c.caption_prefix;
        fresh.table.set_cell_text("5", 0, 0);
        fresh.table.unavailable[{0, 4}] = 1;
        fresh.table.show_choice_menu(0, 0);
        ASSERT_EQ(fresh.ui.popups.size(), 1u);
        const std::vector<popup_item>& items = fresh.ui.popups[0];
        ASSERT_EQ(items.size(), 31u);
        EXPECT_EQ(items[0].caption, c.caption_prefix ? "Item 1" : "1");
        EXPECT_EQ(items[4].checked, !c.caption_prefix) << "a caption is compared with the cell's text";
        // With captions the value index is the caption's place among the
        // values, which a caption that is no value does not have.
        EXPECT_EQ(items[4].enabled, c.caption_prefix != nullptr);
    }
}

// The column has no choices of its own and takes them from the rows of another table. Rows without
// a name are left out, and related_kind decides which extra entry is added and where.
TEST_F(CellEditing, RelatedTablesOfferTheirNamedRowsWithNotes)
{
    constexpr column_def profile_columns[] = {
        {.name = "Profile", .type = ft_string, .flags = 20},
        {.name = "Notes", .type = ft_string, .flags = 40},
    };
    constexpr column_def user_columns[] = {{.name = "Profile", .type = ft_choice, .flags = cf_choice_text}};
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> names;
        std::vector<std::string> captions;
        std::vector<std::string> hints;
    };
    // A hint is the note of the named row, or "-" when there is none. Row 0 has the note "Day
    // shift" in every case, so the cases without names also show that the note of an unnamed row
    // is not offered.
    const Case cases[] = {
        {"kind 0", 0, {"Day", "", "Night"}, {"Day", "Night"}, {"Day shift", "-"}},
        {"kind 1 offers the empty text last", 1, {"Day", "", "Night"}, {"Day", "Night", ""}, {"Day shift", "-", "-"}},
        {"kind 2 offers None first", 2, {"Day", "", "Night"}, {"None", "Day", "Night"}, {"-", "Day shift", "-"}},
        {"kind 0 without named rows", 0, {"", "", ""}, {"No choices programmed"}, {"-"}},
        {"kind 1 without named rows", 1, {"", "", ""}, {""}, {"-"}},
        {"kind 2 without named rows", 2, {"", "", ""}, {"None"}, {"-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passed to neither the document nor the tables, yet it receives their popups, so it must
        // exist before the menu is shown.
        test::scripted_ui ui;
        test::test_document document;
        auto& profiles = document.add<test::test_table>("Profiles", profile_columns, 3);
        profiles.key_column = 0;
        profiles.notes_column = 1;
        for (int r = 0; r < 3; ++r)
            profiles.set_cell_text(c.names[static_cast<std::size_t>(r)], 0, r);
        profiles.set_cell_text("Day shift", 1, 0);
        auto& users = document.add<test::edit_table>("Users", user_columns, 2);
        users.related = &profiles;
        users.related_column = 0;
        users.related_kind = c.kind;

        users.show_choice_menu(0, 0);
        ASSERT_EQ(ui.popups.size(), 1u);
        std::vector<std::string> captions;
        std::vector<std::string> hints;
        for (const popup_item& item : ui.popups[0]) {
            captions.push_back(item.caption);
            hints.push_back(item.hint);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(hints, c.hints);
    }
}

// Unlike the choice popup, this one leaves unavailable numbers out altogether, whether their state
// is 1 or 2.
TEST_F(CellEditing, TheNumberPopupOffersTheAvailableNumbers)
{
    s.table.set_cell_text("4", c_level, 1);
    s.table.unavailable[{c_level, 3}] = 1;
    s.table.unavailable[{c_level, 6}] = 2;
    s.ui.answer_popup(3);
    s.put_cursor(c_delay, 3);
    s.table.start_cell_edit(c_level, 2, shift_none, true);

    ASSERT_EQ(s.ui.popups.size(), 1u);
    std::vector<std::string> captions;
    for (const popup_item& item : s.ui.popups[0]) {
        captions.push_back(item.caption);
        EXPECT_TRUE(item.enabled && item.visible) << item.caption << ": only numbers on offer are listed";
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"0", "1", "2", "4", "5", "7", "8"}));
    // With 3 missing, item 3 is the number 4, the cell's value. An item's index is therefore not
    // its number, and the command 3 checked below also means 4.
    EXPECT_TRUE(s.ui.popups[0][3].checked);
    EXPECT_EQ(s.table.cursor_col, c_level);
    EXPECT_EQ(s.table.cursor_row, 2);
    EXPECT_TRUE(s.table.popup_is_values);
    EXPECT_EQ(s.table.popup_commands, (std::vector<int>{3}));
}

// A range of 100000 numbers would make an unusable menu, so only a window of 256 around the cell's
// value is offered.
TEST_F(CellEditing, TheNumberPopupOfAHugeRangeIsBounded)
{
    constexpr column_def columns[] = {{.name = "Address", .type = ft_int, .flags = cf_dropdown}};
    struct Case {
        const char* name;
        int value;
        std::string first;
        std::string last;
    };
    // The window runs from 128 below the value to 127 above it: 50000 gives 49872 to 50127. At an
    // end it is shifted and not shortened: 99990 would reach 100117, so it becomes 99744 to 99999,
    // still 256 numbers.
    const Case cases[] = {
        {"from the minimum", 3, "0", "255"},
        {"around the cell's value", 50000, "49872", "50127"},
        {"up to the maximum", 99990, "99744", "99999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{columns, 1};
        fresh.table.max_values[0] = 99999;
        fresh.table.set_cell_value(c.value, 0, 0);
        fresh.table.show_number_menu(0, 0);
        ASSERT_EQ(fresh.ui.popups.size(), 1u);
        const std::vector<popup_item>& items = fresh.ui.popups[0];
        ASSERT_EQ(items.size(), static_cast<std::size_t>(Tbase_table::max_number_menu_items));
        EXPECT_EQ(items.front().caption, c.first);
        EXPECT_EQ(items.back().caption, c.last);
    }
}

// With click_editing set, the click that moves to a cell only selects it, and the next click on it
// opens the popup. The test sets the previous and current cell by hand, as no real grid moves them
// here.
TEST_F(CellEditing, ClickEditingOpensThePopupOnASecondClick)
{
    s.table.click_editing = true;
    // The first click moves the cursor onto the cell.
    s.table.previous_col = c_delay;
    s.table.previous_row = 3;
    s.table.current_col = c_colour;
    s.table.current_row = 2;
    s.table.start_cell_edit(c_colour, 2, shift_none, true);
    EXPECT_TRUE(s.ui.popups.empty());
    EXPECT_EQ(s.table.cursor_col, c_colour);

    // Nothing is changed between the two calls, so the first call itself has to leave the cell
    // marked as already current.
    s.table.start_cell_edit(c_colour, 2, shift_none, true);
    EXPECT_EQ(s.ui.popups.size(), 1u) << "the cell was already current";

    // Moving away and back between clicks counts as a new first click.
    s.table.previous_col = c_colour;
    s.table.previous_row = 2;
    s.table.current_col = c_alarm;
    s.table.start_cell_edit(c_alarm, 2, shift_none, true);
    s.table.previous_col = c_alarm;
    s.table.current_col = c_colour;
    s.table.start_cell_edit(c_colour, 2, shift_none, true);
    // Still the one popup from before: neither the click on Alarm nor the one back on Colour
    // opened another.
    EXPECT_EQ(s.ui.popups.size(), 1u);
}

// A click in the box of a row that owns sub-rows must expand or collapse them and not toggle the
// bool in that cell. Elsewhere column 0 acts like any other column.
TEST_F(CellEditing, AClickInColumnZeroOpensOrClosesSubRows)
{
    struct Case {
        const char* name;
        bool owns_subrows;
        bool collapsed;
        bool in_box;
        std::vector<std::string> calls;
        std::string enabled_after;
    };
    // Enabled tells the two uses of the box apart: it turns to "Yes" only for the row without
    // sub-rows. That case also shows that a bool toggles although the cursor was on another cell.
    const Case cases[] = {
        {"collapsed main row expands", true, true, true, {"expand 1"}, "No"},
        {"expanded main row collapses in place", true, false, true, {"collapse 1 keep"}, "No"},
        {"outside the box it is a normal click", true, true, false, {}, "No"},
        {"a row without sub-rows is a normal click", false, false, true, {}, "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{edit_columns, 4};
        // Display column 0 shows the bool column.
        std::swap(fresh.table.column_order[0], fresh.table.column_order[1]);
        // Sub-rows and the collapsed state are kept by model row, so row 1 here is grid row 2 in
        // the click.
        if (c.owns_subrows)
            fresh.table.subrow_owners.insert(1);
        fresh.table.collapsed[1] = c.collapsed;
        fresh.put_cursor(3, 4);
        fresh.table.start_cell_edit(0, 2, shift_none, c.in_box);
        EXPECT_EQ(fresh.table.display_calls, c.calls);
        EXPECT_EQ(fresh.table.get_cell_text(c_enabled, 1), c.enabled_after);
        if (!c.calls.empty()) {
            EXPECT_EQ(fresh.table.cursor_col, 0);
            EXPECT_EQ(fresh.table.cursor_row, 2);
        }
    }
}

// Clicking a link cell looks up its text in the key column of the related table and shows that
// row. All cases share one setup, so the shown list, the link text and the lock are set anew each
// time.
TEST_F(CellEditing, ALinkShowsTheRelatedRow)
{
    constexpr column_def zone_columns[] = {{.name = "Zone", .type = ft_string, .flags = 20}};
    auto& zones = s.document.add<test::test_table>("Zone List", zone_columns, 3);
    zones.key_column = 0;
    zones.set_cell_text("Lobby", 0, 0);
    zones.set_cell_text("Hall", 0, 2);
    s.table.related = &zones;
    s.table.related_column = c_zone;

    struct Case {
        const char* name;
        std::string link;
        int lock;
        std::vector<int> shown_rows;
    };
    // "Hall" is in row 2, and row 1 has no name. Following a link edits nothing, which is why a
    // read-only lock does not stop it, while a cell that does not apply leads nowhere.
    const Case cases[] = {
        {"named row", "Hall", lock_editable, {2}},
        {"no such row shows the first", "Garage", lock_editable, {0}},
        {"read-only link still leads there", "Hall", lock_read_only, {2}},
        {"not applicable link does nothing", "Hall", lock_not_applicable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.window.shown.clear();
        s.table.set_cell_text(c.link, c_zone, 1);
        s.table.locks[{c_zone, 1}] = c.lock;
        click(c_zone, shift_none, false);
        std::vector<int> rows;
        for (const auto& shown : s.window.shown) {
            EXPECT_EQ(shown.table, &zones);
            rows.push_back(shown.row);
        }
        EXPECT_EQ(rows, c.shown_rows);
    }
    EXPECT_TRUE(s.ui.messages.empty());
    // Checked once for all the cases: following links must never record an undo entry.
    EXPECT_EQ(s.undo_depth(), 0u);
}

// The fixture sets no related table, so the jump has to end in a message and leave the window as
// it is.
TEST_F(CellEditing, ALinkWithoutRelatedTableSaysSo)
{
    s.table.goto_related_table(c_zone, 1);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "Sorry, no related table to show for this column");
    EXPECT_EQ(s.ui.messages[0].caption, "ZK46Config");
    EXPECT_TRUE(s.window.shown.empty());
}

// Calls the two edit functions directly. They add one record but no closing marker, so the depth
// is 1 here where a click gives 2.
TEST_F(CellEditing, EditPathsRecordUndoAndMarkTheDocument)
{
    struct Case {
        const char* name;
        bool bool_path;
        int col;
        std::string text;
        int value;
        bool recording_off;
        std::size_t records;
        bool modified;
    };
    // "blue" names the same choice as "Blue", so a record is made but the document does not count
    // as modified. Switching recording off stops the record of a text edit but not that of a value
    // edit, and in both the document is still marked.
    const Case cases[] = {
        {"text edit records the old text", false, c_label, "new", 0, false, 1, true},
        {"text edit to the same text records but leaves the document", false, c_colour, "blue", 0, false, 1, false},
        {"text edit while recording is off", false, c_label, "new", 0, true, 0, true},
        {"value edit records the display text", true, c_delay, "", 7, false, 1, true},
        {"value edit records even while recording is off", true, c_delay, "", 7, true, 1, true},
        {"value edit to the same value", true, c_delay, "", 5, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::edit_setup fresh{edit_columns, 4};
        // Filling the cells with set_cell_text neither records nor marks the document; the cases
        // that expect no modified mark depend on it.
        fresh.table.set_cell_text("old", c_label, 1);
        fresh.table.set_cell_text("Blue", c_colour, 1);
        fresh.table.set_cell_text("5", c_delay, 1);
        const std::string before = fresh.table.get_cell_text(c.col, 1);
        fresh.document.undo_recording_off = c.recording_off;
        const bool stored = c.bool_path ? fresh.table.edit_bool_cell(c.value, c.col, 1)
                                        : fresh.table.edit_cell_text(c.text, c.col, 1);
        EXPECT_TRUE(stored);
        ASSERT_EQ(fresh.undo_depth(), c.records);
        if (c.records == 1) {
            const Tundo_record& record = fresh.document.undo_history()[0];
            EXPECT_EQ(record.column, c.col);
            EXPECT_EQ(record.row, 1);
            EXPECT_EQ(record.text, before);
        }
        EXPECT_EQ(fresh.document.modified, c.modified);
        EXPECT_EQ(fresh.window.caption_updates, c.modified ? 1 : 0) << "the caption shows the modified mark";
    }
}

// Muted shows zero as an empty cell, so this is where the recorded text and the displayed text
// differ.
TEST_F(CellEditing, ABoolRecordReadsYesOrNo)
{
    s.table.edit_bool_cell(1, c_muted, 1);
    ASSERT_EQ(s.undo_depth(), 1u);
    EXPECT_EQ(s.document.undo_history()[0].text, "No") << "not the empty text the cell shows";
}

// The return value says whether the text was taken as it is, not whether the cell changed. Here 40
// characters are cut to 30, the call returns false, and the cut text is still stored and can be
// undone.
TEST_F(CellEditing, AnEditThatTheColumnRefusesStillRecordsAndStores)
{
    EXPECT_FALSE(s.table.edit_cell_text(std::string(40, 'x'), c_label, 1));
    EXPECT_EQ(s.table.get_cell_text(c_label, 1), std::string(30, 'x'));
    EXPECT_EQ(s.undo_depth(), 1u);
    EXPECT_TRUE(s.document.modified);
}

// Without a document there is no undo history to write to. The edits and the toggle must still
// work, and undo has to answer with its message.
TEST_F(CellEditing, ATableOutsideADocumentEditsWithoutUndo)
{
    test::scripted_ui ui;
    test::edit_table table("Loose", edit_columns, 2);
    EXPECT_TRUE(table.edit_cell_text("abc", c_label, 0));
    EXPECT_TRUE(table.edit_bool_cell(1, c_enabled, 0));
    table.toggle_cell(c_enabled, 1);
    EXPECT_EQ(table.get_cell_text(c_label, 0), "abc");
    EXPECT_EQ(table.get_cell_text(c_enabled, 1), "Yes");
    table.undo();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Nothing to undo");
}

// Typed text from each source: the grid's in-place editor, a form field
// (per keystroke and on leaving) and the edit box each store it in their own
// order of steps.
TEST(TypedText, EachSourceStoresInItsOwnOrder)
{
    struct step {
        std::string note;
        Tedit_source source;
        int col;
        std::string text;
        bool finished;
        // A false value also makes the test put the column into refused_columns, so the refusal
        // comes from the test table.
        bool stored;
        // What ran, in order: the store ("store typing" while typing is set) and the hooks.
        std::vector<std::string> events;
        // Undo stack entries: the cell's record and the group closing it, or none.
        std::size_t undo_entries;
        int beeps;
    };
    // Only the grid stores without typing set. The form runs the changed and done hooks only on
    // leaving, even when the text is already there and nothing is stored. The edit box never runs
    // them here. A refused text is still stored and recorded from each source, but only the form
    // and the edit box beep.
    const std::vector<step> steps = {
        {"grid editor", Tedit_source::grid, c_label, "Lobby", true, true, {"store", "changed", "done"}, 2, 0},
        {"grid, refused number", Tedit_source::grid, c_level, "25", true, false, {"store", "changed", "done"}, 2, 0},
        {"form keystroke", Tedit_source::form, c_label, "Lobby", false, true, {"store typing"}, 2, 0},
        {"form leaving", Tedit_source::form, c_label, "Lobby", true, true, {"store typing", "changed", "done"}, 2, 0},
        {"form leaving, already stored", Tedit_source::form, c_label, "Lobby", true, true, {"changed", "done"}, 0, 0},
        {"form, refused number", Tedit_source::form, c_level, "25", false, false, {"store typing"}, 2, 1},
        {"edit box", Tedit_source::edit_box, c_label, "Lobby", true, true, {"store typing"}, 2, 0},
        {"edit box, refused number", Tedit_source::edit_box, c_level, "25", true, false, {"store typing"}, 2, 1},
    };
    for (const step& c : steps) {
        SCOPED_TRACE(c.note);
        test::edit_setup s(edit_columns, 3);
        // Puts the text in place beforehand, so that leaving the field finds nothing to store. It
        // is done before after_store is set and the hooks are cleared, which keeps it out of the
        // expected events.
        if (c.note.find("already") != std::string::npos)
            s.table.set_cell_text(c.text, c.col, 1);
        if (!c.stored)
            s.table.refused_columns.insert(c.col);
        // The note is made at the moment of the store, because typing is set only for its duration
        // or not at all, and could not be read afterwards.
        s.table.after_store = [&](int, int) { s.table.hooks.push_back(s.table.typing ? "store typing" : "store"); };
        s.table.hooks.clear();
        const std::size_t depth = s.undo_depth();

        EXPECT_EQ(s.table.store_typed_text(c.source, c.text, c.col, 1, c.finished), c.stored);

        EXPECT_EQ(s.table.hooks, c.events);
        // The difference is compared, so entries from preparing the cell would not count.
        EXPECT_EQ(s.undo_depth() - depth, c.undo_entries);
        if (c.undo_entries) {
            EXPECT_EQ(s.undo_caption(), "Typing");
        }
        EXPECT_EQ(s.ui.beeps, c.beeps);
    }
}

// Bools, choices and drop-down numbers have their own ways of editing and must not open the text
// editor. Label would qualify as a text, but the lock on its row 1 rules it out.
TEST_F(CellEditing, TextsAndPlainNumbersOfEditableCellsTakeTheInPlaceEditor)
{
    s.table.locks[{c_label, 1}] = lock_read_only;
    const struct {
        int col;
        bool takes;
    } cases[] = {
        {c_zone, true}, {c_delay, true}, {c_enabled, false},
        {c_colour, false}, {c_level, false}, {c_label, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.table.takes_inplace_editor(c.col, 1), c.takes) << c.col;
    // Heading rows and rows past the table show no model cell.
    EXPECT_FALSE(s.table.model_cell_at(c_label, 0, 1));
    EXPECT_FALSE(s.table.model_cell_at(c_label, 100, 1));
    // With 1 as the last argument, display row 2 is model row 1, the same shift of one header row
    // that the click tests use.
    const std::optional<Tmodel_cell> cell = s.table.model_cell_at(c_label, 2, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->col, c_label);
    EXPECT_EQ(cell->row, 1);
}

}  // namespace
}  // namespace zk46
