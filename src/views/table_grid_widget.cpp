#include "views/table_grid_widget.h"

#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "util/scoped_flag.h"
#include "platform/qt/qt_canvas.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "table/heading_font.h"
#include "table/undo_step.h"
#include "views/grid_geometry.h"
#include "views/inplace_edit_widget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace zk46 {
namespace {

constexpr int frame_reach = 3;
constexpr QRgb row_frame_colour = 0xFF00FF;
// How near a column's right edge in the header the pointer grabs it.
constexpr int sizing_grip_px = 2;
// A dragged column stays wide enough to grab again.
constexpr int min_col_width = 4;

}  // namespace

std::optional<grid_key> TTableGrid::moving_key(int key)
{
    switch (key) {
    case Qt::Key_Up: return grid_key::up;
    case Qt::Key_Down: return grid_key::down;
    case Qt::Key_Left: return grid_key::left;
    case Qt::Key_Right: return grid_key::right;
    case Qt::Key_PageUp: return grid_key::page_up;
    case Qt::Key_PageDown: return grid_key::page_down;
    case Qt::Key_Home: return grid_key::home;
    case Qt::Key_End: return grid_key::end;
    case Qt::Key_Tab: return grid_key::tab;
    case Qt::Key_Backtab: return grid_key::backtab;
    default: return std::nullopt;
    }
}

TTableGrid::TTableGrid(QWidget* parent, Tgendb& document) : QAbstractScrollArea(parent), db(document)
{
    setFocusPolicy(Qt::StrongFocus);
    // The cells' own font, so that the editors type in what the cells show.
    setFont(qfont_of(Tfont_spec{}));
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TTableGrid::~TTableGrid() = default;

Tbase_table* TTableGrid::table() const { return db.current_table; }

void TTableGrid::set_row_count(int count)
{
    rows = std::max(count, 0);
    heights.resize(static_cast<std::size_t>(rows), default_height);
    cursor.row = std::min(cursor.row, std::max(rows - 1, 0));
    cursor.top = std::clamp(cursor.top, fixed_row_count, std::max(rows - 1, fixed_row_count));
    update_scroll_bars();
    viewport()->update();
}

void TTableGrid::set_col_count(int count)
{
    widths.resize(static_cast<std::size_t>(std::max(count, 0)), 64);
    cursor.col = std::min(cursor.col, std::max(count - 1, 0));
    update_scroll_bars();
    viewport()->update();
}

void TTableGrid::set_fixed_rows(int count)
{
    fixed_row_count = count;
    cursor.top = std::max(cursor.top, count);
    update_scroll_bars();
}

void TTableGrid::set_fixed_cols(int count)
{
    fixed_col_count = count;
    update_scroll_bars();
}

void TTableGrid::set_col(int col) { set_current(col, cursor.row); }

void TTableGrid::set_row(int row) { set_current(cursor.col, row); }

void TTableGrid::set_current(int col, int row)
{
    if (col == cursor.col && row == cursor.row)
        return;
    if (editing)
        close_editor();
    // A new current cell starts a new selection, as a move by the user does.
    cursor.set_current(col, row);
    viewport()->update();
}

void TTableGrid::set_selection(const Tgrid_block& block)
{
    cursor.set_selection(block);
    viewport()->update();
}

void TTableGrid::set_top_row(int row)
{
    cursor.top = std::clamp(row, fixed_row_count, max_top_row());
    verticalScrollBar()->setValue(cursor.top - fixed_row_count);
    viewport()->update();
}

grid_axis TTableGrid::col_axis() const
{
    return {widths, fixed_col_count, left, shift};
}

grid_axis TTableGrid::row_axis() const
{
    return {heights, fixed_row_count, cursor.top};
}

int TTableGrid::col_x(int col) const
{
    return offset_of(col_axis(), col, viewport()->width());
}

int TTableGrid::row_y(int row) const
{
    return offset_of(row_axis(), row, viewport()->height());
}

int TTableGrid::last_visible_col() const
{
    return last_shown(col_axis(), viewport()->width());
}

int TTableGrid::last_visible_row() const
{
    return last_shown(row_axis(), viewport()->height());
}

QRect TTableGrid::cell_rect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= col_count() || row >= rows)
        return {};
    const int x = col_x(col);
    const int y = row_y(row);
    if (x < 0 || y < 0 || x > viewport()->width() || y > viewport()->height())
        return {};
    return {x, y, widths[static_cast<std::size_t>(col)], heights[static_cast<std::size_t>(row)]};
}

