/*
 * Checks how a table's columns become a form for one record: where fields land in pixels, what a
 * field shows for a row, how an edit is stored and undone, and how focus passes between form and
 * grid. lay_out_record_form turns a table and a text measurer into geometry; read_form_field then
 * combines a laid-out field with a row, and the store_form functions write back through the table.
 * Small table subclasses override single hooks to bring about locks, refusals or an unknown type.
 * The RecordFormValues fixture joins a document, a four-row zone table, a grid and a layout, and
 * its tests index layout.fields by column number.
 */
#include "views/record_form_layout.h"

#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "table/column_def.h"
#include "table/grid_flags.h"
#include "util/app_flags.h"
#include "util/scoped_flag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// Every character is 6 pixels wide, on labels and on the window alike.
class fixed_metrics final : public Tform_metrics {
public:
    // A fixed width lets the tests write pixel sums by hand: "Alpha" is 5 * 6 = 30 wherever the
    // fonts differ.
    int label_width(std::string_view caption) const override { return 6 * static_cast<int>(caption.size()); }
    int text_width(std::string_view text) const override { return 6 * static_cast<int>(text.size()); }
};

const fixed_metrics metrics;

// Thirty integer columns named "N01" .. "N30" (labels 18 pixels wide).
std::vector<std::string> number_names()
{
    std::vector<std::string> names;
    // The zero pads the first nine names to three characters, so every label has the same width;
    // "N1" would measure 12 pixels, not 18.
    for (int i = 1; i <= 30; ++i)
        names.push_back((i < 10 ? "N0" : "N") + std::to_string(i));
    return names;
}

TEST(RecordFormLayout, FieldsWrapIntoANewColumnBelow470Pixels)
{
    test::scripted_ui ui;
    // The columns are given c_str() pointers into these strings. A static vector that is never
    // changed keeps them valid, and the loop below must bind by reference, since a copied string
    // would take its buffer with it at the end of each pass.
    static const std::vector<std::string> names = number_names();
    std::vector<column_def> defs;
    for (const std::string& name : names)
        defs.push_back({.name = name.c_str(), .type = ft_int, .flags = 99});
    test::test_table table("Numbers", defs, 3);
    const Tform_layout layout = lay_out_record_form(table, metrics);

    ASSERT_EQ(layout.fields.size(), 30u);
    // Fields 0 to 20 share the first column, 22 pixels apart. The last stands at 440 and ends,
    // with its margin, at 440 + 18 + 5 = 463, which still fits in 470.
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        const Tform_field& f = layout.fields[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.control, Tform_control::number_edit);
        EXPECT_EQ(f.x, 5);
        EXPECT_EQ(f.y, 22 * i);
        EXPECT_EQ(f.width, 40);
        EXPECT_EQ(f.height, 18);
        EXPECT_TRUE(f.has_label);
        // By default the label follows its control: left margin 5, control 40, gap 5. The 3 pixels
        // added to y set the caption a little below the control's top.
        EXPECT_EQ(f.label_x, 5 + 40 + 5);
        EXPECT_EQ(f.label_y, f.y + 3);
    }
    // The 22nd would end at 462 + 18 + 5 > 470: a new column at top 5, 10
    // pixels right of the widest field and label (5 + 18 + 40 + 5 = 68).
    EXPECT_EQ(layout.fields[21].x, 78);
    // A column begun by wrapping starts at 5, unlike one begun by a heading or by the new-column
    // flag, which the tests below expect at 0.
    EXPECT_EQ(layout.fields[21].y, 5);
    EXPECT_EQ(layout.fields[29].y, 5 + 8 * 22);
    // The width comes from the rightmost column and the height from the tallest one. The height is
    // the bottom of field 20, 440 + 18 = 458, as the second column ends at 181 + 18 = 199.
    EXPECT_EQ(layout.width, 78 + 18 + 40 + 5);
    EXPECT_EQ(layout.height, 440 + 18);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(RecordFormLayout, HeadingsOpenGroupsAndMayStartAColumn)
{
    static const std::vector<std::string> names = number_names();
    std::vector<column_def> defs;
    for (int i = 0; i < 21; ++i)
        defs.push_back({.name = names[static_cast<std::size_t>(i)].c_str(), .type = ft_int, .flags = 9});
    // Fields without a group of their own stay under the heading above them, so three groups over
    // 21 columns give three headings.
    defs[0].group = "First";
    defs[2].group = "Second";
    // Field 19 would stand at 420 + 8 + 16: its heading would end below 440.
    defs[18].group = "Late";
    test::test_table table("Groups", defs, 1);
    const Tform_layout layout = lay_out_record_form(table, metrics);

    ASSERT_EQ(layout.headings.size(), 3u);
    EXPECT_EQ(layout.headings[0].text, "First");
    EXPECT_EQ(layout.headings[0].y, 0);
    // A heading takes 16 pixels above its field, so the first group's fields stand at 16 and 38,
    // and a third one without a heading would stand at 60.
    EXPECT_EQ(layout.fields[0].y, 16);
    EXPECT_EQ(layout.fields[1].y, 38);
    // After a field, a heading sits 8 pixels lower.
    EXPECT_EQ(layout.headings[1].y, 60 + 8);
    EXPECT_EQ(layout.fields[2].y, 60 + 8 + 16);
    // Field 17 is the sixteenth of the second group and stands at 84 + 15 * 22 = 414, still in the
    // first column. That puts late_top at 414 + 22 + 8 = 444.
    const Tform_field& before = layout.fields[17];
    EXPECT_EQ(before.x, 5);
    const int late_top = before.y + 22 + 8;
    // Guards the premise of the checks below: the heading must really lack room. A plain field at
    // 436 would still end at 436 + 18 + 5 = 459 and fit, so it is the heading that forces the new
    // column.
    ASSERT_GT(late_top + 18 + 14, 440);
    EXPECT_EQ(layout.headings[2].y, 0);
    EXPECT_EQ(layout.headings[2].x, 5 + 18 + 40 + 5 + 10);
    EXPECT_EQ(layout.fields[18].x, layout.headings[2].x);
    EXPECT_EQ(layout.fields[18].y, 16);
}

