/*
 * Works out what a message dialog shows and where its buttons stand, without touching a widget.
 * message_buttons() splits the button text and settles focus, Escape and window caption;
 * place_message_buttons() takes finished widths and wraps them into centred rows. The caller
 * measures the captions in between, as their widths depend on its font.
 */
#include "app/message_buttons.h"

#include "platform/ui.h"
#include "util/accelerators.h"
#include "util/program.h"

#include <algorithm>
#include <utility>

namespace zk46 {

Tmessage_buttons message_buttons(std::string_view buttons, int focus_index, int cancel_index, int icon)
{
    Tmessage_buttons result;
    std::string_view rest = buttons;
    while (!rest.empty() && static_cast<int>(result.captions.size()) < max_message_buttons) {
        const std::size_t bar = rest.find('|');
        std::string_view caption = rest.substr(0, bar);
        // A bar at the very end leaves rest empty and adds no button, while two bars in a row give
        // one with an empty caption. "Yes|!No" gives "Yes" and a disabled "No".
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
    // One upward pass is enough, because a focus moved to i + 1 is tested on the next turn: with
    // "!A|!B|C" and focus 0 it ends at 2. It does not wrap round, so running past the last button
    // gives -1.
    for (int i = 0; i < count; ++i) {
        if (result.disabled[static_cast<std::size_t>(i)] && i == focus)
            ++focus;
    }
    result.focus = focus >= 0 && focus < count ? focus : -1;
    if (cancel_index >= 0 && cancel_index < count)
        result.escape = cancel_index;
    else if (cancel_index == -1 && count > 0)
        result.escape = count - 1;
    const char* kind = " Question";
    if (count == 1)
        kind = icon == icon_error ? " Error" : icon == icon_warning ? " Warning" : " Information";
    result.window_caption = std::string(program_name) + kind;
    return result;
}

Tmessage_button_places place_message_buttons(const std::vector<int>& widths, int button_height, int min_width,
                                             int max_width)
{
    constexpr int gap = 8;
    constexpr int margin = 10;
    constexpr int row_gap = 10;
    Tmessage_button_places places;
    places.x.resize(widths.size());
    places.y.resize(widths.size());
    // Rows first, as many buttons to a row as fit; then each row centred.
    std::vector<std::pair<std::size_t, int>> rows;  // first button, row width
    int row_width = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int added = row_width == 0 ? widths[i] : row_width + gap + widths[i];
        // An empty row takes a button of any width, so one wider than max_width stands alone and
        // widens the dialog. Widths of 200, 200 and 200 with max_width 600 break before the third:
        // 616 + 20 is too much.
        if (row_width > 0 && added + 2 * margin > max_width) {
            rows.back().second = row_width;
            row_width = widths[i];
            rows.emplace_back(i, 0);
        } else {
            if (row_width == 0)
                rows.emplace_back(i, 0);
            row_width = added;
        }
    }
    // A row's width is stored when the next row starts, so the last one is still open here.
    if (!rows.empty())
        rows.back().second = row_width;
    places.width = min_width;
    for (const auto& row : rows)
        places.width = std::max(places.width, row.second + 2 * margin);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t end = r + 1 < rows.size() ? rows[r + 1].first : widths.size();
        // With rows of 408 and 200 in a dialog 428 wide, they start at x 10 and 114.
        int x = (places.width - rows[r].second) / 2;
        for (std::size_t i = rows[r].first; i < end; ++i) {
            places.x[i] = x;
            places.y[i] = static_cast<int>(r) * (button_height + row_gap);
            x += widths[i] + gap;
        }
    }
    places.height = rows.empty() ? 0 : static_cast<int>(rows.size()) * (button_height + row_gap) - row_gap;
    return places;
}

}  // namespace zk46
