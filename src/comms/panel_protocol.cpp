/*
 * Holds the line-based dialogue with a USB panel: commands go out as text lines through the
 * device's stream side, replies come back byte by byte from its buffer, and bodies travel framed
 * by a length and a CRC-32. An exchange sends a command, checks the answer with expect_reply or
 * read_list_reply, and moves bulk data with send_body or receive_body. A reply that breaks the
 * expected form raises transfer_error. The text helpers at the end serve the header parser.
 */
#include "comms/panel_protocol.h"

#include "comms/usb_device.h"
#include "platform/byte_stream.h"
#include "util/checksum.h"

#include <array>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace zk46 {

namespace {

// A panel never sends lines this long; one that does is confused, and a
// line that never ends must not eat the memory while the time-out runs.
constexpr std::size_t max_reply_line_bytes = 65536;
// List replies and body headers are short; this bounds a panel that keeps talking.
constexpr std::size_t max_list_lines = 100000;
constexpr std::size_t max_header_lines = 64;

constexpr std::string_view error_prefix = "Error: ";

// Content-Length in decimal digits only, as a byte count that fits 32 bits.
std::uint32_t parse_length(std::string_view value)
{
    // The largest 32-bit value, 4294967295, has ten digits. Capping the text at ten keeps the
    // 64-bit sum below from wrapping; it also refuses a small number padded with zeros to eleven
    // digits.
    if (value.empty() || value.size() > 10)
        throw transfer_error("Panel body has a bad Content-Length \"" + std::string(value) + "\"");
    std::uint64_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            throw transfer_error("Panel body has a bad Content-Length \"" + std::string(value) + "\"");
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 gets through the loop and is refused here,
    // before the cast would turn it into 0.
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw transfer_error("Panel body has a bad Content-Length \"" + std::string(value) + "\"");
    return static_cast<std::uint32_t>(length);
}

struct body_header {
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
    // Separate flags, since 0 is a possible length and a possible CRC and cannot mark a missing
    // header.
    bool has_length = false;
    bool has_crc = false;
};

// Unknown names are skipped, a repeated name overwrites the earlier value, and names must match in
// case.
body_header read_body_header(Tusb_device& device)
{
    body_header header;
    for (std::size_t lines = 0;; ++lines) {
        const std::string line = read_reply_line(device);
        if (line.empty())
            break;
        // Tested after the empty line, so 64 header lines and their end pass; a 65th line with
        // text is refused.
        if (lines == max_header_lines)
            throw transfer_error("Panel body header has more than " + std::to_string(max_header_lines) + " lines");
        // A limit of two parts keeps a colon inside the value: "A: b:c" gives "A" and " b:c". A
        // line with nothing after its colon gives one part and is refused below. The parts point
        // into line, which outlives them.
        const std::vector<std::string_view> parts = split_string(line, ":", false, 2);
        if (parts.size() < 2)
            throw transfer_error("Panel body header line \"" + line + "\" has no name and value");
        const std::string_view value = trim_blanks(parts[1]);
        if (parts[0] == "Content-Length") {
            header.length = parse_length(value);
            header.has_length = true;
        } else if (parts[0] == "Content-CRC32") {
            try {
                // The signed result loses no bits: "ffffffff" is parsed as -1 and the cast
                // restores 0xffffffff.
                header.crc = static_cast<std::uint32_t>(parse_number(value, 16));
            } catch (const std::invalid_argument&) {
                throw transfer_error("Panel body has a bad Content-CRC32 \"" + std::string(value) + "\"");
            }
            header.has_crc = true;
        }
    }
    if (!header.has_length)
        throw transfer_error("Panel body has no Content-Length");
    if (!header.has_crc)
        throw transfer_error("Panel body has no Content-CRC32");
    if (header.length > max_body_bytes)
        throw transfer_error("Panel body of " + std::to_string(header.length) + " bytes is larger than the " +
                             std::to_string(max_body_bytes) + " bytes this program accepts");
    return header;
}

// The callback keeps only a reference, so progress must live as long as the callback can be
// called.
progress_callback reporter(transfer_progress& progress)
{
    return [&progress](std::uint32_t position) { progress.update_progress(position); };
}

// Puts the pipe time-out back however the wait ends.
class timeout_scope {
public:
    timeout_scope(Tusb_device& device, unsigned timeout_ms) : device(device), previous(device.usb_set_timeout(timeout_ms))
    {
    }
    ~timeout_scope() { device.usb_set_timeout(previous); }
    timeout_scope(const timeout_scope&) = delete;
    timeout_scope& operator=(const timeout_scope&) = delete;

private:
    Tusb_device& device;
    unsigned previous;
};

}  // namespace

void send_command(Tusb_device& device, std::string_view line)
{
    device << line << std::endl;
}

void send_secret_command(Tusb_device& device, std::string_view command, std::string_view secret)
{
    // Built before anything is written, so its destructor runs both on a normal return and while
    // an exception unwinds. On the normal path std::endl has flushed the line by then.
    struct line_area_wiper {
        Tusb_device& device;
        ~line_area_wiper() { device.usb_wipe_line_area(); }
    } const wiper{device};
    device << command << secret << std::endl;
}

