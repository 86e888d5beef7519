#include "support/scripted_ui.h"

namespace zk46::test {

scripted_ui::scripted_ui() : previous(install_ui(this)) {}

scripted_ui::~scripted_ui()
{
    install_ui(previous);
}

int scripted_ui::message_dialog(const std::string& text, const std::string& buttons, const std::string&,
                                int focus_index, int, int icon)
{
    messages.push_back({text, buttons, icon});
    if (answers.empty())
        return focus_index;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void scripted_ui::exit_program(int code)
{
    throw program_exit{code};
}

}  // namespace zk46::test
