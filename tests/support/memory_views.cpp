/*
 * Does the work of the memory views that takes more than one member access: the grid's pixel sizes
 * and the window's tabs. The row and column counts set the length of the height and width lists,
 * which the size accessors and the corner sums then index.
 */
#include "support/memory_views.h"

namespace zk46::test {

namespace {
constexpr int default_width = 64;
}

void memory_grid::set_row_count(int count)
{
    rows = count;
    // Only added rows get the default height; rows that remain keep theirs. A negative count is
    // stored as given but empties the list.
    heights.resize(static_cast<std::size_t>(count < 0 ? 0 : count), default_height);
}

void memory_grid::set_col_count(int count)
{
    cols = count;
    widths.resize(static_cast<std::size_t>(count < 0 ? 0 : count), default_width);
}

int memory_grid::col_width(int col) const
{
    return widths.at(static_cast<std::size_t>(col));
}

void memory_grid::set_col_width(int col, int width)
{
    widths.at(static_cast<std::size_t>(col)) = width;
}

int memory_grid::row_height(int row) const
{
    return heights.at(static_cast<std::size_t>(row));
}

void memory_grid::set_row_height(int row, int height)
{
    heights.at(static_cast<std::size_t>(row)) = height;
}

void memory_grid::set_default_row_height(int height)
{
    default_height = height;
    for (int& h : heights)
        h = height;
}

Tpoint memory_grid::cell_screen_corner(int col, int row) const
{
    // The result is the cell's top right corner: the widths include col, the heights stop before
    // row. With default sizes, column 1 and row 2 give x 128 and y 54. Scrolling is not taken into
    // account.
    int x = 0;
    for (int c = 0; c <= col && c < cols; ++c)
        x += widths[static_cast<std::size_t>(c)];
    int y = 0;
    for (int r = 0; r < row && r < rows; ++r)
        y += heights[static_cast<std::size_t>(r)];
    return {x, y};
}

void memory_window::set_tabs(const std::vector<std::string>& captions)
{
    tabs = captions;
    tabs_visible = true;
}

}  // namespace zk46::test
