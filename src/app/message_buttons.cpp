#include "app/message_buttons.h"

#include "util/program.h"
#include "util/helpers.h"

namespace zk46 {

Tmessage_buttons message_buttons(std::string_view buttons, int focus_index, int cancel_index)
{
    Tmessage_buttons result;
    std::string_view rest = buttons;
    while (!rest.empty() && static_cast<int>(result.captions.size()) < max_message_buttons) {
        const std::size_t bar = rest.find('|');
        std::string_view caption = rest.substr(0, bar);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        const bool disabled = !caption.empty() && caption.front() == '!';
        if (disabled)
            caption.remove_prefix(1);
        result.captions.emplace_back(caption);
        result.disabled.push_back(disabled);
    }
    assign_unique_accelerators(result.captions);

    const int count = static_cast<int>(result.captions.size());
    int focus = focus_index;
    for (int i = 0; i < count; ++i) {
        if (result.disabled[static_cast<std::size_t>(i)] && i == focus)
            ++focus;
    }
    result.focus = focus >= 0 && focus < count ? focus : -1;
    if (cancel_index >= 0 && cancel_index < count)
        result.escape = cancel_index;
    else if (cancel_index == -1 && count > 0)
        result.escape = count - 1;
    result.window_caption = std::string(program_name) + (count == 1 ? " Information" : " Question");
    return result;
}

}  // namespace zk46
