/*
 * Opens ports through the comms functions and talks to their far ends: a pseudo-terminal for
 * serial, a loopback server for telnet. The PortLayer fixture swaps in a settings store held in
 * memory and a scripted UI, so host prompts are answered from a queue and messages are collected
 * for checking. TelnetSession builds on it with a connected link and a handler that records
 * connection events. Because a broken link shows up through polling or writing, those tests repeat
 * such calls until the port reports closed or a deadline passes.
 */
#include "comms/comms.h"

#include "comms/serial_port.h"
#include "comms/telnet_link.h"
#include "comms/terminal_session.h"
#include "platform/memory_settings.h"
#include "support/port_peers.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

using test::loopback_server;
using test::pty_pair;
using test::read_exactly;
using test::scripted_ui;
using test::write_all;

using bytes = std::vector<std::uint8_t>;

constexpr std::string_view host_prompt = "Enter Host name or address\noptionally followed by : or / then port-number";

// Gives 0 to 255 in order, so each possible byte crosses the port once, including those a terminal
// line could treat as control characters.
bytes all_byte_values()
{
    bytes values(256);
    std::iota(values.begin(), values.end(), std::uint8_t{0});
    return values;
}

// Reads from the port until count bytes came or the peer stayed silent for
// a while; what arrives over loopback or a pty is there within milliseconds.
bytes read_port(int port_id, std::size_t count)
{
    bytes got;
    bytes buffer(1000);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::peer_wait_ms);
    while (got.size() < count && std::chrono::steady_clock::now() < give_up) {
        // A read may bring nothing, in which case n is 0, the insert adds nothing and the loop
        // tries again until the deadline. The last read can carry the result past count, so
        // surplus bytes make the caller's comparison fail.
        const int n = comms_read(port_id, buffer.data(), static_cast<int>(buffer.size()));
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    return got;
}

class PortLayer : public ::testing::Test {
public:
    // Installing a store returns the one it replaces. The member store is declared before
    // previous_settings, so it is already built when its address is handed over here.
    PortLayer() : previous_settings(settings.install(&store)) {}
    ~PortLayer() override
    {
        // Ports are closed while the UI, store and server still exist, since members are destroyed
        // after this body. A test may therefore end, or fail, with ports open.
        comms_close(telnet_port_id);
        for (int index = 0; index < serial_slot_count; ++index)
            serial_close(index);
        // The handler set by TelnetSession captures the fixture, so it must be dropped before the
        // fixture goes.
        comms_set_event_handler({});
        settings.install(previous_settings);
    }

    // Queues the host answer first, because comms_open asks for it before it returns. The result
    // is the port id, or -1 when nothing was opened.
    int connect_telnet(const std::string& answer, const std::string& name = "Telnet")
    {
        ui.answer_multi_input(std::vector<std::string>{answer});
        return comms_open(name, 9600, 1, false, false, 8);
    }

    std::string server_address() const { return "127.0.0.1:" + std::to_string(server.port()); }

    scripted_ui ui;
    memory_settings store;
    settings_store* previous_settings;
    loopback_server server;
    // Filled by the handler that TelnetSession installs; false stands for a lost connection.
    std::vector<bool> events;
};

// The same behaviour over each kind of port the terminal uses.
struct port_kind {
    std::string name;
    // Opens the port under test and returns its id.
    std::function<int(PortLayer&, pty_pair&, loopback_server&)> open;
    // Returns the descriptor of the far end. It is called after open, because the telnet server
    // can accept a connection only once one has been made.
    std::function<int(pty_pair&, loopback_server&)> peer;
};

class EveryPort : public PortLayer, public ::testing::WithParamInterface<port_kind> {};

TEST_P(EveryPort, CarriesBytesBothWaysUnchanged)
{
    pty_pair pty;
    const int port_id = GetParam().open(*this, pty, server);
    ASSERT_GE(port_id, 0);
    const int peer = GetParam().peer(pty, server);
    EXPECT_TRUE(comms_is_open(port_id));

    // 0xFF and the flow and line bytes pass as data: no negotiation, no translation.
    const bytes sent = all_byte_values();
    comms_write(port_id, sent.data(), static_cast<int>(sent.size()));
    comms_write(port_id, "\r\n");
    bytes expected = sent;
    expected.insert(expected.end(), {'\r', '\n'});
    EXPECT_EQ(read_exactly(peer, expected.size()), expected);
    EXPECT_EQ(comms_tx_pending(port_id), 0);

    // Reversed order keeps an echo of the first batch from passing for the peer's answer.
    const bytes back(sent.rbegin(), sent.rend());
    write_all(peer, back);
    EXPECT_EQ(read_port(port_id, back.size()), back);
    EXPECT_TRUE(ui.messages.empty());

    comms_close(port_id);
    EXPECT_FALSE(comms_is_open(port_id));
}

