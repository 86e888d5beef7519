#pragma once

#include "comms/terminal_screen.h"

#include <array>
#include <string>
#include <string_view>

namespace zk46 {

class settings_store;

inline constexpr int term_function_keys = 12;

// The form the arrow keys are sent in.
enum Tarrow_keys : int {
    arrow_keys_ansi = 0,  // "ANSI / VT100"
    arrow_keys_adds = 1,  // "ADDS Viewpoint"
};

// The settings that keep the options; "TermKeyF" is followed by 1 to 12.
inline constexpr std::string_view term_key_prefix = "TermKeyF";
inline constexpr std::string_view term_arrow_keys_key = "TermArrowKeysADDS";
inline constexpr std::string_view term_background_key = "TermBackgroundColour";
inline constexpr std::string_view term_text_key = "TermTextColour";

// The terminal's options: function-key strings, the arrow-key form and the
// two colours. The strings may hold ¶ (Enter) and § followed by two
// hexadecimal digits (any byte); see key_string.
struct Tterminal_options {
    std::array<std::string, term_function_keys> key_strings;
    int arrow_keys = arrow_keys_ansi;
    Tterminal_colours colours;
};

// Stored values; absent ones read as their defaults (empty strings, ANSI
// arrows, black text on yellow).
[[nodiscard]] Tterminal_options load_options(const settings_store& store);
void save_options(settings_store& store, const Tterminal_options& options);

}  // namespace zk46
