#include "table/heading_font.h"

#include <algorithm>

namespace zk46 {

namespace {

template <typename Visit>
void for_each_word(std::string_view text, Visit visit)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \r\n", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        pos = end;
    }
}

int widest_word(Tcanvas& canvas, std::string_view text)
{
    int widest = 0;
    for_each_word(text, [&](std::string_view word) { widest = std::max(widest, canvas.text_extent(word).width); });
    return widest;
}

// Whether every word stays on one line at the width, as the canvas's own
// word wrap lays the heading out. Its rounded width says too little: the
// wrap works on unrounded advances, and counts a glyph's overhang at the end
// of a line but not before a blank, so each word is laid out with the blank
// that follows it in the heading.
bool words_fit(Tcanvas& canvas, std::string_view text, int width)
{
    const Trect room{0, 0, width, 0};
    constexpr unsigned measure = dt_no_prefix | dt_calc_rect;
    bool fit = true;
    for_each_word(text, [&](std::string_view word) {
        const std::size_t end = static_cast<std::size_t>(word.data() - text.data()) + word.size();
        if (end < text.size() && text[end] == ' ')
            word = text.substr(static_cast<std::size_t>(word.data() - text.data()), word.size() + 1);
        fit = fit && canvas.draw_text(room, word, measure | dt_word_break, clr_black) <=
                         canvas.draw_text(room, word, measure | dt_single_line, clr_black);
    });
    return fit;
}

}  // namespace

Tfont_spec heading_font(Tcanvas& canvas, std::string_view heading, int width)
{
    const Tfont_spec original = canvas.font();
    if (width <= 0 || words_fit(canvas, heading, width))
        return original;
    const int widest = widest_word(canvas, heading);
    if (widest <= 0)
        return original;
    Tfont_spec fitted = original;
    // The font's size, whichever way it is given.
    int& size = fitted.point_size != 0 ? fitted.point_size : fitted.height;
    const int full = size;
    if (full <= 1)
        return original;
    const int least = std::max(1, (full * heading_least_percent + 99) / 100);
    // Text width grows with the size in steps, not in proportion: start from
    // the proportion, then take the largest size whose words fit, or the
    // least when none does.
    const auto fits_at = [&](int candidate) {
        size = candidate;
        canvas.set_font(fitted);
        return words_fit(canvas, heading, width);
    };
    int chosen = std::clamp(static_cast<int>(static_cast<long long>(full) * width / widest), least, full - 1);
    if (fits_at(chosen)) {
        while (chosen + 1 < full && fits_at(chosen + 1))
            ++chosen;
    } else {
        while (chosen > least && !fits_at(--chosen)) {
        }
        // Where a word breaks even so, a smaller font buys nothing.
        if (!fits_at(chosen))
            chosen = full;
    }
    size = chosen;
    canvas.set_font(original);
    return fitted;
}

int heading_text_height(Tcanvas& canvas, std::string_view heading, int width)
{
    const Tfont_spec original = canvas.font();
    const Tfont_spec fitted = heading_font(canvas, heading, width);
    canvas.set_font(fitted);
    const int height = canvas.draw_text(Trect{0, 0, std::max(width, 1), 0}, heading,
                                        dt_word_break | dt_no_prefix | dt_calc_rect, clr_black);
    canvas.set_font(original);
    return height;
}

}  // namespace zk46
