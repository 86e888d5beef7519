#pragma once

#include "util/int_text.h"
#include "util/text_case.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// One item of a list cell, such as 12, B3 or 3.2: letters and the numbers of
// its parts in reading order.
struct Tcell_item {
    std::string prefix;
    std::vector<int> numbers;
    std::string text;

    // Neither letters nor numbers; the text is not looked at.
    [[nodiscard]] bool is_blank() const { return prefix.empty() && numbers.empty(); }
};

// An item read where it stands, as a Tcell_item is read, for code that
// weighs every item of a large table and keeps none: its texts are views of
// the text read, and only its first few numbers are kept.
struct Tcell_item_view {
    static constexpr int kept_numbers = 4;

    std::string_view text;
    std::string_view prefix;
    std::array<int, kept_numbers> numbers{};
    // Every number read, kept or not.
    int count = 0;

    [[nodiscard]] bool is_blank() const { return prefix.empty() && count == 0; }
    // True when every number read is kept.
    [[nodiscard]] bool is_whole() const { return count <= kept_numbers; }
    [[nodiscard]] std::span<const int> kept() const
    {
        return {numbers.data(), static_cast<std::size_t>(std::min(count, kept_numbers))};
    }
};

// How many parts a sub-point may have.
struct Tpart_range {
    int fewest = 2;
    int most = 2;
};

// Whether c separates the parts of a sub-point: a loop, not a library
// search, as it is asked after every number of every item.
inline bool separates(std::string_view separators, char c)
{
    for (const char s : separators)
        if (s == c)
            return true;
    return false;
}

// The next token of a list cell's text, starting at pos: blanks before it are
// skipped and the blank or comma that ends it is consumed, together with a
// comma that only follows blanks ("1 , 2" has two tokens; "1,,2" has an empty
// one between). False when nothing but blanks remains. In line: the checks
// ask it for every item of every list.
inline bool next_list_token(std::string_view text, std::size_t& pos, std::string_view& token)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos >= text.size())
        return false;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != ',')
        ++pos;
    token = text.substr(start, pos - start);
    if (pos >= text.size())
        return true;
    if (text[pos] == ',') {
        ++pos;
        return true;
    }
    // "3 , 4" separates two items, as "3, 4" does.
    std::size_t after = pos;
    while (after < text.size() && text[after] == ' ')
        ++after;
    pos = (after < text.size() && text[after] == ',') ? after + 1 : pos + 1;
    return true;
}

// Reads an item: blanks, letters, numbers each followed by at most one
// separator, and letters after them (as in 12B) when none came before.
// Calls number (n) for each number, read_digit_run's value; returns the
// letters. A walk of pointers: the checks read every item of large tables.
template <class Number>
[[gnu::always_inline]] inline std::string_view read_item_parts(std::string_view text, std::string_view separators,
                                                               Number number)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && *at == ' ')
        ++at;
    const auto read_letters = [&at, end] {
        const char* const start = at;
        while (at != end && is_ascii_letter(*at))
            ++at;
        return std::string_view(start, static_cast<std::size_t>(at - start));
    };
    std::string_view prefix = read_letters();
    while (at != end && is_ascii_digit(*at)) {
        // As read_digit_run: the value stops growing past the 32-bit range.
        long long n = 0;
        do {
            if (n <= INT_MAX)
                n = n * 10 + (*at - '0');
            ++at;
        } while (at != end && is_ascii_digit(*at));
        number(n > INT_MAX ? INT_MAX : static_cast<int>(n));
        if (at != end && separates(separators, *at))
            ++at;
    }
    if (prefix.empty())
        prefix = read_letters();
    return prefix;
}

// An item read where it stands (Tbase_table::read_list_item), in line for
// the checks that read every item of a large table.
inline Tcell_item_view read_item_view(std::string_view text, std::string_view separators)
{
    Tcell_item_view item;
    item.text = text;
    item.prefix = read_item_parts(text, separators, [&item](int n) {
        if (item.count < Tcell_item_view::kept_numbers)
            item.numbers[static_cast<std::size_t>(item.count)] = n;
        ++item.count;
    });
    return item;
}

// Reads a list cell's tokens, as next_list_token separates them, while each
// is a plain number (one to nine digits), handing each number to take in
// order: most lists are of plain numbers, and these are read without the
// token reader. Answers where the first other token starts, for
// next_list_token to read on from; the text's end when there is none.
template <class Take>
std::size_t read_plain_list_numbers(std::string_view text, Take&& take)
{
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (true) {
        while (pos < size && text[pos] == ' ')
            ++pos;
        if (pos >= size)
            return size;
        const std::size_t start = pos;
        int number = 0;
        while (pos < size && pos - start < 9 && static_cast<unsigned>(text[pos] - '0') <= 9)
            number = number * 10 + (text[pos++] - '0');
        // Anything else ends the token here: a tenth digit, letters, a separator of parts.
        if (pos == start || (pos < size && text[pos] != ' ' && text[pos] != ','))
            return start;
        take(number);
        if (pos >= size)
            return size;
        if (text[pos] == ',') {
            ++pos;
            continue;
        }
        std::size_t after = pos;
        while (after < size && text[after] == ' ')
            ++after;
        pos = after < size && text[after] == ',' ? after + 1 : pos + 1;
    }
}

}  // namespace zk46
