// The number list scanner of list cells ("1, 3-5, 7"). The first byte
// chooses whether ranges are allowed and the bounds; every number it hands
// out lies within them.

#include "table/number_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    if (size < 1)
        return 0;
    const bool ranges = data[0] & 1;
    const int min = (data[0] >> 1) & 3;
    // A max below 1 sets no upper bound.
    const int max = (data[0] >> 3) * 20;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<Tlist_number> numbers;
    const Tlist_fault fault = scan_json_number_list(text, ranges, min, max, &numbers);
    if (scan_json_number_list(text, ranges, min, max, nullptr) != fault)
        std::abort();
    if (writer_refuses(fault))
        return 0;
    for (const Tlist_number& n : numbers) {
        if (n.first < min || (max >= 1 && n.last > max) || (n.is_range && (!ranges || n.last < n.first)))
            std::abort();
    }
    return 0;
}
