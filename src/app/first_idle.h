#pragma once

#include "platform/ui.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tgendb;

// The command-line switches the program knows. Arguments compare without
// case; every other argument names a document (an absolute path begins with
// '/' too, so an unknown switch is taken for a file name).
struct Tswitch_info {
    std::string_view name;
    // The switch is a prefix with a value after it ("/pdf:out.pdf").
    bool takes_value = false;
    // Turns the program into a batch tool that ends when its work is done.
    bool batch = false;
    std::string_view effect;
};

inline constexpr Tswitch_info command_line_switches[] = {
    {"/exit", false, false, "close the main window once the named files have been opened"},
    {"/tq3_tst", false, true, "check the last document named, then end"},
    {"/test_export", false, true, "export the last document named in panel format, then end"},
    {"/pdf:", true, true, "write the last document named to the PDF file named after the colon, then end"},
    {"/diags", false, false, "report the file size after a save and the time a load took"},
    {"/!lk", false, false, "rows of locked profiles are not locked"},
    {"/lb", false, false, "show the logic-block menus of the document window"},
    {"/com1-8", false, false, "the terminal offers COM1 to COM8 instead of the ports found"},
};

// The switch an argument is, or null for a document name or an unknown switch.
[[nodiscard]] const Tswitch_info* find_switch(std::string_view argument);

enum class Tbatch_action { none, check, export_json, pdf };

// What the command line asks of the first idle event.
struct Tcommand_line_plan {
    // Documents to open, in order.
    std::vector<std::string> files;
    bool exit_after = false;
    // The first batch switch present, in the order check, export, PDF; it
    // acts only when a document was named.
    Tbatch_action batch = Tbatch_action::none;
    std::string pdf_file;

    [[nodiscard]] bool is_batch_run() const { return batch != Tbatch_action::none && !files.empty(); }
};

// The arguments after the program's own.
[[nodiscard]] Tcommand_line_plan plan_command_line(const std::vector<std::string>& arguments);

// The Open dialog's filter from the document types: with two or more an
// "All <program> Files" entry first, then each type's files, each import
// form, and "All Files".
[[nodiscard]] std::string build_open_filter();

// How a batch run ended: exit code 0 only when it did its work.
struct Tbatch_result {
    int exit_code = 0;
    // Why it failed; "" on success.
    std::string reason;
};

// Runs the batch switch on the last document named; null means it did not open.
[[nodiscard]] Tbatch_result run_batch_action(const Tcommand_line_plan& plan, Tgendb* last_document);

// What the first idle event needs of the main window.
class Tfirst_idle_host {
public:
    virtual ~Tfirst_idle_host() = default;
    // Opens a named document in its window; null when it did not open.
    virtual Tgendb* open_file(const std::string& path) = 0;
    // The New, Help, Transfer and Program Firmware items of the types, and the Open filter.
    virtual void build_type_menus(const std::string& open_filter) = 0;
    // The normal close: unsaved documents are asked about, settings saved.
    virtual void close_main_window() = 0;
    virtual void transfer_current() = 0;
};

// The start-up work done once the program runs: opens the documents named on
// the command line, builds the items of the document types, and either runs
// a batch switch and ends the program with its result (the reason on err),
// or with no document opened and one type makes that type's default
// document current. During a batch run nothing waits for the user: every
// message goes to err instead.
void run_first_idle(const std::vector<std::string>& arguments, Tfirst_idle_host& host, std::ostream& err);

// A user interface for batch runs: messages and Results lines go to a
// stream, questions take their cancel answer, dialogs are cancelled; the
// rest passes to the interface it wraps.
class batch_ui final : public ui_services {
public:
    batch_ui(ui_services& inner, std::ostream& out) : inner(inner), out(out) {}

    int message_dialog(const std::string& text, const std::string& buttons, const std::string& help,
                       int focus_index, int cancel_index, int icon) override;
    void message_box(const std::string& text, const std::string& caption, int icon) override;
    void message_notice(const std::string& text, int icon) override;
    std::optional<file_dialog_answer> file_dialog(const file_dialog_request& request) override;
    std::string browse_for_folder(const std::string& title, const std::string& start_folder) override;
    [[noreturn]] void exit_program(int code) override;
    void results_line_added(const std::string& line) override;
    void results_cleared() override {}
    void results_show(const std::string&) override {}
    int results_ask(const std::string& message, const std::string& first, const std::string& second,
                    const std::string& caption) override;
    void process_pending_events() override { inner.process_pending_events(); }
    int popup_menu(const std::vector<popup_item>&, int, int, int) override { return -1; }
    bool row_filter(const std::string&, const std::string&, std::string&, bool&) override { return false; }
    bool multi_input(const std::string& title, const std::vector<std::string>&, std::vector<std::string>&,
                     const std::vector<std::string>&) override;
    void open_document(const std::string& path, const std::string& anchor) override;
    bool shift_key_down() override { return false; }
    bool change_entry(std::string&, std::string&) override;
    void add_recent_file(const std::string& path) override { inner.add_recent_file(path); }
    void rename_window_tab(Twindow_view& window, const std::string& file_name) override
    {
        inner.rename_window_tab(window, file_name);
    }
    bool select_merge_tables(const std::string& caption, std::vector<merge_table_choice>&) override;
    void set_busy_cursor(bool busy) override { inner.set_busy_cursor(busy); }

private:
    ui_services& inner;
    std::ostream& out;
};

}  // namespace zk46
