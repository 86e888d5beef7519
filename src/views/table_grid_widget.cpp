#include "views/table_grid_widget.h"

#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "util/scoped_flag.h"
#include "platform/qt/qt_canvas.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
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
// One notch of a mouse wheel.
constexpr int wheel_notch = 120;
// What a cell editor takes where the table sets no limit (numbers, and
// texts whose limit is 0).
constexpr int default_edit_limit = 32767;

bool has_line_break(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

std::string stored_form(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return from_qstring(text);
}

// Where a byte offset into the stored text falls in the editor's text.
int editor_position(std::string_view stored, long long byte_offset)
{
    const auto bytes = static_cast<std::size_t>(std::clamp<long long>(byte_offset, 0, static_cast<long long>(stored.size())));
    return static_cast<int>(editor_form(to_qstring(stored.substr(0, bytes))).size());
}

// The length a text will have once stored, line breaks counted as CR LF.
int stored_length(const QString& text)
{
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

// A table colour as the screen shows it, system colours taken from the palette.
QColor screen_colour(Tcolour colour, const QPalette& palette)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    return qt_canvas(painter, 96, palette).qcolor(colour);
}

}  // namespace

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
    cur_row = std::min(cur_row, std::max(rows - 1, 0));
    top = std::clamp(top, fixed_row_count, std::max(rows - 1, fixed_row_count));
    update_scroll_bars();
    viewport()->update();
}

void TTableGrid::set_col_count(int count)
{
    widths.resize(static_cast<std::size_t>(std::max(count, 0)), 64);
    cur_col = std::min(cur_col, std::max(count - 1, 0));
    left = std::clamp(left, fixed_col_count, std::max(count - 1, fixed_col_count));
    update_scroll_bars();
    viewport()->update();
}

void TTableGrid::set_fixed_rows(int count)
{
    fixed_row_count = count;
    top = std::max(top, count);
    update_scroll_bars();
}

void TTableGrid::set_fixed_cols(int count)
{
    fixed_col_count = count;
    left = std::max(left, count);
    update_scroll_bars();
}

void TTableGrid::set_col(int col) { set_current(col, cur_row); }

void TTableGrid::set_row(int row) { set_current(cur_col, row); }

void TTableGrid::set_current(int col, int row)
{
    if (col == cur_col && row == cur_row)
        return;
    if (editing)
        close_editor();
    cur_col = col;
    cur_row = row;
    // A new current cell starts a new selection, as a move by the user does.
    selected = {col, row, col, row};
    anchor_col = col;
    anchor_row = row;
    viewport()->update();
}

void TTableGrid::set_selection(const Tgrid_block& block)
{
    selected = block;
    // The corner away from the current cell is where Shift and drags go on from.
    anchor_col = cur_col == block.left ? block.right : block.left;
    anchor_row = cur_row == block.top ? block.bottom : block.top;
    viewport()->update();
}

void TTableGrid::set_top_row(int row)
{
    top = std::clamp(row, fixed_row_count, max_top_row());
    verticalScrollBar()->setValue(top - fixed_row_count);
    viewport()->update();
}

grid_axis TTableGrid::col_axis() const
{
    return {widths, fixed_col_count, left, shift};
}

