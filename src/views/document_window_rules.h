#pragma once

#include "platform/geometry.h"
#include "platform/window_view.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tbase_table;
class Tgendb;

// What the document window shows of its document: the window caption and the
// main window's status line.
struct Tcaption_texts {
    std::string caption;
    std::string status;
};

// "*name    Table(Sorted or Filtered)" and "path    (Modified)    Table...".
[[nodiscard]] Tcaption_texts document_caption(Tgendb& db);

// The Edit menu's undo item: "Undo" for a text table (the text view keeps its
// own history), else "Undo " + the newest group's description.
[[nodiscard]] std::string undo_caption(Tgendb& db, bool text_table);
// The item is offered only when there is something to name.
[[nodiscard]] bool undo_caption_enabled(const std::string& caption);

// What the document window shows, as the states of its commands follow it.
struct Twindow_shown {
    // The grid's current row and row count.
    int grid_row = 0;
    int grid_rows = 0;
    bool text_view = false;
    bool form = false;
    bool can_go_back = false;
    // As the current table last set them, by Twindow_command.
    Twindow_commands table_commands = default_window_commands;
};

// The enabled and checked states of the document window's commands and the
// undo item's caption; the window only applies them.
struct Twindow_command_state {
    // The table whose Select and Profile items are checked; -1 for none.
    int checked_table = -1;
    // By table: whether its Select item is enabled.
    std::vector<bool> selectable;
    bool profiles = false;
    bool back = false;
    bool next = false;
    bool previous = false;
    std::string undo_caption;
    bool undo = false;
    Twindow_commands table_commands{};
    // As Table and As Form: the view of a one-row table is its form.
    bool switch_view = false;
    bool find = false;

    bool operator==(const Twindow_command_state&) const = default;
};

[[nodiscard]] Twindow_command_state window_command_state(Tgendb& db, const Twindow_shown& shown);

// Whether a table may be shown now: it applies to the panel and its first
// tab is enabled.
[[nodiscard]] bool is_table_available(Tbase_table& table);

// Who asked the document window to show a table.
enum class Ttable_switch_sender {
    // A check or a search pointing at a place: the table shows all its rows again.
    none,
    // Back: the table left does not enter the history again.
    back,
    // A menu item, a selector label, a related-table jump.
    control,
};

// How the document window shows its current table.
enum class Ttable_view { text, grid, form };

// What the window knows when it is asked to show a table.
struct Ttable_switch_request {
    // The index of the table asked for; -1 when no table has the title.
    int table = -1;
    // As is_table_available answers for it.
    bool available = false;
    // The index of the table shown now; -1 for none.
    int current = -1;
    Ttable_switch_sender sender = Ttable_switch_sender::control;
    // A text table shows in its text view; a one-row table only as its record form.
    bool text = false;
    bool one_row = false;
};

// What the window does to show the table; it only applies this.
struct Ttable_switch {
    // False: the current table stays, and only the commands are brought up to date.
    bool shows = false;
    bool clear_undo = false;
    // The table left enters the Back history.
    bool enter_back_history = false;
    bool show_all_rows = false;
    Ttable_view view = Ttable_view::grid;

    bool operator==(const Ttable_switch&) const = default;
};

// Decides a switch of the current table. `leave_current` stores the typing
// and checks the table being left; it is asked only when nothing else keeps
// the switch from going ahead, and its refusal keeps that table, with its
// undo history.
[[nodiscard]] Ttable_switch plan_table_switch(const Ttable_switch_request& request,
                                              const std::function<bool()>& leave_current);

// Asks whether a modified document is saved before its window closes; true
// when the window may close. A failed save keeps it open.
[[nodiscard]] bool may_close_document(Tgendb& db);

// A release counts as a click on the pressed spot only this close to it.
inline constexpr int click_slop_pixels = 3;
[[nodiscard]] bool is_click(int press_x, int press_y, int release_x, int release_y);

// The part of a cell that a left click must hit to work the cell's control:
// the arrow of a drop-down column, else the check box (or the tree glyph of
// a key cell). The cell is the rectangle its table paints in; the box's
// edges count as inside.
[[nodiscard]] Trect cell_click_box(const Trect& cell, bool drop_down, int pixels_per_inch);
[[nodiscard]] bool is_in_click_box(const Trect& box, int x, int y);

// Text pasted into a text view: every tab becomes four spaces.
[[nodiscard]] std::string expand_tabs_for_text_view(std::string_view text);

}  // namespace zk46
