/*
 * Turns the command line into the work done once the program first goes idle: documents are
 * opened, menus built, and an optional batch action is run whose result becomes the exit code.
 * run_first_idle drives it: plan_command_line sorts the arguments into files and switches, the
 * host opens the files, and run_batch_action works on the last one. Before the first file opens, a
 * batch run replaces the shared ui() with batch_ui, which writes messages to a stream and answers
 * questions itself. A batch run ends inside exit_program, so the steps after it belong to
 * interactive starts.
 */
#include "app/first_idle.h"

#include "table/db_types.h"
#include "util/program.h"
#include "util/text_case.h"
#include "table/gendb.h"
#include "views/print_document.h"
#include "print/print_job.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>

namespace zk46 {

namespace {

const Tdb_type& type_at(int index)
{
    return db_types.entries[static_cast<std::size_t>(index)];
}

// Installs the batch interface for its lifetime.
class batch_ui_scope {
public:
    // Member order matters: batch wraps the interface that ui() gives before the installation
    // below takes effect, and it outlives that installation because members are destroyed in
    // reverse order.
    explicit batch_ui_scope(std::ostream& err) : batch(ui(), err) {}

private:
    batch_ui batch;
    decltype(zk46::ui)::scope installation{zk46::ui, batch};
};

std::string document_name(const Tgendb& db)
{
    return db.file_name.empty() ? std::string("the document") : db.file_name;
}

}  // namespace

const Tswitch_info* find_switch(std::string_view argument)
{
    for (const Tswitch_info& s : command_line_switches) {
        // /PDF:Out.pdf matches the prefix /pdf:, while /exit2 equals no switch and so ends up as a
        // file name.
        if (s.takes_value ? begins_ignoring_case(argument, s.name) : equal_ignoring_case(argument, s.name))
            return &s;
    }
    return nullptr;
}

Tcommand_line_plan plan_command_line(const std::vector<std::string>& arguments)
{
    Tcommand_line_plan plan;
    bool check = false;
    bool export_json = false;
    bool pdf = false;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        // Paths here begin with '/' as switches do: only the known switches are switches.
        const Tswitch_info* found = find_switch(argument);
        if (!found) {
            plan.files.push_back(argument);
            continue;
        }
        if (found->name == "/exit")
            plan.exit_after = true;
        else if (found->name == "/tq3_tst")
            check = true;
        else if (found->name == "/test_export")
            export_json = true;
        else if (found->name == "/pdf:" && !pdf) {
            // The first /pdf: wins and a later one is dropped. The value is cut from the argument
            // as typed, so /PDF:Out.pdf gives Out.pdf.
            pdf = true;
            plan.pdf_file = argument.substr(found->name.size());
        }
    }
    // The order on the command line does not matter: /pdf:a.pdf /tq3_tst plans a check.
    plan.batch = check         ? Tbatch_action::check
                 : export_json ? Tbatch_action::export_json
                 : pdf         ? Tbatch_action::pdf
                               : Tbatch_action::none;
    return plan;
}

std::string build_open_filter()
{
    std::string patterns;
    std::string type_filters;
    std::string import_filters;
    for (int i = 0; i < db_types.count; ++i) {
        const Tdb_type& type = type_at(i);
        const std::string extension = type.extension ? type.extension : "";
        if (!patterns.empty())
            patterns += ';';
        // For extensions aaa and bbb this builds *.aaa;*.bbb, the pattern of the combined entry.
        patterns += "*." + extension;
        if (!type_filters.empty())
            type_filters += '|';
        type_filters += std::string(type.name) + " Files (*." + extension + ")|*." + extension;
        if (type.import_extension && *type.import_extension) {
            const std::string import = type.import_extension;
            // Each import entry brings its own leading '|', so the list can follow type_filters
            // directly and adds nothing when no type has an import form.
            import_filters += "|Import " + import + " Files (*." + import + ")|*." + import;
        }
    }
    std::string filter;
    if (db_types.count >= 2)
        filter = std::string("All ") + program_name + " Files (" + patterns + ")|" + patterns + "|";
    return filter + type_filters + import_filters + "|All Files (*.*)|*.*";
}