grid_axis TTableGrid::row_axis() const
{
    return {heights, fixed_row_count, top};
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
        if (row < top)
            set_top_row(row);
        else if (const int first = first_to_show_whole(row_axis(), row, viewport()->height()); first > top)
            set_top_row(first);
    }
    if (col >= fixed_col_count && col < col_count()) {
        const int first = col < left ? col : std::max(left, first_to_show_whole(col_axis(), col, viewport()->width()));
        // A wide last column scrolled to its end stays there while the cursor moves in it.
        if (shift > 0 && first == left)
            return;
        left = first;
        horizontalScrollBar()->setValue(left - fixed_col_count);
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

Tpoint TTableGrid::cell_screen_corner(int col, int row) const
{
    const QRect rect = cell_rect(col, row);
    const QPoint corner = viewport()->mapToGlobal(QPoint(rect.right() + 1, rect.top()));
    return {corner.x(), corner.y()};
}

bool TTableGrid::is_editing(int col, int row) const
{
    return editing && col == cur_col && row == cur_row;
}

std::string TTableGrid::editor_text() const
{
    if (!editing)
        return {};
    return multi_line_open() ? stored_form(text_editor->toPlainText()) : from_qstring(line_editor->text());
}

QLineEdit* TTableGrid::open_editor() const { return editing && editor == line_editor ? line_editor : nullptr; }

QPlainTextEdit* TTableGrid::open_text_editor() const { return multi_line_open() ? text_editor : nullptr; }

QWidget* TTableGrid::editor_widget() const { return editing ? editor : nullptr; }

bool TTableGrid::multi_line_open() const { return editing && text_editor && editor == text_editor; }

QString TTableGrid::editor_qtext() const
{
    return multi_line_open() ? text_editor->toPlainText() : line_editor->text();
}

void TTableGrid::editor_insert(const QString& text)
{
    if (multi_line_open())
        text_editor->insertPlainText(text);
    else
        line_editor->insert(text);
}

void TTableGrid::editor_select(int start, int length)
{
    const int size = static_cast<int>(editor_qtext().size());
    start = std::clamp(start, 0, size);
    const int end = static_cast<int>(std::min<qint64>(static_cast<qint64>(start) + std::max(length, 0), size));
    if (multi_line_open()) {
        QTextCursor cursor = text_editor->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        text_editor->setTextCursor(cursor);
        return;
    }
    if (end > start)
        line_editor->setSelection(start, end - start);
    else
        line_editor->setCursorPosition(start);
}

bool TTableGrid::perform_on_editor(editor_command command)
{
    if (!editing)
        return false;
    switch (command) {
    case editor_command::paste: handle_paste(QClipboard::Clipboard); break;
    case editor_command::cut: multi_line_open() ? text_editor->cut() : line_editor->cut(); break;
    case editor_command::copy: multi_line_open() ? text_editor->copy() : line_editor->copy(); break;
    case editor_command::clear:
        if (multi_line_open()) {
            QTextCursor cursor = text_editor->textCursor();
            cursor.deleteChar();
        } else {
            line_editor->del();
        }
        break;
    }
    return true;
}

void TTableGrid::handle_paste(QClipboard::Mode mode)
{
    if (!editing)
        return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (multi_line_open()) {
        text_editor->insertPlainText(editor_form(text));
        return;
    }
    // A single-line cell takes no line breaks: such a paste is refused whole.
    if (text.isEmpty() || has_line_break(text))
        return;
    line_editor->insert(text);
    on_editor_edited();
}

void TTableGrid::place_editor()
{
    if (!editing)
        return;
    const QRect cell = cell_rect(cur_col, cur_row);
    if (cell.isEmpty()) {
        // Scrolled out of view, the editor keeps its text and the focus and
        // waits outside the window: hiding it would end the editing.
        editor->move(-editor->width() - 1, -editor->height() - 1);
        return;
    }
    // The last pixel row and column belong to the grid lines; a column
    // scrolled in under the fixed ones is edited beside them.
    QRect box = cell.adjusted(0, 0, -1, -1);
    if (shift > 0 && cur_col >= fixed_col_count)
        box.setLeft(std::max(box.left(), fixed_extent(col_axis())));
    editor->setGeometry(box);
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
    invalidate_grown(cell_rect(cur_col, cur_row));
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
    verticalScrollBar()->setPageStep(std::max(last_visible_row() - top, 1));
    // Columns that do not fit always get one; a last column too wide for the
    // window gets a step more that shows its end.
    horizontalScrollBar()->setRange(0, scroll_steps(col_axis(), viewport()->width()));
    horizontalScrollBar()->setPageStep(1);
    if (shift > 0)
        shift = scrolled_to(col_axis(), viewport()->width(), horizontalScrollBar()->value()).shift;
}

void TTableGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_bars();
}

void TTableGrid::scrollContentsBy(int, int)
{
    top = fixed_row_count + verticalScrollBar()->value();
    const grid_axis cols = scrolled_to(col_axis(), viewport()->width(), horizontalScrollBar()->value());
    left = cols.first;
    shift = cols.shift;
    place_editor();
    viewport()->update();
}

void TTableGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    Tbase_table* current = table();
    if (!current || rows == 0 || col_count() == 0)
        return;
    guarded([&] {
        // Heights settle before any cell is drawn, so that painting never moves a row.
        if (current->fit_rows_before_paint(top, last_visible_row()))
            update_scroll_bars();
        qt_canvas canvas(painter, pixels_per_inch(), palette());
        const QRect dirty = event->rect();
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
                state.selected = c >= selected.left && c <= selected.right && r >= selected.top && r <= selected.bottom;
                state.focused = c == cur_col && r == cur_row;
                // The last pixel column and row of a cell belong to the grid lines,
                // drawn first so that the borders a table draws round its fixed
                // cells stay on top. Fixed cells get no vertical line of the grid's.
                const bool clipped = shift > 0 && c >= fixed_col_count;
                if (clipped)
                    painter.setClipRect(scrolled_area);
                painter.setPen(line_pen);
                if (!state.fixed)
                    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
                painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
                current->draw_cell(c, r, drawn_rect(rect), state, canvas);
                if (clipped)
                    painter.setClipping(false);
            }
        };
        for (std::size_t r = 0; r < ys.size(); ++r) {
            if (ys[r] >= 0)
                paint_row(static_cast<int>(r));
        }

        // A table with no rows to show (a filter that matched nothing) has
        // only its header, which the cursor never sits on; the grid then
        // counts the header as no fixed row.
        if (cur_row < fixed_row_count || current->display_row_count == 0)
            return;
        painter.setBrush(Qt::NoBrush);
        const QRect band = row_band(cur_row);
        if (!band.isEmpty()) {
            painter.setPen(QPen(QColor(row_frame_colour), 2));
            painter.drawRect(band.adjusted(1, -1, 2, 2));
        }
        const QRect cell = cell_rect(cur_col, cur_row);
        if (!cell.isEmpty()) {
            if (shift > 0 && cur_col >= fixed_col_count)
                painter.setClipRect(scrolled_area);
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(cell.adjusted(-1, -1, 2, 2));
        }
    });
}

void TTableGrid::move_to(int col, int row)
{
    col = std::clamp(col, fixed_col_count, std::max(col_count() - 1, fixed_col_count));
    row = std::clamp(row, fixed_row_count, std::max(rows - 1, fixed_row_count));
    if (col >= col_count() || row >= rows)
        return;
    if (col == cur_col && row == cur_row)
        return;
    if (editing)
        close_editor();
    if (row == cur_row) {
        invalidate_grown(cell_rect(cur_col, cur_row));
        invalidate_grown(cell_rect(col, row));
    } else {
        invalidate_grown(row_band(cur_row));
        invalidate_grown(row_band(row));
    }
    cur_col = col;
    cur_row = row;
    const Tgrid_block before = selected;
    selected = {col, row, col, row};
    anchor_col = col;
    anchor_row = row;
    // A block selection shrinks back to the cell.
    if (before.left != before.right || before.top != before.bottom)
        invalidate_block(before);
    scroll_into_view(col, row);
    if (on_select_cell)
        on_select_cell(col, row);
    else if (Tbase_table* current = table(); current && !grid_positioning)
        current->select_cell(col, row);
}

void TTableGrid::move_by(int dcol, int drow) { move_to(cur_col + dcol, cur_row + drow); }

bool TTableGrid::can_edit_show() const
{
    Tbase_table* current = table();
    if (!current || cur_row < fixed_row_count || cur_row <= 0)
        return false;
    const int col = current->logical_column(cur_col);
    const int row = current->model_row_at(cur_row);
    if (row < 0)
        return false;
    const int type = current->get_column_type(col);
    const std::uint32_t flags = current->get_column_flags(col);
    const bool in_place = type == ft_string || (type == ft_int && !(flags & cf_dropdown));
    return in_place && current->get_cell_lock(col, row) == lock_editable;
}

