#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk46 {

// 0 to 15 for a hex digit of either case, -1 for any other character.
[[nodiscard]] int hex_digit_value(char c);

// A dialog's help keyword "topic|help file" (or just "topic", in the
// program's own help file).
struct help_reference {
    std::string topic;
    std::string help_file;
};
// Nothing for an empty keyword: that dialog has no help.
[[nodiscard]] std::optional<help_reference> help_reference_of(std::string_view keyword);

}  // namespace zk46
