/*
 * Implements the form's text edit, which limits what the user adds and, as a single line, refuses
 * line breaks. Typing and pasting both ask room() how many characters are left before the text
 * changes. set_text bypasses that limit, so a loaded text may be longer than the maximum.
 */
#include "views/multi_edit_widget.h"

#include "platform/qt/convert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace zk46 {

TMultiEdit::TMultiEdit(QWidget* parent, bool multi_line) : QPlainTextEdit(parent), multi_line(multi_line)
{
    // A multi-line edit keeps Qt's defaults; everything below shapes the single line.
    if (multi_line)
        return;
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    const int line = fontMetrics().height();
    // Frame and document margin count on both sides: a line of 16, a frame of 1 and a margin of 4
    // give 26.
    setFixedHeight(line + 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin()));
}

std::string TMultiEdit::text() const
{
    return from_qstring(toPlainText());
}

void TMultiEdit::set_text(const std::string& text)
{
    setPlainText(to_qstring(text));
}

void TMultiEdit::wheelEvent(QWheelEvent* event)
{
    // Accepted before the test, so that a single-line edit takes the event too and the form does
    // not scroll.
    event->accept();
    if (!multi_line)
        return;
    // One wheel notch is 120, positive away from the user. At 3 wheel lines, -120 gives -1 step
    // and moves the bar 3 lines down.
    const int steps = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * QApplication::wheelScrollLines());
}

int TMultiEdit::room() const
{
    if (max_length <= 0)
        return -1;
    // Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts once.
    const auto count = [](const QString& text) { return static_cast<int>(text.toUcs4().size()); };
    // The selection will be replaced, so it does not count. With a limit of 10 and 9 characters, 3
    // of them selected, 6 are kept and 4 may be added.
    const int kept = count(toPlainText()) - count(textCursor().selectedText());
    return std::max(0, max_length - kept);
}

void TMultiEdit::keyPressEvent(QKeyEvent* event)
{
    // A single-line edit has no second line: Enter belongs to the form.
    if (!multi_line && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    // Backspace, Delete and the arrows carry no printable text, so they still work when the edit
    // is full. Ctrl combinations pass too, as they are commands.
    const bool adds = !event->text().isEmpty() && event->text().at(0).isPrint();
    if (adds && room() == 0 && !(event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMultiEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // CR LF is replaced first so that it becomes one space, not two, and before counting, so that
    // the limit applies to the text as inserted.
    if (!multi_line)
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ').replace('\r', ' ');
    if (const int left = room(); left >= 0) {
        const QList<uint> characters = text.toUcs4();
        // Cutting the code points instead of the QString keeps a surrogate pair whole. With 4
        // left, "abcdef" becomes "abcd".
        if (characters.size() > left)
            text = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), left);
    }
    insertPlainText(text);
}

}  // namespace zk46
