#pragma once

#include "util/vec.h"

#include <span>
#include <string>
#include <string_view>

namespace zk46 {

// The entries of a null-terminated array of C strings (a null array gives none).
[[nodiscard]] vec<std::string> make_string_list(const char* const* entries);
void append_string_list(vec<std::string>& list, const char* const* entries);

// What a combo box must do to show `items` while keeping the user's choice.
struct combo_refill {
    // False when the box already holds exactly these items: leave it alone.
    bool changed = false;
    // When changed: the item to select after refilling (the last one equal to
    // the box's text before), -1 for none.
    int selected = -1;
};
[[nodiscard]] combo_refill update_combo_items(std::span<const std::string> current_items,
                                              std::string_view current_text, std::span<const std::string> items);

}  // namespace zk46