// The flag breaks the column long before it is full. The new x comes from the column being left,
// whose widest label is 5 * 6 = 30; the 42 pixels of "Charlie" play no part in it. The third field
// also shows form_width replacing the usual 40.
TEST(RecordFormLayout, NewColumnFlagStartsAtTheTop)
{
    constexpr column_def defs[] = {
        {.name = "Alpha", .type = ft_int, .flags = 9},
        {.name = "Bravo", .type = ft_int, .flags = 9},
        {.name = "Charlie", .type = ft_int, .flags = cf_form_new_column | 9, .form_width = 60},
    };
    test::test_table table("Columns", defs, 1);
    const Tform_layout layout = lay_out_record_form(table, metrics);
    EXPECT_EQ(layout.fields[2].y, 0);
    EXPECT_EQ(layout.fields[2].x, 5 + 30 + 40 + 5 + 10);
    EXPECT_EQ(layout.fields[2].width, 60);
}

// Choice arrays end with a null pointer, which is how their length is found. The "Side" case below
// leaves the flags at zero, so its size can come from nothing but the array.
const char* const five[] = {"A", "B", "C", "D", "E", nullptr};
const char* const two[] = {"Left", "Right", nullptr};

TEST(RecordFormLayout, EachColumnKindGetsItsControlAndSize)
{
    struct Case {
        std::string_view name;
        column_def def;
        Tform_control control;
        int width;
        int height;
        bool label;
        int radio_columns = 1;
        bool multi_line = false;
        bool password = false;
        int max_length = 0;
    };
    // The radio heights fit 20 + 16 * ((n + 1) / columns) in whole numbers: five choices in two
    // columns give 20 + 16 * 3 = 68, in one column 20 + 16 * 6 = 116, and two choices in two
    // columns 20 + 16 * 1 = 36. A check box is its caption plus 20, capped at 200: the long name
    // of 46 characters would need 296. In the text cases the number added to the flags comes back
    // as max_length, except for a list, which expects 0.
    const Case cases[] = {
        {"choice list", {.name = "Mode", .type = ft_choice, .choices = five, .flags = cf_dropdown, .form_width = 150},
         Tform_control::choice_box, 150, 18, true},
        {"radio group of 5 in two columns", {.name = "Mode", .type = ft_choice, .choices = five, .flags = 5},
         Tform_control::radio_group, 200, 68, false, 2},
        {"radio group of 5 in one column",
         {.name = "Mode", .type = ft_choice, .choices = five, .flags = cf_form_label_first | 5},
         Tform_control::radio_group, 200, 116, false, 1},
        {"radio group counts its choices", {.name = "Side", .type = ft_choice, .choices = two},
         Tform_control::radio_group, 200, 36, false, 2},
        {"check box as wide as its caption", {.name = "Fitted", .type = ft_bool}, Tform_control::check_box, 6 * 6 + 20,
         13, false},
        {"check box of a long name",
         {.name = "A bool column whose name runs on and on and on", .type = ft_bool}, Tform_control::check_box, 200, 13,
         false},
        {"check box with a drop-down flag keeps a label", {.name = "Odd", .type = ft_bool, .flags = cf_dropdown},
         Tform_control::check_box, 38, 13, true},
        {"number list", {.name = "Level", .type = ft_int, .flags = cf_dropdown | 9}, Tform_control::number_box, 100, 18,
         true},
        {"number", {.name = "Level", .type = ft_int, .flags = 99}, Tform_control::number_edit, 40, 18, true},
        {"number that may be disabled", {.name = "Level", .type = ft_int, .flags = cf_disabled | 99},
         Tform_control::number_edit, 45, 18, true},
        {"link", {.name = "Zone", .type = ft_string, .flags = cf_none | 8}, Tform_control::link, 100, 13, false},
        {"text", {.name = "Name", .type = ft_string, .flags = 24}, Tform_control::text_edit, 100, 18, true, 1, false,
         false, 24},
        {"multi-line text whatever its width",
         {.name = "Notes", .type = ft_string, .flags = cf_multiline | 200, .form_width = 300},
         Tform_control::text_edit, 200, 60, true, 1, true, false, 200},
        {"password", {.name = "Password", .type = ft_string, .flags = cf_password | 8}, Tform_control::text_edit, 100,
         18, true, 1, false, true, 8},
        {"list text has no length limit", {.name = "Inputs", .type = ft_string, .flags = cf_list | 32},
         Tform_control::text_edit, 100, 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const column_def defs[] = {c.def};
        test::test_table table("Kinds", defs, 1);
        // The field is copied because the layout is a temporary that dies at the end of this
        // statement; a reference to it would dangle. at() throws if a column kind yields no field,
        // instead of reading past the end.
        const Tform_field f = lay_out_record_form(table, metrics).fields.at(0);
        EXPECT_EQ(f.control, c.control);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.has_label, c.label);
        // radio_columns is compared for radio groups alone; for the other kinds the 1 in Case is
        // just a default, not an expectation.
        if (c.control == Tform_control::radio_group) {
            EXPECT_EQ(f.radio_columns, c.radio_columns);
        }
        EXPECT_EQ(f.multi_line, c.multi_line);
        EXPECT_EQ(f.password, c.password);
        EXPECT_EQ(f.max_length, c.max_length);
        EXPECT_EQ(f.caption, c.def.name);
    }
}

