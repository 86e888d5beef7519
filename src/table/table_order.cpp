// The grid's popup menu, and the display order that sorting, filtering and
// showing all rows rearrange without touching the stored rows; also the
// user's column widths and column moves.
#include "table/base_table.h"

#include "util/int_text.h"
#include "util/scoped_value.h"
#include "util/text_case.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/gendb.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zk46 {

namespace {

// Not-applicable number cells sort after every real value.
constexpr int not_applicable_sort_value = 9999999;

// A popup command: its caption and what it runs.
struct Tpopup_command {
    // Also the lookup key: on_popup_command finds the command by this exact text, so a caption
    // changed here must change in the menus too.
    std::string_view caption;
    void (*run)(Tbase_table& table);
};

constexpr Tpopup_command popup_commands[] = {
    {"Sort Ascending", [](Tbase_table& table) { table.sort_rows(false); }},
    {"Sort Descending", [](Tbase_table& table) { table.sort_rows(true); }},
    {"Filter...", [](Tbase_table& table) { table.filter_dialog(); }},
    {"Find",
     [](Tbase_table& table) {
         if (Twindow_view* window = table.window_view())
             window->open_find_dialog();
     }},
    {"Copy", [](Tbase_table& table) { table.copy_selection(false); }},
    {"Paste", [](Tbase_table& table) { table.paste(); }},
    {"Fill Down", [](Tbase_table& table) { table.fill_down(); }},
    {"Fill Series", [](Tbase_table& table) { table.fill_series(); }},
    {"Delete", [](Tbase_table& table) { table.delete_selection(); }},
    {"Insert Row Above", [](Tbase_table& table) { table.insert_row(); }},
    {"Delete Row", [](Tbase_table& table) { table.delete_row(); }},
};

// Each caption must also stand in popup_commands, or choosing it runs nothing.
constexpr std::array<std::string_view, 4> header_popup = {"Sort Ascending", "Sort Descending", "Filter...", "Find"};

// All four edges belong to the block, so a single cell has left equal to right and top equal to
// bottom.
bool block_contains(const Tgrid_block& block, int col, int row)
{
    return col >= block.left && col <= block.right && row >= block.top && row <= block.bottom;
}

}  // namespace

// The popup menu.

void Tbase_table::build_popup_menu(int display_col, int display_row, Tshift_state shift)
{
    // A click outside the selection moves the selection to that cell first, unless it counts as a
    // header click; a click inside keeps the selection, so that commands can act on the whole
    // block. Without a grid no click counts as a header click.
    bool header_like = false;
    if (grid) {
        const Tgrid_block selection = grid->selection();
        if (!block_contains(selection, display_col, display_row)) {
            const int col = logical_column(display_col);
            // Key cells count as headers as well as the top row, so a click on them offers only
            // sorting, filtering and finding and leaves the selection alone.
            header_like = display_row <= 0 || get_cell_lock(col, 0) == lock_key || (get_column_flags(col) & cf_key);
            if (!header_like) {
                grid->set_col(display_col);
                grid->set_row(display_row);
                grid->set_selection({display_col, display_row, display_col, display_row});
                select_cell(display_col, display_row);
            }
        }
    }
    // Kept as display positions for the command chosen later: on_popup_command, sort_rows and
    // filter_dialog turn them into the stored column or row when they run.
    cursor_col = display_col;
    cursor_row = display_row;
    popup_is_values = false;
    popup_is_custom = false;
    popup_items.clear();

    // The item list ends with a null pointer. A table with items of its own shows no menu at all
    // for a header click or a selection of several rows, since the standard items are not used in
    // its place.
    if (const char* const* items = add_popup_items(display_col, display_row)) {
        const bool several_rows = grid && grid->selection().bottom > grid->selection().top;
        if (!header_like && !several_rows) {
            for (; *items; ++items)
                popup_items.emplace_back(*items);
            // Sends the choice to on_custom_popup_command, even if a caption equals a standard
            // one.
            popup_is_custom = true;
        }
    } else if (header_like) {
        popup_items.assign(header_popup.begin(), header_popup.end());
    } else {
        // Texts of password columns are not offered for copying.
        if (!(get_column_flags(logical_column(display_col)) & cf_password))
            popup_items.emplace_back("Copy");
        popup_items.emplace_back("Paste");
        popup_items.emplace_back("Delete");
        popup_items.emplace_back("Filter...");
        popup_items.emplace_back("Find");
        if (can_insert_rows()) {
            popup_items.emplace_back("Insert Row Above");
            popup_items.emplace_back("Delete Row");
        }
        if (can_delete_rows()) {
            popup_items.emplace_back("Fill Down");
            popup_items.emplace_back("Fill Series");
        }
    }
    if (!popup_items.empty())
        show_value_menu(popup_items, -1, -1, nullptr, nullptr);
}

