#pragma once

#include "util/vec.h"

#include <cstdint>
#include <optional>
#include <span>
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

// Colours in the program's 32-bit encoding 0x00BBGGRR, already resolved (a
// system colour must be resolved to its RGB value first). Each channel is
// colour1 × (1 − weight) + colour2 × weight, truncated toward zero.
[[nodiscard]] std::uint32_t blend_colours(std::uint32_t colour1, std::uint32_t colour2, float weight);

// 0 to 15 for a hex digit of either case, -1 for any other character.
[[nodiscard]] int hex_digit_value(char c);

// A dialog's help keyword "topic|help file" (or just "topic", in the
// program's own help file).
struct help_reference {
    std::string topic;
    std::string help_file;
};
// Nothing for an empty keyword: that dialog has no help.
[[nodiscard]] std::optional<help_reference> help_reference_of(std::string_view keyword);

}  // namespace zk46
