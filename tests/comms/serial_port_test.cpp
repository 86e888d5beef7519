/*
 * Drives the serial port functions over pseudo-terminals: the port opens the slave side while the
 * test plays the device on the master side. The line settings are first checked on plain termios
 * values, then on ports that are really open. Ports live in a table of numbered slots that
 * outlasts a test, so the fixture closes them all after each one, and tests can count on getting
 * slot 0 first. Output that the device does not take at once stays pending and moves on when the
 * port is polled, which is why several loops call serial_tx_pending and drop its result.
 */
#include "comms/serial_port.h"

#include "comms/serial_line.h"
#include "support/port_peers.h"
#include "support/scripted_ui.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

using test::pty_pair;
using test::read_exactly;
using test::read_some;
using test::scripted_ui;
using test::write_all;

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0, but byte
// 256 is (1792 + 1) & 0xFF = 1. A lost or repeated block of 256 bytes therefore shows up in a
// comparison.
std::vector<std::uint8_t> pattern(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class SerialPort : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a port left open cannot shift the slot numbers of the
    // next test. Closing a free slot does nothing, so the loop need not ask which are open.
    void TearDown() override
    {
        for (int index = 0; index < serial_slot_count; ++index)
            serial_close(index);
    }

    // Opens with one stop bit, no parity and 8 data bits, and returns the slot, or -1 when the
    // port is refused.
    int open_pty(const pty_pair& pty, int baud = 9600)
    {
        return serial_open(pty.slave_name(), baud, 1, false, false, 8);
    }

    // Reads from the port until count bytes came or nothing more arrives.
    static std::vector<std::uint8_t> read_port(const pty_pair& pty, int index, std::size_t count)
    {
        std::vector<std::uint8_t> got;
        std::vector<std::uint8_t> buffer(1000);
        // One read can bring more than is still missing, so the result may be longer than count;
        // comparing it whole then also catches surplus bytes. When input stops early the result is
        // short and the caller's check fails instead of hanging.
        while (got.size() < count && pty.port_input_waiting()) {
            const int n = serial_read(index, buffer.data(), static_cast<int>(buffer.size()));
            got.insert(got.end(), buffer.begin(), buffer.begin() + n);
        }
        return got;
    }

    scripted_ui ui;
};

TEST(SerialLine, SetsRawModeAndTheFramingAsked)
{
    struct Case {
        std::string_view name;
        std::uint8_t stop_bits;
        bool parity;
        bool even;
        std::uint8_t data_bits;
        tcflag_t size;
    };
    const Case cases[] = {
        {"8N1", 1, false, false, 8, CS8}, {"7E1", 1, true, true, 7, CS7},  {"7O2", 2, true, false, 7, CS7},
        {"6N2", 2, false, false, 6, CS6}, {"5E1", 1, true, true, 5, CS5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A port as a login terminal leaves it: cooked, echoing, with flow control.
        termios line{};
        line.c_iflag = ICRNL | IXON | IXOFF | IXANY | ISTRIP;
        line.c_oflag = OPOST | ONLCR;
        line.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        // CSTOPB starts as the opposite of what the case asks for, so the check below passes only
        // if the bit was really changed.
        line.c_cflag = CS8 | CRTSCTS | HUPCL | (c.stop_bits == 1 ? CSTOPB : 0);
        line.c_cc[VMIN] = 1;
        line.c_cc[VTIME] = 5;
        ASSERT_TRUE(make_serial_line(line, 19200, c.stop_bits, c.parity, c.even, c.data_bits));
        EXPECT_EQ(line.c_cflag & CSIZE, c.size);
        EXPECT_EQ((line.c_cflag & PARENB) != 0, c.parity);
        // PARODD may be set only along with parity: of these cases 7O2 alone expects it, while 8N1
        // has even false and still must not set it.
        EXPECT_EQ((line.c_cflag & PARODD) != 0, c.parity && !c.even);
        EXPECT_EQ((line.c_iflag & INPCK) != 0, c.parity);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.stop_bits == 2);
        // CRTSCTS is in the mask but not in the expected value, so the hardware flow control set
        // above must be gone, with receiver on and modem lines ignored.
        EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL | CRTSCTS), tcflag_t{CREAD | CLOCAL});
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(line.c_iflag & (ICRNL | ISTRIP | IXON | IXOFF | IXANY), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        // With VMIN and VTIME both 0 a read returns at once with whatever has arrived, possibly
        // nothing. The 1 and 5 set above would make reads wait.
        EXPECT_EQ(line.c_cc[VMIN], 0);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        // 17 and 19 are the XON and XOFF characters. They are set even though flow control is off
        // here, so that switching it on later finds them in place.
        EXPECT_EQ(line.c_cc[VSTART], 17);
        EXPECT_EQ(line.c_cc[VSTOP], 19);
        EXPECT_EQ(::cfgetospeed(&line), B19200);
    }
}