// A table paints a cell up to and including its last pixels, where the grid
// lines go.
static Trect drawn_rect(const QRect& cell)
{
    return {cell.left(), cell.top(), cell.right(), cell.bottom()};
}

Trect TTableGrid::drawn_cell(int col, int row) const
{
    return drawn_rect(cell_rect(col, row));
}

std::vector<int> TTableGrid::shown_col_starts() const
{
    return shown_starts(col_axis(), last_visible_col());
}

std::vector<int> TTableGrid::shown_row_starts() const
{
    return shown_starts(row_axis(), last_visible_row());
}

bool TTableGrid::cell_at(int x, int y, int& col, int& row) const
{
    col = index_at(shown_col_starts(), widths, x);
    row = index_at(shown_row_starts(), heights, y);
    return col >= 0 && row >= 0;
}

void TTableGrid::scroll_into_view(int col, int row)
{
    if (row >= fixed_row_count && row < rows) {
        if (row < cursor.top)
            set_top_row(row);
        else if (const int first = first_to_show_whole(row_axis(), row, viewport()->height()); first > cursor.top)
            set_top_row(first);
    }
    if (col >= fixed_col_count && col < col_count()) {
        const int first = col < left ? col : std::max(left, first_to_show_whole(col_axis(), col, viewport()->width()));
        // A wide last column scrolled to its end stays there while the cursor moves in it.
        if (shift > 0 && first == left)
            return;
        horizontalScrollBar()->setValue(first - fixed_col_count);
        // The bar may stay where it is (already there, or at its end); the
        // columns shown follow it either way.
        follow_scroll_bar();
        viewport()->update();
    }
}

int TTableGrid::col_width(int col) const
{
    return col >= 0 && col < col_count() ? widths[static_cast<std::size_t>(col)] : 0;
}

void TTableGrid::set_col_width(int col, int width)
{
    if (col < 0 || col >= col_count())
        return;
    widths[static_cast<std::size_t>(col)] = width;
    update_scroll_bars();
    place_editor();
    viewport()->update();
}

int TTableGrid::row_height(int row) const
{
    return row >= 0 && row < rows ? heights[static_cast<std::size_t>(row)] : default_height;
}

void TTableGrid::set_row_height(int row, int height)
{
    if (row < 0 || row >= rows)
        return;
    heights[static_cast<std::size_t>(row)] = height;
    update_scroll_bars();
    place_editor();
    viewport()->update();
}

void TTableGrid::set_default_row_height(int height)
{
    default_height = height;
    std::fill(heights.begin(), heights.end(), height);
    update_scroll_bars();
    place_editor();
    viewport()->update();
}

int TTableGrid::pixels_per_inch() const { return logicalDpiY(); }

int TTableGrid::text_height(std::string_view) const
{
    // A line of the multi-line editor, which lays each line out at the
    // font's line spacing rounded up: rows sized by it show every line typed.
    const QFontMetricsF metrics(font());
    return static_cast<int>(std::ceil(std::max(metrics.height(), metrics.lineSpacing())));
}

struct TTableGrid::heading_measure {
    explicit heading_measure(const TTableGrid& grid)
        : painter(&image), canvas(painter, grid.pixels_per_inch(), grid.palette())
    {
    }
    QImage image{1, 1, QImage::Format_RGB32};
    QPainter painter;
    qt_canvas canvas;
};

int TTableGrid::heading_height(std::string_view heading, int width) const
{
    if (!measure)
        measure = std::make_unique<heading_measure>(*this);
    return heading_text_height(measure->canvas, heading, width);
}

Tpoint TTableGrid::cell_screen_corner(int col, int row) const
{
    const QRect rect = cell_rect(col, row);
    const QPoint corner = viewport()->mapToGlobal(QPoint(rect.right() + 1, rect.top()));
    return {corner.x(), corner.y()};
}

