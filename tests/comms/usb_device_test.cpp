/*
 * Drives the USB link of a panel against an emulated bus and checks what crossed the wire as well
 * as what the caller got back. A test puts emulated panels on the bus, opens the link by path,
 * queues input or faults, and then compares returned lines, thrown errors and the emulator's log.
 * Table-driven tests build a new bus and link for each case, so a log, a failed stream or a closed
 * pipe can't carry over to the next one. Opening itself sends packets, so tests that check exact
 * traffic clear the log after opening.
 */
#include "comms/usb_device.h"

#include "platform/byte_stream.h"
#include "support/usb_emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zk46 {
namespace {

using test::usb_device_setup;
using test::usb_emulated_device;
using test::usb_emulator;
using test::usb_log_entry;
using kind = usb_log_entry::kind;

// The letters step by 7 through the alphabet (a, h, o, v, c, ...) and repeat after 26 bytes. Block
// sizes such as 64, 512 and 32768 are no multiples of 26, so a block that is lost, doubled or
// swapped changes the text and fails the comparison.
std::string body_of(std::size_t length)
{
    std::string body(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        body[i] = static_cast<char>('a' + i * 7 % 26);
    return body;
}

// A name of std::nullopt makes the name request itself fail, while an empty string is a successful
// answer with nothing in it. The listing test needs both.
usb_device_setup panel_at(std::string path, std::optional<std::string> name = "ZK46", std::uint16_t packet = 512)
{
    usb_device_setup setup;
    setup.path = std::move(path);
    setup.product_name = std::move(name);
    setup.packet_size = packet;
    return setup;
}

// A link opened on one emulated panel, with the transcript of the opening
// cleared.
class usb_link : public ::testing::Test {
protected:
    // The order matters: the panel must be on the bus before it can be opened by path, and the log
    // is cleared last so that the six opening packets don't show up in a test's expected traffic.
    void open_panel(std::uint16_t packet = 512)
    {
        panel = &emulator.add_device(panel_at("1-1:1.0@2", "ZK46", packet));
        link.usb_open("1-1:1.0@2");
        emulator.clear_log();
    }

    // Reduces the log to the order of its events, for tests where the sequence matters more than
    // the sizes or contents.
    [[nodiscard]] std::vector<kind> kinds() const
    {
        std::vector<kind> result;
        for (const auto& e : emulator.log())
            result.push_back(e.what);
        return result;
    }

    // Returns the line without its line feed. Errors of the link come through as exceptions, which
    // the time-out and cancel tests rely on.
    std::string read_line()
    {
        std::string line;
        std::getline(link, line);
        return line;
    }

    // Declared before the link, which holds its address: members are destroyed in reverse order,
    // so the emulator is still there while the link is destroyed.
    usb_emulator emulator;
    Tusb_device link{&emulator};
    usb_emulated_device* panel = nullptr;
};

// ---- listing and opening ----------------------------------------------------

TEST_F(usb_link, ListsEveryPanelByPathWithItsName)
{
    struct Case {
        std::string_view name;
        std::vector<usb_device_setup> devices;
        std::vector<std::string> names;
    };
    // An empty name and a failed name request both end as "unnamed". The last case passes the
    // length 9 because a string built from the bare literal would stop at the NUL and never put
    // "junk" on the wire.
    const std::vector<Case> cases = {
        {"no panel", {}, {}},
        {"one panel", {panel_at("1-1:1.0@2", "ZK46 Main")}, {"ZK46 Main"}},
        {"two panels in bus order", {panel_at("1-1:1.0@2", "North"), panel_at("1-2:1.0@3", "South")}, {"North", "South"}},
        {"empty name", {panel_at("1-1:1.0@2", "")}, {"unnamed"}},
        {"name request fails", {panel_at("1-1:1.0@2", std::nullopt)}, {"unnamed"}},
        {"name stops at NUL", {panel_at("1-1:1.0@2", std::string("ZK46\0junk", 9))}, {"ZK46"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        for (const auto& setup : c.devices)
            bus.add_device(setup);
        const std::vector<usb_panel> panels = device.list_usb_panels();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            names.push_back(panels[i].name);
            EXPECT_EQ(panels[i].path, c.devices[i].path);
            EXPECT_TRUE(panels[i].can_open);
        }
        EXPECT_EQ(names, c.names);
        // Listing has to open a panel to ask for its name, so these checks make sure that nothing
        // stays open afterwards.
        EXPECT_EQ(device.device_paths().size(), c.devices.size());
        EXPECT_FALSE(device.usb_is_open());
        EXPECT_FALSE(bus.is_open());
    }
}

// The locked panel sits between two usable ones, so a listing that stopped at the first failed
// open would lose "South". Its name can't be asked for, so the name field carries a note built
// from its ids and path instead.
TEST_F(usb_link, PanelWithoutPermissionIsListedOnceWithANoteAndHidesNoOther)
{
    emulator.add_device(panel_at("1-1:1.0@2", "North"));
    usb_device_setup locked = panel_at("1-2:1.0@3", "Locked");
    locked.can_open = false;
    locked.ids = "1a2b:0002";
    emulator.add_device(locked);
    emulator.add_device(panel_at("1-3:1.0@4", "South"));

    const std::vector<usb_panel> panels = link.list_usb_panels();

    ASSERT_EQ(panels.size(), 3U);
    EXPECT_EQ(panels[0].name, "North");
    EXPECT_FALSE(panels[1].can_open);
    EXPECT_EQ(panels[1].path, "1-2:1.0@3");
    EXPECT_EQ(panels[1].name,
              "panel 1a2b:0002 at 1-2:1.0@3: no permission to open it (install the udev rule "
              "udev/70-zk46config-panel.rules that comes with the program)");
    EXPECT_EQ(panels[2].name, "South");
    EXPECT_TRUE(panels[2].can_open);
}

// The first close belongs to the panel that was open before. Then the listing opens the panel,
// sends the six zero-length packets, asks for the name with a control request and closes again. No
// text may go out, since the panel could take it for a command.
TEST_F(usb_link, ListingClosesTheOpenPanelAndExchangesNoLine)
{
    open_panel();
    const std::vector<usb_panel> panels = link.list_usb_panels();

    ASSERT_EQ(panels.size(), 1U);
    EXPECT_FALSE(link.usb_is_open());
    const std::vector<kind> expected = {kind::close, kind::open, kind::out, kind::out, kind::out, kind::out,
                                        kind::out, kind::out, kind::control_in, kind::close};
    EXPECT_EQ(kinds(), expected);
    for (const std::string& out : emulator.out_transfers())
        EXPECT_EQ(out, "");
}

TEST_F(usb_link, OpeningSendsSixZeroLengthPacketsFirst)
{
    // Both packet sizes are run to show that the number of opening packets doesn't depend on them
    // and that the link takes its packet size from the device.
    for (std::uint16_t packet : {64, 512}) {
        SCOPED_TRACE(packet);
        usb_emulator bus;
        Tusb_device device(&bus);
        bus.add_device(panel_at("1-1:1.0@2", "ZK46", packet));
        device.usb_open("1-1:1.0@2");
        EXPECT_TRUE(device.usb_is_open());
        EXPECT_EQ(bus.out_transfers(), std::vector<std::string>(6, ""));
        EXPECT_EQ(bus.log().front().what, kind::open);
        EXPECT_EQ(device.endpoints().out_max_packet, packet);
    }
}

TEST_F(usb_link, RefusesToOpenWhatIsNotAConnectedPanelWithTheRightPipes)
{
    struct Case {
        std::string_view name;
        std::uint8_t in_address;
        std::uint8_t out_address;
        std::string path;
    };
    // In a USB endpoint address the top bit marks the direction: 0x81 and 0x82 are IN, 0x02 is
    // OUT. The second case therefore offers an OUT address for reading and an IN address for
    // writing, and the third has no pipe to write to.
    const std::vector<Case> cases = {
        {"path not on the bus (a re-plugged panel)", 0x81, 0x02, "1-1:1.0@9"},
        {"pipes swapped", 0x02, 0x81, "1-1:1.0@2"},
        {"two IN pipes", 0x81, 0x82, "1-1:1.0@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        usb_device_setup setup = panel_at("1-1:1.0@2");
        setup.in_address = c.in_address;
        setup.out_address = c.out_address;
        bus.add_device(setup);
        try {
            device.usb_open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "can't open USB device");
        }
        EXPECT_FALSE(device.usb_is_open());
        EXPECT_FALSE(bus.is_open());
        // The refusal has to come before the opening packets, so that a device with the wrong
        // pipes receives nothing.
        EXPECT_TRUE(bus.out_transfers().empty());
    }
}

// ---- writing ------------------------------------------------------------------

TEST_F(usb_link, WriteEndsAFullLastPacketWithAZeroLengthPacket)
{
    struct Case {
        std::string_view name;
        std::uint16_t packet;
        std::size_t count;
        std::size_t zero_length_packets;
    };
    const std::vector<Case> cases = {
        {"one packet of 64", 64, 64, 1},      {"two packets of 64", 64, 128, 1},   {"one byte short of 64", 64, 63, 0},
        {"one packet of 512", 512, 512, 1},   {"64 bytes at 512", 512, 64, 0},    {"1023 bytes at 512", 512, 1023, 0},
        {"nothing", 512, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        bus.add_device(panel_at("1-1:1.0@2", "ZK46", c.packet));
        device.usb_open("1-1:1.0@2");
        bus.clear_log();
        const std::string bytes = body_of(c.count);
        EXPECT_EQ(device.usb_write(bytes.data(), bytes.size()), c.count);
        std::vector<std::string> expected;
        // With a count of 0 there is no data transfer to expect, just two empty ones. The resize
        // below appends empty strings, which stand for the zero-length packets.
        if (c.count > 0)
            expected.push_back(bytes);
        expected.resize(expected.size() + c.zero_length_packets);
        EXPECT_EQ(bus.out_transfers(), expected);
    }
}

// The three parts stay in the stream's buffer until std::endl flushes it, so the panel gets the
// command in one transfer. Its 12 bytes are no multiple of 64, hence no empty packet after it.
TEST_F(usb_link, LineGoesOutAsOneWriteWhenFlushed)
{
    open_panel(64);
    link << "GET SLOT:" << 2 << "?" << std::endl;
    EXPECT_EQ(emulator.out_transfers(), std::vector<std::string>{"GET SLOT:2?\n"});
}

// The 300 characters and the line feed make 301 bytes: 256 go out when the buffer is full and the
// other 45 with the flush. 45 bytes end in a short packet, so nothing follows them.
TEST_F(usb_link, LongLineGoesOutInPiecesOfTheBuffer)
{
    open_panel(64);
    const std::string line(300, 'x');
    link << line << std::endl;
    // 256 is four whole packets of 64, so its write ends with a zero-length packet.
    EXPECT_EQ(emulator.out_transfers(), (std::vector<std::string>{line.substr(0, 256), "", line.substr(256) + "\n"}));
}

// The emulator accepts 3 of the 6 bytes of "HELLO" and its line feed. The link must carry on from
// the fourth byte, neither repeating "HEL" nor dropping the rest.
TEST_F(usb_link, ShortWriteGoesOnUntilEveryByteIsSent)
{
    open_panel();
    panel->short_next_write(3);
    link << "HELLO" << std::endl;
    EXPECT_EQ(emulator.out_transfers(), (std::vector<std::string>{"HEL", "LO\n"}));
}

// ---- reading --------------------------------------------------------------------

TEST_F(usb_link, ReadsLinesAcrossTransfersInWholePackets)
{
    for (std::uint16_t packet : {64, 512}) {
        SCOPED_TRACE(packet);
        usb_emulator bus;
        Tusb_device device(&bus);
        usb_emulated_device& p = bus.add_device(panel_at("1-1:1.0@2", "ZK46", packet));
        device.usb_open("1-1:1.0@2");
        // One transfer longer than the line buffer, then a line split over two.
        std::string first;
        for (int i = 0; i < 40; ++i)
            first += "line " + std::to_string(i) + "\n";
        // The 40 lines take 310 bytes and "tail of" another 7. The last line has no line feed yet,
        // so the link must keep its start while it fetches the second transfer.
        p.send_in(first + "tail of");
        p.send_in(" transfer\n");

        std::string line;
        for (int i = 0; i < 40; ++i) {
            std::getline(device, line);
            ASSERT_EQ(line, "line " + std::to_string(i));
        }
        std::getline(device, line);
        EXPECT_EQ(line, "tail of transfer");
        // Here the size is the room a read asks for, since 317 received bytes are no multiple of
        // 64. A bulk read with room for less than a whole packet can overflow when the device
        // sends a full one.
        for (const auto& e : bus.log()) {
            if (e.what == kind::read) {
                EXPECT_EQ(e.size % packet, 0U) << e.size;
            }
        }
    }
}

// Where char is signed, 0xFF becomes -1, the usual value of end of file. The stream buffer must
// convert it as an unsigned character, or the line would end here.
TEST_F(usb_link, ByteFFIsDataNotEndOfInput)
{
    open_panel();
    panel->send_in("\xff\n");
    EXPECT_EQ(read_line(), "\xff");
}

TEST_F(usb_link, SkipsUntilText)
{
    struct Case {
        std::string_view name;
        std::string input;
        std::string text;
        std::string rest;
    };
    // In "xaaabY" the third "a" breaks the match of "aab" after two letters, but the last two "a"
    // are themselves a valid start. A search that began again from nothing would miss the "b" and
    // wait for more input.
    const std::vector<Case> cases = {
        {"line feed", "1\nnext\n", "\n", "next"},
        {"overlapping start", "xaaabY\n", "aab", "Y"},
        {"empty text skips nothing", "abc\n", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        bus.add_device(panel_at("1-1:1.0@2")).send_in(c.input);
        device.usb_open("1-1:1.0@2");
        device.usb_skip_until(c.text);
        std::string line;
        std::getline(device, line);
        EXPECT_EQ(line, c.rest);
    }
}

// Setting the time-out returns the previous one, 15000 ms here. The wait is measured on the
// emulator's clock, so the test needn't last 30 real seconds. The stream must both throw and stay
// bad: standard streams record a buffer's exception as badbit and pass it on only when their
// exception mask asks for it.
TEST_F(usb_link, TimeOutTakesTheSetTimeInVirtualTime)
{
    open_panel();
    EXPECT_EQ(link.usb_set_timeout(30000), 15000U);
    const std::uint32_t started = emulator.clock().tick_count_ms();
    EXPECT_THROW(read_line(), usb_timeout_error);
    EXPECT_GE(emulator.clock().tick_count_ms() - started, 30000U);
    EXPECT_EQ(emulator.log().back().timeout_ms, 30000U);
    EXPECT_TRUE(link.bad());
}

// The panel answers each idle read with an empty transfer, so no single read has to run out of
// time. The limit must cover the whole wait for a byte, or the loop would never end.
TEST_F(usb_link, EndlessZeroLengthReadsEndAtThePipeTimeOut)
{
    struct empty_answers : test::usb_panel_side {
        void on_out(usb_emulated_device&, std::string_view) override {}
        void on_read_idle(usb_emulated_device& device) override { device.send_in(""); }
    } answers;
    open_panel();
    panel->set_panel(&answers);
    const std::uint32_t started = emulator.clock().tick_count_ms();
    EXPECT_THROW(read_line(), usb_timeout_error);
    EXPECT_GE(emulator.clock().tick_count_ms() - started, 15000U);
}

// ---- errors ----------------------------------------------------------------------

TEST_F(usb_link, MapsTransferFailuresToTheirMessages)
{
    struct Case {
        std::string_view name;
        usb_status status;
        std::string text;
        std::string message;
        bool disconnected;
    };
    // The fixed messages go with known statuses; for "other" the text supplied with the failure is
    // passed on as it is.
    const std::vector<Case> cases = {
        {"time-out", usb_status::timeout, "", "USB time-out error", false},
        {"device gone", usb_status::no_device, "", "USB disconnected", true},
        {"I/O error", usb_status::io_error, "", "USB general failure - low quality or damaged cable?", false},
        {"cancelled", usb_status::cancelled, "", "USB canceled", false},
        {"other", usb_status::other, "Insufficient memory", "Insufficient memory", false},
    };
    // Lines pass through the standard stream functions while bodies call the link directly.
    // Running the five failures in both directions of both paths shows that the stream layer
    // changes neither the message nor the exception type.
    enum class way { line_in, line_out, body_in, body_out };
    for (const way w : {way::line_in, way::line_out, way::body_in, way::body_out}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in way " + std::to_string(static_cast<int>(w)));
            usb_emulator bus;
            Tusb_device device(&bus);
            usb_emulated_device& p = bus.add_device(panel_at("1-1:1.0@2"));
            device.usb_open("1-1:1.0@2");
            // The failure is set after opening, because the next write would otherwise be one of
            // the opening packets.
            if (w == way::line_in || w == way::body_in)
                p.fail_next_read(c.status, c.text);
            else
                p.fail_next_write(c.status, c.text);
            try {
                std::string line;
                memory_stream body("0123456789");
                switch (w) {
                case way::line_in:
                    std::getline(device, line);
                    break;
                case way::line_out:
                    device << "PING" << std::endl;
                    break;
                case way::body_in:
                    device.usb_read_stream(body, 10, {}, 1000);
                    break;
                case way::body_out:
                    device.usb_write_stream(body, 10, {}, 1000);
                    break;
                }
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.what(), c.message);
                // Callers tell time-outs and cancels apart by type, so the special types must
                // appear for their own status and for no other.
                EXPECT_EQ(dynamic_cast<const usb_timeout_error*>(&e) != nullptr, c.status == usb_status::timeout);
                EXPECT_EQ(dynamic_cast<const usb_cancel_error*>(&e) != nullptr, c.status == usb_status::cancelled);
            }
            EXPECT_EQ(device.disconnected(), c.disconnected);
            EXPECT_EQ(bus.outstanding_writes(), 0);
        }
    }
}

// Even with a text attached, an I/O error keeps its fixed message; "Overflow" must not reach the
// user.
TEST_F(usb_link, ReadOverflowIsAGeneralFailure)
{
    open_panel();
    panel->fail_next_read(usb_status::io_error, "Overflow");
    try {
        read_line();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "USB general failure - low quality or damaged cable?");
    }
}

// The panel comes back under another path, as after plugging it in again. A new open has to reset
// both the disconnected flag and the error state that the failed write left in the stream.
TEST_F(usb_link, DisconnectedUntilTheNextOpen)
{
    open_panel();
    panel->disconnect();
    EXPECT_THROW(link << "PING" << std::endl, Exception);
    EXPECT_TRUE(link.disconnected());
    emulator.add_device(panel_at("1-1:1.0@7"));
    link.usb_open("1-1:1.0@7");
    EXPECT_FALSE(link.disconnected());
    EXPECT_TRUE(link.good());
}

// ---- bodies ------------------------------------------------------------------------

TEST_F(usb_link, BodyOutGoesInBlocksWithProgressAndNoZeroLengthPacket)
{
    struct Case {
        std::string_view name;
        std::uint32_t length;
        std::uint32_t progress_max;
        std::vector<std::size_t> blocks;
        std::vector<std::uint32_t> progress;
    };
    // Blocks hold up to 32768 bytes, so 100000 is three of them plus 1696. Progress is rounded to
    // the nearest step: 32768 of 100000 on a scale of 1000 is 327.68, reported as 328. Equal
    // values are reported once, so a scale of 0 gives a single 0 for four blocks. An empty body
    // still reports its full scale. The 65536 bytes fill whole packets, yet no empty packet may
    // follow as it would after a line.
    const std::vector<Case> cases = {
        {"empty body", 0, 1000, {}, {1000}},
        {"one block", 10000, 1000, {10000}, {1000}},
        {"whole packets", 65536, 1000, {32768, 32768}, {500, 1000}},
        {"four blocks", 100000, 1000, {32768, 32768, 32768, 1696}, {328, 655, 983, 1000}},
        {"no progress scale", 100000, 0, {32768, 32768, 32768, 1696}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        bus.add_device(panel_at("1-1:1.0@2"));
        device.usb_open("1-1:1.0@2");
        bus.clear_log();
        const std::string body = body_of(c.length);
        memory_stream source(body);
        std::vector<std::uint32_t> progress;
        device.usb_write_stream(source, c.length, [&](std::uint32_t v) { progress.push_back(v); }, c.progress_max);

        std::string sent;
        std::vector<std::size_t> blocks;
        for (const std::string& out : bus.out_transfers()) {
            blocks.push_back(out.size());
            sent += out;
        }
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(sent, body);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(bus.outstanding_writes(), 0);
    }
}

// The source runs dry in its second block, after 32768 + 7232 bytes. The error must give the bytes
// really available, and writes already started must be finished or cancelled before the exception
// leaves the call.
TEST_F(usb_link, BodyOutSourceTooShortIsAnErrorNotASuccess)
{
    open_panel();
    memory_stream source(body_of(40000));
    try {
        link.usb_write_stream(source, 70000, {}, 1000);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Body source ended after 40000 bytes, expected 70000");
    }
    EXPECT_EQ(emulator.outstanding_writes(), 0);
}

TEST_F(usb_link, BodyInTakesItsStartFromTheLineBufferAndNothingTwice)
{
    struct Case {
        std::string_view name;
        std::vector<std::string> transfers;
        std::uint32_t length;
        std::string after;  // the line read after the body
    };
    const std::string big = body_of(70000);
    // Reading the header can pull body bytes into the line buffer. The body must take those first,
    // and no more than its length: in the second case 10 letters are taken from the buffer and
    // "OK" has to stay there for the next line.
    const std::vector<Case> cases = {
        {"start came with the header", {"Content-Length: 10\n\nABCDE", "FGHIJ", "OK\n"}, 10, "OK"},
        {"whole body came with the header", {"Content-Length: 10\n\nABCDEFGHIJOK\n"}, 10, "OK"},
        {"large body", {"Content-Length: 70000\n\n" + big.substr(0, 100), big.substr(100), "OK\n"}, 70000, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        usb_emulator bus;
        Tusb_device device(&bus);
        usb_emulated_device& p = bus.add_device(panel_at("1-1:1.0@2", "ZK46", 64));
        device.usb_open("1-1:1.0@2");
        for (const std::string& t : c.transfers)
            p.send_in(t);
        std::string line;
        // The first call takes the length line, the second the blank line that ends the header,
        // which leaves the stream exactly at the first body byte.
        std::getline(device, line);
        std::getline(device, line);
        ASSERT_EQ(line, "");
        memory_stream destination;
        std::vector<std::uint32_t> progress;
        device.usb_read_stream(destination, c.length, [&](std::uint32_t v) { progress.push_back(v); }, 1000);
        const std::string expected = c.length == 10 ? std::string("ABCDEFGHIJ") : big;
        EXPECT_EQ(destination.view(), expected);
        // The destination is rewound, so the caller can read the body from its start without
        // seeking.
        EXPECT_EQ(destination.position(), 0);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1000U);
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_GT(progress[i], progress[i - 1]);
        std::getline(device, line);
        EXPECT_EQ(line, c.after);
    }
}

// With length and scale both 0 there is nothing to divide by and nothing to report. The panel has
// sent nothing either, so a read attempted here would end in a time-out.
TEST_F(usb_link, BodyInOfNothingNeedsNoProgressScale)
{
    open_panel();
    memory_stream destination;
    std::vector<std::uint32_t> progress;
    link.usb_read_stream(destination, 0, [&](std::uint32_t v) { progress.push_back(v); }, 0);
    EXPECT_EQ(destination.size(), 0U);
    EXPECT_TRUE(progress.empty());
}

// The panel vanishes while the first block is delivered, with more of the body still to go. The
// transfers under way use memory of the call, so none may be outstanding once the error is thrown.
TEST_F(usb_link, DisconnectInTheMiddleOfABodyOut)
{
    struct unplug_after_first_block : test::usb_panel_side {
        void on_out(usb_emulated_device& device, std::string_view bytes) override
        {
            if (!bytes.empty())
                device.disconnect();
        }
    } panel_side;
    open_panel();
    panel->set_panel(&panel_side);
    memory_stream source(body_of(100000));
    try {
        link.usb_write_stream(source, 100000, {}, 1000);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "USB disconnected");
    }
    EXPECT_TRUE(link.disconnected());
    EXPECT_EQ(emulator.outstanding_writes(), 0);
}

// ---- reset and cancel -------------------------------------------------------------

TEST_F(usb_link, ResetFromAnotherThreadCancelsAWaitingRead)
{
    open_panel();
    // "stale" arrives with the first line and waits in the line buffer. It has no line feed, so
    // the worker's read uses it up and then blocks for more.
    panel->send_in("first\nstale");
    EXPECT_EQ(read_line(), "first");
    panel->hold_reads(true);

    std::string failure;
    std::thread worker([&] {
        // An exception that leaves a thread's function ends the program, so it is caught here. The
        // join below makes the string readable without a lock.
        try {
            read_line();
        } catch (const Exception& e) {
            failure = e.what();
        }
    });
    // Without this wait the reset could run before the worker reads, and the test would no longer
    // cover a blocked read. The log is cleared afterwards so that it holds the steps of the reset
    // alone.
    emulator.wait_until_read_blocked();
    emulator.clear_log();
    link.usb_reset();
    worker.join();

    EXPECT_EQ(failure, "USB canceled");
    // The panel is told to reset first; then the waiting transfers are cancelled, the halt is
    // cleared, and a pause of 300 ms follows.
    const std::vector<kind> reset_steps = {kind::control_out, kind::cancel, kind::clear_halt, kind::pause};
    EXPECT_EQ(kinds(), reset_steps);
    EXPECT_EQ(emulator.log()[0].request, usb_request_reset);
    EXPECT_EQ(emulator.log()[3].timeout_ms, 300U);

    // Until cleared, nothing goes out and nothing comes in.
    EXPECT_THROW(link.usb_write("X", 1), usb_cancel_error);
    EXPECT_TRUE(emulator.out_transfers().empty());

    // Clearing lifts the cancelled state and the stream error. The next line must be "fresh" by
    // itself, with nothing of "stale" in front of it.
    link.usb_clear();
    EXPECT_TRUE(link.good());
    panel->hold_reads(false);
    panel->send_in("fresh\n");
    EXPECT_EQ(read_line(), "fresh");
}

// Held writes keep the body's blocks under way when the reset comes. The body source lives inside
// the worker, so the call has to collect its transfers before it returns. None was completed,
// hence the empty list of sent data.
TEST_F(usb_link, ResetDuringABodyOutWaitsForItsTransfers)
{
    open_panel();
    panel->hold_writes(true);
    std::string failure;
    std::thread worker([&] {
        memory_stream source(body_of(100000));
        try {
            link.usb_write_stream(source, 100000, {}, 1000);
        } catch (const Exception& e) {
            failure = e.what();
        }
    });
    emulator.wait_until_write_blocked();
    link.usb_reset();
    worker.join();

    EXPECT_EQ(failure, "USB canceled");
    EXPECT_EQ(emulator.outstanding_writes(), 0);
    EXPECT_TRUE(emulator.out_transfers().empty());
}

// "half a line" was never flushed and "left over" came in behind a line already read. If either
// survived, the panel would get "half a linePING" or the reader would see "left overnew".
TEST_F(usb_link, ClearDropsUnsentAndUnreadBytes)
{
    open_panel();
    link << "half a line";
    panel->send_in("old\nleft over");
    EXPECT_EQ(read_line(), "old");
    link.usb_reset();
    link.usb_clear();
    panel->send_in("new\n");
    EXPECT_EQ(read_line(), "new");
    link << "PING" << std::endl;
    EXPECT_EQ(emulator.out_transfers(), std::vector<std::string>{"PING\n"});
}

// With no panel open there is no device to send a reset to, no pipe to clear and no reason to
// pause. The cancel still happens, and clearing undoes it with a resume, so the two calls stay
// paired.
TEST_F(usb_link, ResetOfAClosedLinkOnlyCancels)
{
    link.usb_reset();
    link.usb_clear();
    const std::vector<kind> expected = {kind::cancel, kind::resume};
    EXPECT_EQ(kinds(), expected);
}

}  // namespace
}  // namespace zk46