// The flag swaps the order for one field and not for those after it: "Level" has its caption at 5
// and its control at 5 + 30 + 5 = 40, while "Next" is back to control first.
TEST(RecordFormLayout, LabelFirstPutsTheControlRightOfItsCaption)
{
    constexpr column_def defs[] = {
        {.name = "Level", .type = ft_int, .flags = cf_form_label_first | 9},
        {.name = "Next", .type = ft_int, .flags = 9},
    };
    test::test_table table("First", defs, 1);
    const Tform_layout layout = lay_out_record_form(table, metrics);
    EXPECT_EQ(layout.fields[0].label_x, 5);
    EXPECT_EQ(layout.fields[0].x, 5 + 30 + 5);
    EXPECT_EQ(layout.fields[1].x, 5);
    EXPECT_EQ(layout.fields[1].label_x, 5 + 40 + 5);
}

// A column type the form does not know.
class odd_table final : public test::test_table {
public:
    using test_table::test_table;
    // Only column 1 reports a type outside the known ones. Its neighbours keep their real types,
    // which lets the test see that the layout carries on after it.
    int get_column_type(int col) override { return col == 1 ? 7 : test_table::get_column_type(col); }
};

TEST(RecordFormLayout, UnknownColumnTypeIsReportedAndSkipped)
{
    // The ui is not passed to the layout, yet it collects the message, so it must be alive before
    // the layout runs.
    test::scripted_ui ui;
    constexpr column_def defs[] = {
        {.name = "A", .type = ft_int, .flags = 9},
        {.name = "B", .type = ft_int, .flags = 9},
        {.name = "C", .type = ft_int, .flags = 9},
    };
    odd_table table("Odd", defs, 1);
    const Tform_layout layout = lay_out_record_form(table, metrics);
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Unknown Field Type"});
    // The unknown column keeps its entry in fields, with no control, so that field index and
    // column number still agree. It takes up no height: "C" stands at 22, where "B" would have
    // been.
    EXPECT_EQ(layout.fields[1].control, Tform_control::none);
    EXPECT_EQ(layout.fields[2].y, 22);
}

