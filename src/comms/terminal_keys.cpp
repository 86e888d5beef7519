/*
 * Turns terminal keys into the bytes to send. key_string answers arrow keys with fixed sequences;
 * for F-keys it takes the user's option string, converts the UTF-8 to code page 1252 and then
 * expands the marks. That order is required, because the marks are recognised as single bytes and
 * take two each in UTF-8.
 */
#include "comms/terminal_keys.h"

#include "comms/terminal_options.h"
#include "util/helpers.h"

#include <array>
#include <cstdint>

namespace zk46 {
namespace {

constexpr char pilcrow_1252 = static_cast<char>(182);  // ¶: the Enter key
constexpr char section_1252 = static_cast<char>(167);  // §: a byte in hexadecimal follows
constexpr char default_char_1252 = '?';

// Code page 1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> cp1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char to_1252(char32_t code_point)
{
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
        return static_cast<char>(code_point);
    for (std::size_t i = 0; i < cp1252_high.size(); ++i)
        if (cp1252_high[i] != 0 && cp1252_high[i] == code_point)
            return static_cast<char>(0x80 + i);
    return default_char_1252;
}

// The next code point of UTF-8 text; a malformed sequence gives one
// replacement per byte, which the code page shows as '?'.
char32_t next_code_point(std::string_view text, std::size_t& i)
{
    constexpr char32_t malformed = 0xFFFD;
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    // Bytes 0x80 to 0xC1 cannot start a sequence and give -1. 0xF5 and above land in the branch
    // for two more bytes, which is why the next test rejects them separately.
    int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead >= 0xF5)
        return malformed;
    // Drops the length bits of the lead byte. For ¶, C2 B6, the mask is 0x1F and leaves 2; the
    // loop then makes 2 * 64 + 0x36 = 0xB6.
    char32_t value = lead & (0x3F >> more);
    const std::size_t start = i;
    for (; more > 0; --more) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Steps back to just after the lead, so the bytes that followed are decoded on their
            // own: E2 41 gives '?' and then 'A'.
            i = start;
            return malformed;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return value;
}

}  // namespace

std::string to_code_page_1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        out += to_1252(next_code_point(utf8, i));
    return out;
}

std::string expand_key_marks(std::string text)
{
    // A § without two hexadecimal digits after it stays as it is, so a final §4 remains two bytes,
    // while §0D shrinks to one, 13.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == pilcrow_1252) {
            text[i] = '\r';
        } else if (text[i] == section_1252 && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
                   hex_digit_value(text[i + 2]) >= 0) {
            // The byte made is not looked at again: §B6 sends 182, not CR.
            text[i] = static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            text.erase(i + 1, 2);
        }
    }
    return text;
}

std::string key_string(Tterminal_key key, const Tterminal_options& options)
{
    const bool adds = options.arrow_keys == arrow_keys_adds;
    switch (key) {
    case Tterminal_key::up:
        return adds ? "\x0b" : "\x1b[A";
    case Tterminal_key::down:
        return adds ? "\x0a" : "\x1b[B";
    case Tterminal_key::right:
        return adds ? "\x0c" : "\x1b[C";
    case Tterminal_key::left:
        return adds ? "\x08" : "\x1b[D";
    case Tterminal_key::page_up:
    case Tterminal_key::page_down:
    case Tterminal_key::other:
        return {};
    default:
        break;
    }
    // F1 to F12 must stay consecutive in the enum and match key_strings: F3 gives 6 - 4 = 2. A new
    // key without a case above would index wrongly here.
    const auto index = static_cast<std::size_t>(static_cast<int>(key) - static_cast<int>(Tterminal_key::f1));
    return expand_key_marks(to_code_page_1252(options.key_strings[index]));
}

}  // namespace zk46
