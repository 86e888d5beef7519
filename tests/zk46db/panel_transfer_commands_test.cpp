/*
 * Drives the panel commands from end to end: a document and the programming dialog start runs on
 * the transfer runner, which talks over USB to an emulated panel. The tests script the answers to
 * logins, questions and file dialogs beforehand, start a command, wait for the run, then compare
 * the commands the panel received, the messages shown and the state of the dialog. The runner, the
 * link, the transport and the installed host are shared by the whole program, so a test closes or
 * restores them before its emulator goes. Scripted answers are given before the command that asks
 * for them, and what a run changes is looked at after the wait.
 */
#include "zk46db/panel_transfer_commands.h"

#include "comms/tq3_prog.h"
#include "comms/transfer_thread.h"
#include "comms/usb_device.h"
#include "platform/memory_settings.h"
#include "platform/usb_transport.h"
#include "platform/zip_file.h"
#include "support/memory_views.h"
#include "support/panel_dialog_fakes.h"
#include "support/panel_emulator.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/transfer_fakes.h"
#include "support/usb_emulator.h"
#include "util/file_names.h"
#include "util/folders.h"
#include "zk46db/checkable_document.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using strings = std::vector<std::string>;

// Where a run's end lands, as the program's host does it: the programming
// dialog's own rules over a recorded view.
class dialog_host final : public transfer_host {
public:
    // Installing hands back the host that was there before, and the destructor puts it back. Hosts
    // must therefore be destroyed in the reverse order of their creation.
    dialog_host() : previous(installed_transfer_host.install(this)) {}
    ~dialog_host() override { installed_transfer_host.install(previous); }
    // A copy would carry the same previous host, and its destructor would uninstall the original
    // while that was still in use.
    dialog_host(const dialog_host&) = delete;
    dialog_host& operator=(const dialog_host&) = delete;

    void set_main_form_enabled(bool enabled) override { main_form_enabled = enabled; }
    bool programming_dialog_visible() override { return view.shown; }
    void close_programming_dialog() override
    {
        // Closing a dialog that is not shown does nothing, so closes counts real closings and
        // FormClose runs once for a showing.
        if (!view.shown)
            return;
        // Cleared before FormClose runs, so a close requested from inside it would end at the
        // check above.
        view.shown = false;
        ++closes;
        dialog.FormClose();
    }
    void fill_programming_dialog(const Ttransfer_thread& run) override { dialog.fill(run); }
    void open_read_configuration(const std::string& path) override { opened.push_back(path); }
    void transfer_running(bool running) override { dialog.set_operation_running(running); }

    // The dialog is built over the view, so the view has to be declared first; it is then also
    // destroyed last.
    test::recording_tq3_prog_view view;
    Ttq3_prog dialog{view};
    bool main_form_enabled = true;
    int closes = 0;
    strings opened;

private:
    // Borrowed, not owned: kept just to be installed again.
    transfer_host* previous;
};

// A check that fails on one cell, as the panel tables' checks do.
constexpr column_def probe_columns[] = {{.name = "Probe", .type = ft_int}};

class failing_check_table final : public Tzk46_cell_table {
public:
    failing_check_table() : Tzk46_cell_table("Probe", probe_columns, 3, Tstorage::vector) { lay_out(); }
    // Column 0, row 2, and a message whose %d becomes 7. The test that registers this table
    // expects that very cell and "Zone 7 has no amplifier".
    bool check() override { throw_check_error(0, 2, "Zone %d has no amplifier", 7); }
};

// A saved panel document with a window, the program's link over an emulated
// panel named "Harbour" (slot 1 active, with volumes of its own), and the
// program's runner.
class PanelCommands : public ::testing::Test {
protected:
    // The initializers follow the order in which the members are declared: the emulator exists
    // before it is installed as the transport, the device is added to it, and the panel is then
    // built on that device.
    PanelCommands()
        : previous_transport(installed_usb_transport.install(&emulator)),
          device(emulator.add_device({.product_name = "Harbour"})),
          panel(device)
    {
        set_data_dir(data.path());
        // New documents are numbered from the start again, so the first configuration a test reads
        // lands in NONAME1 whichever tests ran before.
        restart_new_document_names();
        reset_panel();
        doc.type_name = "ZK46";
        doc.panel_marker = "ZK46";
        doc.extension = ".zk46";
        doc.file_name = data.file("site.zk46");
        doc.window = &window;
        // The same name that log_in gives the panel by default, so a write raises the name
        // question just in tests that log in under another one.
        doc.sys.set_cell_text("Harbour", Tzk46sys_table::system_name, 0);
        test::make_checkable(doc);
        // Leaves a real site.zk46 on disk; the write cases start from it, and one of them copies
        // it to another folder.
        EXPECT_TRUE(doc.save());
    }
    ~PanelCommands() override
    {
        // The order matters: the runner stops first, so no run is using the link when it closes,
        // and the link closes before the emulated transport under it is replaced.
        transfer_runner().shutdown();
        usb_device().usb_close();
        installed_usb_transport.install(previous_transport);
        // Global state, emptied so that nothing set for this document carries over into the next
        // test.
        programming_db_commands = {};
    }