void TTableGrid::invalidate_block(const Tgrid_block& block)
{
    // Shown cells are contiguous on the screen: the two far corners bound them,
    // however large the block (a whole table when everything is selected).
    int from_col = block.left;
    int to_col = block.right;
    int from_row = block.top;
    int to_row = block.bottom;
    if (!shown_span(col_axis(), last_visible_col(), from_col, to_col) ||
        !shown_span(row_axis(), last_visible_row(), from_row, to_row))
        return;
    const QRect area = cell_rect(from_col, from_row) | cell_rect(to_col, to_row);
    if (!area.isEmpty())
        viewport()->update(area);
}

void TTableGrid::invalidate_all() { viewport()->update(); }

void TTableGrid::invalidate_grown(const QRect& rect)
{
    if (!rect.isEmpty())
        viewport()->update(rect.adjusted(-frame_reach, -frame_reach, frame_reach, frame_reach));
}

QRect TTableGrid::row_band(int row) const
{
    if (row < 0 || row >= rows)
        return {};
    const int y = row_y(row);
    if (y < 0 || y > viewport()->height())
        return {};
    QRect band;
    const int width = viewport()->width();
    const std::vector<int> xs = shown_col_starts();
    for (std::size_t c = 0; c < xs.size(); ++c) {
        if (xs[c] >= 0 && xs[c] <= width)
            band |= QRect(xs[c], y, widths[c], heights[static_cast<std::size_t>(row)]);
    }
    return band;
}

void TTableGrid::refresh_current_cell()
{
    invalidate_grown(cell_rect(cursor.col, cursor.row));
}

int TTableGrid::max_top_row() const
{
    const int first = first_of_last_fitting(row_axis(), viewport()->height());
    return std::max(std::min(first, rows - 1), fixed_row_count);
}

void TTableGrid::update_scroll_bars()
{
    // A table that fits needs no scroll bar, and none scrolls its last rows out of view.
    verticalScrollBar()->setRange(0, max_top_row() - fixed_row_count);
    verticalScrollBar()->setPageStep(std::max(last_visible_row() - cursor.top, 1));
    // Columns that do not fit always get one; a last column too wide for the
    // window gets a step more that shows its end.
    horizontalScrollBar()->setRange(0, scroll_steps(col_axis(), viewport()->width()));
    horizontalScrollBar()->setPageStep(1);
    // New widths, counts or fixed columns leave the bar's position; the first
    // column shown is always the one that position gives, so that a table
    // narrower than the window shows every column.
    follow_scroll_bar();
}

void TTableGrid::follow_scroll_bar()
{
    const grid_axis cols = scrolled_to(col_axis(), viewport()->width(), horizontalScrollBar()->value());
    left = cols.first;
    shift = cols.shift;
}

void TTableGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_bars();
}

void TTableGrid::scrollContentsBy(int, int)
{
    cursor.top = fixed_row_count + verticalScrollBar()->value();
    follow_scroll_bar();
    place_editor();
    viewport()->update();
}

void TTableGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!table() || rows == 0 || col_count() == 0)
        return;
    guarded([&] {
        qt_canvas canvas(painter, pixels_per_inch(), palette());
        paint_cells(canvas, event->rect(), &painter);

        // A table with no rows to show (a filter that matched nothing) has
        // only its header, which the cursor never sits on; the grid then
        // counts the header as no fixed row.
        if (cursor.row < fixed_row_count || table()->display_row_count == 0)
            return;
        const QRect scrolled_area(fixed_extent(col_axis()), 0, viewport()->width(), viewport()->height());
        painter.setBrush(Qt::NoBrush);
        const QRect band = row_band(cursor.row);
        if (!band.isEmpty()) {
            painter.setPen(QPen(QColor(row_frame_colour), 2));
            painter.drawRect(band.adjusted(1, -1, 2, 2));
        }
        const QRect cell = cell_rect(cursor.col, cursor.row);
        if (!cell.isEmpty()) {
            if (shift > 0 && cursor.col >= fixed_col_count)
                painter.setClipRect(scrolled_area);
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(cell.adjusted(-1, -1, 2, 2));
        }
    });
}

