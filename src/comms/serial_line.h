#pragma once

#include <termios.h>

#include <cstdint>

namespace zk46 {

inline constexpr std::uint8_t xon_char = 17;   // DC1
inline constexpr std::uint8_t xoff_char = 19;  // DC3

// Turns a port's settings into raw bytes both ways with the rate and framing
// asked for, no flow control (XON/XOFF is switched on later), the modem
// lines ignored for receiving, and reads that return at once with what has
// arrived. False, with line unchanged, for a rate or a character size the
// system does not have. stop_bits other than 1 or 2 keep the port's own.
[[nodiscard]] bool make_serial_line(termios& line, int baud, std::uint8_t stop_bits, bool parity_enabled,
                                    bool even_parity, std::uint8_t data_bits);

}  // namespace zk46