    // A command may return while its run is still going. Look at the panel's commands, the
    // messages or the dialog only after this wait.
    static void finish() { transfer_runner().wait(); }

    // The slots as they were before a write changed them.
    void reset_panel()
    {
        // The array counts from 0 but active and the panel's commands count from 1: active 1 is
        // slots[0], the one with volumes, and slots[1] is read with "GET CONFIG:2".
        panel.slots[0] = {true, {"Site A"}, "{\"config\":1}", std::string("VOL")};
        panel.slots[1] = {true, {"Site B"}, "{\"config\":2}", std::nullopt};
        panel.active = 1;
    }

    // Logs in through the document's own command and leaves the dialog open. The name given is the
    // panel's; the document keeps "Harbour", so passing "harbour" sets up a mismatch.
    void log_in(const std::string& panel_name = "Harbour")
    {
        login.answer("engineer", "secret", device.setup().path, panel_name);
        doc.transfer_to_from_panel();
        finish();
        // A fatal failure here leaves this helper, not the test that called it.
        ASSERT_TRUE(host.view.shown);
        // The login's own commands and messages are dropped, so a test that looks at the front of
        // either list sees what it caused itself.
        panel.commands.clear();
        ui.messages.clear();
    }

    // Write pressed in the programming dialog.
    void press_write()
    {
        host.dialog.WriteButtonClick();
        finish();
    }

    // Looks through the commands received since the list was last cleared, which log_in does, so
    // an earlier write in the same test does not count after a new login.
    [[nodiscard]] bool wrote() const
    {
        return std::find(panel.commands.begin(), panel.commands.end(), "PUT CONFIG") != panel.commands.end();
    }

    // Members are destroyed from the bottom up: the document goes before the window it points to,
    // and the panel goes before the emulator its device came from.
    test::temp_folder data;
    test::scripted_ui ui;
    test::queued_ui_thread ui_thread;
    test::recording_progress progress;
    dialog_host host;
    test::scripted_login login;
    test::usb_emulator emulator;
    usb_transport* previous_transport;
    test::usb_emulated_device& device;
    test::panel_emulator panel;
    test::memory_window window;
    Tzk46db doc;
};

// What is still being typed in the grid goes into the document before a
// save, an export, a check or a transfer reads it.
TEST_F(PanelCommands, EveryReadOfTheDocumentStoresTheTypedTextFirst)
{
    struct Case {
        std::string_view name;
        std::function<void()> command;
    };
    // The transfer case has no login answer scripted, so it is cancelled at the login; the typed
    // text must have been stored even so.
    const Case cases[] = {
        {"save", [&] { doc.save(); }},
        {"export", [&] { doc.export_json(0); }},
        {"check", [&] { doc.check_database(); }},
        {"transfer", [&] { doc.transfer_to_from_panel(); }},
    };
    memory_settings store;
    const auto installed_store = settings.scoped(store);
    test::memory_grid grid;
    doc.current_table = &doc.zones;
    doc.zones.set_grid(&grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up again for each command, because the one before has already ended the edit. A
        // count of 0 would mean the command read the document without the typed text, 2 that it
        // stored it twice.
        grid.editing = true;
        grid.editor_commits = 0;
        c.command();
        EXPECT_EQ(grid.editor_commits, 1);
    }
    // The grid is local to this test while the document belongs to the fixture and outlives it, so
    // the table must let go of the grid here.
    doc.zones.set_grid(nullptr);
}

