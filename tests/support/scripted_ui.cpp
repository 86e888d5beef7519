/*
 * Plays the user's part in tests. Each kind of question has its own queue, so the order of queued
 * answers matters only within one kind, and they must be queued before the code under test asks,
 * because nothing here waits. A question is recorded before its answer is looked up, so the record
 * shows what was offered even when the reply is a cancel. Taking an answer uses it up.
 */
#include "support/scripted_ui.h"

#include "util/match_pattern.h"

namespace zk46::test {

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

// Message boxes and notices share this list with the dialogs, so their texts appear here too, in
// the order shown.
std::vector<std::string> scripted_ui::message_texts() const
{
    std::vector<std::string> texts;
    for (const auto& m : messages)
        texts.push_back(m.text);
    return texts;
}

void scripted_ui::message_box(const std::string& text, const std::string& caption, int icon)
{
    messages.push_back({text, "OK", icon, caption});
}

void scripted_ui::message_notice(const std::string& text, int icon)
{
    // The empty braces hold the caption's place so that false reaches waits.
    messages.push_back({text, "OK", icon, {}, false});
}

std::optional<file_dialog_answer> scripted_ui::file_dialog(const file_dialog_request& request)
{
    file_dialogs.push_back(request);
    if (file_answers.empty())
        return std::nullopt;
    // The answer is moved out before pop_front destroys its element. A queued empty optional
    // cancels like an empty queue, but is used up.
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
    // Throwing keeps the [[noreturn]] promise and unwinds the caller. The type has no base class,
    // so a handler for std::exception does not catch it.
    throw program_exit{code};
}

void scripted_ui::results_line_added(const std::string& line)
{
    results_log.push_back("line: " + line);
}

void scripted_ui::results_cleared()
{
    results_log.push_back("clear");
}

void scripted_ui::results_show(const std::string& caption)
{
    results_log.push_back("show: " + caption);
}

int scripted_ui::results_ask(const std::string& message, const std::string& first, const std::string& second,
                             const std::string& caption)
{
    // Message "Save?" with choices "Yes" and "No" and caption "Results" is logged as "ask: Save?
    // [Yes|No] Results".
    results_log.push_back("ask: " + message + " [" + first + "|" + second + "] " + caption);
    if (results_answers.empty())
        return 6;
    const int answer = results_answers.front();
    results_answers.pop_front();
    return answer;
}

bool scripted_ui::change_entry(std::string& changed_by, std::string& changes)
{
    ++change_entry_questions;
    if (change_entries.empty())
        return true;
    change_entry_answer a = std::move(change_entries.front());
    change_entries.pop_front();
    // A refusal leaves the caller's strings alone. An OK replaces both, even with empty texts,
    // unlike the empty queue, which keeps them.
    if (a.ok) {
        changed_by = std::move(a.changed_by);
        changes = std::move(a.changes);
    }
    return a.ok;
}

int scripted_ui::popup_menu(const std::vector<popup_item>& items, int, int screen_x, int screen_y)
{
    popups.push_back(items);
    popup_points.emplace_back(screen_x, screen_y);
    if (popup_answers.empty())
        return -1;
    const int answer = popup_answers.front();
    popup_answers.pop_front();
    return answer;
}

bool scripted_ui::row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide)
{
    // Recorded before text is overwritten below, so the entry holds the preset.
    row_filters.push_back(caption + "|" + label + "|" + text);
    if (row_filter_answers.empty())
        return false;
    std::optional<row_filter_answer> answer = std::move(row_filter_answers.front());
    row_filter_answers.pop_front();
    if (!answer)
        return false;
    text = std::move(answer->text);
    hide = answer->hide;
    return true;
}

bool scripted_ui::multi_input(const std::string& title, const std::vector<std::string>& labels,
                              std::vector<std::string>& texts, const std::vector<std::string>& patterns)
{
    // These four records grow once per call, outside the loop, so equal indexes describe the same
    // dialog however many answers are refused.
    input_titles.push_back(title);
    input_labels.push_back(labels);
    input_first_texts.push_back(texts);
    input_patterns.push_back(patterns);
    // Each round uses up an answer or returns, so the loop ends. With a digits-only pattern and
    // "ab", then "12" queued, "ab" goes to refused_inputs and "12" is accepted. Had only "ab" been
    // queued, the result would be Cancel.
    for (;;) {
        if (multi_inputs.empty() || !multi_inputs.front()) {
            if (!multi_inputs.empty())
                multi_inputs.pop_front();
            return false;
        }
        std::vector<std::string> typed = std::move(*multi_inputs.front());
        multi_inputs.pop_front();
        bool accepted = true;
        // Fields and patterns pair by position; a field beyond the last pattern is accepted
        // unchecked.
        for (std::size_t k = 0; k < typed.size() && k < patterns.size() && accepted; ++k)
            accepted = anchored_match(typed[k], patterns[k]);
        if (accepted) {
            texts = std::move(typed);
            return true;
        }
        refused_inputs.push_back(std::move(typed));
    }
}

bool scripted_ui::select_merge_tables(const std::string& caption, std::vector<merge_table_choice>& tables)
{
    merge_captions.push_back(caption);
    merge_dialogs.push_back(tables);
    if (merge_answers.empty())
        return false;
    std::optional<merge_boxes> boxes = std::move(merge_answers.front());
    merge_answers.pop_front();
    if (!boxes)
        return false;
    // Boxes pair with tables by position and surplus ones are ignored. One box for three tables
    // changes the first and leaves two as shown.
    for (std::size_t i = 0; i < boxes->size() && i < tables.size(); ++i) {
        tables[i].keep = (*boxes)[i].first;
        tables[i].merge = (*boxes)[i].second;
    }
    return true;
}

void scripted_ui::open_document(const std::string& path, const std::string& anchor)
{
    opened_documents.push_back(anchor.empty() ? path : path + "#" + anchor);
}

}  // namespace zk46::test