void TTableGrid::paint_cells(Tcanvas& canvas, const QRect& dirty, QPainter* lines)
{
    Tbase_table* current = table();
    if (!current || rows == 0 || col_count() == 0)
        return;
    // Heights settle before any cell is drawn, so that painting never moves a row.
    if (current->fit_rows_before_paint(cursor.top, last_visible_row()))
        update_scroll_bars();
    // The cells' corners, laid out once for the whole paint.
    const std::vector<int> xs = shown_col_starts();
    const std::vector<int> ys = shown_row_starts();
    const int width = viewport()->width();
    const int height = viewport()->height();
    // A column scrolled in under the fixed ones is drawn only beside them.
    const QRect scrolled_area(fixed_extent(col_axis()), 0, width, height);
    const QPen line_pen(palette().color(QPalette::Mid), 1);
    auto paint_row = [&](int r) {
        const int y = ys[static_cast<std::size_t>(r)];
        if (y > height)
            return;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const int x = xs[i];
            if (x < 0 || x > width)
                continue;
            const int c = static_cast<int>(i);
            const QRect rect(x, y, widths[i], heights[static_cast<std::size_t>(r)]);
            if (rect.isEmpty() || !rect.intersects(dirty))
                continue;
            Tdraw_state state;
            state.fixed = r < fixed_row_count || c < fixed_col_count;
            state.selected = c >= cursor.selected.left && c <= cursor.selected.right && r >= cursor.selected.top && r <= cursor.selected.bottom;
            state.focused = c == cursor.col && r == cursor.row;
            // The last pixel column and row of a cell belong to the grid lines,
            // drawn first so that the borders a table draws round its fixed
            // cells stay on top. Fixed cells get no vertical line of the grid's.
            const bool clipped = lines && shift > 0 && c >= fixed_col_count;
            if (clipped)
                lines->setClipRect(scrolled_area);
            if (lines) {
                lines->setPen(line_pen);
                if (!state.fixed)
                    lines->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
                lines->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
            }
            current->draw_cell(c, r, drawn_rect(rect), state, canvas);
            if (clipped)
                lines->setClipping(false);
        }
    };
    for (std::size_t r = 0; r < ys.size(); ++r) {
        if (ys[r] >= 0)
            paint_row(static_cast<int>(r));
    }
}

grid_bounds TTableGrid::bounds() const
{
    return {col_count(), rows, fixed_col_count, fixed_row_count};
}

grid_page TTableGrid::page() const
{
    return {std::max(last_visible_row() - cursor.top, 1), full_visible_rows()};
}

void TTableGrid::move_to(int col, int row)
{
    if (const std::optional<grid_step> step = cursor.move(bounds(), col, row))
        take_step(*step);
}

void TTableGrid::move_anchor(int col, int row)
{
    if (const std::optional<grid_step> step = cursor.extend(bounds(), col, row))
        take_step(*step);
}

void TTableGrid::press(grid_key key, bool shift, bool ctrl)
{
    if (const std::optional<grid_step> step = cursor.press(bounds(), page(), key, shift, ctrl))
        take_step(*step);
}

void TTableGrid::take_step(const grid_step& step)
{
    if (editing)
        close_editor();
    const Tgrid_block before = cursor.selected;
    if (step.extend) {
        cursor.apply(step);
        scroll_into_view(step.col, step.row);
        invalidate_block(before);
        invalidate_block(cursor.selected);
        return;
    }
    if (step.row == cursor.row) {
        invalidate_grown(cell_rect(cursor.col, cursor.row));
        invalidate_grown(cell_rect(step.col, step.row));
    } else {
        invalidate_grown(row_band(cursor.row));
        invalidate_grown(row_band(step.row));
    }
    cursor.apply(step);
    // A block selection shrinks back to the cell.
    if (before.left != before.right || before.top != before.bottom)
        invalidate_block(before);
    scroll_into_view(step.col, step.row);
    if (on_select_cell)
        on_select_cell(step.col, step.row);
    else if (Tbase_table* current = table(); current && !grid_positioning)
        current->select_cell(step.col, step.row);
}

