/*
 * Reads integers from text in two ways: one takes the number a text starts with and clamps it to
 * the 32-bit range, the other accepts a text only as a whole and refuses what does not fit.
 */
#include "util/int_text.h"

#include "util/text_case.h"

#include <charconv>
#include <climits>

namespace zk46 {

Tleading_int read_leading_int_in_full(std::string_view text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p != end && is_ascii_space(*p))
        ++p;
    Tleading_int result;
    result.stop = static_cast<std::size_t>(p - begin);

    const char* number = p;
    bool negative = false;
    if (number != end && (*number == '+' || *number == '-')) {
        negative = *number == '-';
        ++number;
    }
    // A lone sign is no number: stop stays at the sign, not after it.
    if (number == end || !is_ascii_digit(*number))
        return result;
    // The magnitude stops growing just past the 32-bit range, so a run of any
    // length stays cheap and cannot overflow.
    constexpr long long cap = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    // Digits past the cap are still consumed, so stop lands after the whole run. 99999999999 stops
    // growing at 9999999999 and is cut to 2147483648, which becomes INT_MAX, or INT_MIN when
    // negative.
    for (; number != end && is_ascii_digit(*number); ++number)
        if (magnitude < cap)
            magnitude = magnitude * 10 + (*number - '0');
    if (magnitude > cap)
        magnitude = cap;
    const long long value = negative ? -magnitude : magnitude;
    result.value = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    result.stop = static_cast<std::size_t>(number - begin);
    result.has_digits = true;
    return result;
}

std::optional<int> whole_text_to_int(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && is_ascii_space(text[pos]))
        ++pos;
    // from_chars takes a minus but no plus, so the plus is skipped here; the digit test refuses
    // +-5.
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
        if (pos >= text.size() || !is_ascii_digit(text[pos]))
            return std::nullopt;
    }
    int value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    if (first == last)
        return std::nullopt;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

}  // namespace zk46
