#pragma once

#include <string>
#include <string_view>

namespace zk46 {

// Real numbers as text, always with '.' as the decimal separator whatever the
// user's locale: the shortest text that reads back as the same value.
std::string real_to_text(double value);
// The whole text must be a number; false (value untouched) otherwise.
[[nodiscard]] bool text_to_real(std::string_view text, double& value);

}  // namespace zk46