int TTableGrid::sizing_edge_at(const QPoint& at) const
{
    if (at.y() < 0 || at.y() >= fixed_extent(row_axis()))
        return -1;
    const std::vector<int> starts = shown_col_starts();
    for (std::size_t c = 0; c < starts.size(); ++c) {
        if (starts[c] >= 0 && std::abs(at.x() - (starts[c] + widths[c] - 1)) <= sizing_grip_px)
            return static_cast<int>(c);
    }
    return -1;
}

void TTableGrid::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        setFocus();
        const QPoint at = event->position().toPoint();
        const bool left_button = event->button() == Qt::LeftButton;
        int col = -1;
        int row = -1;
        const bool on_cell = cell_at(at.x(), at.y(), col, row);
        if (left_button) {
            down_col = col;
            down_row = row;
            down_on_current = on_cell && col == cursor.col && row == cursor.row;
            if (editing)
                close_editor();
            sizing_col = sizing_edge_at(at);
            if (sizing_col >= 0) {
                sizing_from_x = at.x();
                sizing_from_width = widths[static_cast<std::size_t>(sizing_col)];
            } else if (on_cell && row >= fixed_row_count && col >= fixed_col_count) {
                if (event->modifiers() & Qt::ShiftModifier) {
                    move_anchor(col, row);
                } else {
                    move_to(col, row);
                    drag_selecting = true;
                }
            }
        }
        if (on_mouse_down)
            on_mouse_down(*event);
    });
}

void TTableGrid::mouseMoveEvent(QMouseEvent* event)
{
    guarded([&] {
        const QPoint at = event->position().toPoint();
        int col = -1;
        int row = -1;
        const bool on_cell = cell_at(at.x(), at.y(), col, row);
        update_hint(col, row);
        if (sizing_col >= 0) {
            set_col_width(sizing_col, std::max(sizing_from_width + at.x() - sizing_from_x, min_col_width));
            return;
        }
        if (drag_selecting && (event->buttons() & Qt::LeftButton)) {
            // Past an edge of the window the block grows by a cell that scrolls into view.
            if (!on_cell || row < fixed_row_count || col < fixed_col_count)
                drag_past_edge(at, col, row);
            else
                move_anchor(col, row);
            return;
        }
        if (sizing_edge_at(at) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    });
}

void TTableGrid::drag_past_edge(const QPoint& at, int col, int row)
{
    if (row < fixed_row_count)
        row = at.y() >= viewport()->height() ? last_visible_row() + 1 : at.y() < row_y(cursor.top) ? cursor.top - 1 : cursor.anchor_row;
    if (col < fixed_col_count)
        col = at.x() >= viewport()->width() ? last_visible_col() + 1 : at.x() < col_x(left) ? left - 1 : cursor.anchor_col;
    move_anchor(col, row);
}

void TTableGrid::update_hint(int col, int row)
{
    if (col == hint_col && row == hint_row)
        return;
    QToolTip::hideText();
    Tbase_table* current = table();
    const bool on_cell = col >= 0 && row >= 0;
    setToolTip(current && on_cell ? to_qstring(current->get_row_header_text(col, row)) : QString());
    hint_col = col;
    hint_row = row;
}

void TTableGrid::mouseReleaseEvent(QMouseEvent* event)
{
    guarded([&] {
        const bool left_button = event->button() == Qt::LeftButton;
        const QPoint at = event->position().toPoint();
        int col = -1;
        int row = -1;
        const bool on_cell = cell_at(at.x(), at.y(), col, row);
        if (left_button) {
            drag_selecting = false;
            // A narrower column may need more lines for its heading.
            if (sizing_col >= 0 && table())
                table()->fit_header_height();
            sizing_col = -1;
        }
        const bool same_cell = on_cell && col == down_col && row == down_row;
        if (on_mouse_up)
            on_mouse_up(*event);
        // Asked again: a popup the click opened may have switched the table.
        Tbase_table* current = table();
        if (!left_button || !same_cell || !down_on_current || !current || row < fixed_row_count)
            return;
        down_on_current = false;
        // A second click on the current cell opens its editor, caret at the end.
        if (!(current->get_column_flags(current->logical_column(col)) & cf_none)) {
            show_editor(nullptr);
            if (editing)
                editor_select(static_cast<int>(editor_qtext().size()), 0);
        }
    });
}

void TTableGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    guarded([&] {
        // The press of a double click selects nothing; it is the second click
        // of the click-again gesture, and the window's double click.
        const QPoint at = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            int col = -1;
            int row = -1;
            const bool on_cell = cell_at(at.x(), at.y(), col, row);
            down_col = col;
            down_row = row;
            down_on_current = on_cell && col == cursor.col && row == cursor.row;
            if (editing)
                close_editor();
            if (on_double_click)
                on_double_click();
        }
        if (on_mouse_down)
            on_mouse_down(*event);
    });
}

