#pragma once

#include <string>

namespace zk46 {

// Standard icons of the message dialog.
enum : int {
    icon_error = 32513,
    icon_question = 32514,
    icon_warning = 32515,
    icon_information = 32516,
};

// What the core asks of the windowing side. The program installs the Qt
// implementation; tests install scripted_ui. Calls come on the UI thread.
class ui_services {
public:
    virtual ~ui_services() = default;

    // A modal question: buttons are '|'-separated captions (a leading '!' shows
    // one disabled); the result is the 0-based index of the button pressed.
    virtual int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                               int focus_index, int cancel_index, int icon) = 0;

    // Ends the program at once with the exit code (no shutdown sequence).
    [[noreturn]] virtual void exit_program(int code) = 0;
};

// The installed implementation; raises zk46::Exception when none is installed.
ui_services& ui();
// Installs an implementation (not owned) and returns the one it replaces.
ui_services* install_ui(ui_services* services);

int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                   int focus_index, int cancel_index, int icon);
void show_info(const std::string& text);
void show_error(const std::string& text);
void show_warning(const std::string& text);
// "Yes I'm sure|No" with No focused; true for "Yes I'm sure".
bool confirm_sure(const std::string& text);

}  // namespace zk46
