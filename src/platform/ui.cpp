/*
 * Routes the program's dialogs to the installed user interface and keeps the busy cursor balanced.
 * The show_ helpers and confirm_sure fix the captions, focus and icon and go through
 * message_dialog, while the notice calls the interface directly and does not wait.
 */
#include "platform/ui.h"

#include "platform/exception.h"

namespace zk46 {

namespace {
int busy_depth = 0;
}

constinit Tinstalled<ui_services> ui("No user interface is installed");

int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                   int focus_index, int cancel_index, int icon)
{
    return ui().message_dialog(text, buttons, help, focus_index, cancel_index, icon);
}

void show_info(const std::string& text)
{
    message_dialog(text, "OK", "", 0, 0, icon_information);
}

void show_error(const std::string& text)
{
    message_dialog(text, "OK", "", 0, 0, icon_error);
}

void show_error_notice(const std::string& text)
{
    ui().message_notice(text, icon_error);
}

void show_warning(const std::string& text)
{
    message_dialog(text, "OK", "", 0, 0, icon_warning);
}

bool confirm_sure(const std::string& text)
{
    // Both focus and cancel point at button 1, "No", so only an explicit press of button 0
    // confirms.
    return message_dialog(text, "Yes I'm sure|No", "", 1, 1, icon_question) == 0;
}

Tbusy_cursor::Tbusy_cursor()
{
    // The depth is counted even without a user interface, so that constructor and destructor stay
    // paired.
    if (busy_depth++ == 0 && ui.installed())
        ui.installed()->set_busy_cursor(true);
}

Tbusy_cursor::~Tbusy_cursor()
{
    if (--busy_depth == 0 && ui.installed())
        ui.installed()->set_busy_cursor(false);
}

}  // namespace zk46