void Tbase_table::on_popup_command(int index)
{
    // A copy, so the caption stays valid if popup_items is refilled while the command runs.
    const std::string caption = popup_items[index];
    // In a menu of values the caption is no command but the new text of the cell, closed as an
    // undo group of its own.
    if (popup_is_values) {
        edit_cell_text(caption, logical_column(cursor_col), model_row_at(cursor_row));
        close_undo_group("Multichoice");
        refresh_grid();
        sync_cell_editor();
        return;
    }
    if (popup_is_custom) {
        on_custom_popup_command(logical_column(cursor_col), model_row_at(cursor_row), caption);
    } else {
        const auto command = std::find_if(std::begin(popup_commands), std::end(popup_commands),
                                          [&](const Tpopup_command& c) { return c.caption == caption; });
        if (command != std::end(popup_commands))
            command->run(*this);
    }
    sync_cell_editor();
    refresh_grid();
}

// Sorting.

namespace {

// Column types in neither this group nor sorts_as_value compare as equal, so sorting by them
// leaves the order as it is.
bool sorts_as_text(int type)
{
    return type == ft_choice || type == ft_string;
}

bool sorts_as_value(int type)
{
    return type == ft_int || type == ft_bool;
}

// Texts compare upper-cased, byte by byte as unsigned; not-applicable cells are empty.
std::string text_sort_key(Tbase_table& table, int col, int row)
{
    std::string key =
        table.get_cell_lock(col, row) == lock_not_applicable ? std::string() : table.get_cell_text(col, row);
    for (char& c : key)
        c = ascii_upper(c);
    return key;
}

int value_sort_key(Tbase_table& table, int col, int row)
{
    return table.get_cell_lock(col, row) == lock_not_applicable ? not_applicable_sort_value
                                                                : table.get_cell_value(col, row);
}

// Empty cells sort after every text, also after texts beyond ASCII.
int compare_text_keys(std::string_view a, std::string_view b)
{
    // An empty key against "A" gives 1, and two empty keys give 0. A descending sort turns the
    // sign round, which brings the empty cells to the top.
    if (a.empty() || b.empty())
        return static_cast<int>(a.empty()) - static_cast<int>(b.empty());
    const int order = a.compare(b);
    return (order > 0) - (order < 0);
}

int compare_value_keys(int a, int b)
{
    // Compared rather than subtracted, since the difference of two ints can overflow.
    return (a > b) - (a < b);
}

}  // namespace

