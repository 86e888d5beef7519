/*
 * Runs whole transfer operations against an emulated panel on an emulated USB bus, with the real
 * link, runner and archive code between them. A test prepares the panel's slots, files or a fault,
 * builds an operation, hands it to the runner and waits; it then compares the commands the panel
 * received, the messages shown, the state of the recorded windows and the files in a temporary
 * data folder. The link outlives a single run, so a session or a lost connection carries over to
 * the next one, and several tests depend on that.
 */
#include "comms/transfer_thread.h"

#include "comms/usb_device.h"
#include "platform/fd_owner.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "support/panel_emulator.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/transfer_fakes.h"
#include "support/usb_emulator.h"
#include "util/file_names.h"
#include "util/folders.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zk46 {
namespace {

using fault = test::panel_emulator::fault;
using strings = std::vector<std::string>;

// Builds an input archive for a run. The comment matters as much as the members, since it tells a
// configuration from each kind of firmware. Members keep the order given, which lets a test
// shuffle them.
void write_archive(const std::string& path, const std::string& comment,
                   const std::vector<std::pair<std::string, std::string>>& members)
{
    zip_writer archive(path);
    for (const auto& [name, bytes] : members)
        archive.add(name, bytes, zip_deflated);
    archive.set_comment(comment);
    archive.commit();
}

// Sorted because directory iteration has no fixed order. Names that begin with a dot are listed
// too, so a leftover temporary file makes a comparison fail.
std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A panel on the emulated bus, the program's link to it, and the windows a
// run reaches, all recorded. The panel has two slots, slot 1 active.
class Transfers : public ::testing::Test {
protected:
    Transfers() : device(emulator.add_device()), panel(device)
    {
        // Each test gets its own folder and restarts the numbering, so the first file read is
        // NONAME1 whichever tests ran before.
        set_data_dir(data.path());
        restart_new_document_names();
        // The array is zero-based, so slots[0] is slot 1. The last field holds the volumes; slot 2
        // has none, which makes the two slots differ in what a read or a refresh finds.
        panel.slots[0] = {true, {"Site A", "Version 3"}, "{\"config\":1}", std::string("VOL")};
        panel.slots[1] = {true, {"Site B"}, "{\"config\":2}", std::nullopt};
        panel.active = 1;
    }
    // Stops the runner while the link, the panel and the windows that a run uses still exist.
    ~Transfers() override { runner.shutdown(); }

    // Runs one operation to its end as the program would.
    Ttransfer_thread& run(std::unique_ptr<Ttransfer_thread> thread)
    {
        // Taken before the move gives the thread away. Callers read results such as succeeded or
        // read_file_name through it once the wait is over.
        last = thread.get();
        EXPECT_TRUE(runner.start(std::move(thread)));
        runner.wait();
        return *last;
    }

    // With login false the credentials stay unset, and the test marks the panel as logged in
    // itself; the command list then holds nothing but the operation's own commands.
    std::unique_ptr<Ttransfer_thread> operation(int code, bool login = true)
    {
        auto thread = std::make_unique<Ttransfer_thread>(code, &link);
        thread->device_path = device.setup().path;
        if (login) {
            thread->user_name = "engineer";
            thread->password = "secret";
        }
        return thread;
    }

    // The panel plugged in again where it was, with the slots it had at first
    // and no login.
    test::panel_emulator& plug_in_again()
    {
        // The same setup gives the same device path, so an operation built from the first device
        // finds the new one.
        test::usb_emulated_device& plugged = emulator.add_device(device.setup());
        // Held by pointer, so the reference returned stays good when a later call makes the vector
        // grow.
        auto& again = *replugged.emplace_back(std::make_unique<test::panel_emulator>(plugged));
        again.slots = panel.slots;
        again.active = panel.active;
        return again;
    }

    // Looks only at the fixture's first panel. A panel from plug_in_again keeps its own command
    // list, which the tests read directly.
    [[nodiscard]] strings commands_after_login() const
    {
        strings after;
        for (const std::string& c : panel.commands)
            if (!c.starts_with("USER ") && !c.starts_with("PASS "))
                after.push_back(c);
        return after;
    }

