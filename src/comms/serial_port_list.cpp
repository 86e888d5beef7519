/*
 * Lists the machine's serial ports and finds the panel's among them. present_tty_devices takes a
 * snapshot from udev, with the hardware and USB numbers behind each tty. com_ports_among and
 * panel_port_among choose from such a snapshot without touching the system, and list_com_ports and
 * find_panel_com_port join the two with the command-line switch or the setting. com_port_name_less
 * decides the order throughout. No list is kept between calls, so a port plugged in later shows up
 * at the next one.
 */
#include "comms/serial_port_list.h"

#include "comms/serial_port.h"
#include "platform/fd_owner.h"
#include "platform/settings.h"
#include "util/command_line.h"
#include "util/text_case.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>

namespace zk46 {

namespace {

constexpr std::string_view fixed_list_switch = "/com1-8";
constexpr int fixed_port_count = 8;

std::string_view digit_run(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && is_ascii_digit(text[end]))
        ++end;
    return text.substr(from, end - from);
}

// Digit runs compare by value: the run with fewer significant digits is smaller.
int compare_numbers(std::string_view a, std::string_view b)
{
    // A run of zeros alone becomes empty and so is smaller than any other number. Nothing is
    // converted to an integer, so a long run cannot overflow.
    const auto significant = [](std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : run.substr(first);
    };
    const std::string_view sa = significant(a);
    const std::string_view sb = significant(b);
    // With the leading zeros gone, more digits means a larger number: "007" against "12" is one
    // digit against two, so -1. At equal length, text order is also order by value.
    if (sa.size() != sb.size())
        return sa.size() < sb.size() ? -1 : 1;
    const int by_digits = sa.compare(sb);
    return by_digits < 0 ? -1 : (by_digits > 0 ? 1 : 0);
}

// The whole text has to parse, without a 0x prefix. Trailing characters fail it after value has
// already been changed, so callers use value only when the result is true.
bool parse_hex(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

struct usb_serial_id {
    int vendor = -1;
    int product = -1;
    int interface = -1;  // -1: any
};

// Words that are not vendor:product[:interface] in hex are passed over: they
// name no port, and a port that is not found is what the user is told of.
std::vector<usb_serial_id> parse_panel_ids(std::string_view text)
{
    std::vector<usb_serial_id> ids;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(", \t", at);
        const std::string_view word = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        const std::size_t first = word.find(':');
        if (first == std::string_view::npos)
            continue;
        const std::size_t second = word.find(':', first + 1);
        usb_serial_id id;
        // "1a2b:0003:2" has its colons at 4 and 9 and gives 6699, 3 and 2. Without a second colon
        // interface stays -1; with one and nothing after it, the empty text fails and the word is
        // dropped.
        if (!parse_hex(word.substr(0, first), id.vendor) ||
            !parse_hex(word.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                : second - first - 1),
                       id.product) ||
            (second != std::string_view::npos && !parse_hex(word.substr(second + 1), id.interface)))
            continue;
        ids.push_back(id);
    }
    return ids;
}

struct udev_deleter {
    void operator()(udev* u) const { udev_unref(u); }
};
struct enumerate_deleter {
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
struct device_deleter {
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// A null device, a missing attribute and text that is not hex all come out as -1, so the result of
// a parent lookup that found nothing can be passed straight in.
int hex_attribute(udev_device* device, const char* name)
{
    const char* text = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    int value = -1;
    return text && parse_hex(text, value) ? value : -1;
}

bool equal_subsystem(udev_device* device, std::string_view subsystem)
{
    const char* name = udev_device_get_subsystem(device);
    return name && subsystem == name;
}

}  // namespace

int com_port_number(std::string_view name)
{
    // The length test comes first because name[3] is read. The digit test keeps out a minus sign,
    // which from_chars would take. "COM10" gives 10; "COM0", "COM1a" and a number too large for
    // int give 0.
    if (name.size() < 4 || !begins_ignoring_case(name, "COM") || !is_ascii_digit(name[3]))
        return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(name.data() + 3, name.data() + name.size(), number);
    const bool whole = error == std::errc{} && end == name.data() + name.size();
    return whole && number > 0 ? number : 0;
}

bool com_port_name_less(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
            const std::string_view ra = digit_run(a, i);
            const std::string_view rb = digit_run(b, j);
            if (const int order = compare_numbers(ra, rb); order != 0)
                return order < 0;
            // Runs of equal value can differ in length, "01" against "1", so each name keeps its
            // own position.
            i += ra.size();
            j += rb.size();
            continue;
        }
        // Plain char may be signed, which would put bytes above 127 before the ASCII ones.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Equal by value ("ttyS01" and "ttyS1"): plain order keeps the sort strict.
    return a < b;
}