TEST_F(PanelCommands, TheLoginOpensTheDialogForThisDocumentAndKeepsNoSecret)
{
    // No login answer is scripted, which counts as Cancel.
    doc.transfer_to_from_panel();
    EXPECT_EQ(login.asked, 1);
    EXPECT_FALSE(transfer_runner().busy());
    EXPECT_TRUE(panel.commands.empty()) << "Cancel starts nothing";

    login.answer("engineer", "secret", device.setup().path, "Harbour");
    doc.transfer_to_from_panel();
    finish();
    // Compared whole, so order counts: the login, both slots, which slot is active, then the
    // volumes of slot 1 because that is the active one.
    EXPECT_EQ(panel.commands,
              (strings{"USER engineer", "PASS secret", "VAR CONFIG=?", "PRINT INFO:1", "PRINT INFO:2", "VAR CONFIG",
                       "GET VOLUMES:1?"}));
    EXPECT_EQ(programming_db, &doc);
    ASSERT_TRUE(host.view.shown);
    const tq3_prog_state& shown = host.dialog.state();
    EXPECT_EQ(shown.caption, "ZK46 Programming");
    EXPECT_TRUE(shown.write_enabled) << "the document has a window";
    EXPECT_TRUE(shown.site_volumes);
    EXPECT_FALSE(host.main_form_enabled) << "the dialog is open";
    EXPECT_TRUE(transfer_runner().last_run()->password.empty());
    // The password must not show up in the progress texts either, though the login passes through
    // them.
    for (const std::string& status : progress.statuses)
        EXPECT_EQ(status.find("secret"), std::string::npos);

    // Refresh keeps the dialog and runs on the logged-in link.
    panel.commands.clear();
    host.dialog.InfoButtonClick();
    finish();
    // The first command is a query and not USER, so no second login took place.
    EXPECT_EQ(panel.commands.front(), "VAR CONFIG=?");
    EXPECT_TRUE(host.view.shown);
    EXPECT_EQ(host.closes, 0);

    // A document without a window can only read.
    {
        // The inner block ends this document's life on purpose: its refresh makes it the
        // programming document, and its destruction must set that back to null.
        Tzk46db windowless;
        windowless.refresh_slot_info();
        finish();
        EXPECT_EQ(programming_db, &windowless);
        EXPECT_FALSE(host.dialog.state().write_enabled);
    }
    // The buttons never reach a document that has gone.
    EXPECT_EQ(programming_db, nullptr);
    panel.commands.clear();
    host.dialog.InfoButtonClick();
    EXPECT_FALSE(transfer_runner().busy());
    EXPECT_TRUE(panel.commands.empty());
}

TEST_F(PanelCommands, ReadPreselectsTheActiveSlotAndOpensWhatItRead)
{
    struct Case {
        std::optional<int> active;
        int preselected;
    };
    // Active counts from 1 and the list from 0: slot 2 preselects item 1, slot 1 item 0, and no
    // active slot falls back to item 0.
    for (const Case c : {Case{2, 1}, Case{1, 0}, Case{std::nullopt, 0}}) {
        SCOPED_TRACE(c.active.value_or(0));
        panel.active = c.active;
        log_in();
        host.view.slot_answers.push_back(std::nullopt);
        host.dialog.ReadButtonClick();
        ASSERT_FALSE(host.view.choices.empty());
        EXPECT_EQ(host.view.choices.back().item, c.preselected);
        EXPECT_EQ(host.view.choices.back().label, "Select Data File to Read. ");
        EXPECT_FALSE(transfer_runner().busy()) << "Cancel starts nothing";
        EXPECT_TRUE(panel.commands.empty());
        // Drops the link so that the next round logs in afresh with the new active slot.
        usb_device().usb_close();
    }

    log_in();
    // Item 1 is the second entry, so the run asks for configuration 2.
    host.view.slot_answers.push_back(1);
    host.dialog.ReadButtonClick();
    finish();
    EXPECT_EQ(panel.commands.front(), "GET CONFIG:2");
    EXPECT_EQ(host.opened, strings{data.file("NONAME1")});
    EXPECT_FALSE(host.view.shown) << "a successful read closes the dialog";
    EXPECT_EQ(panel.commands.back(), "DEAUTH") << "closing the dialog logs off";
}

