// The block edits of the grid selection: Fill Down, Fill Series, Delete, and
// the row commands Insert Row Above and Delete Row.
#include "table/base_table.h"
#include "table/undo_step.h"

#include "util/int_text.h"
#include "util/scoped_flag.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "table/gendb.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace zk46 {

namespace {

std::size_t skip_non_digits(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && !is_ascii_digit(text[pos]))
        ++pos;
    return pos;
}

// A step that is no sensible increment (backwards, none, or a jump) counts one by one.
long long usable_step(long long step)
{
    return step < 1 || step > 10 ? 1 : step;
}

// A row of a locked profile: its cells are not editable and row commands leave it in place.
bool is_locked_profile_row(Tbase_table& table, int row)
{
    const int lock_col = table.get_lock_column();
    return lock_col >= 0 && !ignore_profile_locks && table.get_cell_value(lock_col, row) != 0;
}

// The model rows that a row command shifts: those of the grid rows from the
// current one to the last, without rows of a locked profile. Empty when the
// current row is itself locked.
std::vector<int> shifted_rows(Tbase_table& table)
{
    std::vector<int> rows;
    const int first = table.grid->row();
    const int last = std::min(table.grid->row_count() - 1, table.get_display_row_count());
    if (first < 1 || first > last || is_locked_profile_row(table, table.display_order[first - 1]))
        return rows;
    rows.reserve(static_cast<std::size_t>(last - first + 1));
    for (int r = first; r <= last; ++r) {
        const int row = table.display_order[r - 1];
        if (!is_locked_profile_row(table, row))
            rows.push_back(row);
    }
    return rows;
}

// Moves the texts of the shifted rows one row down (Insert Row Above) or up
// (Delete Row) in every column right of the key columns; the row left over
// is emptied. Cells that are not editable and the lock column stay.
void shift_rows(Tbase_table& table, bool down, std::string_view description)
{
    if (!table.grid)
        return;
    const std::vector<int> rows = shifted_rows(table);
    const int count = static_cast<int>(rows.size());
    const int lock_col = table.get_lock_column();
    const int first_col = table.grid->fixed_cols();
    const int last_col = table.grid->col_count() - 1;
    bool changed = false;
    // Against the direction of the shift, so each row still holds its own
    // text when its neighbour takes it.
    for (int n = 0; n < count; ++n) {
        const int i = down ? count - 1 - n : n;
        const int source = down ? i - 1 : i + 1;
        const int row = rows[static_cast<std::size_t>(i)];
        for (int k = first_col; k <= last_col; ++k) {
            const int col = table.logical_column(k);
            if (col == lock_col || table.get_cell_lock(col, row) != lock_editable)
                continue;
            const std::string text = source >= 0 && source < count
                                         ? table.get_carried_text(col, rows[static_cast<std::size_t>(source)])
                                         : std::string();
            table.push_undo(table.get_carried_text(col, row), col, row);
            table.set_carried_text(text, col, row);
            changed = true;
        }
    }
    if (!changed)
        return;
    table.close_undo_group(description);
    table.mark_modified();
    table.refresh_grid();
}

// The frame of both fills: the selection recorded for undo under the
// description, then each selected column but the lock column handed to
// fill_column (column, first and last display row) with recording off and
// sub-rows held still; fill_column returns false to end the whole fill.
template <typename Fill_column>
void run_fill(Tbase_table& table, std::string_view description, Fill_column fill_column)
{
    if (!table.can_delete_rows() || !table.grid)
        return;
    Tbusy_cursor busy;
    table.record_selection_undo(description);
    bool spare = false;
    Tscoped_flag recording_off(undo_recording_off_flag(table.document, spare));
    Tscoped_flag fill_guard(table.filling);

    const Tgrid_block selection = table.grid->selection();
    const int lock_col = table.get_lock_column();
    const int first_row = std::max(selection.top, 1);
    const int last_row = std::min(selection.bottom, table.get_display_row_count());
    for (int k = selection.left; k <= selection.right && first_row <= last_row; ++k) {
        const int col = table.logical_column(k);
        if (col != lock_col && !fill_column(col, first_row, last_row))
            break;
    }
    table.sync_cell_editor();
    table.refresh_grid();
}

}  // namespace

void Tbase_table::fill_down()
{
    run_fill(*this, "Fill", [this](int col, int first_row, int last_row) {
        const std::string text = get_carried_text(col, display_order[first_row - 1]);
        for (int r = first_row + 1; r <= last_row; ++r) {
            const int row = display_order[r - 1];
            if (get_cell_lock(col, row) == lock_editable)
                edit_carried_text(text, col, row);
        }
        return true;
    });
}

