// How a table lays itself out in its grid, keeps the grid's position,
// mirrors the current cell in the shared edit box and paints its cells.
#include "table/base_table.h"

#include "util/app_flags.h"
#include "platform/exception.h"
#include "util/scoped_flag.h"
#include "platform/canvas.h"
#include "platform/cell_editor_box.h"
#include "platform/window_view.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "table/heading_font.h"

#include <algorithm>

namespace zk46 {

// Raised while the code below sizes the grid or moves its cursor, to tell such changes from the
// user's own.
bool grid_positioning = false;
// Raised while the shared edit box is filled from a cell, so that the change can be told from
// typing.
bool editor_updating = false;
// While this is set, set_cell_editor_text leaves the box's text alone. show_cell_in_editor still
// adjusts its mask and read-only state.
bool editor_frozen = false;

namespace {

// Width of the grid's lines between cells.
constexpr int grid_line_width = 1;

// Header height in hundredths of the header unit, without and with a band of group headings.
constexpr int header_percent = 150;
constexpr int grouped_header_percent = 200;

// Stretching spreads the default widths over about 600 pixels, within 100 % .. 300 %.
constexpr int stretch_target = 60000;
constexpr int stretch_min_percent = 100;
constexpr int stretch_max_percent = 300;

// The header cell's text starts this far in from its left edge, and keeps
// this much room below its last line.
constexpr int heading_text_inset = 2;
constexpr int heading_bottom_margin = 2;

// Columns left of this one may still be key columns the cursor passes over.
constexpr int last_key_cursor_col = 4;

// One U+25CF (black circle) per character of a password.
constexpr std::string_view password_circle = "\xE2\x97\x8F";

// dt_no_prefix makes an ampersand in the data appear as itself instead of underlining the next
// letter. Word breaking is left to the callers, because multi-line columns go without it.
constexpr unsigned cell_text_flags = dt_end_ellipsis | dt_no_prefix | dt_edit_control;

}  // namespace

void set_cell_editor_text(std::string_view text)
{
    Tcell_editor_box* box = cell_editor_box();
    if (!box || editor_frozen)
        return;
    Tscoped_flag updating(editor_updating);
    // The box gets the first line with its line feed kept: "ab", line feed, "cd" becomes "ab" and
    // the line feed.
    const std::size_t line_feed = text.find('\n');
    box->set_text(line_feed == std::string_view::npos ? text : text.substr(0, line_feed + 1));
}

void repaint_grid_row(Tgrid_view& grid, int display_row)
{
    // A negative column means that nothing is visible to repaint. The block starts at column 0 so
    // that the fixed columns are included when the grid is scrolled sideways.
    const int last = grid.last_visible_col();
    if (last < 0)
        return;
    grid.invalidate_block({0, display_row, last, display_row});
}

// Layout.

bool Tbase_table::is_tab_visible(int col)
{
    return is_tab_enabled(col) && (advanced_mode || is_tab_shown_in_basic_mode(col));
}

Twindow_view* Tbase_table::window_view()
{
    return document ? document->window : nullptr;
}

// Display rows count from 1 because grid row 0 is the header, while display_order counts from 0.
// The header and rows past the end give -1, which callers must test before using the result as a
// model row.
int Tbase_table::model_row_at(int display_row)
{
    if (display_row < 1 || display_row > display_row_count)
        return -1;
    return display_order[display_row - 1];
}

// The search is linear over the shown rows. 0 means the row is hidden; it is also the header's
// number, so it must not be used as a data row.
int Tbase_table::display_row_of(int row)
{
    for (int r = 0; r < display_row_count; ++r)
        if (display_order[r] == row)
            return r + 1;
    return 0;
}

bool Tbase_table::is_form_view_shown()
{
    const Twindow_view* window = window_view();
    return window && window->is_form_view_shown();
}

namespace {

// The tab bar follows the table's tabs; captions are rebuilt only when they changed.
void show_tabs(Tbase_table& table, Twindow_view& window, int pixels_per_inch)
{
    constexpr int plain_tab_width = 30;
    if (table.columns.empty())
        window.set_tab_width(scale_pixels(plain_tab_width, pixels_per_inch));
    const int count = table.get_tab_count();
    if (count == 0) {
        window.hide_tabs();
        return;
    }
    std::vector<std::string> captions;
    captions.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        captions.push_back(table.get_tab_caption(i));
    // Tabs are left alone only if they are showing, not marked dirty and carry the same captions.
    // Otherwise they are replaced and the current tab is selected again, as the new set knows
    // nothing of it.
    if (window.tabs_shown() && !table.tabs_dirty && window.tab_captions() == captions)
        return;
    window.set_tabs(captions);
    table.select_tab(table.current_tab, false);
    table.tabs_dirty = false;
}

// The first `shown` entries of column_order become the shown columns, unless
// they already are (in whatever order the user moved them to). The other
// columns follow in model order, so the order always names every column once.
void arrange_columns(Tbase_table& table, int shown)
{
    // shown must be the number of visible columns. Then that many distinct visible entries at the
    // front are the whole visible set, and the user's order can stay. With columns 0 to 3 and
    // column 1 hidden, the order 2, 0, 3, 1 is kept, while 0, 1, 2, 3 fails at its second entry
    // and is rebuilt as 0, 2, 3, 1.
    const int cols = table.get_column_count();
    vec<int>& order = table.column_order;
    order.resize(static_cast<std::size_t>(cols));
    std::vector<bool> seen(static_cast<std::size_t>(cols), false);
    bool kept = true;
    for (int k = 0; k < shown && kept; ++k) {
        // The range is tested first because c then indexes seen, and resizing can leave entries
        // that name no column.
        const int c = order[k];
        kept = c >= 0 && c < cols && !seen[static_cast<std::size_t>(c)] && table.is_tab_visible(c);
        if (kept)
            seen[static_cast<std::size_t>(c)] = true;
    }
    if (kept)
        return;
    int k = 0;
    for (int c = 0; c < cols; ++c)
        if (table.is_tab_visible(c))
            order[k++] = c;
    for (int c = 0; c < cols; ++c)
        if (!table.is_tab_visible(c))
            order[k++] = c;
}

}  // namespace

// The steps build on each other: rows and columns are counted first, then widths are set, then the
// header height that depends on them, and last the cursor. default_widths ignores the user's
// widths for this layout but does not erase them.
void Tbase_table::show_in_grid(bool default_widths)
{
    if (!grid)
        return;
    Tgrid_view& g = *grid;
    const int ppi = g.pixels_per_inch();
    Twindow_view* window = window_view();
    // Besides avoiding flicker, a hidden grid makes restore_cursor skip its repainting and focus,
    // which are dealt with at the end here.
    g.set_visible(false);
    if (window)
        show_tabs(*this, *window, ppi);

    {
        Tscoped_flag positioning(grid_positioning);
        // A negative count means the display rows have not been worked out, and the number of
        // model rows is used.
        if (display_row_count < 0)
            display_row_count = get_row_count();
        // One row is added for the header. With no data the header is the only row and is not
        // fixed.
        g.set_row_count(display_row_count + 1);
        g.set_fixed_rows(display_row_count > 0 ? 1 : 0);

        const int cols = get_column_count();
        // Hidden columns count too, so the band for group headings does not come and go with the
        // visible tabs.
        has_groups = false;
        int shown = 0;
        for (int c = 0; c < cols; ++c) {
            const char* heading = get_group_heading(c);
            if (heading && *heading)
                has_groups = true;
            if (is_tab_visible(c))
                ++shown;
        }
        arrange_columns(*this, shown);
        // When no column is visible the grid takes them all rather than none; arrange_columns has
        // then left the order as it was.
        g.set_col_count(shown > 0 ? shown : cols);

        g.set_default_row_height(scale_pixels(get_row_height(0), ppi));
        group_band_height = scale_pixels(get_row_height(1), ppi) / 2;

        // Only the unbroken run of key columns at the start of the model is fixed. With three key
        // columns in a grid of three, two are fixed so that one can scroll.
        int fixed = 0;
        while (fixed < cols && (column_info(fixed).flags & cf_key))
            ++fixed;
        // A grid keeps at least one column that scrolls.
        g.set_fixed_cols(std::max(0, std::min(fixed, g.col_count() - 1)));
    }

    const int grid_cols = g.col_count();
    long long total = 0;
    for (int k = 0; k < grid_cols; ++k) {
        const int c = logical_column(k);
        total += (user_widths[c] != 0 && !default_widths) ? user_widths[c] : get_column_width(c);
    }
    // Widths adding up to 400 give 60000 / 400 = 150 percent. A total of 800 gives 75, raised to
    // 100, and a total of 100 gives 600, cut to 300. The test for a positive total also avoids a
    // division by zero.
    int percent = stretch_min_percent;
    if (stretch_columns() && total > 0)
        percent = static_cast<int>(std::clamp(stretch_target / total, static_cast<long long>(stretch_min_percent),
                                              static_cast<long long>(stretch_max_percent)));
    // A width set by the user is applied as it stands, neither stretched nor scaled. Default
    // widths get both.
    for (int k = 0; k < grid_cols; ++k) {
        const int c = logical_column(k);
        const bool user = user_widths[c] != 0 && !default_widths;
        g.set_col_width(k, user ? user_widths[c] : scale_pixels(get_column_width(c) * percent / 100, ppi));
    }
    // Headings wrap at the column widths, so the height can be found only after those are set.
    fit_header_height();

    // The cursor is shown with this table's own widths, scrolled the least
    // from the first column: where the grid stood for the table before says
    // nothing here.
    g.scroll_into_view(g.fixed_cols(), -1);
    // In an empty table both limits are 1, which keeps the clamp valid.
    top_row = std::clamp(top_row, 1, std::max(1, display_row_count));
    restore_cursor();
    // The position is read back from the grid, because restore_cursor may have moved the wanted
    // cell to one the grid can show.
    current_col = g.col();
    current_row = g.row();

    sync_cell_editor();
    g.set_visible(true);
    if (window && window->is_visible())
        g.set_focus();
    const bool form_view = is_form_view_shown();
    // form_view is true only when there is a window, so the pointer needs no test here.
    if (form_view)
        window->refresh_form_view();
    if (window) {
        // In form view all four row commands are switched off, whatever the table allows.
        const bool rows = can_insert_rows() && !form_view;
        const bool fills = can_delete_rows() && !form_view;
        window->enable_command(Twindow_command::insert_row, rows);
        window->enable_command(Twindow_command::delete_row, rows);
        window->enable_command(Twindow_command::fill_down, fills);
        window->enable_command(Twindow_command::fill_series, fills);
    }
}

void Tbase_table::fit_header_height()
{
    if (!grid)
        return;
    Tgrid_view& g = *grid;
    Tscoped_flag positioning(grid_positioning);
    const int ppi = g.pixels_per_inch();
    const int percent = has_groups ? grouped_header_percent : header_percent;
    // With a header unit of 20 and no scaling this is 150 * 20 / 100 = 30, or 40 with group
    // headings. Dividing last keeps the rounding error small.
    int height = scale_pixels(percent * get_row_height(1), ppi) / 100;
    // A long heading takes as many lines as it needs: none is cut short.
    if (!columns.empty()) {
        const int band = has_groups ? group_band_height : 0;
        for (int k = 0; k < g.col_count(); ++k) {
            const std::string name = get_column_name(logical_column(k));
            // The measured width leaves out the text's inset, so lines break much as they do when
            // painted. A heading that needs more room than the basic height raises the whole
            // header, with the group band counted on top.
            const int text = g.heading_height(name, g.col_width(k) - heading_text_inset);
            if (text > 0)
                height = std::max(height, band + text + heading_bottom_margin);
        }
    }
    g.set_row_height(0, height);
}

// Position.

void Tbase_table::restore_cursor()
{
    if (!grid)
        return;
    Tgrid_view& g = *grid;
    {
        Tscoped_flag positioning(grid_positioning);
        // Position 0 is the header row and a negative column is no column, so both are lifted to
        // the first usable cell.
        cursor_row = std::max(cursor_row, 1);
        cursor_col = std::max(cursor_col, 0);
        const int cols = get_column_count();
        // With key columns at positions 0 and 1, a cursor at 0 moves on to 2. It stops at the last
        // column even if that is a key, and a cursor already right of position 4 is left where it
        // is.
        while (cursor_col <= last_key_cursor_col && cursor_col < cols - 1 &&
               (column_info(logical_column(cursor_col)).flags & cf_key))
            ++cursor_col;

        // The old top row is set before the cursor row, and the scroll comes last, so the view is
        // kept unless the cursor would fall outside it. A cursor row the grid no longer has leaves
        // the grid's row unchanged.
        if (cursor_row < g.row_count()) {
            g.set_top_row(top_row);
            g.set_row(cursor_row);
            g.scroll_into_view(g.col(), cursor_row);
        }
        // The grid can show fewer columns than the table has, so the wanted position is limited to
        // the grid's last one.
        const int col = std::max(0, std::min(cursor_col, g.col_count() - 1));
        g.set_col(col);
        g.set_selection({col, g.row(), col, g.row()});
        g.scroll_into_view(col, g.row());

        if (g.is_visible()) {
            // The rows left and entered are both painted again. current_row must still hold the
            // old row here and is updated below.
            if (g.row() != current_row) {
                repaint_grid_row(g, current_row);
                repaint_grid_row(g, g.row());
            }
            const Twindow_view* window = window_view();
            if (window && window->is_visible())
                g.set_focus();
        }
        current_row = g.row();
    }
    // Done after the positioning flag is released, and from the grid's final position.
    sync_cell_editor();
}

void Tbase_table::select_cell(int display_col, int display_row)
{
    // cursor_col and cursor_row hold the position to restore later. current_col and current_row
    // still name the cell being left until the end, because the notification and the repainting
    // below need it.
    cursor_col = display_col;
    cursor_row = display_row;
    // On the first selection there is no row to leave, so the new row stands in for the old one.
    if (current_row <= 0)
        current_row = display_row;

    const int col = logical_column(display_col);
    const int row = model_row_at(display_row);
    // The columns may have changed since the last selection, so a position outside the order
    // counts as no column.
    const int old_col = current_col >= 0 && current_col < column_order.count() ? logical_column(current_col) : -1;
    // The table is told before the edit box is filled, so the box shows whatever the notification
    // has changed.
    on_selection_changed(col, row, old_col, model_row_at(current_row));
    if (row >= 0)
        show_cell_in_editor(col, row);
    else
        set_cell_editor_text({});
    if (Tcell_editor_box* box = cell_editor_box())
        box->release_focus();

    if (grid && grid->is_visible()) {
        repaint_grid_row(*grid, display_row);
        repaint_grid_row(*grid, current_row);
    }
    // The cells shift along only now: the one left becomes the previous cell and the selected one
    // becomes current.
    previous_col = current_col;
    previous_row = current_row;
    current_col = display_col;
    current_row = display_row;
}

namespace {

// The display row of a model row; when it is not shown and nearest is set, the
// display row before the first one that shows a later row (the rows are
// shown in model order there). -1 when it is not found.
int find_display_row(Tbase_table& table, int row, bool nearest)
{
    // If the display shows model rows 0, 1, 5 and 6, a nearest search for row 3 meets row 5 in
    // display row 3 and returns 2. A row before the first one shown returns 0, which
    // restore_cursor raises to 1.
    for (int r = 1; r <= table.display_row_count; ++r) {
        const int shown = table.display_order[r - 1];
        if (shown == row)
            return r;
        if (nearest && shown > row)
            return r - 1;
    }
    return -1;
}

}  // namespace

// A negative col keeps the cursor's column. When the row is hidden, show_all decides between
// making all rows visible and settling for the nearest earlier one. The cursor is not changed
// until both column and row are found, so a failed search leaves it alone.
void Tbase_table::goto_cell(int col, int row, bool show_all)
{
    int display_col = cursor_col;
    if (col >= 0) {
        const auto found = std::find(column_order.begin(), column_order.end(), col);
        if (found == column_order.end())
            throw Exception("Trying to position to non existant column");
        display_col = static_cast<int>(found - column_order.begin());
    }

    int display_row = find_display_row(*this, row, !show_all);
    if (display_row < 0) {
        // No later row is shown, so the last display row is the nearest.
        if (!show_all) {
            display_row = display_row_count;
        } else {
            // This changes the display order, so the row has to be looked up again.
            show_all_rows();
            display_row = find_display_row(*this, row, false);
            if (display_row < 0)
                return;
        }
    }

    cursor_row = display_row;
    cursor_col = display_col;
    if (!grid)
        return;
    // Taking over the grid's present top row keeps restore_cursor from jumping back to an older
    // scroll position.
    top_row = grid->top_row();
    restore_cursor();
    // The column is worked out after restore_cursor, which may have moved the cursor past key
    // columns.
    if (Twindow_view* window = window_view(); window && window->is_form_view_shown())
        window->focus_form_field(logical_column(cursor_col));
}

void Tbase_table::show_row(int row)
{
    if (!grid)
        return;
    // A hidden row comes back as 0 and, like a row scrolled off above, falls short of the top row
    // when the header is fixed, so nothing is painted.
    const int display_row = display_row_of(row);
    if (display_row >= grid->top_row())
        repaint_grid_row(*grid, display_row);
}

// The shared edit box.

void Tbase_table::sync_cell_editor()
{
    if (!grid)
        return;
    // The grid's own row is used, not current_row, which can still name the cell being left.
    const int row = model_row_at(grid->row());
    if (row < 0) {
        set_cell_editor_text({});
        return;
    }
    show_cell_in_editor(current_model_column(), row);
}

void Tbase_table::show_cell_in_editor(int col, int row)
{
    Tcell_editor_box* box = cell_editor_box();
    if (!box)
        return;
    // The flag covers the mask, colour and length changes below as well as the text.
    Tscoped_flag updating(editor_updating);
    const int lock = get_cell_lock(col, row);
    const int type = column_info(col).type;
    const std::uint32_t flags = column_info(col).flags;
    // A password shows empty, as in the grid's editor: what is typed replaces
    // it, and the stars it is shown as never become part of one.
    const bool shown = lock != lock_not_applicable && !(flags & cf_password);
    set_cell_editor_text(shown ? get_cell_text(col, row) : std::string());

    box->set_masked(flags & cf_password);
    // Single-line strings and whole numbers without a drop-down can be typed here if the cell is
    // editable. Other cells show their text in a box that is enabled but read-only.
    const bool typable = lock == lock_editable && ((type == ft_string && !(flags & cf_multiline)) ||
                                                   (type == ft_int && !(flags & cf_dropdown)));
    box->set_enabled(true);
    if (!typable) {
        box->set_read_only(true);
        return;
    }
    box->set_colour(get_cell_background(col, row));
    box->set_read_only(false);
    // For a string column the maximum value serves as its length limit. Whole numbers and list
    // columns pass 0 instead.
    box->set_max_length(type == ft_string && !(flags & cf_list) ? get_max_value(col, row) : 0);
}

// Painting.

namespace {

// Everything one cell's painting needs about where it lies.
struct Tcell_place {
    // Both members are references, so a place must not outlive the draw_cell call that made it.
    const Trect& rect;
    Tcanvas& canvas;
    int pixels(int value) const { return scale_to(canvas, value); }
};

// Fixed cells carry black borders on their left (but in the first column) and right.
void draw_fixed_borders(const Tcell_place& at, bool first_column)
{
    // The left border is drawn one line width outside the cell, on the grid line shared with its
    // neighbour.
    const Trect& r = at.rect;
    at.canvas.set_pen(clr_black, grid_line_width);
    if (!first_column)
        at.canvas.line({r.left - grid_line_width, r.top - grid_line_width}, {r.left - grid_line_width, r.bottom});
    at.canvas.line({r.right, r.bottom}, {r.right, r.top - grid_line_width});
}

// An 11 by 11 square at the right of the cell, where check boxes and tree glyphs go.
Trect glyph_box(const Tcell_place& at)
{
    // The box starts 21 from the right edge and is 11 wide, leaving 10 free. For an unscaled cell
    // with right edge 100 and top 20 it runs from 79, 29 to 90, 40.
    const int left = at.rect.right - at.pixels(21);
    const int top = at.rect.top + at.pixels(9);
    return {left, top, left + at.pixels(11), top + at.pixels(11)};
}

void draw_check_box(const Tcell_place& at, bool ticked, Tcolour colour)
{
    const Trect box = glyph_box(at);
    at.canvas.set_pen(colour, 1);
    at.canvas.frame_rect(box);
    if (!ticked)
        return;
    const Tpoint tick[] = {
        {box.left + at.pixels(2), box.top + at.pixels(5)},
        {box.left + at.pixels(4), box.top + at.pixels(8)},
        {box.left + at.pixels(8), box.top + at.pixels(2)},
    };
    at.canvas.set_pen(colour, 2);
    at.canvas.polyline(tick);
}

void draw_link_arrow(const Tcell_place& at)
{
    // The arrow reaches 20 pixels in from the right edge, the same room draw_cell_text keeps free
    // for a link. The two must change together.
    const int x = at.rect.right;
    const int y = at.rect.top;
    const Tpoint shaft[] = {
        {x - at.pixels(20), y + at.pixels(13)},
        {x - at.pixels(10), y + at.pixels(13)},
        {x - at.pixels(15), y + at.pixels(8)},
    };
    const Tpoint barb[] = {
        {x - at.pixels(10), y + at.pixels(13)},
        {x - at.pixels(15), y + at.pixels(18)},
    };
    at.canvas.set_pen(clr_teal, 3);
    at.canvas.polyline(shaft);
    at.canvas.polyline(barb);
}

void draw_drop_down(const Tcell_place& at)
{
    const int x = at.rect.right;
    const int y = at.rect.top;
    const Tpoint triangle[] = {
        {x - at.pixels(15), y + at.pixels(3)},
        {x - at.pixels(5), y + at.pixels(3)},
        {x - at.pixels(10), y + at.pixels(11)},
    };
    at.canvas.set_pen(clr_black, 1);
    at.canvas.polygon(triangle, clr_blue);
}

// One line of text clipped to the cell, for tables without column definitions.
void draw_plain_line(const Tcell_place& at, int x, int y, std::string_view text, Tcolour colour)
{
    // text_out takes a point and no rectangle, so without the clip a long text would run into the
    // next cell.
    at.canvas.push_clip(at.rect);
    at.canvas.text_out(x, y, text, colour);
    at.canvas.pop_clip();
}

// The part of a group heading over one header cell: the heading is centred
// over its whole group, also the columns scrolled out of view.
void draw_group_heading(Tbase_table& table, int display_col, const Tcell_place& at)
{
    // A column with a heading opens a group, and those after it that return null belong to it. For
    // "A", null, null, "B", painting column 2 searches back to column 0. The loop steps once more
    // after finding the heading, which the increment further down takes back. An empty heading
    // opens a group that shows nothing.
    int first = display_col;
    const char* heading = nullptr;
    for (; first >= 0 && !heading; --first)
        heading = table.get_group_heading(table.logical_column(first));
    if (!heading || !*heading)
        return;
    ++first;
    // Each header cell draws the heading over the full group but clipped to itself, so the pieces
    // join up. With columns 50 wide and grid lines of 1, the third cell starts at 102 and the band
    // reaches back 2 * 51 to 0.
    Trect band{at.rect.left, at.rect.top, at.rect.right, at.rect.top + table.group_band_height};
    if (const Tgrid_view* grid = table.grid) {
        for (int k = first; k < display_col; ++k)
            band.left -= grid->col_width(k) + grid_line_width;
        const int grid_cols = grid->col_count();
        for (int k = display_col + 1; k < grid_cols && !table.get_group_heading(table.logical_column(k)); ++k)
            band.right += grid->col_width(k) + grid_line_width;
    }
    at.canvas.push_clip(at.rect);
    at.canvas.draw_text(band, heading, dt_center | dt_vcenter | dt_single_line | dt_no_prefix, clr_button_text);
    at.canvas.pop_clip();
}

void draw_header(Tbase_table& table, int display_col, const Tcell_place& at)
{
    const Trect& r = at.rect;
    at.canvas.fill_rect(r, clr_button_face);
    draw_group_heading(table, display_col, at);
    const std::string name = table.get_column_name(table.logical_column(display_col));
    if (table.columns.empty()) {
        draw_plain_line(at, r.left + 2, r.top, name, clr_button_text);
        return;
    }
    // The band's height is set aside for every column when the table has groups, so that the names
    // start at the same level.
    const int top = table.has_groups ? r.top + table.group_band_height : r.top;
    const Trect text_rect{r.left + 2, top, r.right, r.bottom};
    // The fitted font is meant for this heading alone. The canvas is shared with the cells painted
    // later, so the old font is put back.
    const Tfont_spec font = at.canvas.font();
    const Tfont_spec fitted = heading_font(at.canvas, name, text_rect.width());
    if (!(fitted == font))
        at.canvas.set_font(fitted);
    at.canvas.draw_text(text_rect, name, dt_word_break | dt_no_prefix, clr_button_text);
    if (!(fitted == font))
        at.canvas.set_font(font);
}

// A cell's text: circles for a password, underlined for a link, broken only
// at line feeds in a multi-line column.
void draw_cell_text(Tbase_table& table, const Tcell_place& at, std::string_view text, std::uint32_t flags, bool link,
                    Tcolour colour)
{
    const Trect& r = at.rect;
    if (table.columns.empty()) {
        draw_plain_line(at, r.left + 2, r.top + 2, text, colour);
        return;
    }
    // A link gives up 20 pixels on the right for its arrow; other cells keep a margin of 2.
    const Trect text_rect{r.left + 2, r.top + 2, r.right - (link ? at.pixels(20) : 2), r.bottom};
    if (flags & cf_password) {
        // The buffer belongs to the table and is used again from cell to cell, which saves an
        // allocation during painting.
        std::string& circles = table.paint_buffer;
        circles.clear();
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. An e with an
        // acute accent is the two bytes C3 A9, of which only C3 adds a circle.
        for (const char c : text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                circles += password_circle;
        at.canvas.draw_text(text_rect, circles, cell_text_flags | dt_word_break, colour);
    } else if (link) {
        const Tfont_spec plain = at.canvas.font();
        Tfont_spec underlined = plain;
        underlined.underline = true;
        at.canvas.set_font(underlined);
        at.canvas.draw_text(text_rect, text, cell_text_flags | dt_word_break, colour);
        at.canvas.set_font(plain);
    } else {
        const unsigned wrap = (flags & cf_multiline) ? 0u : unsigned{dt_word_break};
        at.canvas.draw_text(text_rect, text, cell_text_flags | wrap, colour);
    }
}

}  // namespace

void Tbase_table::draw_cell(int display_col, int display_row, const Trect& rect, Tdraw_state state,
                            Tcanvas& canvas)
{
    const Tcell_place at{rect, canvas};
    // The grid's fixed columns count as fixed even when the caller's state does not say so.
    const bool fixed = state.fixed || display_row == 0 || (grid && display_col < grid->fixed_cols());
    if (fixed)
        draw_fixed_borders(at, display_col == 0);
    // The header must be finished here, since the data path below reads display_order[display_row
    // - 1].
    if (display_row == 0) {
        draw_header(*this, display_col, at);
        return;
    }

    const int col = logical_column(display_col);
    const int row = display_order[display_row - 1];
    int lock = get_table_state() == table_not_applicable ? lock_not_applicable : get_cell_lock(col, row);
    // Fixed cells get the key lock whatever the table says, so their text is still drawn when it
    // would otherwise not apply.
    if (fixed)
        lock = lock_key;

    // The cursor cell keeps its own colours inside a selection, which makes it stand out. Without
    // a grid the focus state tells which cell it is.
    const bool current = grid ? (display_col == grid->col() && display_row == grid->row()) : state.focused;
    Tcolour text_colour = clr_window_text;
    Tcolour background;
    if (state.selected && !current) {
        background = clr_highlight;
        text_colour = clr_highlight_text;
    } else {
        background = get_cell_colour(col, row, lock);
    }
    canvas.fill_rect(rect, background);

    const std::string text = get_cell_text(col, row);
    const int type = column_info(col).type;
    const std::uint32_t flags = column_info(col).flags;
    // A yes/no cell with some other text, such as an empty one, gets no box and is painted as
    // text.
    const bool check_box = type == ft_bool && (text == "Yes" || text == "No");
    const bool link = type == ft_string && (flags & cf_none);
    if (lock != lock_not_applicable && !check_box) {
        // A colour of its own comes first, with 0 meaning none. After that a link is blue and
        // other text takes the window or highlight colour.
        const Tcolour own = hook_94(col, row);
        draw_cell_text(*this, at, text, flags, link, own != 0 ? own : link ? clr_blue : text_colour);
    }

    if (const std::optional<Tcolour> line = hook_140(row)) {
        canvas.set_pen(*line, 1);
        // The frame is two pixels high and one wider than the cell, so the line runs on across the
        // grid line into the next cell. It is drawn before the return below, so cells that do not
        // apply carry it too.
        canvas.frame_rect({rect.left, rect.top, rect.right + 1, rect.top + 2});
    }
    if (lock == lock_not_applicable)
        return;

    if (check_box) {
        draw_check_box(at, text == "Yes", text_colour);
        return;
    }
    if (link) {
        draw_link_arrow(at);
        return;
    }
    const bool drop_down = lock == lock_editable && (type == ft_choice || (type == ft_int && (flags & cf_dropdown)));
    // Where the table edits on a click, the arrow appears only in the focused cell. It returns
    // early because a tree glyph would be drawn in the same corner.
    if (drop_down && (!uses_click_editing() || state.focused)) {
        draw_drop_down(at);
        return;
    }
    // This is the model's first column, wherever the user has moved it. A row that is neither
    // collapsed nor expanded has no glyph.
    if (col == 0) {
        if (is_collapsed(row))
            canvas.tree_glyph(glyph_box(at), false);
        else if (is_expanded(row))
            canvas.tree_glyph(glyph_box(at), true);
    }
}

}  // namespace zk46
