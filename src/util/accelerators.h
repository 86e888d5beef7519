#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The caption without its first '&' ("Save && Exit" gives "Save & Exit").
[[nodiscard]] std::string strip_accelerator(std::string_view caption);

// Where the caption's accelerator mark is: its first '&' that is not part of
// an "&&" (which shows one '&'); npos when it has none.
[[nodiscard]] std::size_t accelerator_mark(std::string_view caption);

// Gives as many captions as possible an accelerator that no other caption of
// the list uses: captions that have an accelerator mark keep it, unless an
// earlier caption has the same; then each other caption
// takes its first character, else the first free one after it. Only ASCII
// letters and digits are taken (compared without case), so a UTF-8 character
// is never split and a blank is never underlined.
void assign_unique_accelerators(std::vector<std::string>& captions);

}  // namespace zk46