// The save loop before a write: who is asked, and whether the write starts.
TEST_F(PanelCommands, AWriteAsksForAnUnsavedDocumentToBeSaved)
{
    const std::string question_end = "\nbefore writing to panel";
    struct Case {
        const char* what;
        bool never_saved;
        bool modified;
        std::optional<int> answer;
        bool save_as_cancelled;
        bool started;
    };
    // Answer 0 saves and 1 declines; no answer means no question is expected. In the second case
    // NONAME is in the folder's name alone, which must not make the file count as never saved.
    const Case cases[] = {
        {"saved and unchanged", false, false, std::nullopt, false, true},
        {"saved in a folder named NONAME", false, false, std::nullopt, false, true},
        {"never saved, declined", true, false, 1, false, false},
        {"never saved, Save As cancelled", true, false, 0, true, false},
        {"modified, saved", false, true, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_in();
        doc.file_name = data.file(c.never_saved ? "NONAME7" : "site.zk46");
        // The folder case is picked by the word in its description, so rewording that text would
        // turn it into a repeat of the first case.
        if (std::string_view(c.what).find("folder") != std::string_view::npos) {
            std::filesystem::create_directory(data.file("NONAME2"));
            std::filesystem::copy_file(doc.file_name, data.file("NONAME2/site.zk46"));
            doc.file_name = data.file("NONAME2/site.zk46");
        }
        doc.modified = c.modified;
        if (c.answer)
            ui.answer(*c.answer);
        // Emptied so that the count below covers this case alone. No file answer is scripted, so a
        // Save As that does open is cancelled.
        ui.file_dialogs.clear();
        // The result says whether the write was started; what reached the panel is known after the
        // wait.
        EXPECT_EQ(doc.write_to_panel(false), c.started);
        finish();
        const strings texts = ui.message_texts();
        const bool asked = !texts.empty() && texts.front() == "You must save " + doc.file_name + question_end;
        EXPECT_EQ(asked, c.answer.has_value()) << testing::PrintToString(texts);
        if (asked) {
            EXPECT_EQ(ui.messages.front().buttons, "OK save it|No, don't save. Cancel Download");
        }
        EXPECT_EQ(ui.file_dialogs.size(), c.save_as_cancelled ? 1U : 0U);
        EXPECT_EQ(wrote(), c.started);
        if (c.started) {
            EXPECT_FALSE(doc.modified);
        }
        ui.messages.clear();
        transfer_runner().wait();
        usb_device().usb_close();
    }
    EXPECT_EQ(ui.messages.size(), 0U);
}

// A saved file whose own name holds NONAME: one save settles it, and the
// question is not asked again after the save.
TEST_F(PanelCommands, ASavedFileWhoseNameHoldsNonameIsAskedToBeSavedOnce)
{
    log_in();
    doc.file_name = data.file("siteNONAME.zk46");
    // The first answer saves the file, which does not exist yet; the check for it below shows that
    // the save really happened.
    ui.answer(0);
    ui.answer(1);  // a second question would decline
    EXPECT_TRUE(doc.write_to_panel(false));
    finish();
    const strings texts = ui.message_texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "You must save " + doc.file_name + "\nbefore writing to panel"),
              1)
        << testing::PrintToString(texts);
    EXPECT_TRUE(std::filesystem::exists(doc.file_name));
    EXPECT_TRUE(wrote());
}

TEST_F(PanelCommands, ACheckErrorShowsItsCellClosesTheDialogAndWritesNothing)
{
    failing_check_table probe;
    doc.register_table(probe);
    log_in();
    press_write();
    ASSERT_EQ(window.shown.size(), 1U);
    EXPECT_EQ(window.shown[0].table, &probe);
    EXPECT_EQ(window.shown[0].col, 0);
    EXPECT_EQ(window.shown[0].row, 2);
    EXPECT_EQ(window.shown[0].selection_start, -1);
    // One message in all: the check failed before the volumes question, which this panel would
    // otherwise have raised.
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "Zone 7 has no amplifier");
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    EXPECT_FALSE(host.view.shown);
    EXPECT_EQ(panel.commands, strings{"DEAUTH"}) << "closing the dialog logged off; nothing was written";
    EXPECT_TRUE(host.main_form_enabled);
}

