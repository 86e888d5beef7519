/*
 * Works out a one-row form without touching any widget: where each column's control goes, what it
 * shows for a row, and how input gets back into the table. The layout yields one field per model
 * column; read_form_field combines such a field with a model row into a state to display, and the
 * store functions write to editable cells only. The table's current_col counts display columns
 * instead, so the focus functions translate through logical_column.
 */
#include "views/record_form_layout.h"

#include "platform/cell_editor_box.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "table/undo_step.h"
#include "util/app_flags.h"

#include <algorithm>

namespace zk46 {

namespace {

// The form's geometry, in pixels at 96 pixels per inch.
constexpr int first_x = 5;
constexpr int column_gap = 10;
constexpr int field_height = 18;
constexpr int heading_gap = 8;
constexpr int heading_advance = 16;
// A heading whose first field would end below this starts a new column of fields.
constexpr int heading_bottom = 440;
// A field that would end below this starts a new column of fields.
constexpr int field_bottom = 470;
constexpr int field_bottom_margin = 5;
constexpr int wrapped_top = 5;
constexpr int default_width = 100;
constexpr int wide_width = 200;
constexpr int check_box_height = 13;
constexpr int check_box_box_width = 20;
constexpr int link_height = 13;
constexpr int number_width = 40;
constexpr int disabled_number_width = 45;
constexpr int multi_line_height = 60;
constexpr int radio_line = 16;
constexpr int radio_frame = 20;
constexpr int default_radio_count = 20;
constexpr int label_drop = 3;
constexpr int label_gap = 5;

// The control a column gets from its type and flags.
Tform_control control_of(int type, std::uint32_t flags)
{
    // The type alone does not settle the control: cf_dropdown turns radio buttons or a number edit
    // into a list, and cf_none turns a string into a link.
    switch (type) {
    case ft_choice: return (flags & cf_dropdown) ? Tform_control::choice_box : Tform_control::radio_group;
    case ft_bool: return Tform_control::check_box;
    case ft_int: return (flags & cf_dropdown) ? Tform_control::number_box : Tform_control::number_edit;
    case ft_string: return (flags & cf_none) ? Tform_control::link : Tform_control::text_edit;
    default: return Tform_control::none;
    }
}

// Radio groups and check boxes carry the column name themselves.
bool takes_label(Tform_control control, std::uint32_t flags)
{
    if (control == Tform_control::link)
        return false;
    // Radio groups are chosen only when cf_dropdown is clear, so the flag makes a difference here
    // for check boxes alone.
    if ((control == Tform_control::radio_group || control == Tform_control::check_box) && !(flags & cf_dropdown))
        return false;
    return true;
}

}  // namespace

// Moves a pen (x, y) down the form, placing one column after another. The fields vector is sized
// up front, so a field's index equals its model column even when an earlier column could not be
// shown.
Tform_layout lay_out_record_form(Tbase_table& table, const Tform_metrics& metrics)
{
    Tform_layout layout;
    const int cols = table.get_column_count();
    layout.fields.resize(static_cast<std::size_t>(std::max(cols, 0)));
    int x = first_x;
    int y = 0;
    // Right edge of the widest field and label so far.
    int right = 0;
    // The new column starts 10 pixels right of the widest extent so far, so right must already
    // include the preceding field and its label.
    const auto new_column = [&](int top) {
        y = top;
        x = right + column_gap;
    };

    for (int c = 0; c < cols; ++c) {
        Tform_field& field = layout.fields[static_cast<std::size_t>(c)];
        field.col = c;
        int h = field_height;
        int w = table.get_form_width(c);
        const std::uint32_t flags = table.get_column_flags(c);
        if (flags & cf_form_new_column)
            new_column(0);

        // A heading that is not at the top gets a gap above it: with y at 60 it is placed at 68
        // and its first field at 84. The height of a plain field is included in the test so that a
        // heading is not left alone at the bottom.
        if (const char* heading = table.get_group_heading(c); heading && *heading) {
            if (y != 0)
                y += heading_gap;
            if (y + h + form_heading_height > heading_bottom)
                new_column(0);
            layout.headings.push_back({heading, x, y});
            layout.height = std::max(layout.height, y + form_heading_height);
            y += heading_advance;
        }

        field.caption = table.get_column_name(c);
        field.control = control_of(table.get_column_type(c), flags);
        switch (field.control) {
        case Tform_control::radio_group: {
            if (w == 0)
                w = wide_width;
            // The number of buttons comes from the column's maximum, then from its list of
            // choices, then from a default. Row -1 is passed because the layout is not made for a
            // particular row.
            int n = table.get_max_value(c, -1);
            if (n == 0) {
                vec<std::string> choices;
                table.get_column_choices(c, -1, choices);
                n = choices.count();
            }
            if (n == 0)
                n = default_radio_count;
            // Five choices in a single column give (5 + 1) * 16 + 20 = 116 pixels; two columns
            // need three lines, 3 * 16 + 20 = 68.
            if (flags & cf_form_label_first) {
                field.radio_columns = 1;
                h = (n + 1) * radio_line + radio_frame;
            } else {
                field.radio_columns = 2;
                h = ((n + 1) / 2) * radio_line + radio_frame;
            }
            break;
        }
        case Tform_control::check_box:
            h = check_box_height;
            // The box itself needs 20 pixels beside its caption; long captions are cut off at a
            // total of 200.
            if (w == 0)
                w = std::min(metrics.text_width(field.caption) + check_box_box_width, wide_width);
            break;
        case Tform_control::number_edit:
            if (w == 0)
                w = (flags & cf_disabled) ? disabled_number_width : number_width;
            break;
        case Tform_control::link: h = link_height; break;
        case Tform_control::text_edit:
            field.multi_line = (flags & cf_multiline) != 0;
            // A multi-line edit has a fixed size, overriding even a width given by the table.
            if (field.multi_line) {
                h = multi_line_height;
                w = wide_width;
            }
            // With cf_list the length stays 0, which means no limit.
            if (!(flags & cf_list))
                field.max_length = table.get_max_value(c, -1);
            field.password = (flags & cf_password) != 0;
            break;
        case Tform_control::none:
            show_info("Unknown Field Type");
            // The field keeps control none and takes no vertical space, though a new column or
            // heading it asked for stays in effect.
            continue;
        default: break;
        }

        if (w == 0)
            w = default_width;
        // A plain field of 18 pixels still fits at y = 447, since 447 + 18 + 5 is exactly 470;
        // from 448 on it wraps.
        if (y + h + field_bottom_margin > field_bottom)
            new_column(wrapped_top);
        field.x = x;
        field.y = y;
        field.width = w;
        field.height = h;
        right = std::max(right, x + w);

        if (takes_label(field.control, flags)) {
            const int label = metrics.label_width(field.caption);
            field.has_label = true;
            field.label_y = y + label_drop;
            // The label goes either before the control, pushing it right, or after it. A label 40
            // wide and placed first moves the control 45 pixels. The total extent is the same both
            // ways, so right is computed once below.
            if (flags & cf_form_label_first) {
                field.label_x = x;
                field.x = x + label + label_gap;
            } else {
                field.label_x = x + w + label_gap;
            }
            right = std::max(right, x + label + w + label_gap);
        }
        layout.height = std::max(layout.height, y + h);
        // Check boxes are packed closer: one takes 13 + 1 pixels, a plain edit 18 + 4.
        y += h + (field.control == Tform_control::check_box ? 1 : 4);
    }
    layout.width = right;
    table.hook_122();
    return layout;
}

// The current row.

int form_row(Tbase_table& table)
{
    if (table.text_control || !table.grid)
        return -1;
    // The grid counts lines as displayed, while cells are addressed by model row.
    return table.model_row_at(table.grid->row());
}

bool is_form_field_available(Tbase_table& table, int col)
{
    return advanced_mode || table.is_tab_shown_in_basic_mode(col);
}

// Reading the row into the controls.

namespace {

// The last of the entries equal to the text; -1 when none is.
int last_index_of(const std::vector<std::string>& items, const std::string& text)
{
    // Searching from the back makes the last of several equal entries win. The index is tested
    // before it is decremented, so the unsigned counter ends the loop at 0.
    for (std::size_t i = items.size(); i-- > 0;)
        if (items[i] == text)
            return static_cast<int>(i);
    return -1;
}

// Unavailability 0 offers a choice. Any other value removes it from a drop-down list, whereas a
// radio group drops it only at 2 and otherwise shows it disabled. For values 0, 1 and 2 a radio
// group thus has two buttons, the second disabled, and a drop-down list one entry. Positions in
// items therefore need not match choice numbers.
void read_choices(Tbase_table& table, int col, int row, Tform_field_state& state, bool radio)
{
    vec<std::string> choices;
    table.get_choices(col, row, choices);
    for (int k = 0; k < choices.count(); ++k) {
        const int unavailable = table.is_value_unavailable(col, row, k);
        if (radio ? unavailable == 2 : unavailable != 0)
            continue;
        state.items.push_back(std::move(choices[k]));
        state.item_enabled.push_back(unavailable == 0);
    }
}

// The number itself, not its position, is checked for availability. A maximum below the minimum
// gives an empty list.
void read_numbers(Tbase_table& table, int col, int row, Tform_field_state& state)
{
    const int last = table.get_max_value(col, row);
    for (int value = table.get_min_value(col, row); value <= last; ++value) {
        if (table.is_value_unavailable(col, row, value) != 0)
            continue;
        state.items.push_back(std::to_string(value));
        state.item_enabled.push_back(true);
    }
}

}  // namespace

Tform_field_state read_form_field(Tbase_table& table, const Tform_field& field, int row)
{
    Tform_field_state state;
    const int col = field.col;
    state.lock = table.get_cell_lock(col, row);
    state.text = table.get_cell_text(col, row);
    const bool available = is_form_field_available(table, col);
    const bool shown = table.is_tab_enabled(col);
    const bool editable = state.lock == lock_editable;

    switch (field.control) {
    case Tform_control::choice_box:
    case Tform_control::radio_group:
    case Tform_control::number_box:
        if (field.control == Tform_control::number_box)
            read_numbers(table, col, row, state);
        else
            read_choices(table, col, row, state, field.control == Tform_control::radio_group);
        if (field.control == Tform_control::choice_box)
            state.related = table.get_related_table(col, row, nullptr);
        state.item_index = last_index_of(state.items, state.text);
        state.enabled = editable && available;
        state.label_enabled = state.enabled;
        state.colour = table.get_cell_colour(col, row, state.lock);
        break;
    case Tform_control::check_box:
        // An empty text is a blank false, still ticked here: the form is the
        // only place a one-row table is edited. Other words (such as
        // "Disabled") stand in place of the box.
        state.word_in_place = !(state.text == "Yes" || state.text == "No" || state.text.empty());
        state.checked = table.get_cell_value(col, row) != 0;
        state.visible = shown;
        // A word has nothing to edit, so a locked cell does not disable it; only availability
        // does.
        state.enabled = state.word_in_place ? available : editable && available;
        state.label_visible = false;
        // Returning here is fine for availability, which is already part of enabled above.
        return state;
    case Tform_control::link:
        state.link_disabled = state.lock == lock_not_applicable;
        state.enabled = true;
        break;
    case Tform_control::number_edit:
    case Tform_control::text_edit:
        state.colour = table.get_cell_colour(col, row, state.lock);
        // A locked edit becomes read-only but stays enabled, and only its label is greyed. Being
        // unavailable, handled at the end, disables both.
        state.read_only = state.lock != lock_editable;
        state.enabled = true;
        state.label_enabled = !state.read_only;
        break;
    case Tform_control::none: return state;
    }

    state.visible = shown;
    state.label_visible = shown && field.has_label;
    if (!available) {
        state.enabled = false;
        state.label_enabled = false;
    }
    return state;
}

// Storing the user's input.

namespace {

// The range tests come first, so the table is not asked for the lock of a negative row or of a
// column it does not have.
bool may_store(Tbase_table& table, int col, int row)
{
    return row >= 0 && col >= 0 && col < table.get_column_count() && table.get_cell_lock(col, row) == lock_editable;
}

}  // namespace

bool store_form_choice(Tbase_table& table, int col, int row, std::string_view item)
{
    if (!may_store(table, col, row))
        return false;
    // The step stays in scope until the edit has returned, so the edit happens within it.
    const Tundo_step step(table.document, "Multichoice");
    return table.edit_cell_text(item, col, row);
}

bool store_form_bool(Tbase_table& table, int col, int row, bool checked)
{
    if (!may_store(table, col, row))
        return false;
    const Tundo_step step(table.document, "Toggle");
    return table.edit_bool_cell(checked ? 1 : 0, col, row);
}

bool store_form_text(Tbase_table& table, int col, int row, std::string_view text, bool finished)
{
    return may_store(table, col, row) && table.store_typed_text(Tedit_source::form, text, col, row, finished);
}

// Columns and the focus.

void select_form_column(Tbase_table& table, int col)
{
    // Looks for the display position that shows this model column; if none does, the current
    // column stays as it was.
    for (int k = 0; k < table.column_order.count(); ++k) {
        if (table.logical_column(k) == col) {
            table.current_col = k;
            return;
        }
    }
}

int form_focus_column(Tbase_table& table)
{
    // The second test also covers the fallback: with two columns and current_col 5, the column
    // becomes 2, which is still out of range, and the result is -1.
    if (table.current_col >= table.get_column_count())
        table.current_col = 2;
    if (table.current_col < 0 || table.current_col >= table.column_order.count())
        return -1;
    return table.logical_column(table.current_col);
}

void hand_grid_back_at_form_column(Tbase_table& table)
{
    if (!table.grid)
        return;
    Tgrid_view& grid = *table.grid;
    // The column is still a display index here, so it can go to the grid directly once it is
    // within both the column order and the grid. If it is not, or is a key column, the grid is
    // shown with its column unchanged.
    const int k = table.current_col;
    if (k >= 0 && k < table.column_order.count() && k < grid.col_count() &&
        table.get_cell_lock(table.logical_column(k), 0) != lock_key)
        grid.set_col(k);
    grid.set_visible(true);
}

// The shared edit box.

void show_form_field_in_editor(const Tform_edit_facts* edit)
{
    // The text is cleared first, so nothing of the previous field remains when the new one is not
    // an edit.
    set_cell_editor_text("");
    Tcell_editor_box* box = cell_editor_box();
    if (!box)
        return;
    box->set_enabled(true);
    if (!edit) {
        box->set_read_only(true);
        return;
    }
    box->set_masked(edit->password);
    set_cell_editor_text(edit->text);
    box->set_read_only(edit->read_only || edit->multi_line);
    box->set_max_length(edit->max_length);
}

}  // namespace zk46