    test::temp_folder data;
    test::scripted_ui ui;
    test::queued_ui_thread ui_thread;
    test::recording_progress progress;
    test::recording_transfer_host host;
    test::usb_emulator emulator;
    test::usb_emulated_device& device;
    test::panel_emulator panel;
    // The declaration order matters from here up: the bus comes before its device, the device
    // before the panel that answers on it, and the runner after the link. Destruction goes the
    // other way, so the runner goes before what its runs use.
    Tusb_device link{&emulator};
    std::vector<std::unique_ptr<test::panel_emulator>> replugged;
    Ttransfer_runner runner;
    Ttransfer_thread* last = nullptr;
};

TEST_F(Transfers, SlotInformationFillsTheProgrammingDialog)
{
    run(operation(Ttransfer_thread::read_config_info));
    // The order is the protocol of a refresh: list the valid slots, ask for the text of each, ask
    // which slot is active, then ask whether that slot has volumes. The question mark in the last
    // command asks without fetching the volumes.
    EXPECT_EQ(panel.commands,
              (strings{"USER engineer", "PASS secret", "VAR CONFIG=?", "PRINT INFO:1", "PRINT INFO:2", "VAR CONFIG",
                       "GET VOLUMES:1?"}));
    EXPECT_EQ(host.fills, 1);
    // Each line of the panel's text ends in CR LF, and one empty line closes the text.
    EXPECT_EQ(host.info[0], "Site A\r\nVersion 3\r\n\r\n");
    EXPECT_EQ(host.info[1], "Site B\r\n\r\n");
    EXPECT_EQ(host.active, 1);
    EXPECT_TRUE(host.site_volumes);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(progress.caption, "Reading config info");
    EXPECT_EQ(progress.statuses, (strings{"", "Opening USB...", "Sending login...", "Retrieving valid configs...",
                                          "Retrieving config info...", "Retrieving current config setting..."}));
    EXPECT_FALSE(progress.visible);
    // The dialog is open now, so the main window stays disabled.
    EXPECT_FALSE(host.main_form_enabled);
    EXPECT_TRUE(link.usb_is_open());
}

TEST_F(Transfers, SlotInformationEdges)
{
    // An invalid slot must not be asked for its text, so PRINT INFO:2 disappears; with no active
    // slot there is nothing to ask about volumes, so the GET VOLUMES query disappears too.
    panel.slots[1] = {};
    panel.active.reset();
    auto thread = operation(Ttransfer_thread::read_config_info, false);
    panel.logged_in = true;
    run(std::move(thread));
    EXPECT_EQ(panel.commands, (strings{"VAR CONFIG=?", "PRINT INFO:1", "VAR CONFIG"}));
    EXPECT_EQ(host.valid, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(host.info[1], "");
    EXPECT_EQ(host.active, std::nullopt);
    EXPECT_FALSE(host.site_volumes);
}

TEST_F(Transfers, BadSlotListsFailTheRun)
{
    struct Case {
        std::string_view name;
        std::string prefix;
        std::string reply;
        std::string message;
    };
    // The active slot case must hit the bare VAR CONFIG and not the VAR CONFIG=? sent before it;
    // otherwise 7 would be reported as a listed slot. The error reply loses its "Error: " prefix
    // on the way to the message.
    const Case cases[] = {
        {"slot 3", "VAR CONFIG=?", "OK\n3\n", "Panel listed slot 3, expected 1 or 2"},
        {"no number", "VAR CONFIG=?", "OK\nabc\n", "Panel sent \"abc\" where a slot number was expected"},
        {"active slot 7", "VAR CONFIG", "OK\n7\n", "Panel reports active slot 7, expected 1 or 2"},
        {"error reply", "VAR CONFIG=?", "Error: Busy", "Busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        panel.commands.clear();
        panel.fail_next(c.prefix, fault::raw_reply, c.reply);
        run(operation(Ttransfer_thread::read_config_info));
        EXPECT_EQ(ui.message_texts(), strings{c.message});
        // The text and slot data go to the dialog only when the whole refresh has worked, so a bad
        // list leaves it unfilled and gives the main window back.
        EXPECT_EQ(host.fills, 0);
        EXPECT_TRUE(host.main_form_enabled);
    }
}

TEST_F(Transfers, ReadingASlotMakesANewConfigurationFile)
{
    // The two names with a slash or a colon are in the panel's list but are never requested, and
    // no archive member is made for them. The 70000-byte recording gives one body far longer than
    // the rest.
    panel.files = {{"msg1.wav", "RIFF-one"}, {"bad/name.wav", "x"}, {"c:x", "y"}, {"msg2.wav", std::string(70000, 'a')}};
    panel.logged_in = true;
    auto thread = operation(Ttransfer_thread::read_database, false);
    thread->read_slot = 1;
    Ttransfer_thread& done = run(std::move(thread));
    EXPECT_EQ(panel.commands, (strings{"GET CONFIG:1", "GET VOLUMES:1", "GET FILE:LIST?", "GET FILE:msg1.wav",
                                       "GET FILE:msg2.wav"}));
    EXPECT_EQ(ui.message_texts(), strings{"Read DB OK"});
    EXPECT_TRUE(done.succeeded);
    const std::string expected = data.file("NONAME1");
    EXPECT_EQ(done.read_file_name, expected);
    EXPECT_EQ(host.opened, strings{expected});
    // Nothing but the finished file may remain, so the temporary files used while reading are gone
    // by now.
    EXPECT_EQ(folder_entries(data.path()), strings{"NONAME1"});
    const zip_reader archive(expected);
    EXPECT_EQ(archive.comment(), "ZK46");
    EXPECT_EQ(archive.member_names(), (strings{"config,1.json", "volumes,1.bin", "msg1.wav", "msg2.wav"}));
    memory_stream config;
    const auto member = archive.open_member("config,1.json");
    char buffer[64];
    // One read is enough, since the configuration is 12 bytes and the buffer holds 64.
    const std::size_t got = member->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got), "{\"config\":1}");
}

TEST_F(Transfers, ReadingNeverReplacesAnExistingFile)
{
    // The name the read would take first is already in use, so the read must move on to NONAME2
    // and leave this file's content alone.
    std::ofstream(data.file("NONAME1")) << "mine";
    panel.logged_in = true;
    auto thread = operation(Ttransfer_thread::read_database, false);
    // The archive names its configuration config,1.json whichever slot it came from, so reading
    // slot 2 gives the same member name as reading slot 1.
    thread->read_slot = 2;
    Ttransfer_thread& done = run(std::move(thread));
    EXPECT_EQ(done.read_file_name, data.file("NONAME2"));
    std::ifstream kept(data.file("NONAME1"));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "mine");
    // Slot 2 has no volumes: the panel says so and the archive has none.
    EXPECT_EQ(zip_reader(done.read_file_name).member_names(), strings{"config,1.json"});
}