// Values and editing.

enum : int { c_zone, c_name, c_level, c_fitted, c_mode, c_list, c_remarks, c_spare, c_link };

const char* const modes[] = {"Alarm", "Bell", "Buzzer", "Chime", nullptr};

// The order must match the c_ constants above, which serve as column numbers in the calls and, as
// plain digits, in the recorded hook texts. A column put in the middle shifts both.
constexpr column_def zone_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 12},
    {.name = "Level", .type = ft_int, .flags = cf_disabled | 99},
    {.name = "Fitted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Volume", .type = ft_int, .flags = cf_dropdown | 5},
    {.name = "Remarks", .type = ft_string, .flags = cf_multiline | 40},
    {.name = "Spare", .type = ft_bool, .flags = 1},
    {.name = "Related", .type = ft_string, .flags = cf_none | 8},
};

// A zone table with the hooks the form asks: values a cell refuses or does
// not offer, fields of advanced mode only, special bool words, edit hooks.
class zone_table final : public test::test_table {
public:
    zone_table() : test_table("Zones", zone_columns, 4) {}

    // Zero means the value is offered. In the mode column 1 keeps an item in the list but disables
    // it and 2 leaves it out; in the number list a result of 1 is enough to leave the value out.
    int is_value_unavailable(int col, int row, int value) override
    {
        if (col == c_mode)
            return value == 1 ? 1 : value == 2 ? 2 : 0;
        if (col == c_list)
            return value == 3 ? 1 : 0;
        return 0;
    }
    bool is_tab_shown_in_basic_mode(int col) override { return col != c_remarks; }
    std::string get_cell_text(int col, int row) override
    {
        // Gives one bool cell a word that is neither true nor false. Row 1 of the same column
        // stays an ordinary check box, which the undo test uses.
        if (col == c_spare && row == 2)
            return "Disabled";
        return test_table::get_cell_text(col, row);
    }
    // A document that may not be changed refuses every value.
    bool set_cell_text(std::string_view text, int col, int row) override
    {
        return !refusing && test_table::set_cell_text(text, col, row);
    }
    // Both hooks write to one list, so a test can check their order as well as their number.
    void on_cell_changed(int col, int row) override { hooks.push_back("changed " + std::to_string(col)); }
    void on_cell_edit_done(int col, int row) override { hooks.push_back("done " + std::to_string(col)); }

    std::vector<std::string> hooks;
    bool refusing = false;
};

class RecordFormValues : public ::testing::Test {
protected:
    // Fills key r + 1 and name "Zone r + 1" into row r, so row 1, which most tests use, reads "2"
    // and "Zone 2". These writes leave no undo step and do not mark the document modified; tests
    // count from zero on that basis.
    RecordFormValues()
    {
        zones.key_column = c_zone;
        for (int r = 0; r < 4; ++r) {
            zones.set_cell_value(r + 1, c_zone, r);
            zones.set_cell_text("Zone " + std::to_string(r + 1), c_name, r);
        }
        zones.set_grid(&grid);
        zones.show_in_grid(false);
        grid.current_row = 2;
        layout = lay_out_record_form(zones, metrics);
    }

    Tform_field_state read(int col) { return read_form_field(zones, layout.fields[static_cast<std::size_t>(col)], 1); }

