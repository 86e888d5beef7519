/*
 * Fills a termios structure for a raw serial line from plain settings. make_serial_line first
 * translates speed and data bits through the two helpers, then sets the flags; it touches no
 * device, so the caller still has to apply the result.
 */
#include "comms/serial_line.h"

#include <algorithm>
#include <array>

namespace zk46 {

namespace {

struct baud_speed {
    int baud;
    speed_t speed;
};

constexpr std::array<baud_speed, 24> baud_speeds{{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000},
}};

// Only exact table entries count: 14400 is not listed, so it gives false and speed stays
// unchanged.
bool speed_of(int baud, speed_t& speed)
{
    const auto found = std::find_if(baud_speeds.begin(), baud_speeds.end(),
                                    [baud](const baud_speed& entry) { return entry.baud == baud; });
    if (found == baud_speeds.end())
        return false;
    speed = found->speed;
    return true;
}

bool character_size_of(int data_bits, tcflag_t& size)
{
    switch (data_bits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;
    }
}

}  // namespace

bool make_serial_line(termios& line, int baud, std::uint8_t stop_bits, bool parity_enabled, bool even_parity,
                      std::uint8_t data_bits)
{
    speed_t speed{};
    tcflag_t character_size{};
    // Both settings are checked before line is touched, so an unsupported one leaves it as it was.
    if (!speed_of(baud, speed) || !character_size_of(data_bits, character_size))
        return false;
    ::cfmakeraw(&line);
    // Must follow cfmakeraw, which itself sets eight data bits and no parity and would undo the
    // choices below.
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    if (parity_enabled)
        line.c_iflag |= INPCK;
    // The size is a multi-bit field, so the old bits are cleared before the new ones are added.
    // CLOCAL makes the line ignore modem control signals.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CRTSCTS);
    line.c_cflag |= character_size | CREAD | CLOCAL;
    // PARENB alone means even parity; odd needs PARODD as well. Seven bits with even parity thus
    // give CS7 and PARENB.
    if (parity_enabled)
        line.c_cflag |= even_parity ? PARENB : PARENB | PARODD;
    if (stop_bits == 1)
        line.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    else if (stop_bits == 2)
        line.c_cflag |= CSTOPB;
    line.c_cc[VSTART] = xon_char;
    line.c_cc[VSTOP] = xoff_char;
    // With both at 0 a read returns at once with whatever has arrived, even nothing.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    return ::cfsetispeed(&line, speed) == 0 && ::cfsetospeed(&line, speed) == 0;
}

}  // namespace zk46
