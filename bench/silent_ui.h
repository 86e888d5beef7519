/*
 * Stands in for the user interface while a benchmark runs, so that no call waits for a person.
 * Constructing an object installs it in zk46::ui, and the code under test then reaches it from
 * there. Questions get fixed answers, notifications are dropped, and only message texts are kept,
 * each replacing the one before.
 */
#pragma once

#include "platform/ui.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zk46::bench {

// Windows answer nothing in a benchmark; the last message shown is kept, so
// that a run that fails can say why.
class silent_ui final : public ui_services {
public:
    silent_ui() = default;
    int message_dialog(const std::string& text, const std::string&, const std::string&, int focus, int, int) override
    {
        last_message = text;
        // Hands the caller's own focus value back as the answer.
        return focus;
    }
    void message_box(const std::string& text, const std::string&, int) override { last_message = text; }
    void message_notice(const std::string& text, int) override { last_message = text; }
    std::optional<file_dialog_answer> file_dialog(const file_dialog_request&) override { return std::nullopt; }
    std::string browse_for_folder(const std::string&, const std::string&) override { return {}; }
    // std::exit does not unwind the stack, so local objects of the benchmark, this one included,
    // are not destroyed.
    [[noreturn]] void exit_program(int code) override { std::exit(code); }
    void results_line_added(const std::string&) override {}
    void results_cleared() override {}
    void results_show(const std::string&) override {}
    int results_ask(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return 6;
    }
    void process_pending_events() override {}
    bool shift_key_down() override { return false; }
    // Returns true but leaves both strings as they were passed in.
    bool change_entry(std::string&, std::string&) override { return true; }
    bool multi_input(const std::string&, const std::vector<std::string>&, std::vector<std::string>&,
                     const std::vector<std::string>&) override
    {
        return false;
    }
    void open_document(const std::string&, const std::string&) override {}
    int popup_menu(const std::vector<popup_item>&, int, int, int) override { return -1; }
    bool row_filter(const std::string&, const std::string&, std::string&, bool&) override { return false; }
    void add_recent_file(const std::string&) override {}
    void rename_window_tab(Twindow_view&, const std::string&) override {}
    bool select_merge_tables(const std::string&, std::vector<merge_table_choice>&) override { return false; }

    // Empty until the first message; titles are not kept.
    std::string last_message;

private:
    // Declared last, so it is built after last_message and destroyed before it.
    decltype(zk46::ui)::scope installation{zk46::ui, *this};
};

}  // namespace zk46::bench
