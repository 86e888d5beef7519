#pragma once

#include <cstddef>
#include <string_view>

namespace zk46 {

// Letter case and character classes of names, keys and typed values. Folding
// is ASCII only, the same on every machine and locale: names of tables,
// columns, profiles and choices are compared through these helpers and
// nothing else, so one rule holds everywhere.

constexpr char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_ascii_alnum(char c)
{
    return is_ascii_letter(c) || is_ascii_digit(c);
}

// Blanks as the C library's reader of numbers skips them.
constexpr bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Byte length of the UTF-8 character that starts with this byte (1 for a
// stray continuation byte, so a scan always moves on).
constexpr std::size_t utf8_char_length(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// Inline: keys, choices and column names are matched this way for every
// cell read, and most comparisons end at the lengths.
[[nodiscard]] constexpr bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}
// The two texts are the same, byte for byte, compared in line: for short
// names matched on hot paths, where a library call costs more than the bytes.
[[nodiscard]] constexpr bool same_bytes(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
// True when text begins with prefix, ASCII letters compared without case.
[[nodiscard]] bool begins_ignoring_case(std::string_view text, std::string_view prefix);

// Whether a UTF-8 text begins with the letter in either case, by Unicode's
// simple case mapping: a key typed on a list of choices picks one by its
// first letter, in any language.
[[nodiscard]] bool begins_with_letter(std::string_view text, char32_t letter);
// The same for the letters typed one after another: each in either case.
[[nodiscard]] bool begins_with_letters(std::string_view text, std::u32string_view letters);

// Negative, zero or positive as a sorts before, with or after b once both are
// upper-cased; bytes compare as unsigned.
[[nodiscard]] int compare_ignoring_case(std::string_view a, std::string_view b);

}  // namespace zk46
