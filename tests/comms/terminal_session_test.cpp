/*
 * Drives a Tterminal_session through fake ports, scripted dialog answers, a memory clipboard and a
 * memory settings store, and checks what it opens, writes, shows and reports. The timer is
 * replaced by direct calls of poll_port, so each call stands for one tick of reading, file sending
 * and database steps. Input has to be prepared before the step that uses it: a dialog answer
 * before the click, received bytes before the poll. The session also works with the globals
 * settings, current_db and terminal_db, which the fixture puts back after each test.
 */
#include "comms/port_monitor.h"
#include "comms/terminal_session.h"

#include "platform/memory_settings.h"
#include "platform/settings.h"
#include "support/fake_terminal_ports.h"
#include "support/memory_clipboard.h"
#include "support/port_peers.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/db_types.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::fake_terminal_ports;
using test::recording_terminal_view;

// A document that offers database send and capture and records its steps.
class transfer_document final : public Tgendb {
public:
    // Needed to make the class complete; these tests load nothing.
    bool load_from_file(const std::string& path, bool import) override { return false; }
    // One flag answers all three queries, so a test can withdraw send, capture and automatic
    // sending together.
    bool hook_22() override { return offers; }
    bool hook_23() override { return offers; }
    int hook_24() override { return offers ? 1 : 0; }
    // Send and capture steps go into one list, so a test can check their order as well as their
    // modes. In the tests below 0 comes with the click that starts, 1 with a poll and 2 with the
    // click that cancels.
    void hook_25(int mode, int unused) override { steps.push_back("capture " + std::to_string(mode)); }
    void hook_26(int mode, int unused) override { steps.push_back("send " + std::to_string(mode)); }
    // Appends by count and not up to a terminator, so received zero bytes would be kept.
    void hook_27(int count, const char* bytes) override { received.append(bytes, static_cast<std::size_t>(count)); }

    bool offers = true;
    std::vector<std::string> steps;
    std::string received;
};

// Member order matters. The store is built before it is installed, the settings are in place
// before the session is built, and the session comes last because it holds on to the ports; it is
// also the first to be destroyed.
class TerminalSessionTest : public ::testing::Test {
protected:
    TerminalSessionTest() : previous_settings(settings.install(&store))
    {
        // Name and id of each port that can be opened. Opening a name that is not listed fails,
        // which the tests use for a missing device.
        ports.openable = {{"/dev/ttyUSB0", 0}, {"/dev/ttyS1", 1}, {"Telnet", fake_terminal_ports::telnet}};
        session.set_view(&view);
    }
    ~TerminalSessionTest() override
    {
        // A test's document is a local variable and is already gone here, so the globals must not
        // keep pointing at it. The old settings go back before the store that replaced them is
        // destroyed.
        terminal_db = nullptr;
        current_db = nullptr;
        settings.install(previous_settings);
    }

    void open_on(const std::string& port, int baud)
    {
        // The port name reaches the session through the settings, so it has to be stored before
        // open_terminal reads it.
        store.write_string(comms_port_key, port);
        session.open_terminal(baud);
    }

    std::string screen_text() const { return session.screen().row_text(term_scrollback_rows); }

    memory_settings store;
    settings_store* previous_settings;
    test::scripted_ui ui;
    test::memory_clipboard clipboard;
    test::temp_folder folder;
    fake_terminal_ports ports;
    recording_terminal_view view;
    Tterminal_session session{ports};
};

TEST_F(TerminalSessionTest, OpensTheRememberedPortAtTheRate)
{
    open_on("/dev/ttyUSB0", 9600);
    // The fake notes each attempt as name@rate, failed ones included.
    EXPECT_EQ(ports.opens, (std::vector<std::string>{"/dev/ttyUSB0@9600"}));
    EXPECT_EQ(session.port_id(), 0);
    EXPECT_EQ(session.current_port_name(), "/dev/ttyUSB0");
    EXPECT_EQ(session.status_text(), "9600 baud");
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.polling);
    // XOff is ticked at first: flow control on and one XON byte.
    EXPECT_EQ(ports.xonxoff, (std::vector<bool>{true}));
    EXPECT_EQ(ports.written, "\x11");
    EXPECT_EQ(session.screen().current_attr(), 0xF0);
}

