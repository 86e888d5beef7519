/*
 * Makes one plain text edit serve both as a multi-line field and as a single-line one. The flag
 * given to the constructor sets up the look once and is then asked by the wheel, key and paste
 * handlers, which change the behaviour of a single-line edit.
 */
#include "app/multi_edit_widget.h"

#include "platform/qt/convert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>

namespace zk46 {

TMultiEdit::TMultiEdit(QWidget* parent, bool multi_line) : QPlainTextEdit(parent), multi_line(multi_line)
{
    if (multi_line)
        return;
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves to the next field instead of typing a tab character.
    setTabChangesFocus(true);
    const int line = fontMetrics().height();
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
    // Accepted before the test, so neither kind passes the wheel on to its parent.
    event->accept();
    if (!multi_line)
        return;
    // One wheel notch is 120 units. The bar counts in lines, so a notch up at 3 lines per notch
    // moves it from 10 to 7.
    const int steps = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * QApplication::wheelScrollLines());
}

void TMultiEdit::keyPressEvent(QKeyEvent* event)
{
    // A single-line edit has no second line: Enter belongs to the form.
    if (!multi_line && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMultiEdit::insertFromMimeData(const QMimeData* source)
{
    if (multi_line || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // The pair is replaced first, so a Windows line end becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ').replace('\r', ' ');
    insertPlainText(text);
}

}  // namespace zk46
