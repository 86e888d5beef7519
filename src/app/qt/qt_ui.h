/*
 * Puts the program's user interface requests behind the ui_services interface, so callers work
 * with standard strings and plain values while the Qt widgets stay in the implementation. The
 * class has no data members; what lasts between calls lives in Qt or in the global forms.
 */
#pragma once

#include "platform/ui.h"

namespace zk46 {

// The user interface services over Qt Widgets.
class qt_ui final : public ui_services {
public:
    int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon) override;
    void message_box(const std::string& text, const std::string& caption, int icon) override;
    // Returns at once, leaving the box open; message_box waits for the user.
    void message_notice(const std::string& text, int icon) override;
    // Empty when the user cancels.
    std::optional<file_dialog_answer> file_dialog(const file_dialog_request& request) override;
    std::string browse_for_folder(const std::string& title, const std::string& start_folder) override;
    // No destructors run, so anything that must be saved has to be saved before the call.
    [[noreturn]] void exit_program(int code) override;
    void results_line_added(const std::string& line) override;
    void results_cleared() override;
    void results_show(const std::string& caption) override;
    int results_ask(const std::string& message, const std::string& first, const std::string& second,
                    const std::string& caption) override;
    void process_pending_events() override;
    bool shift_key_down() override;
    bool change_entry(std::string& changed_by, std::string& changes) override;
    bool row_filter(const std::string& caption, const std::string& label, std::string& text, bool& hide) override;
    // Calls nest and must be paired, true before false.
    void set_busy_cursor(bool busy) override;
    void beep() override;
    // Gives the index into items, hidden ones counted, or -1 when nothing is chosen.
    int popup_menu(const std::vector<popup_item>& items, int column_break, int screen_x, int screen_y) override;
    bool multi_input(const std::string& title, const std::vector<std::string>& labels,
                     std::vector<std::string>& texts, const std::vector<std::string>& patterns) override;
    void open_document(const std::string& path, const std::string& anchor) override;
    void add_recent_file(const std::string& path) override;
    void rename_window_tab(Twindow_view& window, const std::string& file_name) override;
    bool select_merge_tables(const std::string& caption, std::vector<merge_table_choice>& tables) override;
};

}  // namespace zk46
