#pragma once

#include "util/range_errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The serial driver: up to six ports open at once, each known by its slot
// index 0 to 5. Nothing here waits for the device: writes go into the slot's
// transmit ring and reach the device in chunks while it has room; reads take
// only what has already arrived. Used from the UI thread only.

inline constexpr int serial_slot_count = 6;

// A bad slot index, or a slot that holds no open port: "Range check error".
class SerialRangeErrorException : public RangeErrorException {
public:
    SerialRangeErrorException() : RangeErrorException("Range check error") {}
};

// The device node a port name stands for: a node as it is, a bare node name
// under /dev, "COMn" (any letter case) /dev/ttyS(n-1).
[[nodiscard]] std::string serial_device_path(const std::string& name);

// Opens the port into the first free slot; the slot index, or -1 when no slot
// is free or the port cannot be opened (no message: the port layer shows it).
// name is a device node ("/dev/ttyUSB0"), a bare node name ("ttyUSB0") or
// "COMn", which means /dev/ttyS(n-1). stop_bits is 1 or 2.
[[nodiscard]] int serial_open(const std::string& name, int baud, std::uint8_t stop_bits, bool parity_enabled,
                              bool even_parity, std::uint8_t data_bits);
// Closes an open slot; a free slot is left alone.
void serial_close(int index);
// Queues every byte; none is dropped, however many.
void serial_write(int index, const std::uint8_t* bytes, int count);
// Up to max_count bytes that have arrived; 0 at once when none has.
[[nodiscard]] int serial_read(int index, std::uint8_t* buffer, int max_count);
// Bytes received and not yet read.
[[nodiscard]] int serial_rx_count(int index);
// Bytes written but not yet handed to the device.
[[nodiscard]] int serial_tx_pending(int index);
// Switches XON/XOFF flow control (DC1 17 / DC3 19) both ways; false when the
// device refused.
bool serial_set_xonxoff(int index, bool on);
// The name the slot was opened with, or "Port Closed" for a free slot.
[[nodiscard]] std::string serial_status_text(int index);
// False for a free slot or an index outside 0 to 5.
[[nodiscard]] bool serial_is_open(int index);
void serial_set_dtr(int index, bool on);
// The carrier-detect line; false when it cannot be read.
[[nodiscard]] bool serial_carrier_detect(int index);
// Writes the device refused since the slot was opened (the bytes are kept and
// tried again).
[[nodiscard]] int serial_write_errors(int index);

// The PC's serial ports as device nodes, in natural order.
void list_com_ports(std::vector<std::string>& list);
// Natural order of port names: ttyUSB2 before ttyUSB10, COM2 before COM10.
[[nodiscard]] bool com_port_name_less(std::string_view a, std::string_view b);
// The device node of the panel's USB serial port, "" when none is connected.
[[nodiscard]] std::string find_panel_com_port();

}  // namespace zk46