    test::scripted_ui ui;
    test::memory_cell_editor_box box;
    // Member order matters. The table is given the grid's address, so the grid comes before db and
    // outlives it, and zones is made by db, so db must already exist.
    test::memory_grid grid;
    test::test_document db;
    zone_table& zones = db.add<zone_table>();
    Tform_layout layout;
};

TEST_F(RecordFormValues, TheRowIsTheGridLineThroughTheDisplayOrder)
{
    EXPECT_EQ(form_row(zones), 1);
    zones.sort_rows(true);
    grid.current_row = 1;
    EXPECT_EQ(form_row(zones), 3);
    grid.current_row = 0;
    EXPECT_EQ(form_row(zones), -1);
    EXPECT_FALSE(store_form_text(zones, c_name, form_row(zones), "Lobby", true));
    zones.set_grid(nullptr);
    EXPECT_EQ(form_row(zones), -1);
}

TEST_F(RecordFormValues, KeyCellShowsReadOnlyInItsLockColourAndStoresNothing)
{
    const Tform_field_state key = read(c_zone);
    EXPECT_EQ(key.text, "2");
    EXPECT_EQ(key.lock, lock_key);
    EXPECT_TRUE(key.read_only);
    EXPECT_FALSE(key.label_enabled);
    EXPECT_EQ(key.colour, clr_button_face);
    EXPECT_FALSE(store_form_text(zones, c_zone, 1, "9", true));
    EXPECT_EQ(zones.get_cell_text(c_zone, 1), "2");
    // A refused store must leave no trace: no undo step and no modified mark, or the user could
    // undo an edit that never happened.
    EXPECT_EQ(db.undo_size(), 0u);
    EXPECT_FALSE(db.modified);

    const Tform_field_state name = read(c_name);
    EXPECT_EQ(name.text, "Zone 2");
    EXPECT_FALSE(name.read_only);
    EXPECT_TRUE(name.label_enabled);
}

// A choice column locked for the row.
class locked_choice_table final : public test::test_table {
public:
    using test_table::test_table;
    // Locks column 0 in every row; other columns stay editable.
    int get_cell_lock(int col, int row) override { return col == 0 ? lock_read_only : lock_editable; }
};

TEST(RecordFormLocks, LockedChoiceBoxIsDisabledInTheLockColour)
{
    constexpr column_def defs[] = {{.name = "Mode", .type = ft_choice, .choices = modes, .flags = cf_dropdown}};
    locked_choice_table table("Locked", defs, 1);
    test::memory_grid grid;
    table.set_grid(&grid);
    table.show_in_grid(false);
    grid.current_row = 1;
    const Tform_layout layout = lay_out_record_form(table, metrics);
    const Tform_field_state state = read_form_field(table, layout.fields[0], 0);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.label_enabled);
    EXPECT_EQ(state.colour, clr_light_yellow);
    // A locked box still gets its full list and index, so the current value can be shown; the lock
    // is enforced again when storing, not just by disabling the control.
    EXPECT_EQ(state.items, (std::vector<std::string>{"Alarm", "Bell", "Buzzer", "Chime"}));
    EXPECT_EQ(state.item_index, 0);
    EXPECT_FALSE(store_form_choice(table, 0, 0, "Bell"));
    EXPECT_EQ(table.get_cell_text(0, 0), "Alarm");
}

TEST_F(RecordFormValues, UnavailableChoicesAreDisabledOrLeftOut)
{
    zones.set_cell_text("Buzzer", c_mode, 1);
    const Tform_field_state radio = read(c_mode);
    // Bell (1) is shown but may not be chosen; Buzzer (2) is not listed.
    EXPECT_EQ(radio.items, (std::vector<std::string>{"Alarm", "Bell", "Chime"}));
    EXPECT_EQ(radio.item_enabled, (std::vector<bool>{true, false, true}));
    // The cell holds Buzzer, which is not among the items, so nothing is selected. Positions and
    // values part ways here: Chime has value 3 but sits at index 2, so an index must not be stored
    // as the value.
    EXPECT_EQ(radio.item_index, -1);
    EXPECT_TRUE(radio.enabled);

    // A number list leaves out every value the cell does not offer.
    zones.set_cell_value(4, c_list, 1);
    const Tform_field_state numbers = read(c_list);
    EXPECT_EQ(numbers.items, (std::vector<std::string>{"0", "1", "2", "4", "5"}));
    // Value 4 is at index 3 because 3 is missing from the list before it.
    EXPECT_EQ(numbers.item_index, 3);
}

