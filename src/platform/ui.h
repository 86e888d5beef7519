#pragma once

#include "platform/installed.h"

#include <optional>
#include <string>
#include <vector>

namespace zk46 {

class Twindow_view;

// Standard icons of the message dialog.
enum : int {
    icon_error = 32513,
    icon_question = 32514,
    icon_warning = 32515,
    icon_information = 32516,
};

// One entry of a file dialog's list of filters: "Documents" with *.zk46 *.zk46t.
struct file_filter {
    std::string name;
    std::vector<std::string> patterns;
};

struct file_dialog_request {
    std::string title;
    // The initial file name; may hold a folder part.
    std::string path;
    std::vector<file_filter> filters;
    // Added to a typed name without extension; "" for none.
    std::string default_extension;
    std::string initial_folder;
    // Save asks before replacing an existing file; Open wants an existing
    // file unless allow_new_file.
    bool save = false;
    bool allow_new_file = false;
};

struct file_dialog_answer {
    std::string path;
    // 1-based index of the filter chosen; 0 when there are no filters.
    int filter_index = 0;
};

// One item of a popup menu.
struct popup_item {
    std::string caption;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    // Shown in the status bar while the item is highlighted.
    std::string hint;
};

// One table in the merge dialog: its title and its two check boxes.
struct merge_table_choice {
    std::string title;
    // Keep the rows the document has.
    bool keep = false;
    // Add the rows of the file.
    bool merge = false;
};

// What the core asks of the windowing side. The program installs the Qt
// implementation; tests install scripted_ui. Calls come on the UI thread.
// A new dialog does not join this interface: it gets a narrow view interface
// beside its core, as the document window has Twindow_view.
class ui_services {
public:
    virtual ~ui_services() = default;

    // A modal question: buttons are '|'-separated captions (a leading '!' shows
    // one disabled); the result is the 0-based index of the button pressed.
    virtual int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                               int focus_index, int cancel_index, int icon) = 0;

    // A plain box with its own caption and one "OK" button.
    virtual void message_box(const std::string& text, const std::string& caption, int icon) = 0;
    // The message dialog with one "OK" button, without waiting: not modal,
    // and shown without taking the keyboard from the window the user types
    // in, so that no key typed after it goes to the box.
    virtual void message_notice(const std::string& text, int icon) = 0;

    // The Open or Save As dialog; nothing when cancelled.
    virtual std::optional<file_dialog_answer> file_dialog(const file_dialog_request& request) = 0;
    // The folder chooser starting at start_folder; "" when cancelled.
    virtual std::string browse_for_folder(const std::string& title, const std::string& start_folder) = 0;

    // Ends the program at once with the exit code (no shutdown sequence).
    [[noreturn]] virtual void exit_program(int code) = 0;

    // The Results window mirrors the core's list of result lines.
    virtual void results_line_added(const std::string& line) = 0;
    // Closes the window and empties it.
    virtual void results_cleared() = 0;
    // Shows the lines without a question, not modal.
    virtual void results_show(const std::string& caption) = 0;
    // Shows the lines with a question underneath, modal: 6 for the first
    // button, 7 for the second, 2 when closed another way.
    virtual int results_ask(const std::string& message, const std::string& first, const std::string& second,
                            const std::string& caption) = 0;

    // Lets pending events other than user input run (repaints), so that no
    // command starts in the middle of another.
    virtual void process_pending_events() = 0;

    // A popup menu at a screen point; the index of the item chosen, -1 when
    // none was. Items from column_break on start a second column (-1: none).
    virtual int popup_menu(const std::vector<popup_item>& items, int column_break, int screen_x, int screen_y) = 0;

    // The row filter dialog with its caption and the label above the text:
    // text comes in as the preset and, when true is returned (OK), holds what
    // was typed; hide tells whether "Hide" was chosen rather than "Show Only".
    virtual bool row_filter(const std::string& caption, const std::string& label, std::string& text,
                            bool& hide) = 0;

    // The multi-field input dialog: texts come in as the fields' first texts
    // and, when true is returned, hold what was typed. OK is accepted only when
    // every field matches its pattern whole (first_refused_field).
    virtual bool multi_input(const std::string& title, const std::vector<std::string>& labels,
                             std::vector<std::string>& texts, const std::vector<std::string>& patterns) = 0;

    // Opens a file with the desktop's program for it (a help page in the
    // browser, at the anchor when one is given).
    virtual void open_document(const std::string& path, const std::string& anchor) = 0;

    // True while a Shift key is held down (Qt cannot tell the right Shift
    // key from the left, so either counts).
    [[nodiscard]] virtual bool shift_key_down() = 0;

    // The Change Entry question before a save: who made the change and what
    // it was. changed_by comes in as the last name typed. False for
    // "Cancel saving the file".
    virtual bool change_entry(std::string& changed_by, std::string& changes) = 0;

    // A document was saved under this name: the main window puts it first in
    // its list of recent files.
    virtual void add_recent_file(const std::string& path) = 0;
    // A document window's file was renamed (Save As): its tab in the main
    // window shows the new name.
    virtual void rename_window_tab(Twindow_view& window, const std::string& file_name) = 0;

    // The table choice of File > Merge: one line per table with "Keep" and
    // "Merge from file" boxes. tables come in with the boxes' first states and,
    // when true is returned (OK), hold what was checked.
    virtual bool select_merge_tables(const std::string& caption, std::vector<merge_table_choice>& tables) = 0;

    // The desktop's warning sound (a typed value was refused).
    virtual void beep() {}

    // Shows the busy cursor over the program's windows while true. Only
    // Tbusy_cursor calls it, once on and once off however deep guards nest.
    virtual void set_busy_cursor(bool busy) {}
};

// The installed implementation; raises zk46::Exception when none is installed.
extern constinit Tinstalled<ui_services> ui;

int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                   int focus_index, int cancel_index, int icon);
void show_info(const std::string& text);
void show_error(const std::string& text);
// The error box as a notice (ui_services::message_notice).
void show_error_notice(const std::string& text);
void show_warning(const std::string& text);
// "Yes I'm sure|No" with No focused; true for "Yes I'm sure".
bool confirm_sure(const std::string& text);

// Shows the busy cursor for its lifetime; the outermost of nested guards
// restores the cursor. Without an installed user interface it does nothing.
class Tbusy_cursor {
public:
    Tbusy_cursor();
    ~Tbusy_cursor();

    Tbusy_cursor(const Tbusy_cursor&) = delete;
    Tbusy_cursor& operator=(const Tbusy_cursor&) = delete;
};

}  // namespace zk46