TEST_F(TerminalSessionTest, NoPortForAnEmptyNameOrAFailedOpen)
{
    open_on("", 9600);
    EXPECT_EQ(session.port_label(), "No port");
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_EQ(session.current_port_name(), "");
    // An empty name does not even lead to an attempt, while the unknown port below is tried, noted
    // and refused. Both end with no port.
    EXPECT_TRUE(ports.opens.empty());
    EXPECT_EQ(session.status_text(), "");

    open_on("/dev/ttyUSB7", 9600);
    EXPECT_EQ(ports.opens, (std::vector<std::string>{"/dev/ttyUSB7@9600"}));
    EXPECT_EQ(session.port_label(), "No port");
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_FALSE(view.polling);
}

TEST_F(TerminalSessionTest, PanelUsbPortOpensAt115200OrShowsNoPort)
{
    // A rate of -1 asks for the panel's own USB port instead of the remembered one, and the rate
    // is then 115200.
    session.open_terminal(-1);  // no panel connected
    EXPECT_EQ(session.port_label(), "No port");
    EXPECT_TRUE(ports.opens.empty());

    ports.panel_port = "/dev/ttyUSB0";
    session.open_terminal(-1);
    EXPECT_EQ(ports.opens, (std::vector<std::string>{"/dev/ttyUSB0@115200"}));
    EXPECT_EQ(session.status_text(), "115200 baud");
}

TEST_F(TerminalSessionTest, ChoosingTheOpenPortAgainKeepsTheConnection)
{
    open_on("/dev/ttyUSB0", 115200);
    session.select_port("/dev/ttyUSB0");
    // Still the one open from the start and no close: the same name at the same rate is left
    // alone.
    EXPECT_EQ(ports.opens.size(), 1u);
    EXPECT_TRUE(ports.closes.empty());

    // Telnet always reconnects.
    session.select_port("&Telnet");
    // The item is chosen once with the menu's ampersand and once without; both must be recognised
    // as Telnet. With the serial port that makes three opens.
    session.select_port("Telnet");
    EXPECT_EQ(ports.opens.size(), 3u);
    EXPECT_EQ(session.port_id(), fake_terminal_ports::telnet);
    EXPECT_EQ(session.status_text(), "host Connected");
    EXPECT_EQ(ports.xonxoff.size(), 1u);  // never for Telnet
    EXPECT_FALSE(session.controls().baud_enabled);
}

TEST_F(TerminalSessionTest, BaudChangeIsUndoneByChoosingThePortAgain)
{
    open_on("/dev/ttyUSB0", 115200);
    EXPECT_TRUE(session.controls().baud_enabled);
    EXPECT_EQ(session.controls().checked_baud, 115200);
    // Reopens the port at the new rate but leaves the requested rate at 115200. That difference is
    // why choosing the same port again reopens it here and does not in the test before.
    session.change_baud(9600);
    EXPECT_EQ(ports.opens.back(), "/dev/ttyUSB0@9600");
    EXPECT_EQ(session.status_text(), "9600 baud");
    EXPECT_EQ(session.requested_baud(), 115200);
    EXPECT_EQ(ports.xonxoff.size(), 2u);  // the ticked box holds after the reopen
    session.select_port("/dev/ttyUSB0");
    EXPECT_EQ(ports.opens.back(), "/dev/ttyUSB0@115200");
}

TEST_F(TerminalSessionTest, NoPortItemClosesThePort)
{
    open_on("/dev/ttyUSB0", 9600);
    session.select_port("No Port");
    // The list holds port ids, and 0 is the id of /dev/ttyUSB0 in the fixture.
    EXPECT_EQ(ports.closes, (std::vector<int>{0}));
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_EQ(session.status_text(), "No port");
    // Without a port, file transfer and rate are disabled, but the window can still be closed.
    const Tterminal_controls c = session.controls();
    EXPECT_FALSE(c.send_file_enabled);
    EXPECT_FALSE(c.capture_file_enabled);
    EXPECT_FALSE(c.baud_enabled);
    EXPECT_TRUE(c.close_enabled);
}

