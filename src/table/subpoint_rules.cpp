/*
 * Decides whether a prefix with its part numbers is allowed in a column. ask_kind collects the
 * table's answers for one prefix, and they are kept, so that checking many cells asks the table
 * once per prefix. The empty prefix is asked at construction, the others when accepts first meets
 * them.
 */
#include "table/subpoint_rules.h"

#include "table/base_table.h"
#include "util/text_case.h"

#include <algorithm>
#include <climits>

namespace zk46 {

// ask_kind reads the members table and col, so both must be declared before plain.
Tsubpoint_rules::Tsubpoint_rules(Tbase_table& table, int col)
    : table(&table), col(col), separator_chars(table.get_subpoint_separators(col)), plain(ask_kind({}))
{
    if (!plain.taken || plain.parts.fewest > 1 || plain.parts.most < 1)
        return;
    // A limit per part, the last bounding the last part; none bounds nothing.
    const std::span<const int> limits = plain.limits[1];
    plain_most = limits.empty() ? INT_MAX : limits.back();
}

Tsubpoint_rules::Tkind Tsubpoint_rules::ask_kind(std::string_view prefix)
{
    Tkind kind;
    kind.taken = table->is_subpoint_prefix_valid(col, prefix);
    if (!kind.taken)
        return kind;
    kind.parts = table->get_subpoint_part_range(col, prefix);
    // Zero parts have nothing to bound, so the queries start at one part.
    for (int parts = std::max(kind.parts.fewest, 1); parts <= std::min(kind.parts.most, max_parts); ++parts)
        kind.limits[static_cast<std::size_t>(parts)] = table->get_subpoint_limits(col, prefix, parts);
    return kind;
}

bool Tsubpoint_rules::accepts(std::string_view prefix, std::span<const int> numbers)
{
    const Tkind* kind = &plain;
    if (!prefix.empty()) {
        auto found = std::find_if(prefixed.begin(), prefixed.end(),
                                  [prefix](const auto& entry) { return same_bytes(entry.first, prefix); });
        if (found == prefixed.end()) {
            prefixed.emplace_back(std::string(prefix), ask_kind(prefix));
            found = prefixed.end() - 1;
        }
        kind = &found->second;
    }
    const int parts = static_cast<int>(numbers.size());
    // Must come before the lookup below, which uses parts as an index.
    if (!kind->taken || parts > max_parts || parts < kind->parts.fewest || parts > kind->parts.most)
        return false;
    const std::span<const int> limits = kind->limits[static_cast<std::size_t>(parts)];
    // Limits line up from the right: with limits {5, 4}, three parts have offset -1, so the first
    // is unbounded and the others go up to 5 and 4.
    const int offset = static_cast<int>(limits.size()) - parts;
    for (int i = 0; i < parts; ++i) {
        const int number = numbers[static_cast<std::size_t>(i)];
        // Leading parts beyond the column's limits are bounded by nothing.
        const int limit_index = i + offset;
        if (number < 1 || (limit_index >= 0 && number > limits[static_cast<std::size_t>(limit_index)]))
            return false;
    }
    return true;
}

}  // namespace zk46
