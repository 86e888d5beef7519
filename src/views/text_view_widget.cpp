/*
 * Keeps a plain-text editor and a Ttext_buffer in step in both directions. Calls from the buffer
 * update the widget, and Qt's text and cursor signals write the user's changes back; the mirroring
 * flag is shared by both paths so that an update from one side does not echo to the other. Typing
 * and pasting are held to a length limit through room_left(), and undo and redo fall back to the
 * document's callbacks when the editor's own history is empty.
 */
#include "views/text_view_widget.h"

#include "util/scoped_flag.h"
#include "platform/qt/convert.h"
#include "platform/qt/text_positions.h"
#include "views/document_window_rules.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>

namespace zk46 {

namespace {

// Locked text tables show on light yellow, like read-only cells.
const QColor locked_background(0xFF, 0xFF, 0x80);

}  // namespace

TTextView::TTextView(QWidget* parent, Ttext_buffer& text, std::function<void()> on_change)
    : QPlainTextEdit(parent), buffer(text), changed(std::move(on_change))
{
    QFont font(text.font_name.empty() ? QStringLiteral("Times New Roman") : to_qstring(text.font_name));
    font.setPointSize(11);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_replaced();
    lock_changed();
    // The buffer holds this pointer until the destructor clears it, so the buffer must outlive the
    // editor.
    buffer.set_view(this);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { on_text_changed(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { on_cursor_moved(); });
}

TTextView::~TTextView()
{
    buffer.set_view(nullptr);
}

// Does nothing when the buffer calls back during on_text_changed(): setPlainText() would throw
// away the caret position and the undo history at each keystroke.
void TTextView::text_replaced()
{
    if (mirroring)
        return;
    Tscoped_flag guard(mirroring);
    setPlainText(to_qstring(buffer.text()));
}

void TTextView::lock_changed()
{
    setReadOnly(buffer.locked());
    QPalette colours = palette();
    // The normal colour comes from the application, since the widget's own palette may still hold
    // the locked one.
    colours.setColor(QPalette::Base, buffer.locked() ? locked_background : QApplication::palette().color(QPalette::Base));
    setPalette(colours);
}

void TTextView::selection_changed()
{
    if (mirroring)
        return;
    Tscoped_flag guard(mirroring);
    // The buffer counts UTF-8 bytes and QTextCursor counts UTF-16 units. In "éa" the "a" starts at
    // 2 in the buffer but at 1 in the editor.
    const std::string text = buffer.text();
    const int start = utf16_position(text, buffer.selection_start());
    const int end = utf16_position(text, buffer.selection_start() + buffer.selection_length());
    QTextCursor cursor = textCursor();
    // The first call moves anchor and caret together, the second only the caret, which so ends up
    // at the selection's end.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TTextView::on_text_changed()
{
    if (mirroring)
        return;
    {
        // The guard ends with this inner block; were it still set, on_cursor_moved() below would
        // return without sending the selection.
        Tscoped_flag guard(mirroring);
        buffer.set_text(from_qstring(toPlainText()));
    }
    on_cursor_moved();
    if (changed)
        changed();
}

void TTextView::on_cursor_moved()
{
    if (mirroring)
        return;
    Tscoped_flag guard(mirroring);
    const QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const int start = utf8_offset(text, cursor.selectionStart());
    // selectionStart() is the lower end whichever way the user dragged, so the length is not
    // negative.
    buffer.select(start, utf8_offset(text, cursor.selectionEnd()) - start);
}

void TTextView::paste_expanded()
{
    // Edits made through a QTextCursor ignore the read-only state, so it is checked here.
    if (isReadOnly())
        return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    insert_within_limit(to_qstring(expand_tabs_for_text_view(from_qstring(text))));
}

// Qt calls this for its own pastes and for drops, which puts them under the same tab expansion and
// limit as paste_expanded().
void TTextView::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    insert_within_limit(to_qstring(expand_tabs_for_text_view(from_qstring(source->text()))));
}

int TTextView::room_left() const
{
    const QTextCursor cursor = textCursor();
    // The document counts one paragraph separator more than the text has.
    const int length = document()->characterCount() - 1;
    // Selected text counts as free because the insertion replaces it. With a limit of 100, a text
    // of 90 and 5 selected, 100 - (90 - 5) leaves 15. The result is negative if the buffer
    // supplied a text over the limit.
    return max_text_chars - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

// Keeps the beginning of a text that is too long: with room for 3, "abcde" goes in as "abc". A
// selection is replaced even when there is no room.
void TTextView::insert_within_limit(const QString& text)
{
    const int room = room_left();
    if (room <= 0 && !textCursor().hasSelection())
        return;
    // One edit block: a single Undo takes the whole paste away.
    textCursor().insertText(text.size() > room ? text.left(std::max(room, 0)) : text);
}

void TTextView::set_document_history(std::function<bool()> undo, std::function<bool()> redo)
{
    document_undo = std::move(undo);
    document_redo = std::move(redo);
}

void TTextView::undo_step()
{
    if (document()->isUndoAvailable())
        undo();
    else if (document_undo)
        document_undo();
}

void TTextView::redo_step()
{
    if (document()->isRedoAvailable())
        redo();
    else if (document_redo)
        document_redo();
}

void TTextView::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, which knows only the editor's own history and would not reach
    // the document's callbacks.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        if (event->matches(QKeySequence::Undo))
            undo_step();
        else
            redo_step();
        return;
    }
    const QString typed = event->text();
    // Keys whose text is a control character, such as Backspace, add nothing and must still work
    // when the text is full.
    const bool adds = !typed.isEmpty() && (typed[0].isPrint() || typed[0] == u'\r' || typed[0] == u'\t');
    if (adds && room_left() < typed.size()) {
        event->accept();
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TTextView::delete_forward()
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    // textCursor() gave a copy, so the caret has to be handed back to the editor.
    setTextCursor(cursor);
}

void TTextView::wheelEvent(QWheelEvent* event)
{
    // While the left button selects text, the wheel would move the text under it.
    if (QApplication::mouseButtons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}

void TTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QPoint at = event->pos();
    QAction* cut = menu.addAction(tr("Cut"), this, &QPlainTextEdit::cut);
    menu.addAction(tr("Copy"), this, &QPlainTextEdit::copy);
    QAction* paste = menu.addAction(tr("Paste"), this, [this, at] {
        // With nothing selected the text goes where the menu was opened.
        if (!textCursor().hasSelection())
            setTextCursor(cursorForPosition(at));
        paste_expanded();
    });
    QAction* del = menu.addAction(tr("Delete"), this, &TTextView::delete_forward);
    cut->setEnabled(!isReadOnly());
    paste->setEnabled(!isReadOnly());
    del->setEnabled(!isReadOnly());
    menu.exec(event->globalPos());
}

}  // namespace zk46