TEST_F(TerminalSessionTest, BrokenTelnetLinkAndRemovedPortForgetThePort)
{
    session.select_port("Telnet");
    // Opening Telnet registers the handler. Checked with ASSERT because calling an empty function
    // object would throw.
    ASSERT_TRUE(ports.handler);
    // Reports the link as lost, as the connection itself would.
    ports.handler(false);
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_EQ(session.port_label(), "No port");

    open_on("/dev/ttyUSB0", 9600);
    // Another device's removal must leave the open port alone; the next call names the right one.
    port_removed("/dev/ttyUSB1", session);
    EXPECT_EQ(session.port_id(), 0);
    port_removed("/dev/ttyUSB0", session);
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_EQ(session.status_text(), "No port");
    EXPECT_FALSE(view.polling);
    port_removed("", session);  // with no port open an empty name must not match
    EXPECT_EQ(ports.closes.back(), 0);
}

TEST_F(TerminalSessionTest, RemovedDeviceNodeMatchesThePortHowEverItIsNamed)
{
    // Names kept from older versions ("COMn") and bare node names open the
    // same devices the monitor reports by their nodes.
    const struct {
        // The name as kept in the settings, and below it the node reported as removed. COM numbers
        // start at 1 and ttyS numbers at 0, so COM2 is /dev/ttyS1. COM12 guards against comparing
        // just the start of the number.
        const char* stored;
        const char* removed;
        bool closes;
    } cases[] = {
        {"COM2", "/dev/ttyS1", true},
        {"com2", "/dev/ttyS1", true},
        {"COM2", "/dev/ttyS2", false},
        {"COM12", "/dev/ttyS1", false},
        {"ttyUSB0", "/dev/ttyUSB0", true},
        {"/dev/ttyS1", "/dev/ttyS1", true},
        {"/dev/ttyUSB0", "/dev/ttyUSB1", false},
        {"Telnet", "/dev/Telnet", false},
    };
    // Replaces the fixture's list, since each spelling used by a case must be there to open at
    // all.
    ports.openable = {{"COM2", 1}, {"com2", 1}, {"COM12", 2}, {"ttyUSB0", 0}, {"/dev/ttyS1", 1},
                      {"/dev/ttyUSB0", 0}, {"Telnet", fake_terminal_ports::telnet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.removed);
        open_on(c.stored, 9600);
        // Without an open port the check below would pass for the cases that expect a close,
        // whatever port_removed did.
        ASSERT_GE(session.port_id(), 0);
        port_removed(c.removed, session);
        EXPECT_EQ(session.port_id() < 0, c.closes);
    }
}

TEST_F(TerminalSessionTest, PollReadsAtMostAThousandBytesAndFeedsEveryone)
{
    transfer_document doc;
    current_db = &doc;
    open_on("/dev/ttyUSB0", 9600);
    ports.receive(std::string(1500, 'x'));
    session.poll_port();
    // One poll makes one read of 1000 bytes; the other 500 stay queued in the port.
    EXPECT_EQ(ports.reads, (std::vector<int>{1000}));
    EXPECT_EQ(doc.received.size(), 1000u);
    // 1000 / 80 is 12 remainder 40, so the cursor stands on the thirteenth row, number 12.
    EXPECT_EQ(session.screen().cursor_row(), 12);  // 1000 characters: 12 full rows and 40

    session.reading_paused = true;
    session.poll_port();
    // Still the single read from before, although 500 bytes are waiting: pausing stops the
    // reading, not the poll.
    EXPECT_EQ(ports.reads.size(), 1u);

    // The document's steps run while their flags are set.
    session.sending_database = true;
    // Reading is still paused, which shows that the document's steps do not depend on it.
    session.poll_port();
    // Cleared before the next poll so that each poll adds one step and the expected order is
    // plain.
    session.sending_database = false;
    session.capturing_database = true;
    session.poll_port();
    EXPECT_EQ(doc.steps, (std::vector<std::string>{"send 1", "capture 1"}));
}

TEST_F(TerminalSessionTest, NothingIsPolledWithoutAPort)
{
    session.poll_port();
    EXPECT_TRUE(ports.reads.empty());
}

