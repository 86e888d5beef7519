// Cell edits from the user: the two edit paths, clicks in the grid, the
// value popups and the jump to a related table.
#include "table/base_table.h"

#include "util/program.h"
#include "util/int_text.h"
#include "util/text_case.h"
#include "util/scoped_flag.h"
#include "platform/cell_editor_box.h"
#include "platform/clock.h"
#include "platform/grid_view.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "table/keys.h"
#include "table/undo_step.h"

#include <algorithm>
#include <climits>

namespace zk46 {

namespace {

std::string with_ampersands_doubled(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(c);
        if (c == '&')
            out.push_back('&');
    }
    return out;
}

void repaint_current_cell(Tgrid_view* grid)
{
    if (grid)
        grid->invalidate_block({grid->col(), grid->row(), grid->col(), grid->row()});
}

// The value popup. Items are checked against the cell's text and, with
// ask_states, shown disabled or hidden as the table asks; the number popup
// lists only numbers on offer, whose places in the list are no values.
void open_value_menu(Tbase_table& table, const vec<std::string>& values, int col, int row,
                     const vec<std::string>* captions, const vec<std::string>* notes, bool ask_states)
{
    const vec<std::string>& shown = captions ? *captions : values;
    const int count = shown.count();
    const std::string current = col >= 0 ? table.get_cell_text(col, row) : std::string();
    std::vector<popup_item> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        popup_item& item = items[static_cast<std::size_t>(i)];
        item.caption = with_ampersands_doubled(shown[i]);
        if (notes && i < notes->count())
            item.hint = (*notes)[i];
        if (col < 0)
            continue;
        item.checked = equal_ignoring_case(shown[i], current);
        if (!ask_states)
            continue;
        const int value_index = captions ? find_text_index(shown[i], values) : i;
        const int state = table.is_value_unavailable(col, row, value_index);
        item.enabled = state != 1;
        item.visible = state != 2;
    }
    const int column_break = captions && count > 30 ? (count + 1) / 2 : -1;
    // Assigned last: the values may be the popup's own items.
    table.popup_items = shown;
    const Tpoint corner = table.grid ? table.grid->cell_screen_corner(table.cursor_col, table.cursor_row) : Tpoint{};
    const int chosen = ui().popup_menu(items, column_break, corner.x, corner.y);
    if (chosen >= 0 && chosen < table.popup_items.count())
        table.on_popup_command(chosen);
}

}  // namespace

// The two user-edit paths.

bool Tbase_table::edit_bool_cell(int value, int col, int row)
{
    const int old = get_cell_value(col, row);
    // Pushed even while a block command has undo recording off: the record
    // then repeats the text the command took, so restoring stays the same.
    if (get_column_type(col) == ft_bool)
        push_undo(old != 0 ? "Yes" : "No", col, row);
    else
        push_undo(get_carried_text(col, row), col, row);
    const bool result = set_cell_value(value, col, row);
    if (get_cell_value(col, row) != old)
        mark_modified();
    return result;
}

namespace {

// One edit of a cell: its old carried text recorded unless recording is off,
// the store, and the document marked modified when the cell changed (a new
// password under the same stars counts).
template <typename Store>
bool edit_cell(Tbase_table& table, int col, int row, Store store)
{
    const std::string old = table.get_carried_text(col, row);
    if (table.document && !table.document->undo_recording_off)
        table.push_undo(old, col, row);
    const bool result = store();
    if (table.get_carried_text(col, row) != old)
        table.mark_modified();
    return result;
}

}  // namespace

bool Tbase_table::edit_cell_text(std::string_view text, int col, int row)
{
    return edit_cell(*this, col, row, [&] { return set_cell_text(text, col, row); });
}

bool Tbase_table::edit_carried_text(std::string_view text, int col, int row)
{
    return edit_cell(*this, col, row, [&] { return set_carried_text(text, col, row); });
}

void Tbase_table::close_undo_group(std::string_view description)
{
    if (document)
        document->begin_undo_group(description);
}

void Tbase_table::mark_modified()
{
    if (document)
        document->set_modified(true);
}

void Tbase_table::commit_cell_editor()
{
    // The program writing the edit box itself is no typing.
    if (editor_updating)
        return;
    Tcell_editor_box* box = cell_editor_box();
    if (!box || !grid || !grid->is_visible() || grid->row() <= 0 || grid->row() > display_row_count)
        return;
    store_typed_text(Tedit_source::edit_box, box->text(), logical_column(grid->col()), display_order[grid->row() - 1]);
}

