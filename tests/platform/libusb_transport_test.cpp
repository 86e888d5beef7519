/*
 * Checks the parts of the USB transport that need no device, then runs the transport itself on
 * this machine's bus. A setting is parsed into vendor and product numbers with an optional
 * interface, and that list decides which interface in a device's descriptors is taken and which
 * endpoints it gets. Further tests cover the text that identifies an interface and the mapping of
 * library codes to the program's own statuses. The descriptors are built in memory as linked
 * arrays, the way libusb lays them out.
 */
#include "platform/libusb_transport.h"

#include "platform/exception.h"
#include "platform/memory_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

TEST(panel_usb_ids, ParsesEntries)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::vector<panel_usb_id> ids;
    };
    // Commas and blanks both separate entries, and empty ones are skipped. Fewer than four hex
    // digits will do: "1" is 0x0001. Without a third part the interface stays unset, which is not
    // the same as interface 0.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"blanks only", "  , ", {}},
        {"one pair", "1a2b:0001", {{0x1a2b, 0x0001, std::nullopt}}},
        {"upper case, short", "ABCD:1", {{0xabcd, 0x0001, std::nullopt}}},
        {"with interface", "1a2b:0002:3", {{0x1a2b, 0x0002, 3}}},
        {"commas and blanks", "1a2b:0001, 1a2b:0002:1 ffff:fffe",
         {{0x1a2b, 0x0001, std::nullopt}, {0x1a2b, 0x0002, 1}, {0xffff, 0xfffe, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_panel_usb_ids(c.text), c.ids);
    }
}

TEST(panel_usb_ids, RefusesBadEntriesByName)
{
    // 12345 has five hex digits and does not fit 16 bits, and 256 does not fit the single byte of
    // an interface number. A sign, a fourth part and an empty part are refused as well.
    for (std::string_view bad : {"1a2b", "1a2b:", ":0001", "12345:0001", "1a2b:0001:", "1a2b:0001:x", "1a2b:0001:256",
                                 "zz:0001", "1a2b:0001:1:2", "-1:2"}) {
        SCOPED_TRACE(bad);
        try {
            (void)parse_panel_usb_ids("1a2b:0001, " + std::string(bad));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // The bad entry follows a good one in the text, so this also shows that the message
            // quotes only the entry at fault.
            EXPECT_EQ(std::string(e.what()), "Setting panel_usb_ids: \"" + std::string(bad) +
                                                 "\" is not vendor:product in hex, optionally followed by :interface");
        }
    }
}

// Descriptors as libusb hands them out, built in memory.
struct endpoint_spec {
    // The top bit gives the direction: 0x81 is endpoint 1 IN, 0x01 is endpoint 1 OUT.
    std::uint8_t address;
    std::uint8_t type;  // LIBUSB_TRANSFER_TYPE_*
    // The low 11 bits are the packet size; bits 11 and 12 count extra transactions on high-speed
    // devices.
    std::uint16_t packet;
};

struct interface_spec {
    std::uint8_t number;
    std::uint8_t interface_class;
    std::vector<endpoint_spec> endpoints;
};

// Builds a device and a configuration whose pointers lead into the vectors of this object. They
// are valid only while it lives, and a copy would still point into the original's vectors, so it
// should be used in place.
class descriptors {
public:
    descriptors(std::uint16_t vendor, std::uint16_t product, const std::vector<interface_spec>& interfaces)
    {
        device.idVendor = vendor;
        device.idProduct = product;
        for (const interface_spec& spec : interfaces) {
            // The reference is used only within this round, since the next emplace_back may move
            // the element.
            auto& eps = endpoint_storage.emplace_back();
            for (const endpoint_spec& e : spec.endpoints) {
                libusb_endpoint_descriptor d{};
                d.bEndpointAddress = e.address;
                d.bmAttributes = e.type;
                d.wMaxPacketSize = e.packet;
                eps.push_back(d);
            }
        }
        for (std::size_t i = 0; i < interfaces.size(); ++i) {
            libusb_interface_descriptor d{};
            d.bInterfaceNumber = interfaces[i].number;
            d.bInterfaceClass = interfaces[i].interface_class;
            d.bNumEndpoints = static_cast<std::uint8_t>(endpoint_storage[i].size());
            d.endpoint = endpoint_storage[i].data();
            settings.push_back(d);
        }
        // Runs once settings is complete, because growing it would move the elements these
        // pointers refer to. Each interface gets exactly one alternate setting.
        for (auto& s : settings)
            interface_list.push_back({&s, 1});
        config.bNumInterfaces = static_cast<std::uint8_t>(interface_list.size());
        // Taken last for the same reason: interface_list no longer grows.
        config.interface = interface_list.data();
    }