TEST(SerialLine, OtherStopBitsKeepThePortsOwn)
{
    // Starting from two stop bits shows that a count other than 1 or 2 leaves CSTOPB as it was;
    // starting from zero could not tell that from clearing it.
    termios line{};
    line.c_cflag = CSTOPB;
    ASSERT_TRUE(make_serial_line(line, 9600, 3, false, false, 8));
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
}

TEST(SerialLine, RefusesRatesAndSizesTheSystemLacks)
{
    termios line{};
    // A marker for the last check: a refused call must leave the caller's settings untouched, not
    // half changed.
    line.c_lflag = ICANON;
    EXPECT_FALSE(make_serial_line(line, 12345, 1, false, false, 8));
    EXPECT_FALSE(make_serial_line(line, 9600, 1, false, false, 9));
    EXPECT_FALSE(make_serial_line(line, 9600, 1, false, false, 4));
    EXPECT_EQ(line.c_lflag, tcflag_t{ICANON});
}

TEST_F(SerialPort, OpensAtEachRateInRawMode)
{
    struct Case {
        int baud;
        speed_t speed;
    };
    const Case cases[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                          {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        const pty_pair pty;
        // Two stop bits, because the CSTOPB bit can be seen on the master, while data size and
        // parity cannot.
        const int index = serial_open(pty.slave_name(), c.baud, 2, false, false, 8);
        ASSERT_EQ(index, 0);
        termios line{};
        // The master reports its slave's settings (a pseudo-terminal keeps
        // 8 bits without parity whatever it is asked).
        ASSERT_EQ(::tcgetattr(pty.master(), &line), 0);
        EXPECT_EQ(::cfgetospeed(&line), c.speed);
        EXPECT_EQ(::cfgetispeed(&line), c.speed);
        EXPECT_NE(line.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_cc[VMIN], 0);
        EXPECT_EQ(line.c_cc[VTIME], 0);
        // Frees slot 0 before the next rate, which expects to get it again.
        serial_close(index);
    }
}

TEST_F(SerialPort, RefusesWhatItCannotOpen)
{
    const pty_pair pty;
    EXPECT_EQ(serial_open(pty.slave_name(), 12345, 1, false, false, 8), -1);
    EXPECT_EQ(serial_open(pty.slave_name(), 9600, 1, false, false, 9), -1);
    EXPECT_EQ(serial_open("/dev/ttyNoSuchPort", 9600, 1, false, false, 8), -1);
    // Not a serial device.
    EXPECT_EQ(serial_open("/dev/null", 9600, 1, false, false, 8), -1);
    EXPECT_EQ(serial_open("", 9600, 1, false, false, 8), -1);
    // Refused opens leave no slot taken and show no message; -1 is the whole report, and telling
    // the user is up to the caller.
    EXPECT_FALSE(serial_is_open(0));
    EXPECT_TRUE(ui.messages.empty());

    // One device is never open twice.
    ASSERT_EQ(open_pty(pty), 0);
    EXPECT_EQ(open_pty(pty), -1);
}

TEST_F(SerialPort, SixSlotsAtMost)
{
    // One device more than there are slots. Slots fill from 0 upwards, so each index matches its
    // device, and the spare one is refused until a slot is freed.
    std::vector<pty_pair> ptys(serial_slot_count + 1);
    for (int index = 0; index < serial_slot_count; ++index)
        ASSERT_EQ(open_pty(ptys[static_cast<std::size_t>(index)]), index);
    EXPECT_EQ(open_pty(ptys.back()), -1);

    // A freed slot is the first one taken again.
    serial_close(2);
    EXPECT_EQ(open_pty(ptys.back()), 2);
    EXPECT_EQ(serial_status_text(2), ptys.back().slave_name());
}

TEST_F(SerialPort, GuardsSlotIndexes)
{
    const pty_pair pty;
    ASSERT_EQ(open_pty(pty), 0);
    EXPECT_EQ(serial_status_text(0), pty.slave_name());
    EXPECT_EQ(serial_status_text(1), "Port Closed");

    std::uint8_t byte = 0;
    // Slot 1 exists but is closed, while -1 and 6 lie outside the table. Moving data, counting and
    // flow control throw for all three; the two questions answer false, and setting DTR is quietly
    // ignored.
    for (const int index : {-1, 1, 6}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(serial_write(index, &byte, 1), SerialRangeErrorException);
        EXPECT_THROW((void)serial_read(index, &byte, 1), SerialRangeErrorException);
        EXPECT_THROW((void)serial_rx_count(index), SerialRangeErrorException);
        EXPECT_THROW((void)serial_tx_pending(index), SerialRangeErrorException);
        EXPECT_THROW(serial_set_xonxoff(index, true), SerialRangeErrorException);
        EXPECT_FALSE(serial_is_open(index));
        EXPECT_FALSE(serial_carrier_detect(index));
        serial_set_dtr(index, true);
    }
    // Status and close are meaningful for a closed slot, so these two throw only outside the
    // table.
    for (const int index : {-1, 6}) {
        EXPECT_THROW((void)serial_status_text(index), SerialRangeErrorException);
        EXPECT_THROW(serial_close(index), SerialRangeErrorException);
    }
    // The loop above has shown that this call throws; here the text is what counts.
    try {
        (void)serial_read(6, &byte, 1);
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
    // A free slot closes quietly.
    serial_close(1);
    // Modem lines that a pseudo-terminal does not have are no failure.
    serial_set_dtr(0, false);
    EXPECT_FALSE(serial_carrier_detect(0));
    EXPECT_TRUE(serial_is_open(0));
}

TEST_F(SerialPort, CarriesEveryByteValueBothWays)
{
    const pty_pair pty;
    const int index = open_pty(pty);
    ASSERT_EQ(index, 0);
    // Reading an idle port returns 0 at once instead of waiting for a byte.
    std::uint8_t none = 0;
    EXPECT_EQ(serial_read(index, &none, 1), 0);

    // Includes values that a cooked line would change or swallow, such as 3, 10, 13, 17 and 19, so
    // a missed raw-mode flag loses or alters data here.
    std::vector<std::uint8_t> all(256);
    std::iota(all.begin(), all.end(), std::uint8_t{0});
    serial_write(index, all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(read_exactly(pty.master(), all.size()), all);
    EXPECT_EQ(serial_tx_pending(index), 0);

    // The other direction uses the reverse order, so bytes merely echoed back from the first half
    // could not pass.
    std::vector<std::uint8_t> reversed(all.rbegin(), all.rend());
    write_all(pty.master(), reversed);
    EXPECT_EQ(read_port(pty, index, reversed.size()), reversed);
    EXPECT_EQ(serial_rx_count(index), 0);
}

TEST_F(SerialPort, KeepsEveryByteOfALargeSendToASlowReader)
{
    const pty_pair pty;
    const int index = open_pty(pty, 115200);
    ASSERT_EQ(index, 0);
    // Larger than the ring, and than what the device takes before its
    // reader reads.
    const std::vector<std::uint8_t> sent = pattern(200000);
    // Two sends, so the second must queue behind bytes still waiting from the first. Nobody reads
    // yet, so some of the 200000 bytes have to be pending afterwards.
    serial_write(index, sent.data(), 20000);
    serial_write(index, sent.data() + 20000, static_cast<int>(sent.size() - 20000));
    EXPECT_GT(serial_tx_pending(index), 0);

    std::vector<std::uint8_t> got;
    while (got.size() < sent.size()) {
        // Small reads let the output drain in many steps. An empty read ends the loop, so lost
        // bytes fail the size check below instead of looping for ever.
        const std::vector<std::uint8_t> more = read_some(pty.master(), 700);
        if (more.empty())
            break;
        got.insert(got.end(), more.begin(), more.end());
        // Polling moves the waiting bytes on.
        (void)serial_tx_pending(index);
    }
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_EQ(got, sent);
    EXPECT_EQ(serial_tx_pending(index), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SerialPort, XoffFromTheDeviceHoldsOutputUntilXon)
{
    const pty_pair pty;
    const int index = open_pty(pty);
    ASSERT_EQ(index, 0);
    ASSERT_TRUE(serial_set_xonxoff(index, true));
    termios line{};
    ASSERT_EQ(::tcgetattr(pty.master(), &line), 0);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), tcflag_t{IXON | IXOFF});

    // XOFF, then a byte: once the byte has arrived the XOFF has been obeyed.
    write_all(pty.master(), {19, 'A'});
    EXPECT_EQ(read_port(pty, index, 1), std::vector<std::uint8_t>{'A'});
    // Nothing may reach the device while output is stopped: the 300 bytes wait and the short read
    // must come back empty.
    const std::vector<std::uint8_t> held = pattern(300);
    serial_write(index, held.data(), static_cast<int>(held.size()));
    EXPECT_TRUE(read_some(pty.master(), 1000, 50).empty());

    write_all(pty.master(), {17});
    std::vector<std::uint8_t> got;
    // Reads may be empty until the XON takes effect, so an empty one cannot end this loop; the
    // deadline does.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::peer_wait_ms);
    while (got.size() < held.size() && std::chrono::steady_clock::now() < give_up) {
        // Polling hands the held bytes on once the XON has been obeyed.
        (void)serial_tx_pending(index);
        const std::vector<std::uint8_t> more = read_some(pty.master(), 1000, 10);
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, held);

    // Must be cleared on the open line, or the 19 and 17 sent next would be swallowed as XOFF and
    // XON.
    ASSERT_TRUE(serial_set_xonxoff(index, false));
    ASSERT_EQ(::tcgetattr(pty.master(), &line), 0);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
    // Without flow control the flow bytes are data.
    write_all(pty.master(), {19, 17});
    EXPECT_EQ(read_port(pty, index, 2), (std::vector<std::uint8_t>{19, 17}));
}

TEST_F(SerialPort, ReopensCleanAfterClose)
{
    const pty_pair pty;
    int index = open_pty(pty);
    ASSERT_EQ(index, 0);
    // The port has carried data before it is closed, so leftovers in the slot would show in the
    // second round.
    write_all(pty.master(), {'x'});
    ASSERT_EQ(read_port(pty, index, 1).size(), 1u);
    serial_close(index);
    EXPECT_FALSE(serial_is_open(index));
    EXPECT_EQ(serial_status_text(index), "Port Closed");
    std::uint8_t byte = 0;
    EXPECT_THROW((void)serial_read(index, &byte, 1), SerialRangeErrorException);

    // The same slot now opens at another rate, so the speed read at the end cannot be a leftover
    // of the first opening.
    index = open_pty(pty, 57600);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(serial_tx_pending(index), 0);
    serial_write(index, reinterpret_cast<const std::uint8_t*>("again"), 5);
    EXPECT_EQ(read_exactly(pty.master(), 5), (std::vector<std::uint8_t>{'a', 'g', 'a', 'i', 'n'}));
    termios line{};
    ASSERT_EQ(::tcgetattr(pty.master(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), B57600);
}

TEST_F(SerialPort, RemovedDeviceKeepsBytesAndReportsTheFailureOnce)
{
    pty_pair pty;
    const int index = open_pty(pty);
    ASSERT_EQ(index, 0);
    pty.remove_device();

    std::uint8_t buffer[16];
    // Reading from the lost device gives no bytes and does not throw, so a polling caller keeps
    // running.
    EXPECT_EQ(serial_read(index, buffer, sizeof buffer), 0);
    serial_write(index, reinterpret_cast<const std::uint8_t*>("lost?"), 5);
    serial_write(index, reinterpret_cast<const std::uint8_t*>("no"), 2);
    // Both sends stay queued, 5 + 2 = 7 bytes. The error count is at least 2, not exactly 2, as
    // polling may try again; the user still sees one message.
    EXPECT_EQ(serial_tx_pending(index), 7);
    EXPECT_GE(serial_write_errors(index), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error writing to " + pty.slave_name());
    EXPECT_EQ(ui.messages[0].text, "Input/output error");

    // Closing must work although the device is gone and bytes are still waiting.
    serial_close(index);
    EXPECT_EQ(serial_status_text(index), "Port Closed");
}

}  // namespace
}  // namespace zk46
