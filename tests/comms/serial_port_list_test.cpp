/*
 * Checks how serial port names are ordered, recognised and chosen, mostly on made-up device
 * tables, so that those results do not depend on the machine's hardware. One natural name order
 * runs through the sort, the folder of links, the port list and the choice of the panel's port.
 * Two tests go through program-wide state, the argument list and the settings, instead of
 * parameters.
 */
#include "comms/serial_port_list.h"

#include "comms/serial_port.h"
#include "platform/memory_settings.h"
#include "support/temp_folder.h"
#include "util/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

TEST(SerialPortList, NamesSortNaturally)
{
    // A plain text sort would put ttyUSB10 before ttyUSB2. The bare ttyUSB, without a number, goes
    // ahead of ttyUSB1.
    std::vector<std::string> names{"/dev/ttyUSB10", "/dev/ttyS1",   "/dev/ttyUSB2", "/dev/ttyACM0",
                                   "/dev/ttyUSB1",  "/dev/ttyS10", "/dev/ttyS2",   "/dev/ttyUSB"};
    std::sort(names.begin(), names.end(), com_port_name_less);
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10",
                                               "/dev/ttyUSB", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB10"}));

    struct Case {
        std::string_view a;
        std::string_view b;
        bool less;
    };
    // Equal numbers with different zero padding still need one fixed order: ttyS01 is less than
    // ttyS1 and not the reverse. A name is not less than itself, which std::sort requires.
    const Case cases[] = {
        {"COM2", "COM10", true},   {"COM10", "COM2", false}, {"COM100", "COM99", false},
        {"ttyS01", "ttyS1", true}, {"ttyS1", "ttyS01", false}, {"ttyS1", "ttyS1", false},
        // Past 32 bits: digit runs compare by their digits, not as numbers.
        {"ttyS99999999999", "ttyS100000000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + std::string(c.b));
        EXPECT_EQ(com_port_name_less(c.a, c.b), c.less);
    }
}

TEST(SerialPortList, StableNamesAreTheLinksOfTheirFolder)
{
    // The target plays no part: /dev/null is no serial port, yet the three links are listed, under
    // their own paths. The plain file is left out.
    test::temp_folder folder;
    for (const char* name : {"usb-FTDI_10-if00-port0", "usb-FTDI_9-if00-port0", "pci-Moxa_1"})
        std::filesystem::create_symlink("/dev/null", folder.file(name));
    std::ofstream(folder.file("notes.txt")) << "not a link";
    EXPECT_EQ(serial_links_in(folder.path()),
              (std::vector<std::string>{folder.file("pci-Moxa_1"), folder.file("usb-FTDI_9-if00-port0"),
                                        folder.file("usb-FTDI_10-if00-port0")}));
    EXPECT_TRUE(serial_links_in(folder.file("missing")).empty());
}

TEST(SerialPortList, ComNamesMeanTheirTtyS)
{
    struct Case {
        std::string_view name;
        int number;
    };
    // The prefix matches in any letter case and digits alone may follow, so a sign or a trailing
    // letter gives 0, the answer for no COM name.
    const Case cases[] = {{"COM1", 1}, {"com3", 3}, {"Com10", 10}, {"COM", 0},    {"COM0", 0},
                          {"COMX", 0}, {"COM1a", 0}, {"COM+1", 0}, {"/dev/ttyS0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(com_port_number(c.name), c.number);
    }
}

std::vector<std::string> fixed_ports()
{
    std::vector<std::string> ports;
    for (int n = 0; n < 8; ++n)
        ports.push_back("/dev/ttyS" + std::to_string(n));
    return ports;
}

TEST(SerialPortList, ListsPortsWithHardwareBehindThem)
{
    // Three entries drop out: tty1 with nothing behind it, ttyS5 as a bare serial8250 port, and
    // the one without a name. ttyAMA0 is on the platform bus too but stays, so the bus alone does
    // not decide.
    const std::vector<tty_device> devices{
        {"/dev/ttyUSB10", "usb-serial", "ttyUSB10", 0x0403, 0x6001, 0},
        {"/dev/tty1", "", ""},
        {"/dev/ttyS5", "platform", "serial8250"},
        {"/dev/ttyS0", "pnp", "00:05"},
        {"/dev/ttyAMA0", "platform", "fe201000.serial"},
        {"/dev/ttyACM0", "usb", "1-2:1.2", 0x1a2b, 0x0003, 2},
        {"/dev/ttyUSB2", "usb-serial", "ttyUSB2", 0x0403, 0x6001, 0},
        {"", "usb", "1-3:1.0"},
    };
    EXPECT_EQ(com_ports_among(devices, false),
              (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyAMA0", "/dev/ttyS0", "/dev/ttyUSB2",
                                        "/dev/ttyUSB10"}));
    EXPECT_EQ(com_ports_among(devices, true), fixed_ports());
    // When the filter leaves no port, the fixed list stands in for an empty one.
    EXPECT_EQ(com_ports_among({{"/dev/tty0", "", ""}, {"/dev/ttyS3", "platform", "serial8250"}}, false), fixed_ports());
}

TEST(SerialPortList, FixedListSwitchGivesTheFirstEightTtyS)
{
    // The arguments outlive this test, so they are put back before the result is checked.
    const std::vector<std::string> saved = program_arguments();
    set_program_arguments({"zk46config", "/COM1-8"});
    std::vector<std::string> list{"left over"};
    list_com_ports(list);
    set_program_arguments(saved);
    EXPECT_EQ(list, fixed_ports());
}

TEST(SerialPortList, FindsThePanelsSerialFunctionByItsIds)
{
    const std::vector<tty_device> devices{
        {"/dev/ttyUSB0", "usb-serial", "ttyUSB0", 0x0403, 0x6001, 0},
        {"/dev/ttyACM3", "usb", "1-2:1.2", 0x1a2b, 0x0003, 2},
        {"/dev/ttyACM1", "usb", "1-2:1.0", 0x1a2b, 0x0003, 0},
        {"/dev/ttyS0", "pnp", "00:05"},
    };
    struct Case {
        std::string_view name;
        std::string_view ids;
        std::string_view port;
    };
    // Without an interface the name order decides, so ttyACM1 wins although ttyACM3 stands first
    // in the table. Interfaces compare by value: 02 finds 2. A colon with nothing after it spoils
    // its word, so the last word of the malformed case misses a device that is present.
    const Case cases[] = {
        {"vendor and product, first port in order", "1a2b:0003", "/dev/ttyACM1"},
        {"interface chosen", "1a2b:0003:2", "/dev/ttyACM3"},
        {"upper-case hex", "1A2B:0003:02", "/dev/ttyACM3"},
        {"interface not present", "1a2b:0003:1", ""},
        {"other product", "1a2b:0004", ""},
        {"second of a list", "dead:beef, 0403:6001", "/dev/ttyUSB0"},
        {"malformed words passed over", "1a2b 1a2b:zz 0403:6001:", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel_port_among(devices, c.ids), c.port);
    }
}

TEST(SerialPortList, NoPanelPortWithoutTheSetting)
{
    memory_settings store;
    // Kept in a named variable so that it lives until the call below has run.
    const auto installed = settings.scoped(store);
    EXPECT_EQ(find_panel_com_port(), "");
}

}  // namespace
}  // namespace zk46
