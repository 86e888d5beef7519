#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zk46 {

// The port layer: one interface over the serial ports (ids 0 to 5, the serial
// driver's slots) and the one Telnet connection (telnet_port_id). -1 is no
// port. Used from the UI thread only.

inline constexpr int telnet_port_id = 12345;

// Told, with false, when the Telnet connection breaks.
using comms_event_function = std::function<void(bool connected)>;

// Opens the named port: "TELNET" (any case) asks for the host and connects;
// any other name is a serial port. The port id, or -1 after the reason was
// shown (nothing shown when the host prompt was cancelled). Remembers the name
// in the setting "CommsPortStr" ("No Port" on failure).
[[nodiscard]] int comms_open(const std::string& name, int baud, std::uint8_t stop_bits, bool parity_enabled,
                             bool even_parity, std::uint8_t data_bits);
void comms_close(int port_id);
// Never blocks and never drops: what the port cannot take at once is queued.
void comms_write(int port_id, const std::uint8_t* bytes, int count);
void comms_write(int port_id, std::string_view bytes);
// Up to max_count received bytes; 0 when none are waiting.
[[nodiscard]] int comms_read(int port_id, std::uint8_t* buffer, int max_count);
[[nodiscard]] int comms_rx_available(int port_id);
// Bytes written and not yet accepted by the port.
[[nodiscard]] int comms_tx_pending(int port_id);
void comms_set_xonxoff(int port_id, bool on);
void comms_set_event_handler(comms_event_function handler);
[[nodiscard]] bool comms_is_open(int port_id);
// Telnet: the host followed by " Connected" or " NOT Connected"; serial: the
// port's name, or "Port Closed".
[[nodiscard]] std::string comms_status_text(int port_id);

}  // namespace zk46