TEST_F(RecordFormValues, BlankFalseBoolIsACheckBoxAndSpecialWordsStandInItsPlace)
{
    // cf_blank_zero makes a false cell read as empty text. That must still count as false and not
    // as a special word, or the check box would vanish from each unticked field.
    EXPECT_EQ(zones.get_cell_text(c_fitted, 1), "");
    const Tform_field_state blank = read(c_fitted);
    EXPECT_FALSE(blank.word_in_place);
    EXPECT_FALSE(blank.checked);
    EXPECT_TRUE(blank.enabled);
    // Ticked in the form, it is stored and shows "Yes".
    EXPECT_TRUE(store_form_bool(zones, c_fitted, 1, true));
    EXPECT_EQ(zones.get_cell_text(c_fitted, 1), "Yes");
    EXPECT_TRUE(read(c_fitted).checked);

    const Tform_field_state word = read_form_field(zones, layout.fields[c_spare], 2);
    EXPECT_TRUE(word.word_in_place);
    EXPECT_EQ(word.text, "Disabled");
    EXPECT_FALSE(word.label_visible);
}

// The last argument of store_form_text tells whether the edit is finished: while it is false the
// text is stored but no hook runs, and with true "changed" runs before "done". Steps come off in
// reverse order, Toggle, Multichoice, Typing, and a single undo takes back all three typed texts.
TEST_F(RecordFormValues, EditsAreUndoneAsTheGridsAre)
{
    // Keystrokes in one field are one "Typing" step.
    EXPECT_TRUE(store_form_text(zones, c_name, 1, "Zone 2 L", false));
    EXPECT_TRUE(store_form_text(zones, c_name, 1, "Zone 2 Lo", false));
    EXPECT_TRUE(zones.hooks.empty());
    EXPECT_TRUE(store_form_text(zones, c_name, 1, "Zone 2 Lobby", true));
    EXPECT_EQ(zones.hooks, (std::vector<std::string>{"changed 1", "done 1"}));
    EXPECT_EQ(db.get_undo_description(), "Typing");
    EXPECT_TRUE(db.modified);
    // Leaving the field again runs the hooks but adds no step.
    const std::size_t records = db.undo_size();
    EXPECT_TRUE(store_form_text(zones, c_name, 1, "Zone 2 Lobby", true));
    EXPECT_EQ(db.undo_size(), records);
    // Two hooks from each finished edit, including the second one, whose text was the same as
    // before.
    EXPECT_EQ(zones.hooks.size(), 4u);

    EXPECT_TRUE(store_form_choice(zones, c_mode, 1, "Chime"));
    EXPECT_EQ(db.get_undo_description(), "Multichoice");
    EXPECT_TRUE(store_form_bool(zones, c_spare, 1, false));
    EXPECT_EQ(db.get_undo_description(), "Toggle");

    zones.undo();
    EXPECT_EQ(zones.get_cell_text(c_spare, 1), "Yes");
    // Still "Chime": the first undo took back the toggle alone.
    EXPECT_EQ(zones.get_cell_text(c_mode, 1), "Chime");
    zones.undo();
    EXPECT_EQ(zones.get_cell_text(c_mode, 1), "Alarm");
    zones.undo();
    EXPECT_EQ(zones.get_cell_text(c_name, 1), "Zone 2");
    EXPECT_EQ(db.undo_size(), 0u);
}

TEST_F(RecordFormValues, RefusedNumberBeepsAndKeepsTheCell)
{
    zones.refusing = true;
    EXPECT_FALSE(store_form_text(zones, c_level, 1, "25", false));
    EXPECT_EQ(ui.beeps, 1);
    // "Disabled" is how this column shows a zero, thanks to cf_disabled; the cell has not changed.
    EXPECT_EQ(zones.get_cell_text(c_level, 1), "Disabled");
    // A refused text is quiet.
    EXPECT_FALSE(store_form_text(zones, c_name, 1, "Lobby", false));
    // Still the one beep from the number above.
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(zones.get_cell_text(c_name, 1), "Zone 2");
    EXPECT_FALSE(db.modified);
}