std::vector<std::string> com_ports_among(const std::vector<tty_device>& devices, bool fixed_list)
{
    std::vector<std::string> ports;
    if (!fixed_list)
        for (const tty_device& device : devices)
            if (!device.node.empty() && !device.hardware_subsystem.empty() && device.hardware_name != "serial8250")
                ports.push_back(device.node);
    if (ports.empty())
        for (int n = 0; n < fixed_port_count; ++n)
            ports.push_back("/dev/ttyS" + std::to_string(n));
    std::sort(ports.begin(), ports.end(),
              [](const std::string& a, const std::string& b) { return com_port_name_less(a, b); });
    return ports;
}

std::string panel_port_among(const std::vector<tty_device>& devices, std::string_view panel_ids)
{
    const std::vector<usb_serial_id> ids = parse_panel_ids(panel_ids);
    std::string found;
    for (const tty_device& device : devices) {
        const bool matches = std::any_of(ids.begin(), ids.end(), [&device](const usb_serial_id& id) {
            return id.vendor == device.usb_vendor && id.product == device.usb_product &&
                   (id.interface < 0 || id.interface == device.usb_interface);
        });
        // The order of devices does not matter: if ttyUSB3 and ttyUSB1 both match, ttyUSB1 wins
        // whichever comes first.
        if (matches && (found.empty() || com_port_name_less(device.node, found)))
            found = device.node;
    }
    return found;
}

std::vector<tty_device> present_tty_devices()
{
    std::vector<tty_device> devices;
    const std::unique_ptr<udev, udev_deleter> context(udev_new());
    if (!context)
        return devices;
    const std::unique_ptr<udev_enumerate, enumerate_deleter> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return devices;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        // A device can vanish between the scan and this lookup, which then gives null; it is
        // skipped like one without a node.
        const std::unique_ptr<udev_device, device_deleter> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        const char* node = device ? udev_device_get_devnode(device.get()) : nullptr;
        if (!node)
            continue;
        tty_device tty;
        // The strings udev returns belong to the device, so they are copied before it is released
        // at the end of this pass.
        tty.node = node;
        // Parents belong to the device; they are not released on their own.
        // Newer kernels put serial core's own port devices in between.
        udev_device* hardware = udev_device_get_parent(device.get());
        while (hardware && equal_subsystem(hardware, "serial-base"))
            hardware = udev_device_get_parent(hardware);
        if (hardware) {
            const char* subsystem = udev_device_get_subsystem(hardware);
            const char* sysname = udev_device_get_sysname(hardware);
            // An unnamed subsystem becomes "?", since an empty one tells com_ports_among that
            // there is no hardware.
            tty.hardware_subsystem = subsystem ? subsystem : "?";
            tty.hardware_name = sysname ? sysname : "";
        }
        // The ids sit on the USB device and the interface number on the interface below it, hence
        // two lookups. A port not on USB gets null from both.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
        tty.usb_vendor = hex_attribute(usb, "idVendor");
        tty.usb_product = hex_attribute(usb, "idProduct");
        tty.usb_interface = hex_attribute(
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface"), "bInterfaceNumber");
        devices.push_back(std::move(tty));
    }
    return devices;
}

std::vector<std::string> serial_links_in(const std::string& folder)
{
    std::vector<std::string> links;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception. A link
    // counts even when its target is gone.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_symlink(error))
            links.push_back(entry.path().string());
    std::sort(links.begin(), links.end(),
              [](const std::string& a, const std::string& b) { return com_port_name_less(a, b); });
    return links;
}

std::string serial_device_problem(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return path + ": " + std::strerror(errno);
    if (!S_ISCHR(info.st_mode))
        return path + " is not a serial port: it is not a device";
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the program's controlling terminal. The descriptor closes on return.
    const fd_owner fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return path + ": " + std::strerror(errno);
    // /dev/null, for one, is a character device that opens but fails here.
    if (!::isatty(fd.get()))
        return path + " is not a serial port: it is not a terminal device";
    return {};
}

void list_com_ports(std::vector<std::string>& list)
{
    const bool fixed_list = has_switch(fixed_list_switch);
    // Replaces what list held. The links go in behind the sorted nodes, so one port can appear
    // twice, by node and by link.
    list = com_ports_among(present_tty_devices(), fixed_list);
    // The by-id names stay the same whichever node the port gets on plugging in.
    if (!fixed_list)
        for (std::string& link : serial_links_in("/dev/serial/by-id"))
            list.push_back(std::move(link));
}

std::string find_panel_com_port()
{
    const std::string ids = settings().read_string(panel_usb_serial_id_key, "");
    if (ids.empty())
        return {};
    return panel_port_among(present_tty_devices(), ids);
}

}  // namespace zk46
