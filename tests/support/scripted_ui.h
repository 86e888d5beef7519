#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace zk46::test {

// Thrown by scripted_ui::exit_program so a test can see the exit code.
struct program_exit {
    int code;
};

// A user interface for tests: records every message it is shown and answers
// questions from a queue (the focus button when the queue is empty).
// Installs itself for its lifetime.
class scripted_ui final : public ui_services {
public:
    struct shown_message {
        std::string text;
        std::string buttons;
        int icon;
    };

    scripted_ui();
    ~scripted_ui() override;
    scripted_ui(const scripted_ui&) = delete;
    scripted_ui& operator=(const scripted_ui&) = delete;

    int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon) override;
    [[noreturn]] void exit_program(int code) override;

    void answer(int button_index) { answers.push_back(button_index); }

    std::vector<shown_message> messages;

private:
    std::deque<int> answers;
    ui_services* previous;
};

}  // namespace zk46::test
