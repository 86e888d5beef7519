#pragma once

#include "comms/comms.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk46 {

// The one Telnet connection of the port layer: a raw TCP byte stream, no
// option negotiation. What the socket does not take at once waits in a send
// queue; what arrives waits in a receive queue until it is read.

// The setting keeping the last address typed at the host prompt.
inline constexpr std::string_view telnet_host_key = "telnet_host1";
inline constexpr std::string_view telnet_default_port = "23";
// A port part longer than this is cut.
inline constexpr std::size_t telnet_port_max_chars = 10;
// How long a connect may wait for the host before giving up.
inline constexpr int telnet_connect_timeout_ms = 10000;
// At most this many bytes are received per poll.
inline constexpr std::size_t telnet_receive_block_bytes = 1024;

struct telnet_address {
    std::string host;
    std::string port;
};

// "host", "host:port" or "host/port"; the first '/' wins over any ':'.
[[nodiscard]] telnet_address split_telnet_address(std::string_view answer);

// Asks for the host and connects: telnet_port_id, or -1 after the reason was
// shown (nothing shown when the prompt was cancelled or left empty).
[[nodiscard]] int telnet_connect();
void telnet_close();
void telnet_write(const std::uint8_t* bytes, int count);
// Sends what waits, then receives once; the bytes waiting to be read (0 while
// there is no connection).
int telnet_poll();
// Polls, then moves up to max_count received bytes out, also after the
// connection broke.
[[nodiscard]] int telnet_read(std::uint8_t* buffer, int max_count);
[[nodiscard]] int telnet_tx_pending();
[[nodiscard]] bool telnet_is_open();
[[nodiscard]] std::string telnet_status_text();
void telnet_set_event_handler(comms_event_function handler);

}  // namespace zk46