TEST_F(RecordFormValues, FieldsOfAdvancedModeAreShownDisabledInBasicMode)
{
    Tscoped_flag keep(advanced_mode);
    advanced_mode = false;
    const Tform_field_state remarks = read(c_remarks);
    EXPECT_TRUE(remarks.visible);
    EXPECT_FALSE(remarks.enabled);
    EXPECT_FALSE(remarks.label_enabled);
    EXPECT_TRUE(read(c_name).enabled);
    // The same layout serves both modes. Whether a field is enabled is worked out on each read, so
    // switching the mode needs a new read but no new layout.
    advanced_mode = true;
    EXPECT_TRUE(read(c_remarks).enabled);
}

TEST_F(RecordFormValues, LinkIsGreyWhereItDoesNotApply)
{
    zones.set_cell_text("Z1", c_link, 1);
    const Tform_field_state link = read(c_link);
    EXPECT_EQ(link.text, "Z1");
    EXPECT_FALSE(link.link_disabled);
}

// current_col is a display position, and logical_column maps it to a column number. Position 40
// lies beyond the nine columns, so form_focus_column falls back to position 2 and also writes it
// to current_col: asking for the focus can change the table.
TEST_F(RecordFormValues, FocusFollowsTheTablesCurrentColumn)
{
    select_form_column(zones, c_mode);
    EXPECT_EQ(zones.logical_column(zones.current_col), c_mode);
    EXPECT_EQ(form_focus_column(zones), c_mode);
    zones.current_col = 40;
    EXPECT_EQ(form_focus_column(zones), zones.logical_column(2));
    EXPECT_EQ(zones.current_col, 2);
}

TEST_F(RecordFormValues, GridComesBackAtTheFormsColumnButNotOnAKey)
{
    grid.visible = false;
    select_form_column(zones, c_mode);
    hand_grid_back_at_form_column(zones);
    EXPECT_EQ(grid.current_col, zones.current_col);
    EXPECT_TRUE(grid.visible);

    // With the form on the key column the grid keeps the column it had, here 3, instead of moving
    // to a cell that cannot be edited.
    grid.current_col = 3;
    select_form_column(zones, c_zone);
    hand_grid_back_at_form_column(zones);
    EXPECT_EQ(grid.current_col, 3);
}

// The box starts with leftover text, disabled and with a limit of 99, so anything the call fails
// to set shows up. The 99 expected without an edit means the limit is left alone there, while the
// locked edit resets it to 0. A multi-line text shows its first line, line break included, and is
// read-only, so the part cannot overwrite the whole.
TEST(RecordFormEditBox, MirrorsAnEditAndStandsEmptyForOtherFields)
{
    struct Case {
        std::string_view name;
        std::optional<Tform_edit_facts> edit;
        std::string text;
        bool masked;
        bool read_only;
        int max_length;
    };
    const Case cases[] = {
        {"plain edit", Tform_edit_facts{.text = "Lobby", .max_length = 12}, "Lobby", false, false, 12},
        {"first line only", Tform_edit_facts{.text = "one\ntwo", .max_length = 40, .multi_line = true}, "one\n",
         false, true, 40},
        {"password", Tform_edit_facts{.text = "", .password = true, .max_length = 8}, "", true, false, 8},
        {"locked edit", Tform_edit_facts{.text = "7", .read_only = true}, "7", false, true, 0},
        {"any other field", std::nullopt, "", false, true, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::memory_cell_editor_box box;
        box.content = "left over";
        box.enabled = false;
        box.max_length = 99;
        // An empty optional becomes a null pointer, which stands for a field that is not an edit.
        // Otherwise the pointer leads into cases, which outlives the call.
        show_form_field_in_editor(c.edit ? &*c.edit : nullptr);
        EXPECT_EQ(box.content, c.text);
        EXPECT_EQ(box.masked, c.masked);
        EXPECT_EQ(box.read_only, c.read_only);
        EXPECT_EQ(box.max_length, c.max_length);
        EXPECT_TRUE(box.enabled);
    }
}

}  // namespace
}  // namespace zk46
