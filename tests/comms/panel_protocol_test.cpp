/*
 * Exercises the text protocol spoken with a panel, from number parsing and line splitting up to
 * whole replies and bodies. PanelFraming opens a link on an emulated USB device, and each test
 * queues the panel's bytes before making the call that reads them. What the program sends is read
 * back from the emulator's log. Bodies travel behind header lines with a length and a CRC-32, and
 * a refused one has to end in a transfer_error with an exact message.
 */
#include "comms/panel_protocol.h"

#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "support/usb_emulator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::usb_emulated_device;
using test::usb_emulator;

TEST(PanelText, ParsesNumbers)
{
    struct Case {
        std::string_view text;
        int base;
        std::optional<std::int32_t> value;
    };
    // The whole text must be a number, so "7 " and "12ab" fail, as does a digit outside the base
    // ("9" in base 8). Eight hex digits fill all 32 bits and are read as signed, which makes
    // "ffffffff" -1.
    const Case cases[] = {
        {"1234", 10, 1234},   {"+7", 10, 7},         {"-7", 10, -7},       {"0000BEEF", 16, 0xbeef},
        {"beef", 16, 0xbeef}, {"ffffffff", 16, -1},  {"z", 36, 35},        {"", 10, std::nullopt},
        {"-", 10, std::nullopt}, {"7 ", 10, std::nullopt}, {"9", 8, std::nullopt}, {"12ab", 10, std::nullopt},
        {"1", 1, std::nullopt}, {"99999999999999999999", 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
        if (c.value)
            EXPECT_EQ(parse_number(c.text, c.base), *c.value);
        else
            EXPECT_THROW((void)parse_number(c.text, c.base), std::invalid_argument);
    }
}

TEST(PanelText, SplitsHeaderLinesAndTrimsBlanks)
{
    using parts = std::vector<std::string_view>;
    // The limit of 2 stops the splitting after the first colon, so a value may hold colons itself.
    // Its leading blank stays and is left for trim_blanks.
    EXPECT_EQ(split_string("Name: a:b", ":", false, 2), (parts{"Name", " a:b"}));
    EXPECT_EQ(split_string("a::b:", ":", false, 10), (parts{"a", "b"}));
    // Keeping empty parts retains the one between the two colons, but a separator at the very end
    // adds none.
    EXPECT_EQ(split_string("a::b:", ":", true, 10), (parts{"a", "", "b"}));
    EXPECT_EQ(split_string("", ":", true, 2), parts{});
    EXPECT_EQ(split_string(":value", ":", false, 2), parts{"value"});
    EXPECT_EQ(trim_blanks(" \t1234\t "), "1234");
    EXPECT_EQ(trim_blanks(" \t "), "");
    // Blanks are spaces and tabs here; a carriage return is kept.
    EXPECT_EQ(trim_blanks("\r1\r"), "\r1\r");
}

// A link open on one emulated device with no panel behind it: the test queues
// the panel's bytes itself.
class PanelFraming : public ::testing::Test, public transfer_progress {
protected:
    void SetUp() override
    {
        device = &emulator.add_device();
        link.usb_open(device->setup().path);
        // Drops what opening the device logged, so the transfers a test checks are its own.
        emulator.clear_log();
    }

    void update_progress(std::uint32_t position) override { positions.push_back(position); }
    void set_progress_status(const char*) override {}
    // Progress is reported on a scale up to this value, whatever the length of the body.
    std::uint32_t progress_maximum() override { return 1000; }

    // Queues the complete reply, then receives its body and returns it. Errors from receive_body
    // pass through to the caller.
    std::string received(std::string_view panel_bytes)
    {
        device->send_in(panel_bytes);
        memory_stream body;
        receive_body(link, body, true, *this);
        return std::string(body.view());
    }

    // Declared before link, which holds a pointer to it, so the emulator is destroyed after the
    // link.
    usb_emulator emulator;
    Tusb_device link{&emulator};
    usb_emulated_device* device = nullptr;
    std::vector<std::uint32_t> positions;
};

TEST_F(PanelFraming, UnexpectedRepliesBecomeTheirMessage)
{
    struct Case {
        std::string_view reply;
        std::string message;
    };
    // A reply must match exactly, so a trailing blank or carriage return after OK is refused. The
    // prefix "Error: " is removed from the message, while "error: " is not recognised and stays
    // in.
    const Case cases[] = {
        {"Error: Slot busy\n", "Slot busy"},
        {"error: Slot busy\n", "error: Slot busy"},
        {"OK \n", "OK "},
        {"OK\r\n", "OK\r"},
        {"Error: \n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        device->send_in(c.reply);
        try {
            expect_reply(link, "OK");
            FAIL() << "accepted";
        } catch (const transfer_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // The link must still accept a correct reply after the refused ones, so each of those was read
    // to its line end.
    device->send_in("OK\n");
    EXPECT_NO_THROW(expect_reply(link, "OK"));
}

// The link's line area lives as long as the link: a secret line must not stay
// in it after it went out, nor after the write failed.
TEST_F(PanelFraming, ASecretLineLeavesNoBytesInTheLink)
{
    const auto link_holds_secret = [this] {
        // Views the link object itself as raw bytes. This covers the buffers held inside the
        // object, not memory it may point to.
        const std::string_view bytes(reinterpret_cast<const char*>(&link), sizeof link);
        return bytes.find("hunter2") != std::string_view::npos;
    };
    send_secret_command(link, "PASS ", "hunter2");
    EXPECT_EQ(emulator.out_transfers(), std::vector<std::string>{"PASS hunter2\n"});
    EXPECT_FALSE(link_holds_secret());

    // The failing write leaves the function by an exception, so wiping the line must not depend on
    // the write returning normally.
    device->fail_next_write(usb_status::io_error);
    EXPECT_ANY_THROW(send_secret_command(link, "PASS ", "hunter2"));
    EXPECT_FALSE(link_holds_secret());
}

TEST_F(PanelFraming, BodyOutSendsItsHeaderInOneWriteThenTheBytes)
{
    // Both replies are queued ahead, as send_body waits for "Continue" after the header and for
    // "OK" after the bytes.
    device->send_in("Continue\n");
    device->send_in("OK\n");
    memory_stream source("hello");
    send_body(link, source, 5, 0xabcd, *this);
    const std::vector<std::string> out = emulator.out_transfers();
    ASSERT_GE(out.size(), 2U);
    // The checksum is sent as given, padded to eight hex digits: 0xabcd becomes 0000abcd. It is
    // not the CRC-32 of "hello", so send_body relies on the caller for the right value.
    EXPECT_EQ(out[0], "Content-Length: 5\nContent-CRC32: 0000abcd\n\n");
    EXPECT_EQ(out[1], "hello");
    EXPECT_EQ(positions.front(), 0U);
    EXPECT_EQ(positions.back(), 1000U);
}

TEST_F(PanelFraming, LongerWaitForTheFinalOkEndsWithTheOldTimeOut)
{
    device->send_in("Continue\n");
    device->fail_next_read(usb_status::timeout);
    memory_stream source("x");
    EXPECT_THROW(send_body(link, source, 1, 0x8cdc1683, *this), usb_timeout_error);
    // usb_set_timeout returns the previous value, so setting 1000 here reveals what was in force.
    // The default must be back although send_body left by an exception.
    EXPECT_EQ(link.usb_set_timeout(1000), Tusb_device::default_timeout_ms);
}

TEST_F(PanelFraming, ReadsBodiesWhateverTheHeaderSpacing)
{
    // "hello": CRC-32 3610a686.
    EXPECT_EQ(received("OK\nContent-Length: \t5 \nContent-CRC32: 3610A686\n\nhello"), "hello");
    // Unknown header lines are skipped, the order of the two known ones is free, and the blank
    // after the colon may be missing.
    EXPECT_EQ(received("OK\nX-Other: 1\nContent-CRC32:3610a686\nContent-Length:5\n\nhello"), "hello");
    EXPECT_EQ(received("OK\nContent-Length: 0\nContent-CRC32: 00000000\n\n"), "");
}

TEST_F(PanelFraming, RefusesBadBodies)
{
    struct Case {
        std::string_view name;
        std::string_view bytes;
        std::string message;
    };
    // Two neighbouring lengths fail differently: 4294967296 does not fit 32 bits and is a bad
    // value, while 4294967295 fits but exceeds the accepted 268435456. No body bytes follow that
    // header, so the refusal has to come from the length alone.
    const Case cases[] = {
        {"lower-case name", "OK\ncontent-length: 5\nContent-CRC32: 3610a686\n\nhello", "Panel body has no Content-Length"},
        {"letters after the length", "OK\nContent-Length: 12ab\nContent-CRC32: 0\n\n",
         "Panel body has a bad Content-Length \"12ab\""},
        {"signed length", "OK\nContent-Length: +5\nContent-CRC32: 0\n\n", "Panel body has a bad Content-Length \"+5\""},
        {"length past 32 bits", "OK\nContent-Length: 4294967296\nContent-CRC32: 0\n\n",
         "Panel body has a bad Content-Length \"4294967296\""},
        {"huge body", "OK\nContent-Length: 4294967295\nContent-CRC32: 0\n\n",
         "Panel body of 4294967295 bytes is larger than the 268435456 bytes this program accepts"},
        {"no value", "OK\nContent-Length:\n\n", "Panel body header line \"Content-Length:\" has no name and value"},
        {"bad crc text", "OK\nContent-Length: 5\nContent-CRC32: xyz\n\nhello", "Panel body has a bad Content-CRC32 \"xyz\""},
        {"no crc", "OK\nContent-Length: 5\n\nhello", "Panel body has no Content-CRC32"},
        {"wrong crc", "OK\nContent-Length: 5\nContent-CRC32: 3610a687\n\nhello",
         "Panel body of 5 bytes has CRC-32 3610a686, its header says 3610a687"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused body can leave bytes unread, such as the "hello" after a bad header. Resetting
        // and clearing the link keeps them out of the next case's reply.
        link.usb_reset();
        link.usb_clear();
        device->send_in(c.bytes);
        memory_stream body;
        try {
            receive_body(link, body, true, *this);
            FAIL() << "accepted";
        } catch (const transfer_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(PanelFraming, ReplyLinesAreBounded)
{
    // These 70000 bytes hold no line feed, so the reader has to give up at its limit of 65536 and
    // not go on collecting.
    device->send_in(std::string(70000, 'x'));
    try {
        (void)read_reply_line(link);
        FAIL() << "accepted";
    } catch (const transfer_error& e) {
        EXPECT_STREQ(e.what(), "Panel reply line is longer than 65536 bytes");
    }
}

}  // namespace
}  // namespace zk46
