/*
 * Provides the two editors placed over a grid cell. The single-line one catches the paste key, the
 * middle button and the menu's Paste, and calls paste_into with the clipboard to read instead of
 * inserting anything itself. The multi-line one inserts pasted text on its own, after editor_form
 * has reduced its line breaks to single line feeds.
 */
#include "views/inplace_edit_widget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

#include <memory>

namespace zk46 {

QString editor_form(QString text)
{
    // Pairs go first: replacing lone CRs before them would turn each CR LF into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The callback is called without a test, so it must not be empty.
TTableInplaceEdit::TTableInplaceEdit(QWidget* parent, std::function<void(QClipboard::Mode)> paste)
    : QLineEdit(parent), paste_into(std::move(paste))
{
    setFrame(false);
    // A drop would insert its text without passing through paste_into.
    setAcceptDrops(false);
}

void TTableInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    // Matches each key binding the platform has for Paste. Returning without the base call keeps
    // QLineEdit from pasting as well.
    if (event->matches(QKeySequence::Paste)) {
        paste_into(QClipboard::Clipboard);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TTableInplaceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Only platforms with a primary selection, such as X11, paste on the middle button; elsewhere
    // the release takes the normal path.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        paste_into(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TTableInplaceEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The caller owns the menu Qt creates. exec below blocks until it closes, so it outlives its
    // use.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // Qt names the Paste action only in later versions; its caption is
    // translated as Qt's own, so that finds it in any language.
    for (QAction* action : menu->actions()) {
        // Only the start of the caption is compared, because Qt may append the shortcut to it.
        if (action->objectName() != QLatin1String("edit-paste") && !action->text().startsWith(QLineEdit::tr("&Paste")))
            continue;
        // Removes QLineEdit's own paste. It must come before the connect, as it drops every
        // triggered connection to this object, the new one included.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { paste_into(QClipboard::Clipboard); });
    }
    menu->exec(event->globalPos());
}

multiline_inplace_edit::multiline_inplace_edit(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the editor instead of typing a tab character into the cell.
    setTabChangesFocus(true);
    setAcceptDrops(false);
    document()->setDocumentMargin(1);
}

void multiline_inplace_edit::insertFromMimeData(const QMimeData* source)
{
    // Data without text is ignored, so nothing but plain text gets in.
    if (source && source->hasText())
        insertPlainText(editor_form(source->text()));
}

}  // namespace zk46
