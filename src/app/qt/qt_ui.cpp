#include "app/qt/qt_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/change_entry_form.h"
#include "app/program.h"
#include "app/results_form.h"
#include "app/util/exception.h"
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

template <class Form>
Form& startup_form(Form* form)
{
    if (!form)
        throw Exception("The program's windows are not created yet");
    return *form;
}

}  // namespace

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
    std::fflush(nullptr);
    std::_Exit(code);
}

void qt_ui::results_line_added(const std::string& line)
{
    startup_form(ResultsForm).add_line(line);
}

void qt_ui::results_cleared()
{
    startup_form(ResultsForm).clear_lines();
}

void qt_ui::results_show(const std::string& caption)
{
    startup_form(ResultsForm).show_results(caption);
}

int qt_ui::results_ask(const std::string& message, const std::string& first, const std::string& second,
                       const std::string& caption)
{
    return startup_form(ResultsForm).ask(message, first, second, caption);
}

void qt_ui::process_pending_events()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool qt_ui::change_entry(std::string& changed_by, std::string& changes)
{
    return startup_form(ChangeEntry).ask(changed_by, changes);
}

}  // namespace zk46