std::string read_reply_line(Tusb_device& device)
{
    std::string line;
    std::streambuf& buffer = *device.rdbuf();
    for (;;) {
        // sbumpc yields a byte as 0..255 and eof as a value outside that range, so a 0xff byte in
        // a reply is not taken for the end.
        const auto c = buffer.sbumpc();
        if (c == std::char_traits<char>::eof())
            throw transfer_error("Panel reply ended without a line feed");
        if (c == '\n')
            return line;
        // Comes after the line feed test, so a line of exactly 65536 bytes is still returned.
        if (line.size() == max_reply_line_bytes)
            throw transfer_error("Panel reply line is longer than " + std::to_string(max_reply_line_bytes) + " bytes");
        line += static_cast<char>(c);
    }
}

std::string reply_message(std::string_view line)
{
    if (line.starts_with(error_prefix))
        line.remove_prefix(error_prefix.size());
    return std::string(line);
}

void expect_reply(Tusb_device& device, std::string_view expected)
{
    // The match is exact: "OK" followed by a carriage return or a blank fails. The line read
    // instead becomes the message, so "Error: busy" is reported as "busy".
    const std::string line = read_reply_line(device);
    if (line != expected)
        throw transfer_error(reply_message(line));
}

std::vector<std::string> read_list_reply(Tusb_device& device)
{
    std::vector<std::string> lines;
    for (;;) {
        // An empty first line gives an empty list, not an error.
        std::string line = read_reply_line(device);
        if (line.empty())
            return lines;
        if (lines.size() == max_list_lines)
            throw transfer_error("Panel list reply has more than " + std::to_string(max_list_lines) + " lines");
        lines.push_back(std::move(line));
    }
}

// A panel that answers the header with anything but "Continue" raises the error before a body byte
// is sent. The caller vouches for length and crc; neither is compared with source here.
void send_body(Tusb_device& device, byte_stream& source, std::uint32_t length, std::uint32_t crc,
               transfer_progress& progress)
{
    progress.update_progress(0);
    std::array<char, 80> header;
    // At most 52 characters with ten digits of length and eight of CRC, so the buffer holds the
    // whole text and size is the exact count to write.
    const int size = std::snprintf(header.data(), header.size(), "Content-Length: %u\nContent-CRC32: %08x\n\n",
                                   static_cast<unsigned>(length), static_cast<unsigned>(crc));
    // The two lines and the empty one leave together in one write.
    device.write(header.data(), size);
    device.flush();
    expect_reply(device, "Continue");
    device.usb_write_stream(source, length, reporter(progress), progress.progress_maximum());
    // Starts after the bytes are handed over, so the longer time-out covers this one reply.
    const timeout_scope longer_wait(device, body_ok_timeout_ms);
    expect_reply(device, "OK");
}

void receive_body(Tusb_device& device, byte_stream& destination, bool ok_first, transfer_progress& progress)
{
    progress.update_progress(0);
    if (ok_first)
        expect_reply(device, "OK");
    const body_header header = read_body_header(device);
    device.usb_read_stream(destination, header.length, reporter(progress), progress.progress_maximum());
    // The sum is taken over the stored bytes, so on a mismatch destination already holds the bad
    // body and the caller must discard it.
    const std::uint32_t crc = stream_crc32(destination).crc;
    if (crc != header.crc) {
        std::array<char, 96> text;
        std::snprintf(text.data(), text.size(), "Panel body of %u bytes has CRC-32 %08x, its header says %08x",
                      static_cast<unsigned>(header.length), static_cast<unsigned>(crc),
                      static_cast<unsigned>(header.crc));
        throw transfer_error(text.data());
    }
}

// The result is a view of the caller's characters, which must outlive it. A carriage return is not
// a blank here and stays.
std::string_view trim_blanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split_string(std::string_view text, std::string_view separator, bool keep_empty,
                                           std::size_t max_parts)
{
    std::vector<std::string_view> parts;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = std::string_view::npos;
        // One part short of the limit no search is made: end stays npos and the part below takes
        // the rest, separators included.
        if (parts.size() + 1 < max_parts)
            end = text.find(separator, position);
        const std::string_view part = text.substr(position, end == std::string_view::npos ? end : end - position);
        if (!part.empty() || keep_empty)
            parts.push_back(part);
        if (end == std::string_view::npos)
            break;
        position = end + 1;
    }
    return parts;
}

std::int32_t parse_number(std::string_view text, int base)
{
    if (base < 2 || base > 36 || text.empty())
        throw std::invalid_argument("");
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        if (digit >= base)
            throw std::invalid_argument("");
        const auto b = static_cast<std::uint64_t>(base);
        // Refuses a digit that would wrap 64 bits. In base 10, 1844674407370955161 may still take
        // a 5, reaching the maximum; a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / b)
            throw std::invalid_argument("");
        value = value * b + static_cast<std::uint64_t>(digit);
        ++digits;
    }
    // The loop stops at the first character that is neither digit nor letter. Comparing the counts
    // refuses such a tail, as in "12 ", and a lone sign fails for having no digits.
    if (digits == 0 || digits != text.size())
        throw std::invalid_argument("");
    // Negation works on unsigned bits: "-1" has value 1, ~1 + 1 sets all bits, and the low 32 of
    // them read as -1.
    const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
    return static_cast<std::int32_t>(bits);
}

}  // namespace zk46