// The system-name question (exact, case-sensitive) and the volumes question.
TEST_F(PanelCommands, AWriteAsksAboutTheNameAndTheVolumes)
{
    const std::string name_question = "System name will change.\n\nCurrent: harbour\nNew: Harbour\n\n OK to continue?";
    struct Case {
        const char* panel_name;
        std::vector<int> answers;  // in the order asked
        strings questions;
        bool started;
        bool retained;
    };
    // For the name, 0 continues and 1 aborts; for the volumes, 0 retains, 1 replaces and 2 aborts.
    // The unnamed panel gets no name question although the names differ. In the last case
    // "harbour" differs from "Harbour" by case alone, so both questions come, and 0, 0 continues
    // and retains.
    const Case cases[] = {
        {"unnamed", {0}, {"System has site specific volumes"}, true, true},
        {"Harbour", {1}, {"System has site specific volumes"}, true, false},
        {"Harbour", {2}, {"System has site specific volumes"}, false, false},
        {"harbour", {1}, {name_question}, false, false},
        {"harbour", {0, 0}, {name_question, "System has site specific volumes"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel_name) + " " + testing::PrintToString(c.answers));
        // A write in the round before may have changed the slots, and the volumes question depends
        // on slot 1 still having volumes.
        reset_panel();
        log_in(c.panel_name);
        for (int answer : c.answers)
            ui.answer(answer);
        panel.retained_volumes = false;
        press_write();
        strings questions;
        // Other messages are left out, since a successful write also reports "Wrote database OK".
        for (const auto& m : ui.messages)
            if (m.icon == icon_question)
                questions.push_back(m.text);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(wrote(), c.started);
        EXPECT_EQ(panel.retained_volumes, c.retained);
        if (c.started) {
            EXPECT_TRUE(host.view.shown) << "the write refreshes the dialog";
            EXPECT_EQ(ui.messages.back().text, "Wrote database OK");
        }
        usb_device().usb_close();
    }
    // These are the messages of the last case, as log_in clears the earlier ones: the name
    // question came first, then the volumes.
    ASSERT_GE(ui.messages.size(), 2U);
    EXPECT_EQ(ui.messages[0].buttons, "Yes|No, abort write");
    EXPECT_EQ(ui.messages[1].buttons, "Retain|Replace|Abort write");
}

TEST_F(PanelCommands, DeleteAllAsksFirstAndSetActiveSwitchesTheSlot)
{
    log_in();
    // Nothing is scripted, so the question counts as refused and the panel hears nothing.
    host.dialog.DeleteAllButtonClick();
    finish();
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "All configuration will be deleted. Are you sure?");
    EXPECT_EQ(ui.messages[0].buttons, "Yes I'm sure|No");
    EXPECT_TRUE(panel.commands.empty()) << "No is the safe answer";

    // The index counts from 0, so 1 activates slot 2.
    host.dialog.RebootClick(1);
    finish();
    EXPECT_EQ(panel.commands.front(), "VAR CONFIG=2");
    EXPECT_EQ(panel.active, 2);

    panel.commands.clear();
    ui.answer(0);
    host.dialog.DeleteAllButtonClick();
    finish();
    EXPECT_EQ(panel.commands.front(), "REMOVE ALL");
    EXPECT_TRUE(host.view.shown);
}

TEST_F(PanelCommands, ClosingTheDialogLogsOffUnlessThePanelHasGone)
{
    log_in();
    host.close_programming_dialog();
    finish();
    EXPECT_EQ(panel.commands, strings{"DEAUTH"});
    EXPECT_TRUE(host.main_form_enabled);

    log_in();
    // The link breaks in the middle of the read. One message reports it and the dialog closes, but
    // logging off afterwards must not start a run, as there is no panel left to hear it.
    panel.fail_next("GET CONFIG:1", test::panel_emulator::fault::disconnect);
    host.view.slot_answers.push_back(0);
    host.dialog.ReadButtonClick();
    finish();
    EXPECT_EQ(ui.message_texts(), strings{"USB disconnected"});
    EXPECT_TRUE(is_usb_disconnected());
    EXPECT_FALSE(host.view.shown);
    EXPECT_TRUE(host.main_form_enabled);
    panel.commands.clear();
    doc.log_off();
    EXPECT_FALSE(transfer_runner().busy());
    finish();
    EXPECT_TRUE(panel.commands.empty());
}

