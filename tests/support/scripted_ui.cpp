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
    messages.push_back({text, buttons, icon, ""});
    if (answers.empty())
        return focus_index;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void scripted_ui::message_box(const std::string& text, const std::string& caption, int icon)
{
    messages.push_back({text, "OK", icon, caption});
}

std::optional<file_dialog_answer> scripted_ui::file_dialog(const file_dialog_request& request)
{
    file_dialogs.push_back(request);
    if (file_answers.empty())
        return std::nullopt;
    std::optional<file_dialog_answer> answer = std::move(file_answers.front());
    file_answers.pop_front();
    return answer;
}

std::string scripted_ui::browse_for_folder(const std::string& title, const std::string& start_folder)
{
    folder_dialogs.emplace_back(title, start_folder);
    if (folder_answers.empty())
        return "";
    std::string folder = std::move(folder_answers.front());
    folder_answers.pop_front();
    return folder;
}

void scripted_ui::exit_program(int code)
{
    throw program_exit{code};
}

}  // namespace zk46::test
