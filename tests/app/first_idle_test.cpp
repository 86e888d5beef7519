/*
 * Checks how command line arguments become a plan of files and actions, and what the first idle
 * event then does with that plan. Arguments are first matched against the known switches, then
 * sorted into files, an exit flag and one batch action. The run opens the files through a host
 * that records each call, and either keeps the program going or ends it with an exit code.
 * Registered types, open documents, the current document and the program's arguments are shared by
 * the whole process, so the tests reset or restore what they change.
 */
#include "app/first_idle.h"

#include "app/register_db_types.h"
#include "table/db_types.h"
#include "util/results.h"
#include "util/command_line.h"
#include "util/folders.h"
#include "platform/files.h"
#include "support/opener_fakes.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/gendb.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zk46 {
namespace {

TEST(CommandLineSwitches, AreFoundWithoutRegardToCase)
{
    struct Case {
        std::string_view argument;
        std::string_view found;
    };
    // A switch must match as a whole: "/exit2" is not "/exit". A name that ends in a colon matches
    // the start of the argument instead, so "/PDF:out.pdf" finds "/pdf:", while "/pdf" without the
    // colon finds nothing.
    const Case cases[] = {
        {"/exit", "/exit"},         {"/EXIT", "/exit"},       {"/exit2", ""},
        {"/Tq3_Tst", "/tq3_tst"},   {"/test_export", "/test_export"},
        {"/PDF:out.pdf", "/pdf:"},  {"/pdf:", "/pdf:"},       {"/pdf", ""},
        {"/diags", "/diags"},       {"/!LK", "/!lk"},         {"/lb", "/lb"},
        {"/com1-8", "/com1-8"},     {"/unknown", ""},         {"site.zk46", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const Tswitch_info* found = find_switch(c.argument);
        // No match gives a null pointer, which the table writes as an empty name.
        EXPECT_EQ(found ? found->name : "", c.found);
    }
}

TEST(CommandLinePlan, NamesTheFilesAndTheFirstBatchSwitch)
{
    struct Case {
        std::string_view name;
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        bool exit_after;
        Tbatch_action batch;
        std::string pdf_file;
        bool batch_run;
    };
    // Known switches are left out of the files, but an unknown one such as "/x" is kept as a file
    // name. The batch action follows a fixed rank (check, export, PDF) and not the order typed:
    // "/pdf:x.pdf" before "/TEST_EXPORT" still plans the export, with "x.pdf" kept in the plan. A
    // batch run needs both a batch action and a file, so "/PDF:x.pdf" alone sets the action but is
    // no batch run.
    const Case cases[] = {
        {"nothing", {}, {}, false, Tbatch_action::none, "", false},
        {"absolute paths and unknown switches", {"/d/a.zk46", "/x"}, {"/d/a.zk46", "/x"}, false, Tbatch_action::none,
         "", false},
        {"two files", {"a.zk46", "/diags", "b.zk46"}, {"a.zk46", "b.zk46"}, false, Tbatch_action::none, "", false},
        {"exit anywhere", {"/EXIT", "a.zk46"}, {"a.zk46"}, true, Tbatch_action::none, "", false},
        {"check before export", {"a.zk46", "/test_export", "/tq3_tst"}, {"a.zk46"}, false, Tbatch_action::check, "",
         true},
        {"export before PDF", {"/pdf:x.pdf", "/TEST_EXPORT", "a.zk46"}, {"a.zk46"}, false,
         Tbatch_action::export_json, "x.pdf", true},
        {"PDF keeps the name's case", {"a.zk46", "/PDF:/Out/X.pdf"}, {"a.zk46"}, false, Tbatch_action::pdf,
         "/Out/X.pdf", true},
        {"first PDF switch wins", {"a.zk46", "/pdf:1.pdf", "/pdf:2.pdf"}, {"a.zk46"}, false, Tbatch_action::pdf,
         "1.pdf", true},
        {"batch switch without a file", {"/PDF:x.pdf"}, {}, false, Tbatch_action::pdf, "x.pdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tcommand_line_plan plan = plan_command_line(c.arguments);
        EXPECT_EQ(plan.files, c.files);
        EXPECT_EQ(plan.exit_after, c.exit_after);
        EXPECT_EQ(plan.batch, c.batch);
        EXPECT_EQ(plan.pdf_file, c.pdf_file);
        EXPECT_EQ(plan.is_batch_run(), c.batch_run);
    }
}

TEST(OpenFilter, ListsEachTypeItsImportFormAndAllFiles)
{
    // The type list is global, so types left by another test would add entries to the filter.
    clear_db_types();
    register_db_types();
    EXPECT_EQ(build_open_filter(), "ZK46 Files (*.zk46)|*.zk46|Import cfg Files (*.cfg)|*.cfg|All Files (*.*)|*.*");
    clear_db_types();

    test::registered_test_types both;
    // With two types a combined entry comes first and joins both patterns; with the single type
    // above there is none. The import entry still appears once.
    EXPECT_EQ(build_open_filter(),
              "All ZK46Config Files (*.zk46;*.gen)|*.zk46;*.gen|ZK46 Files (*.zk46)|*.zk46|GEN Files (*.gen)|*.gen"
              "|Import cfg Files (*.cfg)|*.cfg|All Files (*.*)|*.*");
}

// The main window as the first idle event uses it.
class recording_idle_host final : public Tfirst_idle_host {
public:
    Tgendb* open_file(const std::string& path) override
    {
        // The path is noted before the attempt, so files that fail to open are listed too.
        opened.push_back(path);
        return open_database_file(path, false, open_host);
    }
    void build_type_menus(const std::string& filter) override { menus_built_with = filter; }
    void close_main_window() override { ++closes; }
    void transfer_current() override { ++transfers; }

    test::recording_open_host open_host;
    std::vector<std::string> opened;
    std::string menus_built_with;
    int closes = 0;
    int transfers = 0;
};

class FirstIdle : public ::testing::Test {
protected:
    void SetUp() override
    {
        results_clear();
        set_data_dir(dir.path());
    }

    std::string good_file(std::string_view name)
    {
        const std::string path = dir.file(name);
        test::put_file(path, test::sites_text("ZK46", "Quay"));
        return path;
    }

    // The exit code of a run that must end the program.
    int exit_code_of(const std::vector<std::string>& arguments)
    {
        // In these tests the end of the program arrives as an exception that carries the exit
        // code. Returning normally means the run went on, which is a failure here.
        try {
            run_first_idle(arguments, host, err);
        } catch (const test::program_exit& e) {
            return e.code;
        }
        ADD_FAILURE() << "the run did not end the program";
        return -1;
    }

    // Members are built in this order and destroyed in reverse, so the types outlast the host and
    // the interface. With false only the ZK46 type is registered, as the filter text expected
    // below shows.
    test::registered_test_types types{false};
    test::scripted_ui ui;
    test::temp_folder dir;
    recording_idle_host host;
    std::ostringstream err;
};

TEST_F(FirstIdle, OpensTheNamedFilesAndKeepsRunning)
{
    const std::string a = good_file("a.zk46");
    const std::string b = good_file("b.zk46");
    // The missing file stands between two good ones to show that a failed open does not stop the
    // later ones. The last document opened becomes the current one.
    run_first_idle({a, "/diags", dir.file("missing.zk46"), b}, host, err);
    EXPECT_EQ(host.opened, (std::vector<std::string>{a, dir.file("missing.zk46"), b}));
    EXPECT_EQ(open_documents().size(), 2U);
    EXPECT_EQ(current_db, open_documents().back());
    EXPECT_EQ(host.menus_built_with, "ZK46 Files (*.zk46)|*.zk46|Import cfg Files (*.cfg)|*.cfg|All Files (*.*)|*.*");
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text,
              "Could not open " + dir.file("missing.zk46") + " for reading: No such file or directory");
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(err.str(), "");
}

TEST_F(FirstIdle, WithoutADocumentTheTypesDefaultDocumentBecomesCurrent)
{
    run_first_idle({}, host, err);
    EXPECT_EQ(current_db, &default_db(0));
    EXPECT_EQ(host.transfers, 0);

    // A last file that failed to open counts as none; a type that asks for it
    // starts the transfer at once.
    clear_db_types();
    test::registered_test_types again{false};
    // The host counts across both runs, so one transfer at the end belongs to this second run
    // alone.
    test::xml_document::transfer_at_start = true;
    run_first_idle({dir.file("missing.zk46")}, host, err);
    EXPECT_EQ(current_db, &default_db(0));
    EXPECT_EQ(host.transfers, 1);
}

TEST_F(FirstIdle, ExitClosesTheMainWindowAfterOpening)
{
    const std::string a = good_file("a.zk46");
    // The switch comes first, yet the file is still opened. The run returns normally: closing the
    // window is a request to the host, not an exit with a code.
    run_first_idle({"/EXIT", a}, host, err);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(open_documents().size(), 1U);
}

TEST_F(FirstIdle, BatchSwitchesEndTheProgramWithTheirResult)
{
    struct Case {
        std::string_view name;
        std::vector<std::string> switches;
        bool check_passes;
        int exit_code;
        std::string_view err_text;
    };
    const std::string pdf_file = dir.file("x.pdf");
    // The folder "no" is never created, so writing the PDF fails and the run has to report it.
    const std::string lost_pdf = dir.file("no/x.pdf");
    const std::string pdf_reason = "Cannot write the PDF file " + lost_pdf + "\n";
    const Case cases[] = {
        {"check passes", {"/tq3_tst"}, true, 0, ""},
        {"check fails", {"/TQ3_TST"}, false, 1, "found faults\n"},
        {"export", {"/test_export"}, true, 0, ""},
        {"PDF", {"/pdf:" + pdf_file}, true, 0, ""},
        {"PDF into a folder that is not there", {"/pdf:" + lost_pdf}, true, 1, pdf_reason},
    };
    const std::vector<std::string> saved_arguments = program_arguments();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without open documents, so its result can only come from the file it
        // names. Taking from the back until the list is empty works for any number of documents.
        while (!open_documents().empty())
            forget_open_document(open_documents().back());
        err.str("");
        test::xml_document::check_result = c.check_passes;
        std::vector<std::string> arguments{good_file(std::string(c.name) + ".zk46")};
        arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
        // The print job reads "/pdf:" from the program's own arguments.
        std::vector<std::string> program{"zk46config"};
        program.insert(program.end(), arguments.begin(), arguments.end());
        set_program_arguments(program);
        EXPECT_EQ(exit_code_of(arguments), c.exit_code);
        // Only the end is compared, which lets other output come before the reason.
        EXPECT_TRUE(err.str().ends_with(c.err_text)) << err.str();
        EXPECT_TRUE(ui.messages.empty());
    }
    set_program_arguments(saved_arguments);
    // The document still open belongs to the last case, a PDF run, which must not export.
    EXPECT_EQ(dynamic_cast<test::xml_document&>(*open_documents().back()).exports, 0);
    EXPECT_TRUE(is_regular_file(pdf_file));
}

TEST_F(FirstIdle, ABatchRunWhoseFileDidNotOpenFailsWithoutAskingAnything)
{
    const std::string missing = dir.file("missing.zk46");
    EXPECT_EQ(exit_code_of({missing, "/tq3_tst"}), 1);
    // The open error goes to the error stream instead of a message box, followed by the reason the
    // batch action did not run.
    EXPECT_EQ(err.str(), "Could not open " + missing + " for reading: No such file or directory\n"
                         "Nothing was checked, exported or printed: " + missing + " did not open\n");
    EXPECT_TRUE(ui.messages.empty());
    // The interface the run replaced is back for whatever follows.
    show_error("after");
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "after");
}