void TTableGrid::show_editor(const QString* typed)
{
    Tbase_table* current = table();
    if (!current || !can_edit_show())
        return;
    if (!editing) {
        const int col = current->logical_column(cur_col);
        const int row = current->model_row_at(cur_row);
        const std::uint32_t flags = current->get_column_flags(col);
        const bool password = flags & cf_password;
        const bool multi_line = (flags & cf_multiline) && !password;
        if (multi_line) {
            if (!text_editor) {
                text_editor = new multiline_inplace_edit(viewport());
                text_editor->installEventFilter(this);
                text_editor->viewport()->installEventFilter(this);
                connect(text_editor, &QPlainTextEdit::textChanged, this, [this] {
                    guarded([&] { on_editor_edited(); });
                });
            }
            editor = text_editor;
        } else {
            if (!line_editor) {
                line_editor = new TTableInplaceEdit(viewport(), [this](QClipboard::Mode mode) {
                    guarded([&] { handle_paste(mode); });
                });
                line_editor->installEventFilter(this);
                connect(line_editor, &QLineEdit::textEdited, this, [this] { guarded([&] { on_editor_edited(); }); });
            }
            editor = line_editor;
        }
        QPalette colours = editor->palette();
        colours.setColor(QPalette::Base, screen_colour(current->get_cell_colour(col, row, current->get_cell_lock(col, row)), palette()));
        editor->setPalette(colours);
        const int text_limit = current->get_column_type(col) == ft_string ? current->get_max_value(col, row) : 0;
        editor_limit = text_limit > 0 ? text_limit : default_edit_limit;
        // A password cell opens empty: what is typed replaces the stored password.
        const QString text = password ? QString() : to_qstring(current->get_cell_text(col, row));
        {
            const Tscoped_flag quiet(editor_loading);
            if (multi_line) {
                text_editor->setPlainText(editor_form(text));
            } else {
                line_editor->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
                line_editor->setMaxLength(editor_limit);
                line_editor->setText(text);
            }
        }
        editor_modified = false;
        editing = true;
        edited_table = current;
        edited_col = col;
        edited_row = row;
        if (multi_line)
            current->fit_row_heights(cur_row);
        place_editor();
        editor->show();
        editor->setFocus();
        if (typed && multi_line)
            text_editor->selectAll();
        else if (typed)
            line_editor->selectAll();
    }
    if (typed && !typed->isEmpty())
        type_into_editor(typed->at(0));
}

QChar TTableGrid::filtered(QChar ch) const
{
    Tbase_table* current = table();
    if (!current || ch.unicode() > 0x7F)
        return ch;
    // The table may change or refuse a typed character (a null character).
    char key = static_cast<char>(ch.unicode());
    current->filter_key(key, current->logical_column(cur_col), current->model_row_at(cur_row));
    return QChar(static_cast<char16_t>(static_cast<unsigned char>(key)));
}

void TTableGrid::insert_typed(QChar ch)
{
    editor_insert(QString(ch));
    on_editor_edited();
}

void TTableGrid::type_into_editor(QChar ch)
{
    if (!editing)
        return;
    const QChar kept = filtered(ch);
    if (!kept.isNull())
        insert_typed(kept);
}

void TTableGrid::edit_cell_text(int selection_start, int selection_length, bool)
{
    setFocus();
    show_editor(nullptr);
    if (!editing)
        return;
    const std::string stored = editor_text();
    const int from = editor_position(stored, selection_start);
    const int to = editor_position(stored, static_cast<long long>(selection_start) + std::max(selection_length, 0));
    editor_select(from, to - from);
}

void TTableGrid::trim_to_limit()
{
    QString text = text_editor->toPlainText();
    int excess = stored_length(text) - editor_limit;
    if (excess <= 0)
        return;
    // What was just typed or pasted ends at the caret: take the excess from there.
    QTextCursor cursor = text_editor->textCursor();
    int from = cursor.position();
    while (excess > 0 && from > 0) {
        --from;
        excess -= text.at(from) == QLatin1Char('\n') ? 2 : 1;
    }
    cursor.setPosition(from);
    cursor.setPosition(text_editor->textCursor().position(), QTextCursor::KeepAnchor);
    const Tscoped_flag quiet(editor_loading);
    cursor.removeSelectedText();
}

void TTableGrid::on_editor_edited()
{
    Tbase_table* current = table();
    if (!current || !editing || editor_loading)
        return;
    const bool multi_line = multi_line_open();
    if (multi_line)
        trim_to_limit();
    editor_modified = true;
    if (multi_line)
        current->fit_row_heights(cur_row);
    set_cell_editor_text(editor_text());
}

