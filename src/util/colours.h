#pragma once

#include <cstdint>

namespace zk46 {

// Colours in the program's 32-bit encoding 0x00BBGGRR, already resolved (a
// system colour must be resolved to its RGB value first). Each channel is
// colour1 × (1 − weight) + colour2 × weight, truncated toward zero.
[[nodiscard]] std::uint32_t blend_colours(std::uint32_t colour1, std::uint32_t colour2, float weight);

}  // namespace zk46