void Tbase_table::fill_series()
{
    // A password has no number to count on, and its stars are no text to count from.
    if (grid) {
        const Tgrid_block selection = grid->selection();
        for (int k = selection.left; k <= selection.right; ++k) {
            if (get_column_flags(logical_column(k)) & cf_password) {
                show_error("Passwords cannot be filled as a series");
                return;
            }
        }
    }
    std::string text;
    run_fill(*this, "Fill series", [this, &text](int col, int first_row, int last_row) {
        const int type = get_column_type(col);
        if ((type != ft_int && type != ft_string) || first_row >= last_row)
            return true;
        const std::string seed_text = get_cell_text(col, display_order[first_row - 1]);
        const std::string step_text = get_cell_text(col, display_order[first_row]);

        if (get_column_flags(col) & cf_reference) {
            // Sub-points count through the column's linear numbers, in the
            // seed's number of parts; a seed or step that is no sub-point ends
            // the whole fill.
            const Tcell_item seed = parse_list_item(col, seed_text);
            if (!is_subpoint_valid(col, seed, nullptr))
                return false;
            const std::optional<long long> a = subpoint_to_number(col, seed);
            if (!a)
                return false;
            const Tcell_item second = parse_list_item(col, step_text);
            std::optional<long long> b;
            if (second.is_blank())
                b = *a < LLONG_MAX ? std::optional<long long>(*a + 1) : std::nullopt;
            else if (is_subpoint_valid(col, second, nullptr))
                b = subpoint_to_number(col, second);
            if (!b)
                return false;
            const long long step = usable_step(*b - *a);
            const int parts = static_cast<int>(seed.numbers.size());
            long long x = *a;
            for (int r = first_row + 1; r <= last_row; ++r) {
                // The series ends before a number that the column cannot write.
                if (x > LLONG_MAX - step)
                    break;
                x += step;
                const int row = display_order[r - 1];
                if (get_cell_lock(col, row) != lock_editable)
                    continue;
                const std::optional<Tcell_item> item = number_to_subpoint(col, seed.prefix, parts, x);
                if (!item)
                    break;
                edit_cell_text(format_list_item(col, *item), col, row);
            }
            return true;
        }

        // "Zone 1" is the prefix "Zone ", the number 1 and an empty suffix.
        std::size_t pos = skip_non_digits(seed_text, 0);
        const std::string_view prefix = std::string_view(seed_text).substr(0, pos);
        const int a = read_digit_run(seed_text, pos);
        const std::string_view suffix = std::string_view(seed_text).substr(pos);
        const std::string_view step_digits = std::string_view(step_text).substr(skip_non_digits(step_text, 0));
        const int b = whole_text_to_int(step_digits).value_or(0);
        const long long step = usable_step(static_cast<long long>(b) - a);
        long long x = a;
        for (int r = first_row + 1; r <= last_row; ++r) {
            x += step;
            // Numbers of cells are 32-bit: the series ends before it would wrap.
            if (x > INT_MAX)
                break;
            const int row = display_order[r - 1];
            if (get_cell_lock(col, row) != lock_editable)
                continue;
            text.assign(prefix);
            append_int(text, x);
            text.append(suffix);
            edit_cell_text(text, col, row);
        }
        return true;
    });
}

void Tbase_table::delete_selection()
{
    if (!grid || grid->row() < 1)
        return;
    // What clearing a cell changes in others belongs to the same step.
    const Tundo_step step(document, "Delete");
    record_selection_undo("Delete");
    bool spare = false;
    Tscoped_flag recording_off(undo_recording_off_flag(document, spare));

    const Tgrid_block selection = grid->selection();
    const int lock_col = get_lock_column();
    // Clearing a cell can open or close sub-rows and so move the display
    // order; the rows are taken as they were selected, which are the rows
    // whose texts the undo group holds.
    std::vector<int> rows;
    for (int r = std::max(selection.top, 1); r <= std::min(selection.bottom, get_display_row_count()); ++r)
        rows.push_back(display_order[r - 1]);
    for (int k = selection.left; k <= selection.right; ++k) {
        const int col = logical_column(k);
        if (col == lock_col)
            continue;
        for (const int row : rows)
            clear_cell(col, row);
    }
    sync_cell_editor();
    refresh_grid();
}

void Tbase_table::insert_row()
{
    shift_rows(*this, true, "Insert Row");
}

void Tbase_table::delete_row()
{
    shift_rows(*this, false, "Delete Row");
}

}  // namespace zk46