void TTableGrid::close_editor()
{
    if (!editing)
        return;
    const std::string text = editor_text();
    const bool multi_line = multi_line_open();
    const bool had_focus = editor->hasFocus() || hasFocus();
    editing = false;
    editor->hide();
    if (had_focus)
        setFocus();
    Tbase_table* current = table();
    // The text belongs to the cell it was typed into, wherever sorting or
    // filtering has moved that row meanwhile; another table never takes it.
    if (!current || !editor_modified || current != edited_table)
        return;
    editor_modified = false;
    const int col = edited_col;
    const int row = edited_row;
    current->edit_cell_text(text, col, row);
    current->on_cell_changed(col, row);
    // The group marker follows the cell's own undo record.
    db.begin_undo_group("Typing");
    current->on_cell_edit_done(col, row);
    // The row now fits the stored lines rather than the typed ones.
    if (multi_line)
        current->fit_row_heights(cur_row);
    set_cell_editor_text(text);
    refresh_current_cell();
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
            down_on_current = on_cell && col == cur_col && row == cur_row;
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
        row = at.y() >= viewport()->height() ? last_visible_row() + 1 : at.y() < row_y(top) ? top - 1 : anchor_row;
    if (col < fixed_col_count)
        col = at.x() >= viewport()->width() ? last_visible_col() + 1 : at.x() < col_x(left) ? left - 1 : anchor_col;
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
            down_on_current = on_cell && col == cur_col && row == cur_row;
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
    if (down ? top < rows - full_visible_rows() : top > fixed_row_count)
        set_top_row(top + (down ? 1 : -1));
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

bool TTableGrid::editor_wheel(QWheelEvent* event)
{
    if (!editing)
        return false;
    if (!multi_line_open()) {
        // A single-line editor has nothing to scroll: the grid takes the wheel.
        wheelEvent(event);
        return true;
    }
    // The multi-line editor scrolls its own lines, as many per notch as the desktop sets.
    editor_wheel_rest += event->angleDelta().y();
    const int notches = editor_wheel_rest / wheel_notch;
    editor_wheel_rest -= notches * wheel_notch;
    QScrollBar* bar = text_editor->verticalScrollBar();
    bar->setValue(bar->value() - notches * QApplication::wheelScrollLines());
    event->accept();
    return true;
}

bool TTableGrid::handle_char(QChar ch)
{
    Tbase_table* current = table();
    if (!current || cur_row < fixed_row_count)
        return false;
    const int col = current->logical_column(cur_col);
    const int row = current->model_row_at(cur_row);
    if (row < 0)
        return false;
    const int type = current->get_column_type(col);
    if (ch == QLatin1Char(' ') && type == ft_bool) {
        if (current->get_cell_lock(col, row) == lock_editable) {
            current->toggle_cell(col, row);
            refresh_current_cell();
        }
        return true;
    }
    if (type == ft_choice) {
        vec<std::string> choices;
        current->get_choices(col, row, choices);
        const std::string text = current->get_cell_text(col, row);
        int now = -1;
        for (int i = 0; i < choices.count(); ++i) {
            if (choices[i] == text) {
                now = i;
                break;
            }
        }
        const QChar wanted = ch.toUpper();
        const int total = choices.count();
        for (int step = 1; step <= total; ++step) {
            int i = now + step;
            if (i >= total) {
                if (now < 0)
                    break;
                i -= total;
            }
            if (i == now)
                break;
            const std::string& choice = choices[i];
            if (choice.empty() || to_qstring(choice).at(0).toUpper() != wanted)
                continue;
            if (current->is_value_unavailable(col, row, i))
                continue;
            current->edit_cell_text(choice, col, row);
            db.begin_undo_group("Multichoice");
            current->sync_cell_editor();
            viewport()->update();
            break;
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

void TTableGrid::move_anchor(int col, int row)
{
    col = std::clamp(col, fixed_col_count, std::max(col_count() - 1, fixed_col_count));
    row = std::clamp(row, fixed_row_count, std::max(rows - 1, fixed_row_count));
    if (col >= col_count() || row >= rows || (col == anchor_col && row == anchor_row))
        return;
    if (editing)
        close_editor();
    const Tgrid_block before = selected;
    anchor_col = col;
    anchor_row = row;
    selected = {std::min(cur_col, col), std::min(cur_row, row), std::max(cur_col, col), std::max(cur_row, row)};
    scroll_into_view(col, row);
    invalidate_block(before);
    invalidate_block(selected);
}

void TTableGrid::keyPressEvent(QKeyEvent* event)
{
    bool taken = true;
    guarded([&] {
        // With Shift the far corner of the selection moves, not the current cell.
        const bool extend = event->modifiers() & Qt::ShiftModifier;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const int page = std::max(last_visible_row() - top, 1);
        int col = extend ? anchor_col : cur_col;
        int row = extend ? anchor_row : cur_row;
        switch (event->key()) {
        case Qt::Key_Up: --row; break;
        case Qt::Key_Down: ++row; break;
        case Qt::Key_Left: --col; break;
        case Qt::Key_Right: ++col; break;
        case Qt::Key_PageUp: row = ctrl ? top : row - page; break;
        case Qt::Key_PageDown: row = ctrl ? top + std::max(full_visible_rows() - 1, 0) : row + page; break;
        case Qt::Key_Home:
            col = fixed_col_count;
            if (ctrl)
                row = fixed_row_count;
            break;
        case Qt::Key_End:
            col = col_count() - 1;
            if (ctrl)
                row = rows - 1;
            break;
        // Shift+Tab arrives as Backtab from most keyboards, as Shift and Tab from some.
        case Qt::Key_Tab: move_by(extend ? -1 : 1, 0); return;
        case Qt::Key_Backtab: move_by(-1, 0); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (table() && cur_row >= fixed_row_count)
                move_by(0, 1);
            return;
        case Qt::Key_F2: edit_cell_text(0x7FFFFFFF, 0, false); return;
        default: {
            const QString text = event->text();
            taken = text.size() == 1 && handle_char(text.at(0));
            return;
        }
        }
        if (extend)
            move_anchor(col, row);
        else
            move_to(col, row);
    });
    if (!taken)
        QAbstractScrollArea::keyPressEvent(event);
}

bool TTableGrid::editor_key(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool multi_line = multi_line_open();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!multi_line || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))) {
            close_editor();
            move_by(0, 1);
            return true;
        }
        // A new line in the text, which the table may still change or refuse.
        type_into_editor(QLatin1Char('\n'));
        return true;
    case Qt::Key_Escape:
        // Leaves the stored value as it was, and the shared edit box shows it again.
        editor_modified = false;
        close_editor();
        if (Tbase_table* current = table())
            current->sync_cell_editor();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left ? -1 : 1;
        if (mods == Qt::ControlModifier) {
            // The grid moves to the neighbouring cell.
            close_editor();
            move_by(vertical ? 0 : step, vertical ? step : 0);
            return true;
        }
        // Inside a multi-line text the caret moves, and Shift extends the selection over lines.
        if (multi_line && (mods == Qt::NoModifier || (vertical && mods == Qt::ShiftModifier)))
            return false;
        // Up and Down otherwise leave the cell; Left and Right stay in its text.
        if (!vertical)
            return false;
        close_editor();
        move_by(0, step);
        return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = std::max(last_visible_row() - top, 1);
        close_editor();
        move_by(0, event->key() == Qt::Key_PageUp ? -page : page);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & Qt::AltModifier)
            return false;
        close_editor();
        move_by(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier) ? 1 : -1, 0);
        return true;
    default: break;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    // Unchanged by the table, the editor types the character itself.
    const QChar typed = text.at(0);
    const QChar kept = filtered(typed);
    if (kept == typed)
        return false;
    if (!kept.isNull())
        insert_typed(kept);
    return true;
}

bool TTableGrid::eventFilter(QObject* watched, QEvent* event)
{
    const bool from_editor = editor && (watched == editor || (text_editor && watched == text_editor->viewport()));
    if (!from_editor)
        return QAbstractScrollArea::eventFilter(watched, event);
    bool taken = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        guarded([&] { taken = editing && editor_key(static_cast<QKeyEvent*>(event)); });
        return taken;
    case QEvent::Wheel:
        guarded([&] { taken = editor_wheel(static_cast<QWheelEvent*>(event)); });
        return taken;
    case QEvent::FocusOut:
        // Only the focus going to another control ends the editing: the
        // editor's own context menu, and another window or program becoming
        // active, leave it open.
        if (editing) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                guarded([&] { close_editor(); });
        }
        break;
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace zk46
