#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zk46 {

// The key a table or column is filed under, made from its name: letters and
// digits only, each word capitalised, anything from "(" on left out
// ("Duration (mm:ss)" gives "Duration", "S/B Amp" gives "SBAmp").
[[nodiscard]] std::string make_key(std::string_view name);

// Index of the first text equal to text without regard to case; -1 when none.
[[nodiscard]] int find_text_index(std::string_view text, std::span<const std::string> texts);

}  // namespace zk46
