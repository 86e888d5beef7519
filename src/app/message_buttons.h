#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

inline constexpr int max_message_buttons = 20;

// What a message dialog shows, worked out from its '|'-separated button text.
struct Tmessage_buttons {
    std::vector<std::string> captions;  // with unique accelerators
    std::vector<bool> disabled;
    int focus = -1;   // -1: no button is focused explicitly
    int escape = -1;  // the button Escape presses; -1: Escape does nothing
    std::string window_caption;
};

// Up to 20 captions ("!" in front shows one disabled); a disabled focus
// button passes the focus on to the next; cancel_index -1 is the last button.
[[nodiscard]] Tmessage_buttons message_buttons(std::string_view buttons, int focus_index, int cancel_index);

}  // namespace zk46
