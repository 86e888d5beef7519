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

    // The Results window mirrors the core's list of result lines.
    virtual void results_line_added(const std::string& line) = 0;
    // Closes the window and empties it.
    virtual void results_cleared() = 0;
    // Shows the lines without a question, not modal.
    virtual void results_show(const std::string& caption) = 0;
    // Shows the lines with a question underneath, modal: 6 for the first
    // button, 7 for the second, 2 when closed another way.
    virtual int results_ask(const std::string& message, const std::string& first, const std::string& second,
                            const std::string& caption) = 0;

    // Lets pending events other than user input run (repaints), so that no
    // command starts in the middle of another.
    virtual void process_pending_events() = 0;

    // The Change Entry question before a save: who made the change and what
    // it was. changed_by comes in as the last name typed. False for
    // "Cancel saving the file".
    virtual bool change_entry(std::string& changed_by, std::string& changes) = 0;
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
