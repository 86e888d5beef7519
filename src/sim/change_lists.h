#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk46 {

namespace script {
class ScriptError;
}

// The label of point i of a state vector: the number itself with fewer than
// two points per card, else "card.point" (with 16 per card, 17 is "2.1").
[[nodiscard]] std::string format_point_label(int points_per_card, int i);

// The points that turned on and off since previous: runs of three or more
// as "first-last", entries joined by ", ", each text prefixed "s " when it
// holds more than one point, " " when it holds one, and empty when none.
// previous becomes a copy of current. Both have the same size.
void list_bit_changes(const std::vector<bool>& current, std::vector<bool>& previous, std::string& on_text,
                      std::string& off_text, int points_per_card);

// What the run window shows of a script error that stopped a run: "Out of
// range access" for an index error of a vector or table the run wrapped,
// else the message alone. Never throws.
[[nodiscard]] std::string script_error_text(const script::ScriptError& error) noexcept;

// A design size in pixels at 96 per inch, at the screen's pixels per inch,
// rounded to the nearest.
[[nodiscard]] int scale_by_ppi(int size, int pixels_per_inch);

}  // namespace zk46