TEST_F(TerminalSessionTest, AnotherPortIsNamedByItsDevicePathAndChecked)
{
    test::pty_pair pty;
    // The system picks the slave's name at run time, so it can only now be added to the ports that
    // open.
    ports.openable[pty.slave_name()] = 2;
    const std::string plain = folder.file("plain.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is used.
    std::ofstream(plain) << "text";
    struct Case {
        std::string_view name;
        std::string path;
        std::string error;
    };
    // The paths fail at different points: one does not exist, one is no device, one is a device
    // but no terminal. A pseudo-terminal passes all of these.
    const Case cases[] = {
        {"a pseudo-terminal", pty.slave_name(), ""},
        {"a device that is no terminal", "/dev/null", "/dev/null is not a serial port: it is not a terminal device"},
        {"a plain file", plain, plain + " is not a serial port: it is not a device"},
        {"nothing there", "/dev/no-such-port", "/dev/no-such-port: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to no port before each case, and sets the 9600 that the accepted path is then
        // opened with.
        open_on("", 9600);
        ports.opens.clear();
        ui.messages.clear();
        ui.answer_multi_input(std::vector<std::string>{c.path});
        session.select_port(std::string(other_port_item));
        // The path is remembered even when it is refused, so a typing mistake can be corrected
        // next time.
        EXPECT_EQ(store.read_string(other_port_key, ""), c.path) << "offered again next time";
        if (c.error.empty()) {
            EXPECT_EQ(ports.opens, std::vector<std::string>{c.path + "@9600"});
            EXPECT_EQ(session.port_label(), c.path);
            EXPECT_TRUE(ui.messages.empty());
        } else {
            // A refused path is stopped before the port layer is asked, so no attempt is noted.
            EXPECT_TRUE(ports.opens.empty());
            EXPECT_EQ(ui.message_texts(), std::vector<std::string>{c.error});
            EXPECT_EQ(session.port_label(), "No port");
        }
    }
    // Cancel changes nothing.
    ports.opens.clear();
    // An empty optional stands for a cancelled dialog.
    ui.answer_multi_input(std::nullopt);
    session.select_port(std::string(other_port_item));
    EXPECT_TRUE(ports.opens.empty());
}

TEST_F(TerminalSessionTest, CaptureFileGetsEveryReceivedByteUnchanged)
{
    open_on("/dev/ttyUSB0", 9600);
    const std::string path = folder.file("capture.txt");
    // Answers are queued and taken by the click, so this must come first.
    ui.answer_file_dialog(file_dialog_answer{path, 0});
    session.capture_file_click();
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    EXPECT_EQ(ui.file_dialogs[0].title, "Capture to file");
    EXPECT_EQ(ui.file_dialogs[0].path, "capture.txt");
    EXPECT_TRUE(ui.file_dialogs[0].save);
    EXPECT_EQ(session.status_text(), "Capturing File");
    EXPECT_EQ(session.controls().capture_file_caption, "End File Capture");

    // Holds an escape sequence, control bytes and high bytes, which the screen obeys or drops. The
    // file has to receive them as they came.
    const std::string bytes = "ab\x1b[2J\t\x07\x80\xff\r\n";
    // Opens the file anew on each call and so sees what has really been written to it, not what
    // the session may still hold in a buffer.
    const auto file_text = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The first four bytes end inside the escape sequence, right after its bracket. The capture
    // must not wait for the rest.
    ports.receive(bytes.substr(0, 4));
    session.poll_port();
    EXPECT_EQ(file_text(), bytes.substr(0, 4)) << "each block is in the file while the capture goes on";
    ports.receive(bytes.substr(4));
    session.poll_port();
    EXPECT_EQ(file_text(), bytes);
    // The same button ends a running capture.
    session.capture_file_click();
    EXPECT_FALSE(session.capturing_file());
    EXPECT_EQ(session.status_text(), "9600 baud");

    // Read once more after the end, to show that closing the file added and changed nothing.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST_F(TerminalSessionTest, CaptureFileThatCannotBeCreatedChangesNothing)
{
    open_on("/dev/ttyUSB0", 9600);
    // The folder in the path does not exist, so creating the file fails with the system's "No such
    // file" error.
    ui.answer_file_dialog(file_dialog_answer{folder.file("missing/capture.txt"), 0});
    session.capture_file_click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Could not open " + folder.file("missing/capture.txt") + " for writing: No such file or directory");
    EXPECT_FALSE(session.capturing_file());

    ui.answer_file_dialog(std::nullopt);  // cancelled
    session.capture_file_click();
    EXPECT_FALSE(session.capturing_file());
    // Cancelling is no error: the one message is still that of the failed attempt.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(TerminalSessionTest, CaptureWriteFailureIsReportedOnceAndEndsTheCapture)
{
    open_on("/dev/ttyUSB0", 9600);
    // A Linux device that opens normally but fails every write for lack of space, so the failure
    // comes after the capture has started.
    ui.answer_file_dialog(file_dialog_answer{"/dev/full", 0});
    session.capture_file_click();
    ASSERT_TRUE(session.capturing_file());
    ports.receive("x");
    // The error has to show within this poll, so the block must really be written out and not left
    // in a buffer.
    session.poll_port();
    EXPECT_FALSE(session.capturing_file());
    ASSERT_EQ(ui.messages.size(), 1u);
    // Looks for the fixed part of the message, whatever else the text contains.
    EXPECT_NE(ui.messages[0].text.find("Could not write the capture file /dev/full"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_EQ(session.status_text(), "9600 baud");
}

TEST_F(TerminalSessionTest, FileIsSentInBlocksWhileThePortKeepsUp)
{
    open_on("/dev/ttyUSB0", 9600);
    // Opening the port wrote an XON byte, which would otherwise stand before the file's content.
    ports.written.clear();
    ports.pending = 0;
    const std::string path = folder.file("send.bin");
    std::string content;
    // Multiples of 7 run through all 256 byte values before they repeat, zero and control bytes
    // included, so any change made to the content on its way would show.
    for (int i = 0; i < 1200; ++i)
        content += static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << content;

    ui.answer_file_dialog(file_dialog_answer{path, 0});
    // Opens the file and changes the state; the bytes go out with the polls that follow.
    session.send_file_click();
    EXPECT_EQ(ui.file_dialogs[0].title, "File to send");
    EXPECT_FALSE(ui.file_dialogs[0].save);
    EXPECT_EQ(session.status_text(), "Sending File");
    // While sending, the button serves to cancel, and closing is blocked in the controls and in
    // can_close alike.
    Tterminal_controls c = session.controls();
    EXPECT_EQ(c.send_file_caption, "Cancel Sending File");
    EXPECT_FALSE(c.close_enabled);
    EXPECT_FALSE(c.return_enabled);
    EXPECT_FALSE(session.can_close());

    // One block goes out and stays queued: the next tick sends nothing more.
    session.poll_port();
    // 1200 bytes leave as blocks of 500, 500 and 200.
    EXPECT_EQ(ports.written, content.substr(0, 500));
    session.poll_port();
    EXPECT_EQ(ports.written.size(), 500u);

    // The port drains a little at a time: one block per tick while under 500.
    ports.pending = 499;
    session.poll_port();
    // With 499 bytes waiting, one below the limit, the next block goes out whole. The queue may
    // therefore grow to nearly two blocks.
    EXPECT_EQ(ports.written.size(), 1000u);
    ports.pending = 0;
    session.poll_port();
    EXPECT_EQ(ports.written, content);
    // The last block is still queued: the file stays open until it has gone.
    ports.pending = 200;
    session.poll_port();
    EXPECT_TRUE(session.sending_file());
    ports.pending = 0;
    // Nothing is left in the file or in the queue, and this poll ends the send.
    session.poll_port();
    EXPECT_FALSE(session.sending_file());
    EXPECT_EQ(session.status_text(), "9600 baud");
    EXPECT_TRUE(session.can_close());
}

TEST_F(TerminalSessionTest, SendFileCancelAndOpenFailure)
{
    open_on("/dev/ttyUSB0", 9600);
    const std::string path = folder.file("send.txt");
    std::ofstream(path) << "hello";
    ui.answer_file_dialog(file_dialog_answer{path, 0});
    session.send_file_click();
    session.send_file_click();  // cancelled at once
    // No poll ran between the two clicks, so the send ended before its first block.
    EXPECT_FALSE(session.sending_file());

    ui.answer_file_dialog(file_dialog_answer{folder.file("absent.txt"), 0});
    session.send_file_click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not open file " + folder.file("absent.txt"));
    EXPECT_FALSE(session.sending_file());
}

TEST_F(TerminalSessionTest, SendFileReadErrorEndsTheSendWithAMessage)
{
    open_on("/dev/ttyUSB0", 9600);
    ui.answer_file_dialog(file_dialog_answer{folder.path(), 0});  // a folder opens but cannot be read
    session.send_file_click();
    // Opening gives no error, so the send has started; the failure appears at the first read, in
    // the poll below.
    ASSERT_TRUE(session.sending_file());
    session.poll_port();
    EXPECT_FALSE(session.sending_file());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not read the file being sent; sending stopped");
}

TEST_F(TerminalSessionTest, ControlsFollowTheDocumentAndTransfers)
{
    transfer_document doc;
    // This name is what the caption shows in brackets.
    doc.type_name = "ZK46";
    current_db = &doc;
    open_on("/dev/ttyUSB0", 9600);
    Tterminal_controls c = session.controls();
    EXPECT_EQ(c.caption, "ZK46Config Terminal (ZK46)");
    EXPECT_TRUE(c.send_db_enabled);
    EXPECT_TRUE(c.capture_db_enabled);
    EXPECT_TRUE(c.auto_send_enabled);
    EXPECT_EQ(c.send_db_hint, "Send a DB file to Panel");

    // Set directly, without a click, so that no step is recorded yet. The button of the running
    // transfer stays enabled because it is the way to cancel; the other transfers and closing are
    // blocked.
    session.sending_database = true;
    c = session.controls();
    EXPECT_TRUE(c.send_db_enabled);
    EXPECT_FALSE(c.capture_db_enabled);
    EXPECT_FALSE(c.close_enabled);
    EXPECT_FALSE(c.send_file_enabled);
    EXPECT_EQ(c.send_db_hint, "Cancel Sending Database");
    EXPECT_TRUE(terminal_is_busy(session));

    // A click while sending stops and cancels.
    session.send_db_click();
    EXPECT_FALSE(session.sending_database);
    // The cancelling click told the document once, with mode 2.
    EXPECT_EQ(doc.steps, (std::vector<std::string>{"send 2"}));
    session.capture_db_click();
    // No capture was running, so this click starts one, with mode 0.
    EXPECT_EQ(doc.steps.back(), "capture 0");

    // A document that offers nothing keeps the buttons disabled.
    doc.offers = false;
    // The controls are worked out anew on each call, so the changed answer shows without any
    // notice to the session.
    c = session.controls();
    EXPECT_FALSE(c.send_db_enabled);
    EXPECT_FALSE(c.capture_db_enabled);
    EXPECT_FALSE(c.auto_send_enabled);

    session.hidden();
    EXPECT_EQ(terminal_db, nullptr);
    // The document is still the current one; the name leaves the caption because hiding the
    // terminal let go of it.
    EXPECT_EQ(session.controls().caption, "ZK46Config Terminal");
}

TEST_F(TerminalSessionTest, KeysGoToThePortOnlyWhileOneIsOpen)
{
    // Entry 1 belongs to F2, as entry 0 does to F1. The paragraph sign stands for a carriage
    // return, so this sends "AT\r".
    session.options().key_strings[1] = "AT\u00b6";
    // A key with a string is still ignored without a port, and no byte is written.
    EXPECT_EQ(session.key_down(Tterminal_key::f2, false, false), Tkey_result::ignored);
    session.key_press('a');
    session.tab_key();
    EXPECT_TRUE(ports.written.empty());

    open_on("/dev/ttyUSB0", 9600);
    ports.written.clear();
    EXPECT_EQ(session.key_down(Tterminal_key::f2, false, false), Tkey_result::consumed);
    EXPECT_EQ(session.key_down(Tterminal_key::up, false, false), Tkey_result::consumed);
    // F10 has no string here: the key is consumed but adds nothing to the bytes checked below.
    EXPECT_EQ(session.key_down(Tterminal_key::f10, false, false), Tkey_result::consumed);
    session.key_press(U'\u00e9');  // the low 8 bits
    session.key_press(3);          // Ctrl+C without a selection is sent
    session.tab_key();
    // In order: the F2 string, the sequence for the up arrow, the low byte of U+00E9, Ctrl+C and
    // the tab.
    EXPECT_EQ(ports.written, "AT\r\x1b[A\xe9\x03\t");

    // F1 opens help while its string is empty, or with Shift.
    EXPECT_EQ(session.key_down(Tterminal_key::f1, false, false), Tkey_result::help);
    session.options().key_strings[0] = "x";
    EXPECT_EQ(session.key_down(Tterminal_key::f1, true, false), Tkey_result::help);
    // With a string set and no Shift, F1 is an ordinary key again.
    EXPECT_EQ(session.key_down(Tterminal_key::f1, false, false), Tkey_result::consumed);
}

TEST_F(TerminalSessionTest, CtrlCWithASelectionCopiesAndSendsNothing)
{
    open_on("/dev/ttyUSB0", 9600);
    ports.written.clear();
    ports.receive("hello world");
    session.poll_port();
    // Row 1000 is the first screen row. The end column 5 is left out, so columns 0 to 4 give
    // "hello".
    session.screen().anchor_selection(1000, 0);
    session.screen().extend_selection(1000, 5, false);
    session.key_press(3);
    EXPECT_EQ(clipboard.stored_text, "hello");
    EXPECT_TRUE(ports.written.empty());
    EXPECT_TRUE(session.screen().selection().selecting);  // copying keeps it
    session.key_press('x');
    EXPECT_FALSE(session.screen().selection().selecting);  // typing ends it

    clipboard.put({}, "paste\r\n");
    session.paste();
    // The x typed before and then the pasted text, with its line break passed on unchanged.
    EXPECT_EQ(ports.written, "xpaste\r\n");
}

TEST_F(TerminalSessionTest, PageKeysMoveTheView)
{
    Tterminal_screen& s = session.screen();
    EXPECT_EQ(session.key_down(Tterminal_key::page_up, false, false), Tkey_result::consumed);
    // One page is the 24 rows of the screen: 1000 - 24 = 976. No port is open, so these keys work
    // without one.
    EXPECT_EQ(s.view_top(), 976);
    session.key_down(Tterminal_key::page_up, false, true);
    // With the last argument set, the key goes all the way: to the oldest row here, and to the
    // bottom at 1000 further down.
    EXPECT_EQ(s.view_top(), 0);
    session.key_down(Tterminal_key::page_down, false, false);
    EXPECT_EQ(s.view_top(), 24);
    session.key_down(Tterminal_key::page_down, false, true);
    EXPECT_EQ(s.view_top(), 1000);
}

TEST_F(TerminalSessionTest, PortMenuListsNoPortThePortsAndTelnet)
{
    // Listed in the order the menu must keep. Sorting by plain text would put ttyUSB10 before
    // ttyUSB2.
    ports.port_list = {"/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB10"};
    EXPECT_EQ(session.port_menu_items(),
              (std::vector<std::string>{"No Port", "/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB10", "Other Port...", "Telnet"}));
}

TEST_F(TerminalSessionTest, CloseReleasesPortAndFiles)
{
    open_on("/dev/ttyUSB0", 9600);
    ui.answer_file_dialog(file_dialog_answer{folder.file("c.txt"), 0});
    // Starts a capture so that close has both a port and an open file to release.
    session.capture_file_click();
    session.close();
    EXPECT_EQ(session.port_id(), -1);
    EXPECT_FALSE(session.capturing_file());
    EXPECT_FALSE(view.polling);
    // Exactly one close, of port 0; ending the capture must not close the port a second time.
    EXPECT_EQ(ports.closes, (std::vector<int>{0}));
}

}  // namespace
}  // namespace zk46
