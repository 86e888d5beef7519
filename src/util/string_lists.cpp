/*
 * Builds string lists from null-terminated arrays and works out whether a combo box needs
 * refilling and which item to select then.
 */
#include "util/string_lists.h"

#include <algorithm>

namespace zk46 {

vec<std::string> make_string_list(const char* const* entries)
{
    vec<std::string> list;
    append_string_list(list, entries);
    return list;
}

void append_string_list(vec<std::string>& list, const char* const* entries)
{
    if (!entries)
        return;
    for (; *entries; ++entries)
        list.emplace_back(*entries);
}

combo_refill update_combo_items(std::span<const std::string> current_items, std::string_view current_text,
                                std::span<const std::string> items)
{
    combo_refill refill;
    // Order and count matter as well as the texts. When nothing changed, selected stays -1 even if
    // current_text is among the items.
    refill.changed = !std::equal(current_items.begin(), current_items.end(), items.begin(), items.end());
    if (!refill.changed)
        return refill;
    // No early exit, so the last match wins: "a" in {"a", "b", "a"} selects 2.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == current_text)
            refill.selected = static_cast<int>(i);
    }
    return refill;
}

}  // namespace zk46