INSTANTIATE_TEST_SUITE_P(
    , EveryPort,
    ::testing::Values(port_kind{"Serial",
                                [](PortLayer&, pty_pair& pty, loopback_server&) {
                                    // The port opens the slave by its device name while the test
                                    // reads and writes on the master.
                                    return comms_open(pty.slave_name(), 115200, 1, false, false, 8);
                                },
                                [](pty_pair& pty, loopback_server&) { return pty.master(); }},
                      port_kind{"Telnet",
                                [](PortLayer& layer, pty_pair&, loopback_server& server) {
                                    // The answer has to be queued before comms_open runs, as that
                                    // call prompts for the host.
                                    layer.ui.answer_multi_input(
                                        std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
                                    return comms_open("TELNET", 0, 1, false, false, 8);
                                },
                                [](pty_pair&, loopback_server& server) { return server.accept(); }}),
    [](const ::testing::TestParamInfo<port_kind>& info) { return info.param.name; });

TEST_F(PortLayer, OpensSerialPortsAndRemembersTheName)
{
    const pty_pair pty;
    const int port_id = comms_open(pty.slave_name(), 9600, 1, false, false, 8);
    ASSERT_EQ(port_id, 0);
    // A successful open saves the name under comms_port_key.
    EXPECT_EQ(store.read_string(comms_port_key, ""), pty.slave_name());
    EXPECT_EQ(comms_status_text(port_id), pty.slave_name());
    comms_set_xonxoff(port_id, true);
    comms_set_xonxoff(port_id, false);

    // The same device again is refused, with the reason.
    EXPECT_EQ(comms_open(pty.slave_name(), 9600, 1, false, false, 8), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to open " + pty.slave_name() +
                                       ".\nThis port may be in use by another\nprogram or may not exist on this "
                                       "PC.\n\nClose the other program or choose another port.\n\n");
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    // A failed open replaces the remembered name with "No Port", even though the first port is
    // still open here.
    EXPECT_EQ(store.read_string(comms_port_key, ""), "No Port");
}

TEST_F(PortLayer, SerialRangeErrorsPassThrough)
{
    std::uint8_t byte = 0;
    // Reading, writing and asking for pending bytes throw for a port id out of range. Asking for
    // the status or whether the port is open, and closing, accept such an id quietly, so cleanup
    // may pass on the -1 that a failed open returned.
    EXPECT_THROW((void)comms_read(3, &byte, 1), SerialRangeErrorException);
    EXPECT_THROW(comms_write(7, &byte, 1), SerialRangeErrorException);
    EXPECT_THROW((void)comms_tx_pending(3), SerialRangeErrorException);
    EXPECT_EQ(comms_status_text(3), "Port Closed");
    EXPECT_FALSE(comms_is_open(3));
    EXPECT_FALSE(comms_is_open(-1));
    comms_close(-1);
}

TEST_F(PortLayer, SplitsTheHostAnswer)
{
    struct Case {
        std::string_view answer;
        std::string_view host;
        std::string_view port;
    };
    const Case cases[] = {
        {"panel7", "panel7", "23"},
        {"panel7:2323", "panel7", "2323"},
        {"panel7/2323", "panel7", "2323"},
        {"10.0.0.5:80/2323", "10.0.0.5:80", "2323"},
        {"panel7:123456789012", "panel7", "1234567890"},
        {"panel7:telnet", "panel7", "telnet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const telnet_address address = split_telnet_address(c.answer);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
    }
}

TEST_F(PortLayer, ConnectsTelnetByEitherSeparatorAndAnyLetterCase)
{
    struct Case {
        std::string_view name;
        std::string separator;
    };
    const Case cases[] = {{"telnet", ":"}, {"Telnet", "/"}, {"TELNET", ":"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored host must appear as the prompt's first text and then be overwritten by the
        // new answer, which the checks below look at in turn.
        store.write_string(telnet_host_key, "earlier.example");
        const std::string answer = "127.0.0.1" + c.separator + std::to_string(server.port());
        ASSERT_EQ(connect_telnet(answer, std::string(c.name)), telnet_port_id);
        EXPECT_EQ(ui.input_titles.back(), "TCP/IP Host");
        EXPECT_EQ(ui.input_labels.back(), std::vector<std::string>{std::string(host_prompt)});
        EXPECT_EQ(ui.input_first_texts.back(), std::vector<std::string>{"earlier.example"});
        EXPECT_EQ(store.read_string(telnet_host_key, ""), answer);
        EXPECT_EQ(store.read_string(comms_port_key, ""), c.name);
        EXPECT_EQ(comms_status_text(telnet_port_id), "127.0.0.1 Connected");
        // Takes this round's connection off the server's queue, so that the next round starts with
        // none waiting.
        server.accept();
        comms_close(telnet_port_id);
        // The host name outlives the connection in the status text; just the state after it
        // changes.
        EXPECT_EQ(comms_status_text(telnet_port_id), "127.0.0.1 NOT Connected");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PortLayer, CancelledOrEmptyHostPromptOpensNothingQuietly)
{
    store.write_string(telnet_host_key, "kept");
    // An answer of nullopt stands for a cancelled prompt, and the empty string further down for
    // one confirmed without text. Both return -1 without a message and leave the stored host
    // alone.
    ui.answer_multi_input(std::nullopt);
    EXPECT_EQ(comms_open("Telnet", 0, 1, false, false, 8), -1);
    EXPECT_EQ(connect_telnet(""), -1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(store.read_string(telnet_host_key, ""), "kept");
    EXPECT_EQ(store.read_string(comms_port_key, ""), "No Port");
}

TEST_F(PortLayer, ReportsARefusedConnectionAtOnce)
{
    // The address is taken while the server still listens. With the listener gone the same port
    // refuses connections, which gives a dependable failure without leaving the machine.
    const std::string address = server_address();
    server.stop_listening();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(connect_telnet(address), -1);
    // A refusal is an answer from the system, so it must come back well before any connection
    // timeout could run out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not connect to 127.0.0.1\n\nConnection refused");
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    EXPECT_EQ(store.read_string(comms_port_key, ""), "No Port");
    EXPECT_FALSE(comms_is_open(telnet_port_id));
    EXPECT_EQ(comms_status_text(telnet_port_id), "127.0.0.1 NOT Connected");
}

TEST_F(PortLayer, ReportsAnAddressThatDoesNotResolve)
{
    // A service name that no system knows fails in the resolver without asking the network.
    EXPECT_EQ(connect_telnet("127.0.0.1:no-such-service"), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The reason after the blank line is worded by the system's resolver and differs between
    // systems, so the test fixes the opening and merely asks that something follows it.
    EXPECT_TRUE(ui.messages[0].text.starts_with("Could not resolve the address of 127.0.0.1\n\n"))
        << ui.messages[0].text;
    EXPECT_GT(ui.messages[0].text.size(), std::string_view("Could not resolve the address of 127.0.0.1\n\n").size());
    EXPECT_EQ(store.read_string(comms_port_key, ""), "No Port");
}

class TelnetSession : public PortLayer {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // rely on an open link and a valid peer.
        ASSERT_EQ(connect_telnet(server_address()), telnet_port_id);
        peer = server.accept();
        // Installed after the connection is made, so events starts empty and a later break leaves
        // exactly one false in it.
        comms_set_event_handler([this](bool connected) { events.push_back(connected); });
    }

    // Polls until the break is seen (or a while has passed).
    void poll_until_broken()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::peer_wait_ms);
        // The result of each poll is not needed: the call is made to let the link notice the
        // break, and the deadline keeps a missed one from hanging the test.
        while (comms_is_open(telnet_port_id) && std::chrono::steady_clock::now() < give_up)
            (void)comms_rx_available(telnet_port_id);
    }

    void expect_one_disconnect(std::string_view reason)
    {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Telnet disconnected from 127.0.0.1\n\n" + std::string(reason));
        EXPECT_EQ(ui.messages[0].icon, icon_error);
        EXPECT_EQ(events, std::vector<bool>{false});
        EXPECT_EQ(comms_status_text(telnet_port_id), "127.0.0.1 NOT Connected");
        EXPECT_FALSE(comms_is_open(telnet_port_id));
    }

    int peer = -1;
};

TEST_F(TelnetSession, PeerClosingIsReportedOnceAndKeepsWhatArrived)
{
    write_all(peer, {'b', 'y', 'e'});
    server.close_peer();
    // The three bytes must be counted although the peer has already closed; the break is left for
    // the polls that follow.
    EXPECT_EQ(comms_rx_available(telnet_port_id), 3);
    poll_until_broken();
    expect_one_disconnect("The host closed the connection.");

    // Nothing more is said, whatever the terminal does next.
    EXPECT_EQ(comms_rx_available(telnet_port_id), 0);
    bytes buffer(10);
    // The poll above says 0 once the link is broken, yet the bytes that came before the break can
    // still be read.
    EXPECT_EQ(comms_read(telnet_port_id, buffer.data(), 10), 3);
    EXPECT_EQ(bytes(buffer.begin(), buffer.begin() + 3), (bytes{'b', 'y', 'e'}));
    // Writing to a broken link is dropped without a second message or event.
    comms_write(telnet_port_id, "more");
    EXPECT_EQ(comms_read(telnet_port_id, buffer.data(), 10), 0);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TelnetSession, WritingAfterThePeerClosedBreaksTheLinkOnce)
{
    server.close_peer();
    // The first write may still be taken by the system; the peer's reset
    // makes a later one fail. A signal here would end the test program.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::peer_wait_ms);
    while (comms_is_open(telnet_port_id) && std::chrono::steady_clock::now() < give_up)
        comms_write(telnet_port_id, "still there?");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Telnet disconnected from 127.0.0.1\n\n")) << ui.messages[0].text;
    EXPECT_EQ(events, std::vector<bool>{false});
    comms_write(telnet_port_id, "and again");
    (void)comms_rx_available(telnet_port_id);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(TelnetSession, QueuesWhatTheSocketRefusesAndSendsItInOrder)
{
    // Write until the socket's buffers are full and bytes wait in the queue.
    constexpr std::size_t block_bytes = 65536;
    // Comes to 268435456 bytes. It bounds the loop below in case the socket never refuses
    // anything, and the pending check then fails the test.
    constexpr std::size_t max_bytes = std::size_t{256} << 20;
    bytes sent;
    while (comms_tx_pending(telnet_port_id) == 0 && sent.size() < max_bytes) {
        bytes block(block_bytes);
        // The pattern repeats after 251 bytes, which does not divide the block size: 65536 % 251
        // is 25, so the second block starts with 25 where the first started with 0. Swapped or
        // lost blocks therefore show up in the comparison.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>((sent.size() + i) % 251);
        comms_write(telnet_port_id, block.data(), static_cast<int>(block.size()));
        sent.insert(sent.end(), block.begin(), block.end());
    }
    ASSERT_GT(comms_tx_pending(telnet_port_id), 0);
    // Writes in between go behind the waiting bytes.
    comms_write(telnet_port_id, "tail");
    sent.insert(sent.end(), {'t', 'a', 'i', 'l'});

    bytes got;
    bytes block(block_bytes);
    // Polling the port before each read gives the waiting bytes a chance to move as the peer makes
    // room. Without those calls the test would do nothing to the sending side while it drains the
    // socket.
    while (got.size() < sent.size()) {
        (void)comms_rx_available(telnet_port_id);
        // A peer that stays silent ends the loop early, and the size check afterwards reports the
        // loss.
        if (!test::readable(peer, test::peer_wait_ms))
            break;
        const ssize_t n = ::read(peer, block.data(), block.size());
        if (n <= 0)
            break;
        got.insert(got.end(), block.begin(), block.begin() + n);
    }
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(comms_tx_pending(telnet_port_id), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TelnetSession, ReceivesAtMostOneBlockPerPoll)
{
    // At no more than 1024 bytes a poll, 3000 bytes need at least three: 1024, 1024 and 952.
    const bytes burst(3000, 'x');
    write_all(peer, burst);
    int waiting = 0;
    int polls = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::peer_wait_ms);
    while (waiting < 3000 && std::chrono::steady_clock::now() < give_up) {
        // Nothing is read out in this loop, so the value is the total received so far and its
        // growth is what one poll brought in.
        const int now = comms_rx_available(telnet_port_id);
        EXPECT_LE(now - waiting, 1024);
        // Polls that found nothing new are left out, so waiting for the burst to arrive can't
        // satisfy the minimum of three.
        polls += now > waiting ? 1 : 0;
        waiting = now;
    }
    EXPECT_EQ(waiting, 3000);
    EXPECT_GE(polls, 3);
    comms_set_xonxoff(telnet_port_id, true);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace zk46