bool Tbase_table::store_typed_text(Tedit_source source, std::string_view text, int col, int row, bool finished)
{
    switch (source) {
    case Tedit_source::grid: {
        // What the cell's hooks change in other cells is part of the same step.
        const Tundo_step step(document, "Typing");
        const bool stored = edit_cell_text(text, col, row);
        on_cell_changed(col, row);
        on_cell_edit_done(col, row);
        return stored;
    }
    case Tedit_source::form: {
        // Leaving a field stores what the keystrokes already stored: no undo
        // step for that, but the table's hooks still run once.
        const bool changed = get_cell_text(col, row) != text;
        // What the field's hooks change in other cells is part of the same step.
        const Tundo_step step(document, "Typing");
        bool stored = true;
        if (changed) {
            Tscoped_flag typed(typing);
            stored = edit_cell_text(text, col, row);
        }
        if (!stored && get_column_type(col) == ft_int)
            ui().beep();
        Tbase_table& current = document && document->current_table ? *document->current_table : *this;
        if (finished) {
            current.on_cell_changed(col, row);
            current.on_cell_edit_done(col, row);
        }
        return stored;
    }
    case Tedit_source::edit_box: {
        bool stored = false;
        {
            Tscoped_flag typed(typing);
            Tscoped_flag frozen(editor_frozen);
            stored = edit_cell_text(text, col, row);
        }
        if (!stored && get_column_type(col) == ft_int)
            ui().beep();
        close_undo_group("Typing");
        show_row(row);
        return stored;
    }
    }
    return false;
}

std::optional<Tmodel_cell> Tbase_table::model_cell_at(int grid_col, int grid_row, int fixed_rows)
{
    if (grid_row < fixed_rows)
        return std::nullopt;
    const int row = model_row_at(grid_row);
    if (row < 0)
        return std::nullopt;
    return Tmodel_cell{logical_column(grid_col), row};
}

bool Tbase_table::takes_inplace_editor(int col, int row)
{
    const int type = get_column_type(col);
    const bool in_place = type == ft_string || (type == ft_int && !(get_column_flags(col) & cf_dropdown));
    return in_place && get_cell_lock(col, row) == lock_editable;
}

void Tbase_table::toggle_cell(int col, int row)
{
    edit_bool_cell(get_cell_value(col, row) == 0 ? 1 : 0, col, row);
    close_undo_group("Toggle");
    sync_cell_editor();
    show_row(row);
}

std::optional<std::string> Tbase_table::next_choice_by_letter(int col, int row, char32_t letter)
{
    vec<std::string> choices;
    get_choices(col, row, choices);
    const std::string text = get_cell_text(col, row);
    int now = -1;
    for (int i = 0; i < choices.count(); ++i) {
        if (choices[i] == text) {
            now = i;
            break;
        }
    }
    // From a value that is none of the choices, the search runs through the
    // list once from its start.
    const int total = choices.count();
    const int steps = now < 0 ? total : total - 1;
    for (int step = 1; step <= steps; ++step) {
        const int i = (now + step) % total;
        if (!begins_with_letter(choices[i], letter) || is_value_unavailable(col, row, i))
            continue;
        return choices[i];
    }
    return std::nullopt;
}

std::optional<std::string> Tbase_table::choice_for_typed_key(int col, int row, char32_t key)
{
    const std::uint32_t now = program_clock().tick_count_ms();
    Ttype_ahead& typed = type_ahead;
    // Unsigned, so a tick count that wrapped still measures the gap.
    if (typed.col != col || typed.row != row || now - typed.last_key_ms >= type_ahead_gap_ms)
        typed.keys.clear();
    typed.keys.push_back(key);
    typed.last_key_ms = now;
    typed.col = col;
    typed.row = row;
    const bool one_letter =
        std::all_of(typed.keys.begin(), typed.keys.end(), [key](char32_t k) { return k == key; });
    if (one_letter)
        return next_choice_by_letter(col, row, key);
    vec<std::string> choices;
    get_choices(col, row, choices);
    for (int i = 0; i < choices.count(); ++i)
        if (begins_with_letters(choices[i], typed.keys) && !is_value_unavailable(col, row, i))
            return choices[i];
    return std::nullopt;
}

// Clicks in the grid.

