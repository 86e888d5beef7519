/*
 * Turns the program's requests for dialogs, menus, messages and desktop actions into Qt calls,
 * converting text on the way in and out. Modal requests wait for the user and hand back plain
 * values. The results, change entry and row filter calls go to forms held in global pointers and
 * throw while the form does not exist, whereas calls meant for the main window are skipped without
 * one. Nothing is remembered here between calls.
 */
#include "app/qt/qt_ui.h"

#include "app/change_entry_form.h"
#include "app/main_form.h"
#include "app/merge_dialog.h"
#include "app/message_dialog.h"
#include "app/multi_input_form.h"
#include "app/results_form.h"
#include "platform/exception.h"
#include "util/file_names.h"
#include "views/text_entry_form.h"
#include "platform/qt/convert.h"
#include "platform/window_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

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

// One entry per filter, in the order given; file_dialog counts on that order to work out
// filter_index.
QStringList name_filters(const std::vector<file_filter>& filters)
{
    // Splitting an empty text would give a list holding one empty string, which file_dialog's
    // isEmpty() test would not catch.
    if (filters.empty())
        return {};
    return to_qstring(dialog_filter_text(filters)).split(QStringLiteral(";;"));
}

// Turns a null global form pointer into an exception, so a call made too early is reported instead
// of dereferencing null.
template <class Form>
Form& startup_form(Form* form)
{
    if (!form)
        throw Exception("The program's windows are not created yet");
    return *form;
}

}  // namespace

int qt_ui::message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                          int focus_index, int cancel_index, int icon)
{
    return run_message_dialog(text, buttons, help, focus_index, cancel_index, icon);
}

void qt_ui::message_box(const std::string& text, const std::string& caption, int icon)
{
    QMessageBox box(box_icon(icon), to_qstring(caption), to_qstring(text), QMessageBox::Ok, QApplication::activeWindow());
    // Left to itself, Qt guesses the format, and a message containing something like markup could
    // be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void qt_ui::message_notice(const std::string& text, int icon)
{
    // Taken before the box exists, since showing the box may change which window is active.
    QWidget* typing = QApplication::activeWindow();
    auto* box = new Tmessage_dialog(text, "OK", "", 0, 0, icon, typing);
    // The function returns while the box is still open and keeps no pointer to it, so the box has
    // to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Never the keyboard's: a click on OK closes it.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    box->setModal(false);
    box->show();
    // Where the window system activates a new window all the same, the
    // window typed in is activated again after it.
    if (typing)
        typing->activateWindow();
}

std::optional<file_dialog_answer> qt_ui::file_dialog(const file_dialog_request& request)
{
    QFileDialog dialog(QApplication::activeWindow(), to_qstring(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet; ExistingFile makes the user pick one that
    // does.
    dialog.setFileMode(request.save || request.allow_new_file ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = name_filters(request.filters);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.default_extension.empty())
        dialog.setDefaultSuffix(to_qstring(request.default_extension));
    if (!request.initial_folder.empty())
        dialog.setDirectory(to_qstring(request.initial_folder));
    if (!request.path.empty())
        dialog.selectFile(to_qstring(request.path));
    // Cancelling and accepting without a file give the same empty answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    file_dialog_answer answer;
    answer.path = from_qstring(dialog.selectedFiles().front());
    // Counted from 1: choosing the second of three filters gives indexOf 1 and so 2. It is 0
    // without filters, and also when the selected filter is not in the list, as indexOf then gives
    // -1.
    answer.filter_index = filters.isEmpty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return answer;
}

std::string qt_ui::browse_for_folder(const std::string& title, const std::string& start_folder)
{
    return from_qstring(QFileDialog::getExistingDirectory(QApplication::activeWindow(), to_qstring(title),
                                                          to_qstring(start_folder)));
}

// Ends the process at once: no destructors or atexit handlers run, so windows and installed
// services are not torn down. The stdio buffers are flushed first because _Exit need not do it.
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
    // Painting and timers go on while keys and clicks stay queued, so the user cannot start
    // another command in the middle of the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool qt_ui::shift_key_down()
{
    // Asks the window system for the keys held right now; keyboardModifiers() would only know the
    // state as of the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool qt_ui::change_entry(std::string& changed_by, std::string& changes)
{
    return startup_form(ChangeEntry).ask(changed_by, changes);
}

bool qt_ui::row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide)
{
    return startup_form(TextEntry).ask(caption, label, text, hide);
}

// Qt keeps override cursors on a stack, so each call with true needs its own call with false:
// after two of the former and one of the latter the wait cursor still shows.
void qt_ui::set_busy_cursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void qt_ui::beep()
{
    QApplication::beep();
}

int qt_ui::popup_menu(const std::vector<popup_item>& items, int column_break, int screen_x, int screen_y)
{
    QMenu menu(QApplication::activeWindow());
    std::vector<QAction*> actions;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const popup_item& item = items[i];
        // A second column is a separator here: QMenu lays items in one column.
        if (static_cast<int>(i) == column_break && i > 0)
            menu.addSeparator();
        QAction* action = menu.addAction(to_qstring(item.caption));
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
        action->setVisible(item.visible);
        action->setStatusTip(to_qstring(item.hint));
        // Hidden items are stored too and separators are not, which keeps positions here equal to
        // positions in items.
        actions.push_back(action);
    }
    // Null when the menu is dismissed; that matches no action, and the result is -1.
    QAction* chosen = menu.exec(QPoint(screen_x, screen_y));
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i] == chosen)
            return static_cast<int>(i);
    }
    return -1;
}

bool qt_ui::multi_input(const std::string& title, const std::vector<std::string>& labels,
                        std::vector<std::string>& texts, const std::vector<std::string>& patterns)
{
    return run_multi_input(title, labels, texts, patterns);
}

void qt_ui::open_document(const std::string& path, const std::string& anchor)
{
    // The path and the anchor are set separately, so a '#' in a file name stays part of the path.
    QUrl url = QUrl::fromLocalFile(to_qstring(path));
    if (!anchor.empty())
        url.setFragment(to_qstring(anchor));
    // Qt gives no reason; the file was found, so what is missing is a viewer.
    if (!QDesktopServices::openUrl(url))
        show_error("Cannot open " + path + ": the desktop has no program set to open it (xdg-open)");
}

void qt_ui::add_recent_file(const std::string& path)
{
    if (MainForm)
        MainForm->add_recent_file(path);
}

void qt_ui::rename_window_tab(Twindow_view& window, const std::string& file_name)
{
    // The document window is the widget the main window keeps a tab for.
    if (auto* widget = dynamic_cast<QWidget*>(&window); widget && MainForm)
        MainForm->rename_tab(widget, file_name);
}

bool qt_ui::select_merge_tables(const std::string& caption, std::vector<merge_table_choice>& tables)
{
    return run_merge_dialog(caption, tables);
}

}  // namespace zk46
