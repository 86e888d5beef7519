#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tusb_device;
class byte_stream;

// The panel answered something other than what the exchange expects. The
// message is the panel's line without a leading "Error: ".
class transfer_error : public Exception {
public:
    using Exception::Exception;
};

// Where a running transfer reports: both calls only hand the value to the
// user interface and never wait for it.
class transfer_progress {
public:
    virtual ~transfer_progress() = default;
    // 0 .. progress_maximum().
    virtual void update_progress(std::uint32_t position) = 0;
    // A fixed text of the program; the bar starts again at 0.
    virtual void set_progress_status(const char* status) = 0;
    // The bar's maximum, read just before the bytes of a body move.
    [[nodiscard]] virtual std::uint32_t progress_maximum() = 0;
};

// Bodies are held in memory on their way to a file: one larger than this is
// refused before anything is allocated.
inline constexpr std::uint32_t max_body_bytes = 256U << 20;
// The "OK" that ends a body sent to the panel may take this long: the panel
// writes the body to its flash first.
inline constexpr unsigned body_ok_timeout_ms = 30000;

// Sends one command line (ended by a line feed, flushed as one write).
void send_command(Tusb_device& device, std::string_view line);
// Sends command and secret as one line without copying them anywhere but the
// link's line area, which is wiped afterwards, also when the send fails.
void send_secret_command(Tusb_device& device, std::string_view command, std::string_view secret);
// One reply line without its line feed; a carriage return stays in it.
[[nodiscard]] std::string read_reply_line(Tusb_device& device);
// Reads one reply line; raises transfer_error unless it equals expected.
void expect_reply(Tusb_device& device, std::string_view expected);
// The lines of a list reply up to the empty line that ends it.
[[nodiscard]] std::vector<std::string> read_list_reply(Tusb_device& device);
// The message of an unexpected reply: the line without a leading "Error: ".
[[nodiscard]] std::string reply_message(std::string_view line);

// Sends length bytes of source as a framed body: the two header lines and
// the empty line, "Continue", the bytes, then "OK" within body_ok_timeout_ms.
void send_body(Tusb_device& device, byte_stream& source, std::uint32_t length, std::uint32_t crc,
               transfer_progress& progress);
// Reads a framed body into destination (its position is 0 afterwards), with
// the "OK" before the header first when ok_first is set. The body's CRC-32
// must match its "Content-CRC32" header.
void receive_body(Tusb_device& device, byte_stream& destination, bool ok_first, transfer_progress& progress);

// Spaces and tabs off both ends.
[[nodiscard]] std::string_view trim_blanks(std::string_view text);
// Parts of text between separators, at most max_parts (the last takes the
// rest); empty parts only when keep_empty is set.
[[nodiscard]] std::vector<std::string_view> split_string(std::string_view text, std::string_view separator,
                                                         bool keep_empty, std::size_t max_parts);
// A whole number in base 2..36 with an optional sign, taken modulo 2^32;
// raises std::invalid_argument for anything else.
[[nodiscard]] std::int32_t parse_number(std::string_view text, int base);

}  // namespace zk46
