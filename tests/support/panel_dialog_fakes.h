#pragma once

#include "comms/panel_login.h"
#include "comms/tq3_prog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zk46::test {

// The login dialog of a test: answers from a queue (Cancel when empty).
// Installs itself for its lifetime.
class scripted_login final : public login_view {
public:
    scripted_login() = default;
    scripted_login(const scripted_login&) = delete;
    scripted_login& operator=(const scripted_login&) = delete;

    std::optional<panel_login> ask_login() override
    {
        ++asked;
        if (answers.empty())
            return std::nullopt;
        std::optional<panel_login> answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    void answer(std::string user_name, std::string password, std::string device_path, std::string panel_name)
    {
        panel_login& login = answers.emplace_back().emplace();
        login.user_name = std::move(user_name);
        login.password = std::move(password);
        login.device_path = std::move(device_path);
        login.panel_name = std::move(panel_name);
    }

    int asked = 0;
    std::deque<std::optional<panel_login>> answers;

private:
    decltype(zk46::installed_login_view)::scope installation{zk46::installed_login_view, *this};
};

// The Select Panel dialog of a test: always gives the same answer.
class scripted_panel_selection final : public panel_selection_view {
public:
    scripted_panel_selection() = default;
    scripted_panel_selection(const scripted_panel_selection&) = delete;
    scripted_panel_selection& operator=(const scripted_panel_selection&) = delete;

    std::optional<std::string> ask_panel() override
    {
        ++asked;
        return answer;
    }
    int asked = 0;
    std::optional<std::string> answer;

private:
    decltype(zk46::installed_panel_selection_view)::scope installation{zk46::installed_panel_selection_view, *this};
};

// The programming dialog as plain state: what it was told, and the slot
// choices it answers from a queue.
class recording_tq3_prog_view final : public tq3_prog_view {
public:
    void apply(const tq3_prog_state& state) override { applied.push_back(state); }
    bool is_shown() const override { return shown; }
    void show_modeless() override
    {
        shown = true;
        ++shows;
    }
    std::optional<int> choose_slot(const slot_choice_state& choice) override
    {
        choices.push_back(choice);
        std::optional<int> answer = slot_answers.front();
        slot_answers.pop_front();
        return answer;
    }

    std::vector<tq3_prog_state> applied;
    bool shown = false;
    int shows = 0;
    std::vector<slot_choice_state> choices;
    std::deque<std::optional<int>> slot_answers;
};

}  // namespace zk46::test
