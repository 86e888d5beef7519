/*
 * Decides what a document window offers and does, leaving it to the window to apply the answers.
 * The window passes in what it shows, the document supplies the rest, and the result comes back as
 * a plain value: command states, a plan for switching tables, captions or a click area. Two
 * functions reach further: plan_table_switch calls back to leave the current table, and
 * may_close_document asks the user and may save.
 */
#include "views/document_window_rules.h"

#include "util/app_flags.h"
#include "util/file_names.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/column_def.h"
#include "table/gendb.h"

#include <cstdlib>

namespace zk46 {

Twindow_command_state window_command_state(Tgendb& db, const Twindow_shown& shown)
{
    Twindow_command_state state;
    if (db.current_table)
        state.checked_table = db.current_table_index;
    state.selectable.reserve(static_cast<std::size_t>(db.table_count));
    for (int i = 0; i < db.table_count; ++i)
        state.selectable.push_back(db.tables[static_cast<std::size_t>(i)]->is_selectable());
    state.profiles = advanced_mode;
    state.back = shown.can_go_back;

    // Null for a text table as well as for no table, which turns off next, previous and the view
    // switch together.
    Tbase_table* grid_table = db.current_table && !db.current_table->text_control ? db.current_table : nullptr;
    // With grid_rows 5, next is offered up to row 3 and previous from row 2, so a step of one
    // stays within rows 1 to 4 and row 0 is never a target.
    state.next = grid_table && shown.grid_row < shown.grid_rows - 1;
    state.previous = grid_table && shown.grid_row > 1;

    state.undo_caption = undo_caption(db, shown.text_view);
    state.undo = undo_caption_enabled(state.undo_caption);
    // A record form has no rows to insert, delete or fill.
    for (std::size_t i = 0; i < state.table_commands.size(); ++i)
        state.table_commands[i] = shown.table_commands[i] && !shown.form;
    // An empty table can still switch; only exactly one row rules it out.
    state.switch_view = grid_table && grid_table->get_row_count() != 1;
    state.find = db.current_table != nullptr;
    return state;
}

bool is_table_available(Tbase_table& table)
{
    return table.get_table_state() != table_not_applicable && table.is_tab_enabled(0);
}

Ttable_switch plan_table_switch(const Ttable_switch_request& request, const std::function<bool()>& leave_current)
{
    Ttable_switch plan;
    // Tested before leave_current, so a request that cannot succeed does not make the current
    // table store or check anything.
    if (request.table < 0 || !request.available)
        return plan;
    const bool leaving = request.current >= 0;
    // Also asked when the table shown is requested again. With no current table there is nothing
    // to leave and the switch goes ahead.
    if (leaving && !leave_current())
        return plan;
    plan.shows = true;
    // The undo history belongs to the table shown; showing that table again keeps it.
    plan.clear_undo = request.current != request.table;
    plan.enter_back_history = leaving && request.sender != Ttable_switch_sender::back;
    // Text wins over one_row, so a text table never gets the form view.
    plan.view = request.text ? Ttable_view::text : request.one_row ? Ttable_view::form : Ttable_view::grid;
    plan.show_all_rows = !request.text && request.sender == Ttable_switch_sender::none;
    return plan;
}

Tcaption_texts document_caption(Tgendb& db)
{
    Tcaption_texts texts;
    if (db.modified)
        texts.caption = "*";
    texts.caption += file_name_part(db.file_name);
    texts.status = db.file_name;
    if (db.modified)
        texts.status += "    (Modified)";
    if (Tbase_table* table = db.current_table) {
        const std::string title = table->get_title();
        texts.caption += "    " + title;
        texts.status += "    " + title;
        if (table->sorted_or_filtered) {
            texts.caption += "(Sorted or Filtered)";
            texts.status += "(Sorted or Filtered)";
        }
    }
    return texts;
}

std::string undo_caption(Tgendb& db, bool text_table)
{
    if (text_table)
        return "Undo";
    return "Undo " + db.get_undo_description();
}

bool undo_caption_enabled(const std::string& caption)
{
    // The trailing space matters: "Undo " means the description was empty, while the bare "Undo"
    // of a text table differs from it and stays enabled.
    return caption != "Undo ";
}

bool may_close_document(Tgendb& db)
{
    if (!db.modified)
        return true;
    const int answer = message_dialog(db.file_name + "\nhas been changed, Do you want to save it ?",
                                      "Yes save file|No don't save file|Cancel closing file", "", 0, 2,
                                      icon_question);
    // The cases follow the order of the button texts. Any answer other than the first two keeps
    // the window open, and so does a save that returns false.
    switch (answer) {
    case 0: return db.save();
    case 1: return true;
    default: return false;
    }
}

bool is_click(int press_x, int press_y, int release_x, int release_y)
{
    // Each axis is tested separately, so a release 3 pixels off both ways still counts, while 4
    // pixels on one axis does not.
    return std::abs(release_x - press_x) <= click_slop_pixels && std::abs(release_y - press_y) <= click_slop_pixels;
}

// The box is measured from the cell's right and top edges, so it follows the column's width. Where
// scaling changes nothing, a drop-down cell with right 200 and top 50 gives left 185, top 53,
// right 195 and bottom 61.
Trect cell_click_box(const Trect& cell, bool drop_down, int pixels_per_inch)
{
    const auto px = [pixels_per_inch](int value) { return scale_pixels(value, pixels_per_inch); };
    if (drop_down) {
        const int left = cell.right - px(15);
        const int top = cell.top + px(3);
        return {left, top, left + px(10), top + px(8)};
    }
    const int left = cell.right - px(21);
    const int top = cell.top + px(9);
    return {left, top, left + px(11), top + px(11)};
}

bool is_in_click_box(const Trect& box, int x, int y)
{
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

std::string expand_tabs_for_text_view(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\t')
            out += "    ";
        else
            out += c;
    }
    return out;
}

}  // namespace zk46