// Sorts the displayed rows by the column under the cursor. Only display_order changes; its entries
// are stored row numbers, which also index the key arrays.
void Tbase_table::sort_rows(bool descending)
{
    // With fewer than two rows there is nothing to order, and the table is not marked as sorted.
    if (display_row_count < 2)
        return;
    set_sorted_or_filtered(true);
    const int col = logical_column(cursor_col);
    {
        // Each row's key is read once, not once per comparison: 600 rows take
        // about 6,000 comparisons.
        Tscoped_value<int> sorting(sort_column, col);
        // While sort_column equals col, compare_rows reads the prepared keys, so they must all be
        // filled before the sort starts.
        const int type = get_column_type(col);
        // Sized by all stored rows, not just the displayed ones, because the keys are indexed by
        // stored row; slots of rows not displayed are never read.
        const auto rows = static_cast<std::size_t>(get_row_count());
        if (sorts_as_text(type))
            sort_texts.resize(rows);
        else if (sorts_as_value(type))
            sort_values.resize(rows);
        for (int i = 0; i < display_row_count; ++i) {
            const int row = display_order[i];
            if (sorts_as_text(type))
                sort_texts[row] = text_sort_key(*this, col, row);
            else if (sorts_as_value(type))
                sort_values[row] = value_sort_key(*this, col, row);
        }
        // Rows with equal keys keep their previous order, so sorting by one column and then
        // another leaves the first as the tie-breaker. Descending swaps the test instead of
        // reversing the result, which keeps this true both ways.
        std::stable_sort(display_order.begin(), display_order.begin() + display_row_count, [&](int a, int b) {
            const int order = compare_rows(a, b, col);
            return descending ? order > 0 : order < 0;
        });
        sort_texts.clear();
    }
    show_in_grid(false);
}

// Takes stored rows, not display rows. The prepared keys are used only for the column being
// sorted; for others the cells are read on the spot, with the same result.
int Tbase_table::compare_rows(int row_a, int row_b, int col)
{
    const int type = get_column_type(col);
    const bool keyed = col == sort_column;
    if (sorts_as_text(type)) {
        if (keyed)
            return compare_text_keys(sort_texts[row_a], sort_texts[row_b]);
        return compare_text_keys(text_sort_key(*this, col, row_a), text_sort_key(*this, col, row_b));
    }
    if (sorts_as_value(type)) {
        if (keyed)
            return compare_value_keys(sort_values[row_a], sort_values[row_b]);
        return compare_value_keys(value_sort_key(*this, col, row_a), value_sort_key(*this, col, row_b));
    }
    return 0;
}

// Filtering.

void Tbase_table::filter_rows(std::string_view text, bool invert, int col)
{
    const int type = get_column_type(col);
    // In key columns a not-applicable cell is compared by its real content; elsewhere it counts as
    // an empty text or 0.
    const bool not_applicable_empty = !(get_column_flags(col) & cf_key);
    const auto shown_as_empty = [&](int row) {
        return not_applicable_empty && get_cell_lock(col, row) == lock_not_applicable;
    };

    if (type == ft_string || type == ft_choice) {
        // A trailing '*' asks for a match at the beginning: "gun*" finds "Gunner". A lone '*' is
        // too short for that and is compared literally.
        const bool prefix = text.size() > 1 && text.back() == '*';
        const std::string_view pattern = prefix ? text.substr(0, text.size() - 1) : text;
        keep_displayed_rows([&](int row) {
            const std::string cell = shown_as_empty(row) ? std::string() : get_cell_text(col, row);
            const bool match = prefix ? begins_ignoring_case(cell, pattern) : equal_ignoring_case(cell, pattern);
            // True keeps the row: with invert set, those that do not match stay.
            return match != invert;
        });
    } else {
        // For a bool column "Yes" in any case means 1 and other text 0. For numbers, text that is
        // not wholly a number counts as 0.
        const int wanted = type == ft_bool ? (equal_ignoring_case(text, "Yes") ? 1 : 0)
                                           : whole_text_to_int(text).value_or(0);
        keep_displayed_rows([&](int row) {
            int value = shown_as_empty(row) ? 0 : get_cell_value(col, row);
            // Any non-zero value counts as true, so a stored 2 also matches "Yes".
            if (type == ft_bool)
                value = value != 0;
            return (value == wanted) != invert;
        });
    }
    set_sorted_or_filtered(true);
}

void Tbase_table::filter_dialog()
{
    const int col = logical_column(cursor_col);
    std::string text;
    const int row = model_row_at(cursor_row);
    // The dialog starts with the text of the cell under the cursor, or empty where there is no row
    // or the cell is not applicable.
    if (row >= 0 && get_cell_lock(col, row) != lock_not_applicable)
        text = get_cell_text(col, row);
    bool hide = false;
    // Cancelling leaves the displayed rows and the sorted-or-filtered mark unchanged.
    if (!ui().row_filter("Filter details", "Rows where " + get_column_name(col) + " matches...", text, hide))
        return;
    filter_rows(text, hide, col);
    show_in_grid(false);
}