int TTableGrid::full_visible_rows() const
{
    return whole_in(row_axis(), viewport()->height());
}

int TTableGrid::full_visible_cols() const
{
    return whole_in(col_axis(), viewport()->width());
}

void TTableGrid::wheel_step(bool down, bool sideways)
{
    if (sideways) {
        // The bar's own position: past a wide last column's start it is one ahead of left.
        const int at = horizontalScrollBar()->value();
        if (down ? left < col_count() - full_visible_cols() : at > 0)
            horizontalScrollBar()->setValue(at + (down ? 1 : -1));
        return;
    }
    if (down ? cursor.top < rows - full_visible_rows() : cursor.top > fixed_row_count)
        set_top_row(cursor.top + (down ? 1 : -1));
}

void TTableGrid::wheelEvent(QWheelEvent* event)
{
    // One row (with Shift one column) per notch; the wheel never goes on to the window.
    event->accept();
    if (grid_positioning || !table())
        return;
    guarded([&] {
        const QPoint delta = event->angleDelta();
        wheel_rest += delta.y() != 0 ? delta.y() : delta.x();
        const bool sideways = event->modifiers() & Qt::ShiftModifier;
        for (; wheel_rest <= -wheel_notch; wheel_rest += wheel_notch)
            wheel_step(true, sideways);
        for (; wheel_rest >= wheel_notch; wheel_rest -= wheel_notch)
            wheel_step(false, sideways);
    });
}

bool TTableGrid::handle_char(QChar ch)
{
    Tbase_table* current = table();
    const std::optional<Tmodel_cell> cell =
        current ? current->model_cell_at(cursor.col, cursor.row, fixed_row_count) : std::nullopt;
    if (!cell)
        return false;
    const int col = cell->col;
    const int row = cell->row;
    const int type = current->get_column_type(col);
    if (ch == QLatin1Char(' ') && type == ft_bool) {
        if (current->get_cell_lock(col, row) == lock_editable) {
            current->toggle_cell(col, row);
            refresh_current_cell();
        }
        return true;
    }
    if (type == ft_choice) {
        if (const std::optional<std::string> choice = current->choice_for_typed_key(col, row, ch.unicode())) {
            {
                const Tundo_step step(&db, "Multichoice");
                current->edit_cell_text(*choice, col, row);
            }
            current->sync_cell_editor();
            viewport()->update();
        }
        return true;
    }
    if (ch.isPrint() && can_edit_show()) {
        const QString typed(ch);
        show_editor(&typed);
        return true;
    }
    return false;
}

void TTableGrid::keyPressEvent(QKeyEvent* event)
{
    bool taken = true;
    guarded([&] {
        // With Shift the far corner of the selection moves, not the current cell.
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (const std::optional<grid_key> key = moving_key(event->key())) {
            press(*key, shift, ctrl);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (table() && cursor.row >= fixed_row_count)
                press(grid_key::down, false, false);
            return;
        case Qt::Key_F2: edit_cell_text(0x7FFFFFFF, 0, false); return;
        default: {
            const QString text = event->text();
            taken = text.size() == 1 && handle_char(text.at(0));
            return;
        }
        }
    });
    if (!taken)
        QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace zk46
