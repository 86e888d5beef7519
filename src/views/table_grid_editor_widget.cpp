// The grid's in-place editors: opening one on the current cell, typing and
// pasting into it, the keys and wheel while it is open, and storing its text.
#include "views/table_grid_widget.h"

#include "platform/qt/convert.h"
#include "platform/qt/guarded.h"
#include "platform/qt/qt_canvas.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"
#include "table/grid_flags.h"
#include "util/scoped_flag.h"
#include "views/grid_geometry.h"
#include "views/inplace_edit_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>

namespace zk46 {
namespace {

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

bool TTableGrid::is_editing(int col, int row) const
{
    return editing && col == cursor.col && row == cursor.row;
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
    const QRect cell = cell_rect(cursor.col, cursor.row);
    if (cell.isEmpty()) {
        // Scrolled out of view, the editor keeps its text and the focus and
        // waits outside the window: hiding it would end the editing.
        editor->move(-editor->width() - 1, -editor->height() - 1);
        return;
    }
    // The last pixel row and column belong to the grid lines; a column
    // scrolled in under the fixed ones is edited beside them.
    QRect box = cell.adjusted(0, 0, -1, -1);
    if (shift > 0 && cursor.col >= fixed_col_count)
        box.setLeft(std::max(box.left(), fixed_extent(col_axis())));
    editor->setGeometry(box);
}

bool TTableGrid::can_edit_show() const
{
    Tbase_table* current = table();
    if (!current || cursor.row <= 0)
        return false;
    const std::optional<Tmodel_cell> cell = current->model_cell_at(cursor.col, cursor.row, fixed_row_count);
    return cell && current->takes_inplace_editor(cell->col, cell->row);
}

void TTableGrid::show_editor(const QString* typed)
{
    Tbase_table* current = table();
    if (!current || !can_edit_show())
        return;
    if (!editing) {
        const int col = current->logical_column(cursor.col);
        const int row = current->model_row_at(cursor.row);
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
            current->fit_row_heights(cursor.row);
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
    current->filter_key(key, current->logical_column(cursor.col), current->model_row_at(cursor.row));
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
        current->fit_row_heights(cursor.row);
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
    current->store_typed_text(Tedit_source::grid, text, col, row);
    // The row now fits the stored lines rather than the typed ones.
    if (multi_line)
        current->fit_row_heights(cursor.row);
    set_cell_editor_text(text);
    refresh_current_cell();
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

bool TTableGrid::editor_key(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool multi_line = multi_line_open();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!multi_line || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))) {
            close_editor();
            press(grid_key::down, false, false);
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
        const grid_key key = *moving_key(event->key());
        if (mods == Qt::ControlModifier) {
            // The grid moves to the neighbouring cell.
            close_editor();
            press(key, false, false);
            return true;
        }
        // Inside a multi-line text the caret moves, and Shift extends the selection over lines.
        if (multi_line && (mods == Qt::NoModifier || (vertical && mods == Qt::ShiftModifier)))
            return false;
        // Up and Down otherwise leave the cell; Left and Right stay in its text.
        if (!vertical)
            return false;
        close_editor();
        press(key, false, false);
        return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        close_editor();
        press(*moving_key(event->key()), false, false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & Qt::AltModifier)
            return false;
        close_editor();
        press(*moving_key(event->key()), mods & Qt::ShiftModifier, false);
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