TEST_F(Transfers, AFailedReadLeavesNoFile)
{
    struct Case {
        std::string_view name;
        std::string command;
        fault kind;
        std::string text;
        std::string message;
    };
    // The checksum case differs from the header only in its last digit, dc against dd. A body cut
    // short looks like a stall to the link, which waits for bytes that never come, so both end in
    // the time-out. Volumes that are refused fail the read, unlike volumes a slot does not have.
    const Case cases[] = {
        {"wrong crc", "GET CONFIG:1", fault::wrong_crc, "",
         "Panel body of 12 bytes has CRC-32 ab3717dc, its header says ab3717dd"},
        {"no length", "GET CONFIG:1", fault::no_header, "", "Panel body has no Content-Length"},
        {"short body", "GET CONFIG:1", fault::short_body, "", "USB time-out error"},
        {"stall", "GET FILE:LIST?", fault::stall, "", "USB time-out error"},
        {"volumes refused", "GET VOLUMES:1", fault::error_reply, "Flash fault", "Flash fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        host.opened.clear();
        // These runs carry no credentials, so the login is set again on every pass and does not
        // depend on how the previous failure left the session.
        panel.logged_in = true;
        panel.fail_next(c.command, c.kind, c.text);
        auto thread = operation(Ttransfer_thread::read_database, false);
        thread->read_slot = 1;
        Ttransfer_thread& done = run(std::move(thread));
        EXPECT_EQ(ui.message_texts(), strings{c.message});
        EXPECT_FALSE(done.succeeded);
        EXPECT_TRUE(host.opened.empty());
        EXPECT_TRUE(folder_entries(data.path()).empty());
        EXPECT_TRUE(host.main_form_enabled);
    }
}

TEST_F(Transfers, WhatAKilledReadLeftGoesWithTheNextRead)
{
    panel.files = {{"msg1.wav", "RIFF-one"}, {"msg2.wav", std::string(70000, 'a')}};
    panel.logged_in = true;
    // Collects the files that a read in progress keeps in the data folder under hidden names.
    const auto incoming = [&] {
        strings names;
        for (const std::string& name : folder_entries(data.path()))
            if (name.starts_with(".NONAME-"))
                names.push_back(name);
        return names;
    };
    // A read in another program, killed while the panel sends a recording.
    const pid_t child = ::fork();
    // The child works on its own copy of the emulator, the panel and the link, so the stall set
    // here does not reach the parent; the data folder is what the two share. Leaving through _exit
    // skips the destructors and test reporting that belong to the parent.
    if (child == 0) {
        panel.fail_next("GET FILE:msg2.wav", fault::stall);
        // Keeps the stalled run blocked in its read, so that it is still holding its files when
        // the kill arrives and has not cleaned up after a time-out.
        device.hold_reads(true);
        auto thread = operation(Ttransfer_thread::read_database, false);
        thread->read_slot = 1;
        run(std::move(thread));
        ::_exit(0);
    }
    // Waits for both files to appear, at most 1000 times 10 ms, or about ten seconds. If they
    // never do, the size check below reports it.
    for (int wait = 0; wait < 1000 && incoming().size() < 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Listed after the child has been reaped, so nothing can change the names any more. Sorting
    // puts the incoming file first, because its name is the beginning of the other one.
    const strings left = incoming();
    ASSERT_EQ(left.size(), 2u) << "the incoming file and the archive being written beside it";
    EXPECT_TRUE(left[1].starts_with(left[0] + ".saving.")) << left[1];

    // A read still going in another program, and the user's own files.
    const std::string living = data.file(".NONAME-Liv1ng");
    std::ofstream(living) << "a read still going";
    const fd_owner living_read(::open(living.c_str(), O_RDONLY | O_CLOEXEC));
    // The lock marks the file as belonging to a read that is still alive. An flock lock belongs to
    // the open file description, so it conflicts with a separate open of the same file even within
    // this process. The killed child's locks ended with it, which is how its files can be told
    // apart.
    ASSERT_EQ(::flock(living_read.get(), LOCK_EX), 0);
    // Names close to those a read makes, which must survive the cleaning. The second, for example,
    // has five characters after the dash where .NONAME-Liv1ng has six, and the third has a foreign
    // ending.
    const strings users = {".NONAME-notes.txt", ".NONAME-Ab12C", ".NONAME-Ab12Cd.bak", ".NONAME-Ab12Cd.saving.x"};
    for (const std::string& name : users)
        std::ofstream(data.file(name)) << "the user's own";

    auto thread = operation(Ttransfer_thread::read_database, false);
    thread->read_slot = 1;
    EXPECT_TRUE(run(std::move(thread)).succeeded);

    // The two files of the killed read are missing from this list on purpose. NONAME1 is free
    // because that read never finished its file.
    strings expected = users;
    expected.push_back(".NONAME-Liv1ng");
    expected.push_back("NONAME1");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_entries(data.path()), expected);
}

TEST_F(Transfers, APanelGoneMidBodyClosesEverything)
{
    // With the dialog shown, losing the panel must also close it, since its buttons would have no
    // panel to act on.
    host.dialog_visible = true;
    panel.logged_in = true;
    panel.fail_next("GET CONFIG:1", fault::disconnect);
    auto thread = operation(Ttransfer_thread::read_database, false);
    thread->read_slot = 1;
    run(std::move(thread));
    EXPECT_EQ(ui.message_texts(), strings{"USB disconnected"});
    // The dead link is closed at once, so a later run does not take it for an open one.
    EXPECT_FALSE(link.usb_is_open());
    EXPECT_TRUE(host.main_form_enabled);
    EXPECT_EQ(host.dialog_closes, 1);
    EXPECT_TRUE(folder_entries(data.path()).empty());
}

TEST_F(Transfers, WritingSendsTheConfigurationAndTheFilesThePanelNeeds)
{
    const std::string file = data.file("site.zk46");
    write_archive(file, "ZK46", {{"config,1.json", "{\"new\":1}"}, {"a.wav", "AAAA"}, {"b.wav", "BB"}});
    // Given in the opposite order to the archive, which shows that the files go out in the order
    // the panel asks for them.
    panel.needed = {"b.wav", "a.wav"};
    auto thread = operation(Ttransfer_thread::write_database);
    thread->file_name = file;
    // Adds RETAIN VOLUMES right after the configuration; a write without the flag leaves that
    // command out.
    thread->retain_volumes = true;
    run(std::move(thread));
    // The refresh follows ACTIVATE in the same run. Slot 1 was active before, and the new data
    // becomes active in slot 2, so the volumes query names slot 2.
    EXPECT_EQ(commands_after_login(),
              (strings{"PUT CONFIG", "RETAIN VOLUMES", "PUT FILE:NEEDED?", "PUT FILE:b.wav", "PUT FILE:a.wav",
                       "ACTIVATE", "VAR CONFIG=?", "PRINT INFO:1", "PRINT INFO:2", "VAR CONFIG", "GET VOLUMES:2?"}));
    using bodies = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(panel.bodies,
              (bodies{{"PUT CONFIG", "{\"new\":1}"}, {"PUT FILE:b.wav", "BB"}, {"PUT FILE:a.wav", "AAAA"}}));
    EXPECT_EQ(ui.message_texts(), strings{"Wrote database OK"});
    EXPECT_EQ(host.fills, 1);
    EXPECT_EQ(host.active, 2);
}

// Once ACTIVATE has left, the panel may run what it was sent whether or not
// its answer comes back; only an answer that refuses says it does not.
TEST_F(Transfers, AnActivateWhoseAnswerIsLostSaysThePanelMayRunTheNewData)
{
    const std::string configuration = data.file("site.zk46");
    write_archive(configuration, "ZK46", {{"config,1.json", "{\"new\":1}"}});
    const std::string firmware = data.file("fw.zk46controller");
    write_archive(firmware, "ZK46 Controller Firmware",
                  {{"manifest.json", "{}"}, {"manifest.sig", "SIG"}, {"rootfs.ubifs", "ROOT"}});
    // Added to the plain link error only when ACTIVATE was sent without an answer. A refusal is an
    // answer, so that case shows the panel's own words and nothing more.
    const std::string lost = "\n\nACTIVATE was sent but its answer was lost: the panel may already run the new ";
    struct Case {
        const char* name;
        int operation;
        fault kind;
        std::string message;
    };
    const Case cases[] = {
        {"write, panel gone", Ttransfer_thread::write_database, fault::disconnect,
         "USB disconnected" + lost + "configuration."},
        {"write, no answer", Ttransfer_thread::write_database, fault::stall,
         "USB time-out error" + lost + "configuration."},
        {"write, refused", Ttransfer_thread::write_database, fault::error_reply, "flash full"},
        {"firmware, panel gone", Ttransfer_thread::firmware, fault::disconnect,
         "USB disconnected" + lost + "firmware."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // Each pass begins with a closed link and a fresh panel, so the command list is empty, no
        // earlier fault is left over and the run has to log in.
        link.usb_close();
        test::panel_emulator& fresh = plug_in_again();
        fresh.fail_next("ACTIVATE", c.kind, "flash full");
        auto thread = operation(c.operation);
        thread->file_name = c.operation == Ttransfer_thread::firmware ? firmware : configuration;
        run(std::move(thread));
        // No refresh may follow an ACTIVATE that failed, whatever the reason, so it stays the last
        // command.
        EXPECT_EQ(fresh.commands.back(), "ACTIVATE");
        EXPECT_EQ(ui.message_texts(), strings{c.message});
        EXPECT_EQ(ui.messages.at(0).icon, icon_error);
    }
}

// The panel has taken the new data; a failure to read its slots again is
// told with that, in one message.
TEST_F(Transfers, AFailedRefreshAfterADoneCommandIsOneMessage)
{
    const std::string file = data.file("site.zk46");
    write_archive(file, "ZK46", {{"config,1.json", "{\"new\":1}"}});
    struct Case {
        const char* name;
        int operation;
        std::string refresh_command;
        fault kind;
        std::string message;
    };
    // Each fault strikes a command of the refresh, after the main command has been answered. The
    // last case sends the bare word busy with neither OK nor an error prefix, and the message
    // repeats it as it is.
    const Case cases[] = {
        {"write, refused", Ttransfer_thread::write_database, "VAR CONFIG=?", fault::error_reply,
         "Wrote database OK, but the slot information could not be read again: busy"},
        {"write, panel gone", Ttransfer_thread::write_database, "PRINT INFO:1", fault::disconnect,
         "Wrote database OK, but the slot information could not be read again: USB disconnected"},
        {"set active", Ttransfer_thread::set_active_config, "VAR CONFIG", fault::error_reply,
         "Set active database OK, but the slot information could not be read again: busy"},
        {"delete all", Ttransfer_thread::delete_all, "VAR CONFIG=?", fault::raw_reply,
         "Removed all config data OK, but the slot information could not be read again: busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        host.fills = 0;
        link.usb_close();
        test::panel_emulator& fresh = plug_in_again();
        fresh.fail_next(c.refresh_command, c.kind, "busy");
        auto thread = operation(c.operation);
        // The file and the new slot are set for every operation in the table; each operation uses
        // the one it needs.
        thread->file_name = file;
        thread->new_active = 2;
        run(std::move(thread));
        EXPECT_EQ(ui.message_texts(), strings{c.message});
        EXPECT_EQ(ui.messages.at(0).icon, icon_error);
        // A refresh that breaks off part of the way must not fill the dialog with half of the slot
        // information.
        EXPECT_EQ(host.fills, 0);
    }
}

TEST_F(Transfers, APanelUnpluggedAfterTheLastByteLeavesNoDeadLink)
{
    host.dialog_visible = true;
    // The volumes query is the last command of this run, so the panel disappears when everything
    // has already been answered. The run therefore counts as a success, with a fill and no
    // message.
    panel.fail_next("GET VOLUMES:1?", fault::disconnect_after);
    run(operation(Ttransfer_thread::read_config_info));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(host.fills, 1);

    // Plugged in again: the next run opens it afresh and logs in.
    test::panel_emulator& again = plug_in_again();
    run(operation(Ttransfer_thread::read_config_info));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(host.fills, 2);
    ASSERT_FALSE(again.commands.empty());
    // The new panel knows of no login, so the first command must be the user name and not a
    // command that relies on the old session.
    EXPECT_EQ(again.commands.front(), "USER engineer");

    // Gone for good: a run from the programming dialog, which has no panel to
    // open, ends at once and closes the dialog.
    again.fail_next("GET VOLUMES:1?", fault::disconnect_after);
    run(operation(Ttransfer_thread::read_config_info, false));
    // Counted before the last run, so an equal count afterwards proves that nothing was sent to
    // the panel.
    const std::size_t sent = again.commands.size();
    auto from_dialog = operation(Ttransfer_thread::read_config_info, false);
    // Without a path there is nothing to open again, so a closed link ends the run with the
    // disconnect message.
    from_dialog->device_path.clear();
    run(std::move(from_dialog));
    EXPECT_EQ(ui.message_texts(), strings{"USB disconnected"});
    EXPECT_EQ(again.commands.size(), sent);
    EXPECT_FALSE(link.usb_is_open());
    EXPECT_EQ(host.dialog_closes, 1);
}

TEST_F(Transfers, AWriteStopsAtAMissingMemberBeforeItsCommand)
{
    const std::string file = data.file("site.zk46");
    write_archive(file, "ZK46", {{"config,1.json", "{}"}});
    panel.needed = {"gone.wav"};
    auto thread = operation(Ttransfer_thread::write_database);
    thread->file_name = file;
    run(std::move(thread));
    // The member is looked up before its PUT FILE command is sent, so the panel is not left
    // waiting for a body. ACTIVATE is never reached, and the panel stays on its old configuration.
    EXPECT_EQ(commands_after_login(), (strings{"PUT CONFIG", "PUT FILE:NEEDED?"}));
    EXPECT_EQ(ui.message_texts(), strings{"The archive " + file + " has no member gone.wav"});
    EXPECT_EQ(host.fills, 0);
    EXPECT_EQ(panel.activations, 0);
}

TEST_F(Transfers, FirmwareKindsAndTheirCommandLines)
{
    struct Case {
        std::string comment;
        strings commands;
        std::string message;
    };
    // The archive comment has to match exactly: a difference in case or one trailing space is
    // enough to be refused before any firmware command is sent.
    const Case cases[] = {
        {"ZK46 Controller Firmware",
         {"PUT FIRMWARE:manifest.json", "PUT FIRMWARE:manifest.sig", "PUT FIRMWARE:rootfs.ubifs", "ACTIVATE"},
         "Activated OK"},
        {"ZK46 MUI Firmware",
         {"PUT MUI:FIRMWARE:manifest.json", "PUT MUI:FIRMWARE:manifest.sig", "PUT MUI:FIRMWARE:rootfs.ubifs",
          "ACTIVATE"},
         "Activated OK"},
        {"ZK46 controller firmware", {}, "Not valid firmware"},
        {"ZK46 Controller Firmware ", {}, "Not valid firmware"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        ui.messages.clear();
        panel.commands.clear();
        const std::string file = data.file("fw.zk46controller");
        // The members are out of order and include one that does not belong. The commands must
        // still go manifest, signature, root file system, and leave the extra member out.
        write_archive(file, c.comment,
                      {{"rootfs.ubifs", "ROOT"}, {"manifest.json", "{}"}, {"other", "x"}, {"manifest.sig", "SIG"}});
        auto thread = operation(Ttransfer_thread::firmware);
        thread->file_name = file;
        run(std::move(thread));
        EXPECT_EQ(commands_after_login(), c.commands);
        EXPECT_EQ(ui.message_texts(), strings{c.message});
        // The link is closed after a firmware run whether the archive was accepted or not.
        EXPECT_FALSE(link.usb_is_open());
    }
}

TEST_F(Transfers, LostPasswordFilesNeverLogIn)
{
    const std::string request = data.file("request.txt");
    // Built with credentials on purpose: the panel must still see GET LOST alone, with no USER or
    // PASS line before it.
    auto get = operation(Ttransfer_thread::get_lost_request);
    get->file_name = request;
    run(std::move(get));
    EXPECT_EQ(panel.commands, strings{"GET LOST"});
    EXPECT_EQ(ui.message_texts(), strings{"Got lost request OK."});
    std::ifstream in(request, std::ios::binary);
    // Reads the raw bytes, white space included, so the comparison covers the whole file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), panel.lost_request);
    EXPECT_FALSE(link.usb_is_open());

    const std::string response = data.file("response.sig");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // run opens the file.
    std::ofstream(response, std::ios::binary) << "SIGNATURE";
    auto put = operation(Ttransfer_thread::put_lost_response);
    put->file_name = response;
    run(std::move(put));
    EXPECT_EQ(panel.commands, (strings{"GET LOST", "PUT LOSTSIG"}));
    EXPECT_EQ(panel.bodies.back(), (std::pair<std::string, std::string>{"PUT LOSTSIG", "SIGNATURE"}));
    EXPECT_EQ(ui.message_texts(), (strings{"Got lost request OK.", "ZK46 unlocked OK"}));
    EXPECT_FALSE(link.usb_is_open());
}

TEST_F(Transfers, AFailedLostRequestLeavesNoFile)
{
    const std::string request = data.file("request.txt");
    panel.fail_next("GET LOST", fault::wrong_crc);
    auto get = operation(Ttransfer_thread::get_lost_request);
    get->file_name = request;
    run(std::move(get));
    EXPECT_EQ(ui.messages.size(), 1U);
    // The checksum can be judged only when the whole body has arrived, so the request file must
    // not remain if the check fails.
    EXPECT_TRUE(folder_entries(data.path()).empty());
}

TEST_F(Transfers, ChoosingTheActiveSlotAndDeletingAllRefreshTheDialog)
{
    panel.logged_in = true;
    auto active = operation(Ttransfer_thread::set_active_config, false);
    active->new_active = 2;
    run(std::move(active));
    // With a number, the command sets the active slot; with a question mark it lists the valid
    // ones, and with nothing after it, it asks which is active. The refresh then sends the other
    // two forms.
    EXPECT_EQ(panel.commands.front(), "VAR CONFIG=2");
    EXPECT_EQ(host.active, 2);

    panel.commands.clear();
    run(operation(Ttransfer_thread::delete_all, false));
    // With every slot removed, the refresh finds no slot to describe and no active slot, so it
    // shrinks to the list and the active query.
    EXPECT_EQ(panel.commands, (strings{"REMOVE ALL", "VAR CONFIG=?", "VAR CONFIG"}));
    EXPECT_EQ(host.valid, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(ui.message_texts(), (strings{"Set active database OK", "Removed all config data OK"}));
    EXPECT_EQ(host.fills, 2);
}

TEST_F(Transfers, ARefusedLoginNamesNoSecret)
{
    panel.password = "other";
    Ttransfer_thread& done = run(operation(Ttransfer_thread::read_config_info));
    EXPECT_EQ(ui.message_texts(), strings{"Login failed"});
    // The thread outlives its run here, so the password has to be wiped from it and not merely
    // left to its destructor.
    EXPECT_TRUE(done.password.empty());
    for (const std::string& status : progress.statuses)
        EXPECT_EQ(status.find("secret"), std::string::npos);
}

// The link's line buffer outlives the run: the password line sent through it
// must not stay there, whether the panel takes the login or refuses it.
TEST_F(Transfers, TheLinkKeepsNoPasswordBytesAfterTheLogin)
{
    struct Case {
        const char* name;
        std::string panel_password;
    };
    // Long on purpose, because the tests look for its tail. In the line "PASS
    // a-long-secret-phrase" the word phrase begins at offset 19, beyond the reach of a later short
    // command such as the 14 characters of GET VOLUMES:1?, which would overwrite only the front of
    // the buffer.
    const std::string secret = "a-long-secret-phrase";
    const Case cases[] = {
        {"accepted", secret},
        {"refused", "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.password = c.panel_password;
        auto thread = operation(Ttransfer_thread::read_config_info);
        thread->password = secret;
        run(std::move(thread));
        // Views the link object itself as bytes, which covers buffers stored inside it but not
        // memory it merely points to.
        const std::string_view link_bytes(reinterpret_cast<const char*>(&link), sizeof link);
        EXPECT_EQ(link_bytes.find("phrase"), std::string_view::npos);
    }
}

TEST_F(Transfers, CancelEndsARunWithoutAWord)
{
    host.dialog_visible = true;
    panel.logged_in = true;
    device.hold_reads(true);
    panel.fail_next("VAR CONFIG=?", fault::stall);
    ASSERT_TRUE(runner.start(operation(Ttransfer_thread::read_config_info, false)));
    // Makes sure the run is really waiting on the panel, so that the second start and the cancel
    // meet a run in progress and not one that is about to begin or has ended.
    emulator.wait_until_read_blocked();
    // A second start while the first runs is refused and touches nothing.
    auto second = operation(Ttransfer_thread::delete_all, false);
    EXPECT_FALSE(runner.start(std::move(second)));
    EXPECT_EQ(progress.caption, "Reading config info");
    progress.cancel_pressed();
    runner.wait();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(host.fills, 0);
    // A cancelled run leaves the dialog as it was: still open, with the main window disabled
    // behind it. Only a lost panel closes it.
    EXPECT_TRUE(host.dialog_visible);
    EXPECT_FALSE(host.main_form_enabled);
    EXPECT_TRUE(std::find(panel.commands.begin(), panel.commands.end(), "REMOVE ALL") == panel.commands.end());
    // The link is usable again by the next run.
    device.hold_reads(false);
    // No credentials are given, so this run works only if the cancel left the panel's session
    // alive.
    run(operation(Ttransfer_thread::read_config_info, false));
    EXPECT_EQ(host.fills, 1);
}

TEST_F(Transfers, TheEndOfAReadMayStartTheLogOff)
{
    host.dialog_visible = true;
    panel.logged_in = true;
    bool started = false;
    // Runs from within the end of the read, when the dialog closes. The runner must already count
    // the read as finished by then, or it would refuse this start as it does a second one during a
    // run.
    host.on_close = [&] { started = runner.start(operation(Ttransfer_thread::logoff, false)); };
    auto thread = operation(Ttransfer_thread::read_database, false);
    thread->read_slot = 1;
    ASSERT_TRUE(runner.start(std::move(thread)));
    // Must wait for the log off as well as for the read that started it, since the checks below
    // look at what the log off did.
    runner.wait();
    EXPECT_TRUE(started);
    EXPECT_EQ(panel.commands.back(), "DEAUTH");
    EXPECT_FALSE(panel.logged_in);
    EXPECT_FALSE(link.usb_is_open());
    EXPECT_EQ(host.opened, strings{data.file("NONAME1")});
    EXPECT_TRUE(host.main_form_enabled);
}

}  // namespace
}  // namespace zk46
