#pragma once

#include "platform/ui.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk46::test {

// Thrown by scripted_ui::exit_program so a test can see the exit code.
struct program_exit {
    int code;
};

// A user interface for tests: records every message it is shown and answers
// questions from a queue (the focus button when the queue is empty).
// Installs itself for its lifetime.
class scripted_ui : public ui_services {
public:
    struct shown_message {
        std::string text;
        std::string buttons;
        int icon;
        // Set by message_box only; message_dialog makes its caption itself.
        std::string caption;
        // False for a notice, which waits for no answer.
        bool waits = true;
    };

    scripted_ui() = default;
    scripted_ui(const scripted_ui&) = delete;
    scripted_ui& operator=(const scripted_ui&) = delete;

    int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon) override;
    void message_box(const std::string& text, const std::string& caption, int icon) override;
    void message_notice(const std::string& text, int icon) override;
    std::optional<file_dialog_answer> file_dialog(const file_dialog_request& request) override;
    std::string browse_for_folder(const std::string& title, const std::string& start_folder) override;
    [[noreturn]] void exit_program(int code) override;
    void results_line_added(const std::string& line) override;
    void results_cleared() override;
    void results_show(const std::string& caption) override;
    int results_ask(const std::string& message, const std::string& first, const std::string& second,
                    const std::string& caption) override;
    void process_pending_events() override { ++pending_event_runs; }
    bool shift_key_down() override { return shift_held; }
    bool change_entry(std::string& changed_by, std::string& changes) override;
    int popup_menu(const std::vector<popup_item>& items, int column_break, int screen_x, int screen_y) override;
    bool row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide) override;
    bool multi_input(const std::string& title, const std::vector<std::string>& labels,
                     std::vector<std::string>& texts, const std::vector<std::string>& patterns) override;
    void open_document(const std::string& path, const std::string& anchor) override;
    void set_busy_cursor(bool busy) override { busy_cursor_changes.push_back(busy); }
    void beep() override { ++beeps; }
    void add_recent_file(const std::string& path) override { recent_files_added.push_back(path); }
    void rename_window_tab(Twindow_view& window, const std::string& file_name) override
    {
        renamed_tabs.emplace_back(&window, file_name);
    }
    bool select_merge_tables(const std::string& caption, std::vector<merge_table_choice>& tables) override;

    // Answers queued for the next questions; with none queued a message
    // dialog answers its focus button, the Results question 6, Change Entry OK
    // with the texts unchanged, file dialogs, folder choosers, popup menus,
    // the multi-field input, the row filter and the merge dialog Cancel.
    void answer(int button_index) { answers.push_back(button_index); }
    void answer_results(int modal_result) { results_answers.push_back(modal_result); }
    void answer_change_entry(bool ok, std::string changed_by = {}, std::string changes = {})
    {
        change_entries.push_back({ok, std::move(changed_by), std::move(changes)});
    }
    void answer_file_dialog(std::optional<file_dialog_answer> answer) { file_answers.push_back(std::move(answer)); }
    void answer_folder(std::string folder) { folder_answers.push_back(std::move(folder)); }
    // The next popup menu answers this index (-1: closed without a choice).
    void answer_popup(int index) { popup_answers.push_back(index); }
    // The next multi-field input: OK with these texts, or Cancel (nothing).
    // As the dialog refuses OK while a field's pattern refuses its text, an
    // answer that a pattern refuses is recorded in refused_inputs and the
    // next queued answer is tried; a pattern that does not compile raises
    // "Error in match pattern ", as the dialog's OK does.
    void answer_multi_input(std::optional<std::vector<std::string>> texts) { multi_inputs.push_back(std::move(texts)); }
    // The next row filter dialog: OK with this text and choice, or Cancel (nothing).
    struct row_filter_answer {
        std::string text;
        bool hide = false;
    };
    void answer_row_filter(std::optional<row_filter_answer> answer) { row_filter_answers.push_back(std::move(answer)); }
    // The next merge dialog: OK with these boxes (keep, merge) per table in
    // document order, OK with the boxes as shown (an empty list), or Cancel
    // (nothing).
    using merge_boxes = std::vector<std::pair<bool, bool>>;
    void answer_merge(std::optional<merge_boxes> boxes) { merge_answers.push_back(std::move(boxes)); }

    // What was shown.
    std::vector<shown_message> messages;
    [[nodiscard]] std::vector<std::string> message_texts() const;
    // What the Results window was told, one entry per call: "line: ...",
    // "clear", "show: caption", "ask: message [first|second] caption".
    std::vector<std::string> results_log;
    // The texts of the "line: ..." entries: the Results lines, without the
    // clearing and showing around them.
    [[nodiscard]] std::vector<std::string> result_lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& entry : results_log)
            if (entry.starts_with("line: "))
                lines.push_back(entry.substr(6));
        return lines;
    }
    int pending_event_runs = 0;
    // What shift_key_down answers.
    bool shift_held = false;
    int change_entry_questions = 0;
    std::vector<std::string> input_titles;
    // The labels and the first texts of each multi-field input shown.
    std::vector<std::vector<std::string>> input_labels;
    std::vector<std::vector<std::string>> input_first_texts;
    std::vector<std::vector<std::string>> input_patterns;
    std::vector<std::vector<std::string>> refused_inputs;
    // The items of each popup menu shown.
    std::vector<std::vector<popup_item>> popups;
    // Where each popup menu opened, on the screen.
    std::vector<std::pair<int, int>> popup_points;
    // Each row filter dialog shown: "caption|label|preset text".
    std::vector<std::string> row_filters;
    std::vector<file_dialog_request> file_dialogs;
    // Title and start folder of each folder chooser shown.
    std::vector<std::pair<std::string, std::string>> folder_dialogs;
    // Documents opened with the desktop: path, then "#anchor" when given.
    std::vector<std::string> opened_documents;
    // Each time the busy cursor was shown (true) or taken away (false).
    std::vector<bool> busy_cursor_changes;
    int beeps = 0;
    std::vector<std::string> recent_files_added;
    // The window and the new name of each tab renamed.
    std::vector<std::pair<Twindow_view*, std::string>> renamed_tabs;
    // The caption of each merge dialog, and the tables with the boxes as shown.
    std::vector<std::string> merge_captions;
    std::vector<std::vector<merge_table_choice>> merge_dialogs;

private:
    struct change_entry_answer {
        bool ok;
        std::string changed_by;
        std::string changes;
    };

    std::deque<int> answers;
    std::deque<int> results_answers;
    std::deque<change_entry_answer> change_entries;
    std::deque<std::optional<file_dialog_answer>> file_answers;
    std::deque<std::string> folder_answers;
    std::deque<std::optional<std::vector<std::string>>> multi_inputs;
    std::deque<int> popup_answers;
    std::deque<std::optional<row_filter_answer>> row_filter_answers;
    std::deque<std::optional<merge_boxes>> merge_answers;
    decltype(zk46::ui)::scope installation{zk46::ui, *this};
};

}  // namespace zk46::test
