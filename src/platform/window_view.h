#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zk46 {

class Tbase_table;

// Commands of the document window whose menu items follow the table shown.
enum class Twindow_command {
    insert_row,
    delete_row,
    fill_down,
    fill_series,
    // The fills of the phasing matrix, offered while it is shown.
    phasing_fills,
};
inline constexpr std::size_t window_command_total = 5;
// By Twindow_command: whether its items are enabled.
using Twindow_commands = std::array<bool, window_command_total>;
// What a window starts with: every command but the phasing fills.
inline constexpr Twindow_commands default_window_commands{true, true, true, true, false};

// The document window as the document and its tables see it: caption, table
// selector, sub-table tabs, menu states, record form view and Find dialog.
// The window owns its document; the document keeps this view (null while it
// has no window).
class Twindow_view {
public:
    virtual ~Twindow_view() = default;

    [[nodiscard]] virtual bool is_visible() const = 0;
    virtual void update_caption() = 0;
    virtual void update_table_selector() = 0;

    // Shows the table (when the window may select it) and moves to a model row; -1 keeps the row.
    virtual void select_table_row(Tbase_table& table, int row) = 0;
    // Brings a place of the document in front of the user; a negative start or
    // length selects no text.
    virtual void show_table_position(Tbase_table& table, int col, int row, int selection_start,
                                     int selection_length) = 0;

    // The tab bar of the current table's sub-tables.
    [[nodiscard]] virtual bool tabs_shown() const = 0;
    virtual void hide_tabs() = 0;
    [[nodiscard]] virtual std::vector<std::string> tab_captions() const = 0;
    // Replaces the tabs and shows the bar.
    virtual void set_tabs(const std::vector<std::string>& captions) = 0;
    virtual void select_tab(int tab) = 0;
    virtual void set_tab_width(int width) = 0;

    virtual void enable_command(Twindow_command command, bool enabled) = 0;

    [[nodiscard]] virtual bool is_form_view_shown() const = 0;
    virtual void refresh_form_view() = 0;
    virtual void focus_form_field(int col) = 0;

    // The Find dialog, with its whole-word option disabled.
    virtual void open_find_dialog() = 0;

    // Forgets the places Back would return to, and disables Back: a document
    // just opened has nowhere to go back to.
    virtual void clear_back_history() {}
};

}  // namespace zk46
