// Tabs, sub-rows under collapsible main rows, used rows, and the heights of
// grid rows that show multi-line texts.
#include "table/base_table.h"

#include "util/text_cursor.h"
#include "platform/window_view.h"

#include <algorithm>
#include <vector>

namespace zk46 {

namespace {

// Lines of the text in the open in-place editor; a lone line feed is one line.
int editor_line_count(std::string_view text)
{
    if (text == "\n")
        return 1;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Lines of a stored text: trailing CR LF pairs add none, nor does a final line feed.
int stored_line_count(std::string_view text)
{
    text = text.substr(0, static_cast<std::size_t>(strip_trailing_crlf(text)));
    if (text.empty())
        return 1;
    return 1 + static_cast<int>(std::count(text.begin(), text.end() - 1, '\n'));
}

}  // namespace

// Tabs.

void Tbase_table::select_tab(int tab, bool show)
{
    if (tab < 0 || tab >= get_tab_count())
        return;
    if (Twindow_view* window = window_view())
        window->select_tab(tab);
    set_tab(tab, show);
}

void Tbase_table::set_tab(int tab, bool show)
{
    if (tab == current_tab && !tabs_dirty)
        return;
    if (grid) {
        const Tgrid_block selection = grid->selection();
        grid->set_selection({selection.left, selection.top, selection.left, selection.top});
    }
    current_tab = tab;
    rebuild_display_order(false);
    if (grid && show)
        show_in_grid(false);
    set_sorted_or_filtered(false);
}

void Tbase_table::refresh()
{
    if (!grid)
        return;
    rebuild_display_order(false);
    set_sorted_or_filtered(false);
}

// Sub-rows.

void Tbase_table::drop_hidden_rows()
{
    keep_displayed_rows([this](int row) { return !is_row_hidden(row); });
    if (grid) {
        grid->set_row_count(display_row_count + 1);
        refresh_grid();
    }
}

void Tbase_table::collapse_rows(int row, bool keep_position)
{
    if (filling)
        return;
    const bool keep = keep_position && grid && model_row_at(grid->row()) >= 0;
    const int kept_col = keep ? current_model_column() : -1;
    const int kept_row = keep ? current_model_row() : -1;

    if (row == -1) {
        const int rows = get_row_count();
        for (int i = 0; i < rows; ++i)
            if (has_subrows(i))
                collapsed[i] = true;
    } else if (has_subrows(row)) {
        collapsed[row] = true;
    }
    drop_hidden_rows();

    // A collapsed sub-row is no longer shown: the cursor lands on the row before it.
    if (keep)
        goto_cell(kept_col, kept_row, false);
}

void Tbase_table::expand_row(int row)
{
    if (filling)
        return;
    collapse_rows(row, false);
    const int at = display_row_of(row) - 1;
    if (at < 0) {
        refresh_grid();
        return;
    }

    // A table counts the sub-rows of a main row only while it is collapsed.
    // They are the rows after the main row that are not hidden for another
    // reason (points a module lacks); none is taken from beyond the table.
    const int wanted = get_collapsed_subrow_count(row);
    collapsed[row] = false;
    const int rows = get_row_count();
    const int room = std::min(wanted, rows - display_row_count);
    std::vector<int> shown;
    shown.reserve(static_cast<std::size_t>(std::max(room, 0)));
    for (int sub = row + 1; sub < rows && static_cast<int>(shown.size()) < room; ++sub)
        if (!is_row_hidden(sub))
            shown.push_back(sub);
    const int added = static_cast<int>(shown.size());

    for (int i = display_row_count - 1; i > at; --i)
        display_order[i + added] = display_order[i];
    std::copy(shown.begin(), shown.end(), display_order.begin() + at + 1);
    set_display_row_count(display_row_count + added);

    if (grid) {
        grid->set_row_count(display_row_count + 1);
        refresh_grid();
    }
}

// Used rows.

void Tbase_table::show_used_rows()
{
    const bool keep = grid && model_row_at(grid->row()) >= 0;
    const int kept_col = keep ? current_model_column() : -1;
    const int kept_row = keep ? current_model_row() : -1;

    keep_displayed_rows([this](int row) { return row_has_data(row); });
    show_used_only = true;

    if (!grid)
        return;
    if (keep)
        goto_cell(kept_col, kept_row, false);
    show_in_grid(false);
}

// Row heights.

bool Tbase_table::fit_row_heights(int grid_row)
{
    if (!grid)
        return false;
    const int row = model_row_at(grid_row);
    if (row < 0)
        return false;
    Tgrid_view& g = *grid;
    const int line_height = g.text_height("ATREEVIEW");
    int height = scale_pixels(get_row_height(0), g.pixels_per_inch());
    const int cols = g.col_count();
    for (int k = 0; k < cols; ++k) {
        const int col = logical_column(k);
        if (!(get_column_flags(col) & cf_multiline))
            continue;
        const int lines = g.is_editing(k, grid_row) ? editor_line_count(g.editor_text())
                                                    : stored_line_count(get_cell_text(col, row));
        height = std::max(height, lines * line_height + 4);
    }
    if (g.row_height(grid_row) == height)
        return false;
    g.set_row_height(grid_row, height);
    return true;
}

bool Tbase_table::fit_rows_before_paint(int first_grid_row, int last_grid_row)
{
    if (!grid)
        return false;
    const int cols = grid->col_count();
    bool any_multiline = false;
    for (int k = 0; k < cols && !any_multiline; ++k)
        any_multiline = get_column_flags(logical_column(k)) & cf_multiline;
    if (!any_multiline)
        return false;
    bool changed = false;
    const int last = std::min(last_grid_row, display_row_count);
    for (int r = std::max(first_grid_row, 1); r <= last; ++r)
        changed |= fit_row_heights(r);
    return changed;
}

}  // namespace zk46
