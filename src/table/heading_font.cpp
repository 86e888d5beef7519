#include "table/heading_font.h"

#include <algorithm>

namespace zk46 {

namespace {

int widest_word(Tcanvas& canvas, std::string_view text)
{
    int widest = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(" \r\n", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(" \r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        widest = std::max(widest, canvas.text_extent(text.substr(start, end - start)).width);
        pos = end;
    }
    return widest;
}

}  // namespace

Tfont_spec heading_font(Tcanvas& canvas, std::string_view heading, int width)
{
    const Tfont_spec original = canvas.font();
    const int widest = widest_word(canvas, heading);
    if (widest <= width || width <= 0 || widest <= 0)
        return original;
    Tfont_spec fitted = original;
    // The font's size, whichever way it is given.
    int& size = fitted.point_size != 0 ? fitted.point_size : fitted.height;
    const int full = size;
    if (full <= 1)
        return original;
    const int least = std::max(1, full * 2 / 3);
    // Text width grows with the size in steps: start from the proportion and
    // step down until the widest word fits.
    size = std::clamp(static_cast<int>(static_cast<long long>(full) * width / widest), least, full);
    while (true) {
        canvas.set_font(fitted);
        if (size <= least || widest_word(canvas, heading) <= width)
            break;
        --size;
    }
    canvas.set_font(original);
    return fitted;
}

}  // namespace zk46