// The display order.

void Tbase_table::show_all_rows()
{
    show_used_only = false;
    int col = -1;
    int row = -1;
    // The position is taken as stored row and column before the rebuild, because the same display
    // row may show another stored row afterwards: under a filter, display row 1 may be stored row
    // 7.
    if (grid && model_row_at(grid->row()) >= 0) {
        col = current_model_column();
        row = current_model_row();
    }
    rebuild_display_order(true);
    if (grid) {
        if (row >= 0)
            goto_cell(col, row, true);
        show_in_grid(false);
    }
    set_sorted_or_filtered(false);
}

// Lists the visible rows in stored order, which undoes any sort or filter. Collapsed rows are
// opened only when reset_collapsed is set; otherwise existing rows keep their state and added ones
// start open.
void Tbase_table::rebuild_display_order(bool reset_collapsed)
{
    const int rows = get_row_count();
    // Room for every stored row, though only the first display_row_count entries are in use.
    display_order.resize(static_cast<std::size_t>(std::max(rows, 0)));
    collapsed.resize(static_cast<std::size_t>(std::max(rows, 0)), false);
    if (reset_collapsed)
        for (int i = 0; i < rows; ++i)
            collapsed[i] = false;
    const Trow_span tab_rows = get_tab_rows(current_tab);
    // The tab's span excludes its end and is clamped to the table: a span of 3 to 50 in a table of
    // 10 rows covers 3 to 9.
    const int first = std::max(tab_rows.first, 0);
    const int end = std::min(tab_rows.end, rows);
    int shown = 0;
    // Rows that pass every test close up without gaps: if 1 and 3 of five rows are hidden, the
    // order is 0, 2, 4 and the count 3.
    for (int i = first; i < end; ++i) {
        if (is_row_in_view(i) && !is_row_hidden(i) && is_in_tab(current_tab, i) &&
            (!show_used_only || row_has_data(i)))
            display_order[shown++] = i;
    }
    set_display_row_count(shown);
}

void Tbase_table::set_sorted_or_filtered(bool value)
{
    // The document is told on each call, also when the value stays the same.
    sorted_or_filtered = value;
    if (document)
        document->file_name_changed();
}

// Column widths and moves.

void Tbase_table::save_column_widths()
{
    if (!grid || !grid->is_visible())
        return;
    top_row = grid->top_row();
    const int cols = grid->col_count();
    // Stored under the stored column, not the display position, so a width still belongs to its
    // column after move_column.
    for (int k = 0; k < cols; ++k)
        user_widths[logical_column(k)] = grid->col_width(k);
}

void Tbase_table::reset_column_widths()
{
    std::fill(user_widths.begin(), user_widths.end(), 0);
}

// Both arguments are display positions. Key columns neither move nor give up their place to
// another column.
void Tbase_table::move_column(int from, int to)
{
    const int moved = column_order[from];
    if (get_cell_lock(moved, 0) == lock_key || get_cell_lock(logical_column(to), 0) == lock_key)
        return;
    // Erasing first makes to the final position in either direction: in A B C D, moving 0 to 2
    // gives B C A D, and moving 3 to 1 gives A D B C.
    column_order.erase(column_order.begin() + from);
    column_order.insert(column_order.begin() + to, moved);
    // The column stays the current one: the next move takes it on.
    cursor_col = to;
    current_col = to;
    // The widths are touched only when the grid has both positions.
    if (grid && std::max(from, to) < grid->col_count()) {
        grid->set_col(to);
        const int from_width = grid->col_width(from);
        grid->set_col_width(from, grid->col_width(to));
        grid->set_col_width(to, from_width);
    }
    sync_cell_editor();
    refresh_grid();
}

}  // namespace zk46