    libusb_device_descriptor device{};
    libusb_config_descriptor config{};

private:
    // These three own the arrays that are reached from config: interfaces, their settings, and the
    // settings' endpoints.
    std::vector<std::vector<libusb_endpoint_descriptor>> endpoint_storage;
    std::vector<libusb_interface_descriptor> settings;
    std::vector<libusb_interface> interface_list;
};

constexpr std::uint8_t bulk = LIBUSB_TRANSFER_TYPE_BULK;
constexpr std::uint8_t interrupt = LIBUSB_TRANSFER_TYPE_INTERRUPT;
constexpr std::uint8_t vendor = LIBUSB_CLASS_VENDOR_SPEC;
constexpr std::uint8_t cdc_data = LIBUSB_CLASS_DATA;

TEST(find_panel_interface, ChoosesByTheRules)
{
    struct Case {
        std::string_view name;
        std::vector<interface_spec> interfaces;
        std::string ids;
        int number;  // -1: not a panel
        usb_endpoints endpoints;
    };
    // Interface 0 has a proper bulk pair but the wrong class. Interface 1 lists OUT before IN, so
    // the endpoints have to be told apart by their direction bit and not by their place.
    const std::vector<interface_spec> serial_then_panel = {
        {0, cdc_data, {{0x81, bulk, 64}, {0x01, bulk, 64}}},
        {1, vendor, {{0x02, bulk, 512}, {0x83, bulk, 512}}},
    };
    // With an empty list, or an entry without an interface, the class has to be vendor-specific
    // with exactly one bulk endpoint each way. An entry that names an interface overrides this:
    // "1a2b:0001:0" takes the data interface, and even one without a pair, whose endpoints then
    // stay zero. In the masking case 0x1200 & 0x7ff = 0x200, which is 512.
    const std::vector<Case> cases = {
        {"vendor-specific pair, OUT listed first", serial_then_panel, "", 1, {0x83, 0x02, 512, 512}},
        {"no vendor-specific interface", {{0, cdc_data, {{0x81, bulk, 64}, {0x01, bulk, 64}}}}, "", -1, {}},
        {"interrupt endpoint is no pair", {{0, vendor, {{0x81, interrupt, 64}, {0x01, bulk, 64}}}}, "", -1, {}},
        {"two IN endpoints are no pair", {{0, vendor, {{0x81, bulk, 64}, {0x82, bulk, 64}}}}, "", -1, {}},
        {"a third endpoint", {{0, vendor, {{0x81, bulk, 64}, {0x01, bulk, 64}, {0x82, interrupt, 8}}}}, "", -1, {}},
        {"high-bandwidth bits masked", {{0, vendor, {{0x81, bulk, 0x1200}, {0x01, bulk, 0x1200}}}}, "", 0,
         {0x81, 0x01, 512, 512}},
        {"listed device", serial_then_panel, "1a2b:0001", 1, {0x83, 0x02, 512, 512}},
        {"device not listed is never a panel", serial_then_panel, "1a2b:0002", -1, {}},
        {"named interface", serial_then_panel, "1a2b:0001:0", 0, {0x81, 0x01, 64, 64}},
        {"named interface without a pair is the panel's, with no pipes",
         {{0, vendor, {{0x81, interrupt, 8}}}}, "1a2b:0001:0", 0, {}},
        {"named interface missing", serial_then_panel, "1a2b:0001:4", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Named, not a temporary, because the search follows pointers into it. Every case uses the
        // same device, 1a2b:0001.
        const descriptors d(0x1a2b, 0x0001, c.interfaces);
        const auto found = find_panel_interface(d.device, d.config, parse_panel_usb_ids(c.ids));
        // ASSERT leaves the test on a mismatch, so found is not dereferenced below when it is
        // empty.
        ASSERT_EQ(found.has_value(), c.number >= 0);
        if (!found)
            continue;
        EXPECT_EQ(found->number, c.number);
        EXPECT_EQ(found->endpoints.in_address, c.endpoints.in_address);
        EXPECT_EQ(found->endpoints.out_address, c.endpoints.out_address);
        EXPECT_EQ(found->endpoints.in_max_packet, c.endpoints.in_max_packet);
        EXPECT_EQ(found->endpoints.out_max_packet, c.endpoints.out_max_packet);
    }
}

TEST(libusb_transport, PathNamesInterfaceAndAddress)
{
    EXPECT_EQ(usb_interface_path(1, {2}, 1, 0, 5), "1-2:1.0@5");
    // The port numbers from the hub chain are joined by dots, so {1, 4, 2} becomes 1.4.2; the last
    // number, 17, is the device's address.
    EXPECT_EQ(usb_interface_path(3, {1, 4, 2}, 2, 1, 17), "3-1.4.2:2.1@17");
}

TEST(libusb_transport, MapsLibraryResults)
{
    struct Case {
        int code;
        usb_status status;
    };
    // A stalled pipe and an overflow count as I/O errors, while busy and out of memory fall into
    // the general status.
    for (const Case c : {Case{LIBUSB_SUCCESS, usb_status::ok}, Case{LIBUSB_ERROR_TIMEOUT, usb_status::timeout},
                         Case{LIBUSB_ERROR_NO_DEVICE, usb_status::no_device},
                         Case{LIBUSB_ERROR_ACCESS, usb_status::access_denied},
                         Case{LIBUSB_ERROR_IO, usb_status::io_error}, Case{LIBUSB_ERROR_PIPE, usb_status::io_error},
                         Case{LIBUSB_ERROR_OVERFLOW, usb_status::io_error}, Case{LIBUSB_ERROR_BUSY, usb_status::other},
                         Case{LIBUSB_ERROR_NO_MEM, usb_status::other}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(usb_status_of_error(c.code), c.status);
    }
    struct Transfer {
        libusb_transfer_status transfer;
        usb_status status;
    };
    // Transfers have their own set of codes, with a cancelled state that gets a status to itself.
    for (const Transfer c : {Transfer{LIBUSB_TRANSFER_COMPLETED, usb_status::ok},
                             Transfer{LIBUSB_TRANSFER_TIMED_OUT, usb_status::timeout},
                             Transfer{LIBUSB_TRANSFER_CANCELLED, usb_status::cancelled},
                             Transfer{LIBUSB_TRANSFER_NO_DEVICE, usb_status::no_device},
                             Transfer{LIBUSB_TRANSFER_STALL, usb_status::io_error},
                             Transfer{LIBUSB_TRANSFER_OVERFLOW, usb_status::io_error},
                             Transfer{LIBUSB_TRANSFER_ERROR, usb_status::io_error}}) {
        SCOPED_TRACE(c.transfer);
        EXPECT_EQ(usb_status_of_transfer(c.transfer), c.status);
    }
}

// The real bus of this machine: no panel is attached, so nothing is listed
// and nothing can be opened.
TEST(libusb_transport, FindsNoPanelOnThisMachine)
{
    memory_settings store;
    // Declared after store and so destroyed before it, which keeps the settings from referring to
    // a store that is gone.
    const auto installed = settings.scoped(store);
    store.write_string(panel_usb_ids_key, "ffff:fffe");
    libusb_transport transport;
    EXPECT_TRUE(transport.enumerate().empty());
    usb_endpoints endpoints;
    // A device that is not there is reported through the result, not by an exception, and the
    // transport stays closed.
    const usb_result result = transport.open("1-1:1.0@2", endpoints);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(transport.is_open());
    // Without the setting every vendor-specific bulk pair counts; this only
    // has to run, whatever the machine has attached.
    store.remove(panel_usb_ids_key);
    (void)transport.enumerate();
    // Nothing was opened, so closing has to cope with that.
    transport.close();
}

TEST(libusb_transport, BadSettingIsReportedWhenListing)
{
    memory_settings store;
    const auto installed = settings.scoped(store);
    store.write_string(panel_usb_ids_key, "panel");
    // Constructed outside the check below: the bad setting, which has no colon, must surface only
    // when devices are listed.
    libusb_transport transport;
    EXPECT_THROW((void)transport.enumerate(), Exception);
}

}  // namespace
}  // namespace zk46
