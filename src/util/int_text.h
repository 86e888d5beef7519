#pragma once

#include "util/text_case.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk46 {

// Integers in the texts of cells, lists and typed values. Every reader
// saturates or refuses instead of wrapping: a panel value typed as
// 99999999999 must never become some other number.

struct Tleading_int {
    int value = 0;
    // Index of the first character that is not part of the number. Without
    // digits it is the first character after the leading blanks.
    std::size_t stop = 0;
    bool has_digits = false;
};

// read_leading_int for any text.
[[nodiscard]] Tleading_int read_leading_int_in_full(std::string_view text);

// Reads like the C library's atoi: leading blanks, an optional sign, then
// decimal digits up to the first other character. Values beyond the 32-bit
// range become INT_MAX or INT_MIN.
[[nodiscard]] inline Tleading_int read_leading_int(std::string_view text)
{
    // Inline for most texts, a few digits and nothing else (every number
    // typed or stored in a cell): nine digits cannot pass the 32-bit range.
    if (!text.empty() && text.size() <= 9) {
        int value = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size())
            return {value, i, true};
    }
    return read_leading_int_in_full(text);
}

// A text of one to nine digits and nothing else, as most list cells and
// items are, read as its number; nothing for any other text.
inline std::optional<int> plain_number(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int number = 0;
    for (const char c : text) {
        if (!is_ascii_digit(c))
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The digits starting at pos, which is moved past them; INT_MAX for a run too
// long for 32 bits, still read as one number. 0 when there is no digit at pos.
// Inline: every number of every list item passes here.
inline int read_digit_run(std::string_view text, std::size_t& pos)
{
    // The value stops growing past the 32-bit range, so a run of any length stays cheap.
    long long n = 0;
    while (pos < text.size() && is_ascii_digit(text[pos])) {
        if (n <= INT_MAX)
            n = n * 10 + (text[pos] - '0');
        ++pos;
    }
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The whole text as a signed 32-bit integer (leading blanks and a sign
// allowed); nothing for any other text or a value out of range.
[[nodiscard]] std::optional<int> whole_text_to_int(std::string_view text);

// Inline: cells are turned into text for every cell shown, copied or saved.
inline void append_int(std::string& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

[[nodiscard]] inline std::string int_to_text(long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace zk46
