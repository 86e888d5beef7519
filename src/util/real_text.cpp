#include "util/real_text.h"

#include <charconv>

namespace zk46 {

// The shortest form of a double takes at most 24 characters, so the buffer cannot overflow.
std::string real_to_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool text_to_real(std::string_view text, double& value)
{
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    // "1.5x" stops at the x and fails, as do blanks, a leading '+' and values out of range.
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

}  // namespace zk46
