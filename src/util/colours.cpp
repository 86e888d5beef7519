/*
 * Mixes two colours byte by byte at shifts 0, 8 and 16, leaving the top byte 0; channels 0 and 255
 * at weight 0.5 give 127.5, cut to 127.
 */
#include "util/colours.h"

#include <algorithm>
#include <cmath>

namespace zk46 {

std::uint32_t blend_colours(std::uint32_t colour1, std::uint32_t colour2, float weight)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto a = static_cast<float>((colour1 >> shift) & 0xFF);
        const auto b = static_cast<float>((colour2 >> shift) & 0xFF);
        // A weight outside 0..1 would leave the channel's range.
        const float mixed = std::clamp(std::trunc(a * (1.0f - weight) + b * weight), 0.0f, 255.0f);
        result |= static_cast<std::uint32_t>(mixed) << shift;
    }
    return result;
}

}  // namespace zk46
