#pragma once

#include "platform/geometry.h"
#include "platform/window_view.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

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