TEST(BatchAction, WithoutAnyDocumentNamedFails)
{
    Tcommand_line_plan plan;
    plan.batch = Tbatch_action::check;
    // Called directly because a plan without files is no batch run, so the first idle run would
    // not get here. The empty file list selects the "no document was named" reason instead of
    // naming a file that did not open.
    const Tbatch_result result = run_batch_action(plan, nullptr);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.reason, "Nothing was checked, exported or printed: no document was named");
}

TEST_F(FirstIdle, ABatchSwitchWithoutAFileIsIgnored)
{
    // The run must return and fall back to the default document; ending the program would throw
    // and fail the test.
    run_first_idle({"/PDF:/tmp/x.pdf"}, host, err);
    EXPECT_EQ(current_db, &default_db(0));
    EXPECT_EQ(err.str(), "");
}

TEST(BatchUi, AnswersEveryQuestionWithoutWaiting)
{
    test::scripted_ui inner;
    std::ostringstream out;
    batch_ui batch(inner, out);
    // The number before the icon is the answer when it is given, here 2. With -1 in that place, as
    // in the next call, the number before it is used, giving 1.
    EXPECT_EQ(batch.message_dialog("Save changes?", "Yes|No|Cancel", "", 0, 2, icon_question), 2);
    EXPECT_EQ(batch.message_dialog("Sure?", "Yes I'm sure|No", "", 1, -1, icon_question), 1);
    file_dialog_request request;
    request.title = "Export";
    EXPECT_FALSE(batch.file_dialog(request).has_value());
    EXPECT_EQ(batch.results_ask("Continue?", "Yes", "No", ""), 2);
    std::string who;
    std::string what;
    EXPECT_FALSE(batch.change_entry(who, what));
    batch.results_line_added("Zone 3 has no name");
    // Each question leaves one line in the output, so a log shows what was answered unattended.
    // Message boxes add their buttons in brackets, and the file dialog adds its title.
    EXPECT_EQ(out.str(), "Save changes? [Yes|No|Cancel]\nSure? [Yes I'm sure|No]\n"
                         "No file chosen in a batch run (Export)\nContinue?\nNo change entry in a batch run\n"
                         "Zone 3 has no name\n");
    EXPECT_TRUE(inner.messages.empty());
    // Questions stop at the batch interface, but a request to exit still takes effect.
    EXPECT_THROW(batch.exit_program(3), test::program_exit);
}

}  // namespace
}  // namespace zk46