TEST_F(PanelCommands, FirmwareAsksForTheArchiveThenTheLogin)
{
    // Cancel at either dialog starts nothing.
    program_firmware();
    EXPECT_EQ(login.asked, 0);
    ASSERT_EQ(ui.file_dialogs.size(), 1U);
    const file_dialog_request& request = ui.file_dialogs[0];
    EXPECT_EQ(request.title, "Select firmware file");
    EXPECT_FALSE(request.save);
    ASSERT_EQ(request.filters.size(), 1U);
    EXPECT_EQ(request.filters[0].name, "ZK46 Firmware");
    EXPECT_EQ(request.filters[0].patterns, (strings{"*.zk46controller", "*.zk46mui"}));

    const std::string archive = data.file("fw.zk46controller");
    {
        // Three named entries and the archive comment are enough for the command to go on to the
        // login; the content of the entries is a placeholder.
        zip_writer firmware(archive);
        for (const char* name : {"manifest.json", "manifest.sig", "rootfs.ubifs"})
            firmware.add(name, "x", zip_deflated);
        firmware.set_comment("ZK46 Controller Firmware");
        firmware.commit();
    }
    ui.answer_file_dialog(file_dialog_answer{archive});
    program_firmware();
    EXPECT_EQ(login.asked, 1);
    EXPECT_TRUE(panel.commands.empty());

    // The earlier answer was used up by the cancelled attempt, so the file has to be chosen again.
    ui.answer_file_dialog(file_dialog_answer{archive});
    login.answer("engineer", "secret", device.setup().path, "Harbour");
    Tgendb* before = programming_db;
    program_firmware();
    finish();
    EXPECT_EQ(programming_db, before) << "the dialog's document is not changed";
    ASSERT_GE(panel.commands.size(), 2U);
    EXPECT_EQ(panel.commands[0], "USER engineer");
    EXPECT_EQ(panel.commands.back(), "ACTIVATE");
    EXPECT_EQ(ui.message_texts(), strings{"Activated OK"});
    EXPECT_EQ(progress.caption, "Programming firmware");
}

// The lost-password exchange with zero, one and two panels connected.
TEST(LostPassword, AsksForThePanelOnlyWhenThereIsNotExactlyOne)
{
    struct Case {
        int panels;
        std::optional<std::string> chosen;  // Select Panel's answer
        bool request;                       // else the response
        int selections;
        bool file_asked;
        strings commands;
    };
    // With one panel it is taken without asking. With none or two the selection opens, and when
    // nothing is chosen there the command stops before the file dialog.
    const Case cases[] = {
        {0, std::nullopt, true, 1, false, {}},
        {1, std::nullopt, true, 0, true, {"GET LOST"}},
        {2, "1-2", true, 1, true, {"GET LOST"}},
        {1, std::nullopt, false, 0, true, {"PUT LOSTSIG"}},
        {2, std::nullopt, false, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panels) + (c.request ? " request" : " response"));
        test::temp_folder data;
        test::scripted_ui ui;
        test::queued_ui_thread ui_thread;
        test::recording_progress progress;
        test::recording_transfer_host host;
        test::scripted_panel_selection selection;
        test::usb_emulator emulator;
        // Each case has its own emulator with its own number of panels, so the transport is
        // installed and put back inside the loop.
        usb_transport* previous = installed_usb_transport.install(&emulator);
        std::vector<std::unique_ptr<test::panel_emulator>> panels;
        for (int i = 0; i < c.panels; ++i)
            panels.push_back(std::make_unique<test::panel_emulator>(
                emulator.add_device({.path = "1-" + std::to_string(i + 1)})));
        selection.answer = c.chosen;
        const std::string file = data.file(c.request ? "request.txt" : "response.sig");
        // The response has to be on disk before the command reads it, while the request file is
        // written by the run.
        if (!c.request)
            test::put_file(file, "SIGNATURE");
        ui.answer_file_dialog(file_dialog_answer{file});

        if (c.request)
            lost_password_get_request();
        else
            lost_password_install_response();
        transfer_runner().wait();

        EXPECT_EQ(selection.asked, c.selections);
        EXPECT_EQ(ui.file_dialogs.size(), c.file_asked ? 1U : 0U);
        if (!ui.file_dialogs.empty()) {
            const file_dialog_request& request = ui.file_dialogs[0];
            EXPECT_EQ(request.title, c.request ? "Save request file as" : "Select response file");
            EXPECT_EQ(request.save, c.request);
            EXPECT_EQ(request.filters[0].name, c.request ? "Request File" : "Response Signature");
            EXPECT_EQ(request.default_extension, c.request ? "txt" : "");
        }
        // The chosen panel, or the only one, got the exchange; no login.
        const std::size_t target = c.chosen == "1-2" ? 1 : 0;
        // Index 1 is the panel at "1-2", otherwise index 0 is looked at. Where nothing was chosen
        // the expected commands are empty, so neither panel may have received anything.
        for (std::size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->commands, i == target ? c.commands : strings{}) << i;
        // The check for commands also keeps the case without panels from indexing an empty list.
        if (c.request && !c.commands.empty()) {
            EXPECT_EQ(test::file_content(file), panels[target]->lost_request);
        }
        // Closed while the emulator is still installed and alive; it is destroyed at the end of
        // this round.
        usb_device().usb_close();
        installed_usb_transport.install(previous);
    }
}

}  // namespace
}  // namespace zk46
