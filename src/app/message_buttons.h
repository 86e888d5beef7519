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
// A lone button informs, or with the error or warning icon says so in the
// caption; more buttons ask.
[[nodiscard]] Tmessage_buttons message_buttons(std::string_view buttons, int focus_index, int cancel_index,
                                               int icon = 0);

// Where a message dialog's buttons stand: side by side in rows centred in the
// dialog, a row wrapping before it would pass max_width. x and y are the
// buttons' left and top from the first row's top; width is the dialog's.
struct Tmessage_button_places {
    std::vector<int> x;
    std::vector<int> y;
    int width = 0;
    int height = 0;  // from the first row's top to the last row's bottom
};

[[nodiscard]] Tmessage_button_places place_message_buttons(const std::vector<int>& widths, int button_height,
                                                           int min_width, int max_width);

}  // namespace zk46
