/*
 * Compares texts without regard to case, by two separate rules. The begins_with_letter functions
 * decode UTF-8 and fold through ICU, while the other comparisons fold ASCII letters byte by byte.
 */
#include "util/text_case.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace zk46 {

bool begins_with_letter(std::string_view text, char32_t letter)
{
    return begins_with_letters(text, std::u32string_view(&letter, 1));
}

bool begins_with_letters(std::string_view text, std::u32string_view letters)
{
    if (letters.empty())
        return false;
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::int32_t at = 0;
    for (const char32_t letter : letters) {
        if (at >= length)
            return false;
        UChar32 next = 0;
        U8_NEXT(text.data(), at, length, next);
        // U8_NEXT gives a negative value for malformed UTF-8, which matches no letter. Both sides
        // are upper-cased, so it does not matter which case was typed.
        if (next < 0 || u_toupper(next) != u_toupper(static_cast<UChar32>(letter)))
            return false;
    }
    return true;
}

int compare_ignoring_case(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(ascii_upper(a[i]));
        const auto cb = static_cast<unsigned char>(ascii_upper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // All shared bytes are equal, so the shorter text sorts first: "ab" comes before "ABC".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool begins_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace zk46
