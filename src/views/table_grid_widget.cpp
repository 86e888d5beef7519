#include "views/table_grid_widget.h"

#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/qt/qt_canvas.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace zk46 {
namespace {

constexpr int frame_reach = 3;
constexpr QRgb row_frame_colour = 0xFF00FF;

Tshift_state shift_of(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    Tshift_state shift = shift_none;
    if (modifiers & Qt::ShiftModifier)
        shift |= shift_shift;
    if (modifiers & Qt::AltModifier)
        shift |= shift_alt;
    if (modifiers & Qt::ControlModifier)
        shift |= shift_ctrl;
    if (buttons & Qt::LeftButton)
        shift |= shift_left;
    if (buttons & Qt::RightButton)
        shift |= shift_right;
    if (buttons & Qt::MiddleButton)
        shift |= shift_middle;
    return shift;
}

}  // namespace

TTableGrid::TTableGrid(QWidget* parent, Tgendb& document) : QAbstractScrollArea(parent), db(document)
{
    setFocusPolicy(Qt::StrongFocus);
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

void TTableGrid::set_col(int col)
{
    if (editing && col != cur_col)
        close_editor();
    cur_col = col;
    viewport()->update();
}

void TTableGrid::set_row(int row)
{
    if (editing && row != cur_row)
        close_editor();
    cur_row = row;
    viewport()->update();
}

void TTableGrid::set_selection(const Tgrid_block& block)
{
    selected = block;
    viewport()->update();
}

void TTableGrid::set_top_row(int row)
{
    top = std::clamp(row, fixed_row_count, std::max(rows - 1, fixed_row_count));
    verticalScrollBar()->setValue(top - fixed_row_count);
    viewport()->update();
}

// Pixel offset of a column or row: the fixed ones first, then the scrolled
// ones from the first shown; -1 for one scrolled out before it.
static int offset_in(const std::vector<int>& sizes, int fixed, int first, int index, int limit)
{
    int at = 0;
    for (int i = 0; i < std::min(index, fixed); ++i)
        at += sizes[static_cast<std::size_t>(i)];
    if (index < fixed)
        return at;
    if (index < first)
        return -1;
    for (int i = first; i < index && at <= limit; ++i)
        at += sizes[static_cast<std::size_t>(i)];
    return at;
}

int TTableGrid::col_x(int col) const
{
    return offset_in(widths, fixed_col_count, left, col, viewport()->width());
}

int TTableGrid::row_y(int row) const
{
    return offset_in(heights, fixed_row_count, top, row, viewport()->height());
}

int TTableGrid::last_visible_col() const
{
    int x = 0;
    const int width = viewport()->width();
    int last = -1;
    for (int c = 0; c < fixed_col_count && c < col_count() && x < width; ++c) {
        x += widths[static_cast<std::size_t>(c)];
        last = c;
    }
    for (int c = left; c < col_count() && x < width; ++c) {
        x += widths[static_cast<std::size_t>(c)];
        last = c;
    }
    return last;
}

int TTableGrid::last_visible_row() const
{
    int y = 0;
    const int height = viewport()->height();
    for (int r = 0; r < fixed_row_count && r < rows; ++r)
        y += heights[static_cast<std::size_t>(r)];
    int last = std::min(fixed_row_count, rows) - 1;
    for (int r = top; r < rows && y < height; ++r) {
        y += heights[static_cast<std::size_t>(r)];
        last = r;
    }
    return last;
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

bool TTableGrid::cell_at(int x, int y, int& col, int& row) const
{
    col = -1;
    row = -1;
    const int last_col = last_visible_col();
    for (int c = 0; c <= last_col; ++c) {
        const int cx = col_x(c);
        if (cx >= 0 && x >= cx && x < cx + widths[static_cast<std::size_t>(c)]) {
            col = c;
            break;
        }
    }
    const int last_row = last_visible_row();
    for (int r = 0; r <= last_row; ++r) {
        const int ry = row_y(r);
        if (ry >= 0 && y >= ry && y < ry + heights[static_cast<std::size_t>(r)]) {
            row = r;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

void TTableGrid::scroll_into_view(int col, int row)
{
    if (row >= fixed_row_count && row < rows) {
        if (row < top) {
            set_top_row(row);
        } else {
            // Lower the top row until the whole row fits under the fixed rows.
            int fixed_height = 0;
            for (int r = 0; r < fixed_row_count; ++r)
                fixed_height += heights[static_cast<std::size_t>(r)];
            int room = viewport()->height() - fixed_height;
            int first = row;
            room -= heights[static_cast<std::size_t>(row)];
            while (first > top && room >= heights[static_cast<std::size_t>(first - 1)]) {
                room -= heights[static_cast<std::size_t>(first - 1)];
                --first;
            }
            if (first > top)
                set_top_row(first);
        }
    }
    if (col >= fixed_col_count && col < col_count()) {
        if (col < left) {
            left = col;
        } else {
            int fixed_width = 0;
            for (int c = 0; c < fixed_col_count; ++c)
                fixed_width += widths[static_cast<std::size_t>(c)];
            int room = viewport()->width() - fixed_width - widths[static_cast<std::size_t>(col)];
            int first = col;
            while (first > left && room >= widths[static_cast<std::size_t>(first - 1)]) {
                room -= widths[static_cast<std::size_t>(first - 1)];
                --first;
            }
            left = std::max(left, first);
        }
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
    viewport()->update();
}

void TTableGrid::set_default_row_height(int height)
{
    default_height = height;
    std::fill(heights.begin(), heights.end(), height);
    viewport()->update();
}

int TTableGrid::pixels_per_inch() const { return logicalDpiY(); }

int TTableGrid::text_height(std::string_view text) const
{
    return QFontMetrics(font()).boundingRect(to_qstring(text)).height();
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
    return editing && editor ? from_qstring(editor->text()) : std::string();
}

QLineEdit* TTableGrid::open_editor() const { return editing ? editor : nullptr; }

void TTableGrid::invalidate_block(const Tgrid_block& block)
{
    QRect area;
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c = block.left; c <= block.right; ++c)
            area |= cell_rect(c, r);
    }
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
    QRect band;
    const int last = last_visible_col();
    for (int c = 0; c <= last; ++c)
        band |= cell_rect(c, row);
    return band;
}

void TTableGrid::refresh_current_cell()
{
    invalidate_grown(cell_rect(cur_col, cur_row));
}

void TTableGrid::update_scroll_bars()
{
    verticalScrollBar()->setRange(0, std::max(rows - 1 - fixed_row_count, 0));
    verticalScrollBar()->setPageStep(std::max(last_visible_row() - top, 1));
    horizontalScrollBar()->setRange(0, std::max(col_count() - 1 - fixed_col_count, 0));
    horizontalScrollBar()->setPageStep(1);
}

void TTableGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_bars();
}

void TTableGrid::scrollContentsBy(int, int)
{
    top = fixed_row_count + verticalScrollBar()->value();
    left = fixed_col_count + horizontalScrollBar()->value();
    if (editing)
        close_editor();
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
        const int last_row = last_visible_row();
        const int last_col = last_visible_col();
        const QPen line_pen(palette().color(QPalette::Mid), 1);
        auto paint_row = [&](int r) {
            for (int c = 0; c <= last_col; ++c) {
                if (c >= fixed_col_count && c < left)
                    continue;
                const QRect rect = cell_rect(c, r);
                if (rect.isEmpty() || !rect.intersects(dirty))
                    continue;
                Tdraw_state state;
                state.fixed = r < fixed_row_count || c < fixed_col_count;
                state.selected = c >= selected.left && c <= selected.right && r >= selected.top && r <= selected.bottom;
                state.focused = c == cur_col && r == cur_row;
                // The last pixel column and row of a cell belong to the grid lines.
                current->draw_cell(c, r, {rect.left(), rect.top(), rect.right(), rect.bottom()}, state, canvas);
                painter.setPen(line_pen);
                painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
                painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
            }
        };
        for (int r = 0; r < fixed_row_count && r < rows; ++r)
            paint_row(r);
        for (int r = top; r <= last_row; ++r)
            paint_row(r);

        painter.setBrush(Qt::NoBrush);
        const QRect band = row_band(cur_row);
        if (!band.isEmpty()) {
            painter.setPen(QPen(QColor(row_frame_colour), 2));
            painter.drawRect(band.adjusted(1, -1, 2, 2));
        }
        const QRect cell = cell_rect(cur_col, cur_row);
        if (!cell.isEmpty()) {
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
    selected = {col, row, col, row};
    scroll_into_view(col, row);
    if (Tbase_table* current = table())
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
    if (editing) {
        if (typed) {
            editor->insert(*typed);
            on_editor_edited(editor->text());
        }
        return;
    }
    const int col = current->logical_column(cur_col);
    const int row = current->model_row_at(cur_row);
    const std::uint32_t flags = current->get_column_flags(col);
    if (!editor) {
        editor = new QLineEdit(viewport());
        editor->setFrame(false);
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) {
            guarded([&] { on_editor_edited(text); });
        });
    }
    editor->setEchoMode((flags & cf_password) ? QLineEdit::Password : QLineEdit::Normal);
    if (current->get_column_type(col) == ft_string)
        editor->setMaxLength(std::max(current->get_max_value(col, row), 1));
    else
        editor->setMaxLength(32767);
    // A password cell opens empty: what is typed replaces the stored password.
    editor->setText((flags & cf_password) ? QString() : to_qstring(current->get_cell_text(col, row)));
    editor_modified = false;
    editing = true;
    editor->setGeometry(cell_rect(cur_col, cur_row));
    editor->show();
    editor->setFocus();
    if (typed) {
        editor->selectAll();
        editor->insert(*typed);
        on_editor_edited(editor->text());
    }
}

void TTableGrid::edit_cell_text(int selection_start, int selection_length, bool)
{
    setFocus();
    show_editor(nullptr);
    if (!editing)
        return;
    const int start = std::min(selection_start, static_cast<int>(editor->text().size()));
    editor->setSelection(start, selection_length);
    if (selection_length == 0)
        editor->setCursorPosition(start);
}

void TTableGrid::on_editor_edited(const QString& text)
{
    Tbase_table* current = table();
    if (!current || !editing)
        return;
    editor_modified = true;
    const std::string typed = from_qstring(text);
    const int col = current->logical_column(cur_col);
    if (current->get_column_flags(col) & cf_multiline)
        current->fit_row_heights(cur_row);
    set_cell_editor_text(typed);
}

void TTableGrid::close_editor()
{
    if (!editing)
        return;
    editing = false;
    editor->hide();
    if (hasFocus() || editor->hasFocus())
        setFocus();
    Tbase_table* current = table();
    if (!current || !editor_modified)
        return;
    editor_modified = false;
    const int col = current->logical_column(cur_col);
    const int row = current->model_row_at(cur_row);
    if (row < 0)
        return;
    const std::string text = from_qstring(editor->text());
    current->edit_cell_text(text, col, row);
    current->on_cell_changed(col, row);
    // The group marker follows the cell's own undo record.
    db.begin_undo_group("Typing");
    current->on_cell_edit_done(col, row);
    refresh_current_cell();
}

void TTableGrid::mousePressEvent(QMouseEvent* event)
{
    guarded([&] {
        setFocus();
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        int col = -1;
        int row = -1;
        if (!cell_at(at.x(), at.y(), col, row))
            return;
        down_col = col;
        down_row = row;
        down_on_current = col == cur_col && row == cur_row;
        if (editing)
            close_editor();
        if (row >= fixed_row_count && col >= fixed_col_count)
            move_to(col, row);
    });
}

void TTableGrid::mouseReleaseEvent(QMouseEvent* event)
{
    guarded([&] {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        int col = -1;
        int row = -1;
        if (!cell_at(at.x(), at.y(), col, row) || col != down_col || row != down_row)
            return;
        Tbase_table* current = table();
        if (!current || row < fixed_row_count)
            return;
        const bool again = down_on_current;
        down_on_current = false;
        current->start_cell_edit(col, row, shift_of(event->modifiers(), Qt::LeftButton), true);
        if (again && !(current->get_column_flags(current->logical_column(col)) & cf_none)) {
            show_editor(nullptr);
            if (editing)
                editor->end(false);
        }
    });
}

void TTableGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a second click, not a gesture of its own.
    mousePressEvent(event);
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

void TTableGrid::keyPressEvent(QKeyEvent* event)
{
    bool taken = true;
    guarded([&] {
        switch (event->key()) {
        case Qt::Key_Up: move_by(0, -1); return;
        case Qt::Key_Down: move_by(0, 1); return;
        case Qt::Key_Left: move_by(-1, 0); return;
        case Qt::Key_Right:
        case Qt::Key_Tab: move_by(1, 0); return;
        case Qt::Key_Backtab: move_by(-1, 0); return;
        case Qt::Key_PageUp: move_by(0, -std::max(last_visible_row() - top, 1)); return;
        case Qt::Key_PageDown: move_by(0, std::max(last_visible_row() - top, 1)); return;
        case Qt::Key_Home: move_to(fixed_col_count, cur_row); return;
        case Qt::Key_End: move_to(col_count() - 1, cur_row); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (table() && cur_row >= fixed_row_count)
                move_by(0, 1);
            return;
        case Qt::Key_F2: edit_cell_text(0x7FFFFFFF, 0, false); return;
        default: break;
        }
        const QString text = event->text();
        taken = text.size() == 1 && handle_char(text.at(0));
    });
    if (!taken)
        QAbstractScrollArea::keyPressEvent(event);
}

bool TTableGrid::editor_key(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close_editor();
        move_by(0, 1);
        return true;
    case Qt::Key_Escape:
        // Leaves the stored value as it was.
        editor_modified = false;
        close_editor();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        close_editor();
        move_by(0, event->key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (mods == Qt::ControlModifier) {
            close_editor();
            move_by(event->key() == Qt::Key_Left ? -1 : 1, 0);
            return true;
        }
        return false;
    case Qt::Key_Tab:
        close_editor();
        move_by(1, 0);
        return true;
    default: break;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).unicode() > 0x7F)
        return false;
    Tbase_table* current = table();
    if (!current)
        return false;
    // The table may change or refuse a typed character.
    char key = static_cast<char>(text.at(0).unicode());
    current->filter_key(key, current->logical_column(cur_col), current->model_row_at(cur_row));
    if (key == text.at(0).unicode())
        return false;
    if (key != 0)
        editor->insert(QString(QLatin1Char(key)));
    if (key != 0)
        on_editor_edited(editor->text());
    return true;
}

bool TTableGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor && event->type() == QEvent::KeyPress) {
        bool taken = false;
        guarded([&] { taken = editing && editor_key(static_cast<QKeyEvent*>(event)); });
        return taken;
    }
    if (watched == editor && event->type() == QEvent::FocusOut && editing) {
        guarded([&] { close_editor(); });
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace zk46
