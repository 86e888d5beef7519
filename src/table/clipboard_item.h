#pragma once

#include <cstdint>
#include <vector>

namespace zk46 {

// The byte that opens every item of the table clipboard block.
enum class Eclipboard_type : std::uint8_t {
    header = 0,
    new_subrow = 1,
    text = 2,
    audio_data = 3,
    sequence = 4,
};

// One cell as it travels on the clipboard: its type and payload.
struct Tclipboard_cell {
    Eclipboard_type type = Eclipboard_type::text;
    std::vector<std::uint8_t> bytes;
};

}  // namespace zk46
