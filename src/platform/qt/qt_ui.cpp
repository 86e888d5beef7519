/*
 * Shows the program's message boxes with caller-defined buttons and ends the process on request.
 * Buttons are known to the caller by their position in the caption list, which is also how the
 * answer is returned.
 */
#include "platform/qt/qt_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/program.h"
#include "platform/qt/convert.h"

namespace zk46 {

namespace {

QMessageBox::Icon box_icon(int icon)
{
    switch (icon) {
    case icon_error: return QMessageBox::Critical;
    case icon_question: return QMessageBox::Question;
    case icon_warning: return QMessageBox::Warning;
    default: return QMessageBox::Information;
    }
}

}  // namespace

// Captions are separated by '|', and a leading '!' disables a button: "Yes|!No|Cancel" gives three
// with the second disabled, and Cancel returns 2. Disabled buttons still count in the indexes.
int qt_ui::message_dialog(const std::string& text, const std::string& buttons, const std::string&,
                          int focus_index, int cancel_index, int icon)
{
    const QStringList captions = to_qstring(buttons).split('|');
    QMessageBox box(box_icon(icon), QString(), to_qstring(text), QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowTitle(QString::fromUtf8(program_name) +
                       (captions.size() == 1 ? QStringLiteral(" Information") : QStringLiteral(" Question")));
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> pushed;
    for (QString caption : captions) {
        const bool disabled = caption.startsWith('!');
        if (disabled)
            caption.remove(0, 1);
        QPushButton* button = box.addButton(caption, QMessageBox::ActionRole);
        button->setEnabled(!disabled);
        pushed.push_back(button);
    }
    const int count = static_cast<int>(pushed.size());
    if (focus_index >= 0 && focus_index < count)
        box.setDefaultButton(pushed[static_cast<std::size_t>(focus_index)]);
    // -1 makes the last button the cancel one, index 2 of three. Other indexes out of range set no
    // escape button, and the final fallback is then 0.
    const int escape = cancel_index == -1 ? count - 1 : cancel_index;
    if (escape >= 0 && escape < count)
        box.setEscapeButton(pushed[static_cast<std::size_t>(escape)]);
    box.exec();
    for (int i = 0; i < count; ++i) {
        if (box.clickedButton() == pushed[static_cast<std::size_t>(i)])
            return i;
    }
    return escape >= 0 && escape < count ? escape : 0;
}

void qt_ui::exit_program(int code)
{
    // _Exit() runs no destructors or atexit handlers and need not flush C streams, so they are
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace zk46
