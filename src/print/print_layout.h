#pragma once

namespace zk46 {

// How a table's columns fit the page: the per-mille scale of their widths,
// whether the page is turned to landscape, and the cells' point size.
struct Tprint_fit {
    int scale = 1000;
    bool turned = false;
    int cell_font_size = 8;
    bool operator==(const Tprint_fit&) const = default;
};

// A stretching table is scaled to the page width (narrower ones grow, wider
// ones shrink); one that would shrink on a portrait page is turned and scaled
// to the page's height instead when it may be. Cells print at 7 points while
// the table is shrunk.
[[nodiscard]] constexpr Tprint_fit fit_table_to_page(int total_width, int usable_width, int usable_height,
                                                     bool stretch, bool scale_to_fit)
{
    Tprint_fit fit;
    if (total_width <= 0)
        return fit;
    if (stretch)
        fit.scale = static_cast<int>(static_cast<long long>(usable_width) * 1000 / total_width);
    if (usable_height > usable_width && fit.scale < 1000 && scale_to_fit) {
        fit.turned = true;
        fit.scale = static_cast<int>(static_cast<long long>(usable_height) * 1000 / total_width);
    }
    if (fit.scale < 1000)
        fit.cell_font_size = 7;
    return fit;
}

// A table that prints each section whole across the page (the phasing
// matrix's window of zones): the page turns to landscape when the table is
// wider than the portrait page, and the table shrinks to the page's width
// when it is wider still.
[[nodiscard]] constexpr Tprint_fit fit_whole_width_to_page(int total_width, int usable_width, int usable_height)
{
    Tprint_fit fit;
    if (total_width <= usable_width)
        return fit;
    int width = usable_width;
    if (usable_height > usable_width) {
        fit.turned = true;
        width = usable_height;
    }
    if (total_width > width) {
        fit.scale = static_cast<int>(static_cast<long long>(width) * 1000 / total_width);
        fit.cell_font_size = 7;
    }
    return fit;
}

// A printed column width at a scale.
[[nodiscard]] constexpr int scaled_width(int width, int scale)
{
    return static_cast<int>(static_cast<long long>(width) * scale / 1000);
}

// Whether a row of lines starting at y goes to a new page: only when it does
// not fit and starts in the lower half; a row starting higher is split.
[[nodiscard]] constexpr bool row_breaks_page(int y, int lines, int line_height, int layout_height)
{
    return y > layout_height / 2 && y + lines * line_height > layout_height;
}

// Whether a table, form or text that ends at y leaves too little room for
// the next one on the page.
[[nodiscard]] constexpr bool page_nearly_full(int y, int room, int layout_height)
{
    return y + room > layout_height;
}

}  // namespace zk46
