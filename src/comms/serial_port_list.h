#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The setting naming the panel's USB serial function: vendor:product in hex
// with an optional interface number, several separated by commas or blanks
// ("1a2b:0003:2"). Empty: no panel serial port is looked for.
inline constexpr std::string_view panel_usb_serial_id_key = "panel_usb_serial_id";

// A tty device as the system lists it.
struct tty_device {
    std::string node;  // "/dev/ttyUSB0"
    // The device behind the tty ("pnp", "00:05"; "usb", "1-2:1.0"): none for
    // a virtual terminal, the platform device "serial8250" for a placeholder
    // UART that the kernel keeps without knowing of hardware.
    std::string hardware_subsystem;
    std::string hardware_name;
    // The USB device and interface behind it; -1 when it is not on USB.
    int usb_vendor = -1;
    int usb_product = -1;
    int usb_interface = -1;
};

// n for "COMn" in any letter case (n from 1), 0 for any other name.
[[nodiscard]] int com_port_number(std::string_view name);

// Serial ports among the devices, sorted; /dev/ttyS0 to /dev/ttyS7 when
// there is none or fixed_list is set.
[[nodiscard]] std::vector<std::string> com_ports_among(const std::vector<tty_device>& devices, bool fixed_list);

// The node of the first device (in port order) that the setting's text names; "" for none.
[[nodiscard]] std::string panel_port_among(const std::vector<tty_device>& devices, std::string_view panel_ids);

// The stable names of serial ports: the links in a folder such as
// /dev/serial/by-id, as full paths in port order.
[[nodiscard]] std::vector<std::string> serial_links_in(const std::string& folder);

// Why the path cannot serve as a serial port, "" when it can: it must name
// (or link to) a character device that opens as a terminal.
[[nodiscard]] std::string serial_device_problem(const std::string& path);

// The tty devices present now (none without udev).
[[nodiscard]] std::vector<tty_device> present_tty_devices();

}  // namespace zk46
