/*
 * Reads single hex digits and splits dialog help keywords.
 */
#include "util/helpers.h"

namespace zk46 {

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<help_reference> help_reference_of(std::string_view keyword)
{
    if (keyword.empty())
        return std::nullopt;
    // Only the first bar splits: a|b|c gives topic a and help file b|c, and no bar leaves the help
    // file empty.
    const std::size_t bar = keyword.find('|');
    if (bar == std::string_view::npos)
        return help_reference{std::string(keyword), ""};
    return help_reference{std::string(keyword.substr(0, bar)), std::string(keyword.substr(bar + 1))};
}

}  // namespace zk46