void Tbase_table::start_cell_edit(int display_col, int display_row, Tshift_state shift, bool clicked)
{
    if (display_row < 1)
        return;
    const int col = logical_column(display_col);
    const int row = display_order[display_row - 1];

    const Tclick_mark mark{current_col, current_row, previous_col, previous_row};
    const bool cursor_stayed = mark == last_click;
    last_click = mark;

    if (clicked && display_col == 0 && has_subrows(row)) {
        if (collapsed[row])
            expand_row(row);
        else
            collapse_rows(row, true);
        cursor_col = display_col;
        cursor_row = display_row;
        return;
    }

    const int type = get_column_type(col);
    const std::uint32_t flags = get_column_flags(col);
    const int lock = get_cell_lock(col, row);
    if (type == ft_string && (flags & cf_none)) {
        if (lock != lock_not_applicable)
            goto_related_table(col, row);
        return;
    }
    if (lock != lock_editable)
        return;

    const bool ctrl = (shift & shift_ctrl) != 0;
    const bool backwards = (shift & shift_shift) != 0;
    switch (type) {
    case ft_bool:
        if (clicked) {
            toggle_cell(col, row);
            repaint_current_cell(grid);
        }
        break;
    case ft_choice:
        if (clicked) {
            // The popup answers at once and its choice goes to the cursor
            // cell, so the cursor moves before the popup opens.
            cursor_col = display_col;
            cursor_row = display_row;
            if (!uses_click_editing() || cursor_stayed)
                show_choice_menu(col, row);
        } else if (ctrl && display_col == cursor_col && display_row == cursor_row) {
            vec<std::string> choices;
            get_column_choices(col, row, choices);
            const int count = choices.count();
            if (count == 0)
                break;
            const int index = find_text_index(get_cell_text(col, row), choices);
            // A text that is none of the choices steps to the first, or back to the last.
            const int next = backwards ? (index <= 0 ? count - 1 : index - 1) : (index + 1 >= count ? 0 : index + 1);
            edit_cell_text(choices[next], col, row);
            close_undo_group("Multichoice");
            repaint_current_cell(grid);
        }
        break;
    case ft_int:
        if (clicked && (flags & cf_dropdown)) {
            cursor_col = display_col;
            cursor_row = display_row;
            show_number_menu(col, row);
        }
        if (ctrl) {
            const int value = get_cell_value(col, row);
            if (backwards ? value == INT_MIN : value == INT_MAX)
                break;
            edit_bool_cell(backwards ? value - 1 : value + 1, col, row);
            close_undo_group("Incr/Decr");
            repaint_current_cell(grid);
        }
        break;
    default:
        // Text cells are edited in the grid's editor or the shared edit box.
        break;
    }
}

// Value popups.

void Tbase_table::show_choice_menu(int col, int row)
{
    vec<std::string> values;
    vec<std::string> captions;
    vec<std::string> notes;
    get_cell_choices(col, row, values, &captions, &notes);
    popup_is_values = true;
    show_value_menu(values, col, row, captions.empty() ? nullptr : &captions, &notes);
}

void Tbase_table::show_number_menu(int col, int row)
{
    const long long min = get_min_value(col, row);
    const long long max = get_max_value(col, row);
    // A column whose limit is huge would otherwise build a menu of tens of
    // thousands of items; the window keeps the cell's own value in reach.
    long long first = min;
    if (max - min >= max_number_menu_items) {
        const long long value = get_cell_value(col, row);
        first = std::clamp(value - max_number_menu_items / 2, min, max - max_number_menu_items + 1);
    }
    const long long last = std::min(max, first + max_number_menu_items - 1);
    vec<std::string> values;
    for (long long n = first; n <= last; ++n)
        if (is_value_unavailable(col, row, static_cast<int>(n)) == 0)
            values.push_back(int_to_text(n));
    popup_is_values = true;
    open_value_menu(*this, values, col, row, nullptr, nullptr, false);
}

void Tbase_table::show_value_menu(const vec<std::string>& values, int col, int row, const vec<std::string>* captions,
                                  const vec<std::string>* notes)
{
    open_value_menu(*this, values, col, row, captions, notes, true);
}

// Related tables.

void Tbase_table::goto_related_table(int col, int row)
{
    int related_row = -1;
    Tbase_table* related = get_related_row(col, row, related_row);
    if (!related) {
        ui().message_box("Sorry, no related table to show for this column", program_name, 0);
        return;
    }
    if (document && document->window)
        document->window->select_table_row(*related, std::max(related_row, 0));
}

}  // namespace zk46