// Exceptions are left to run_first_idle, which turns them into exit code 1. An empty reason means
// success.
Tbatch_result run_batch_action(const Tcommand_line_plan& plan, Tgendb* last_document)
{
    if (!last_document) {
        const std::string named = plan.files.empty() ? std::string("no document was named")
                                                     : plan.files.back() + " did not open";
        return {1, "Nothing was checked, exported or printed: " + named};
    }
    switch (plan.batch) {
    case Tbatch_action::check:
        if (last_document->check_database())
            return {};
        return {1, "The check of " + document_name(*last_document) + " found faults"};
    case Tbatch_action::export_json:
        if (last_document->export_json(Tgendb::export_beside_document))
            return {};
        return {1, "The export of " + document_name(*last_document) + " failed"};
    case Tbatch_action::pdf: {
        // A negative content means that no choice was made, which counts here as a failure to
        // write.
        const int content = last_document->choose_pdf_content();
        if (content >= 0 && print_tables(print_job, *last_document, print_pdf, content))
            return {};
        return {1, "Cannot write the PDF file " + plan.pdf_file};
    }
    case Tbatch_action::none:
        break;
    }
    return {};
}

void run_first_idle(const std::vector<std::string>& arguments, Tfirst_idle_host& host, std::ostream& err)
{
    const Tcommand_line_plan plan = plan_command_line(arguments);
    std::unique_ptr<batch_ui_scope> batch;
    // Installed before any file is opened, so messages raised while loading go to err too.
    if (plan.is_batch_run())
        batch = std::make_unique<batch_ui_scope>(err);

    Tgendb* last_document = nullptr;
    for (const std::string& file : plan.files) {
        // One file that fails to load must not keep the others from opening.
        try {
            last_document = host.open_file(file);
        } catch (const std::exception& e) {
            // The batch action wants the last file named, not the last one that opened: if a opens
            // and b fails, the result is that b did not open, and a is left alone.
            last_document = nullptr;
            show_error(e.what());
        }
    }
    host.build_type_menus(build_open_filter());

    if (batch) {
        Tbatch_result result;
        try {
            result = run_batch_action(plan, last_document);
        } catch (const std::exception& e) {
            // A throw ends the batch run with code 1 like any other failure, instead of escaping
            // past exit_program.
            result = {1, e.what()};
        }
        if (!result.reason.empty())
            err << result.reason << std::endl;
        ui().exit_program(result.exit_code);
    }

    // Reached only without a batch run, so /exit adds nothing to a batch switch.
    if (plan.exit_after)
        host.close_main_window();
    if (!last_document && db_types.count == 1) {
        Tgendb& db = default_db(0);
        current_db = &db;
        if (db.hook_31() != 0)
            host.transfer_current();
    }
}

int batch_ui::message_dialog(const std::string& text, const std::string& buttons, const std::string&,
                             int focus_index, int cancel_index, int)
{
    out << text;
    // A question shows what it was answered from; a plain box needs no "[OK]".
    if (buttons.find('|') != std::string::npos)
        out << " [" << buttons << "]";
    out << std::endl;
    // Nobody is there to click, so the cancel answer is taken; a dialog without one (negative
    // index) gets the button that has the focus.
    return cancel_index >= 0 ? cancel_index : focus_index;
}

void batch_ui::exit_program(int code)
{
    inner.exit_program(code);
    // The wrapped interface ends the program; this only satisfies the compiler.
    std::abort();
}

void batch_ui::message_box(const std::string& text, const std::string& caption, int)
{
    out << caption << ": " << text << std::endl;
}

void batch_ui::message_notice(const std::string& text, int icon)
{
    // The single OK button is both focus and cancel, so the answer is 0 and can be ignored.
    message_dialog(text, "OK", "", 0, 0, icon);
}

std::optional<file_dialog_answer> batch_ui::file_dialog(const file_dialog_request& request)
{
    out << "No file chosen in a batch run (" << (request.title.empty() ? "file dialog" : request.title) << ")"
        << std::endl;
    return std::nullopt;
}

std::string batch_ui::browse_for_folder(const std::string& title, const std::string&)
{
    out << "No folder chosen in a batch run (" << title << ")" << std::endl;
    return "";
}

void batch_ui::results_line_added(const std::string& line)
{
    out << line << std::endl;
}

int batch_ui::results_ask(const std::string& message, const std::string&, const std::string&, const std::string&)
{
    out << message << std::endl;
    return 2;
}

bool batch_ui::multi_input(const std::string& title, const std::vector<std::string>&, std::vector<std::string>&,
                           const std::vector<std::string>&)
{
    out << "No input in a batch run (" << title << ")" << std::endl;
    return false;
}

void batch_ui::open_document(const std::string& path, const std::string&)
{
    out << "Not opened in a batch run: " << path << std::endl;
}

bool batch_ui::select_merge_tables(const std::string& caption, std::vector<merge_table_choice>&)
{
    out << "No tables chosen in a batch run (" << caption << ")" << std::endl;
    return false;
}

bool batch_ui::change_entry(std::string&, std::string&)
{
    out << "No change entry in a batch run" << std::endl;
    return false;
}

}  // namespace zk46
