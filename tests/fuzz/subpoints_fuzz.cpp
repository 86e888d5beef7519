// Sub-points ("B12.3"): an item parsed from text, checked against the limits
// the first bytes give, and numbered through the column and back. A valid
// item numbers to itself.

#include "support/test_table.h"
#include "table/base_table.h"
#include "table/cell_item.h"
#include "table/column_def.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The one column, a list of references, that the calls below address as column 0.
constexpr zk46::column_def point_columns[] = {
    {.name = "Inputs", .type = zk46::ft_string, .flags = zk46::cf_list | zk46::cf_reference},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zk46;
    // One choice byte and room for three limits; the text starts at byte 4 even when fewer limits
    // are used.
    constexpr std::size_t setup_bytes = 4;
    if (size < setup_bytes)
        return 0;
    test::test_table table("Inputs", point_columns, 1);
    std::vector<int> limits;
    // The low two bits give 0 to 3 limits, so i stays within the setup bytes. Bytes 02 05 FF 00
    // give the limits 5 and 0x7FFFFFFF, the largest int.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(data[0] & 3); ++i)
        limits.push_back(data[i] == 0xFF ? 0x7FFFFFFF : data[i]);
    table.subpoint_limits = limits;
    table.letters_after_numbers = data[0] & 4;
    const std::string_view text(reinterpret_cast<const char*>(data) + setup_bytes, size - setup_bytes);

    const Tcell_item item = table.parse_list_item(0, text);
    (void)table.format_list_item(0, item);
    std::string error;
    const bool valid = table.is_subpoint_valid(0, item, &error);
    // The verdict must not depend on whether a message is asked for, and a message must come
    // exactly when the item is refused.
    if (valid != table.is_subpoint_valid(0, item, nullptr) || valid != error.empty())
        std::abort();
    const std::optional<long long> number = table.subpoint_to_number(0, item);
    if (!valid || !number || *number < 1)
        return 0;
    // The prefix and the count of numbers come from the item, so only the numbers themselves are
    // compared.
    const std::optional<Tcell_item> back =
        table.number_to_subpoint(0, item.prefix, static_cast<int>(item.numbers.size()), *number);
    if (!back || back->numbers != item.numbers)
        std::abort();
    return 0;
}
