/*
 * Works out where a key or a click takes the grid's cursor, and keeps the current cell, anchor and
 * selected block in step. move, extend and press change nothing: they return a step already
 * clamped to the scrolled cells, or nothing, and apply then carries it out. The top row shown is
 * only read here, for the page keys.
 */
#include "views/grid_cursor.h"

#include <algorithm>

namespace zk46 {

namespace {

// False when the grid has no scrolled cell to take the cursor.
bool clamp_to_cells(const grid_bounds& bounds, int& col, int& row)
{
    // The upper bound is raised to the first scrolled index, since std::clamp needs low <= high.
    // With 5 columns and 1 fixed, 9 becomes 4; with 1 column and 1 fixed, the result is 1, which
    // the return line reports as no cell.
    col = std::clamp(col, bounds.fixed_cols, std::max(bounds.cols - 1, bounds.fixed_cols));
    row = std::clamp(row, bounds.fixed_rows, std::max(bounds.rows - 1, bounds.fixed_rows));
    return col < bounds.cols && row < bounds.rows;
}

}  // namespace

std::optional<grid_step> grid_cursor::move(const grid_bounds& bounds, int to_col, int to_row) const
{
    if (!clamp_to_cells(bounds, to_col, to_row) || (to_col == col && to_row == row))
        return std::nullopt;
    return grid_step{to_col, to_row, false};
}

std::optional<grid_step> grid_cursor::extend(const grid_bounds& bounds, int to_col, int to_row) const
{
    if (!clamp_to_cells(bounds, to_col, to_row) || (to_col == anchor_col && to_row == anchor_row))
        return std::nullopt;
    return grid_step{to_col, to_row, true};
}

std::optional<grid_step> grid_cursor::press(const grid_bounds& bounds, const grid_page& page, grid_key key,
                                            bool shift, bool ctrl) const
{
    // Shift+Tab arrives as Backtab from most keyboards, as Shift and Tab from some.
    if (key == grid_key::tab || key == grid_key::backtab)
        return move(bounds, col + (key == grid_key::tab && !shift ? 1 : -1), row);
    // With Shift the key counts from the anchor, so repeated presses go on growing or shrinking
    // the selection from its far corner.
    int to_col = shift ? anchor_col : col;
    int to_row = shift ? anchor_row : row;
    switch (key) {
    case grid_key::up: --to_row; break;
    case grid_key::down: ++to_row; break;
    case grid_key::left: --to_col; break;
    case grid_key::right: ++to_col; break;
    case grid_key::page_up: to_row = ctrl ? top : to_row - page.step; break;
    // With top 5 and 10 whole rows, Ctrl goes to row 14. When no row shows whole, max keeps the
    // target at top. Targets beyond the grid are cut later, in move or extend.
    case grid_key::page_down: to_row = ctrl ? top + std::max(page.whole_rows - 1, 0) : to_row + page.step; break;
    case grid_key::home:
        to_col = bounds.fixed_cols;
        if (ctrl)
            to_row = bounds.fixed_rows;
        break;
    case grid_key::end:
        to_col = bounds.cols - 1;
        if (ctrl)
            to_row = bounds.rows - 1;
        break;
    // Both keys returned above; they are listed so that the switch names every key.
    case grid_key::tab:
    case grid_key::backtab: break;
    }
    return shift ? extend(bounds, to_col, to_row) : move(bounds, to_col, to_row);
}

void grid_cursor::apply(const grid_step& step)
{
    if (!step.extend) {
        set_current(step.col, step.row);
        return;
    }
    anchor_col = step.col;
    anchor_row = step.row;
    // The anchor may lie on any side of the current cell, so the corners are sorted: current (3,
    // 4) with anchor (1, 6) selects columns 1 to 3 and rows 4 to 6.
    selected = {std::min(col, step.col), std::min(row, step.row), std::max(col, step.col), std::max(row, step.row)};
}

void grid_cursor::set_current(int to_col, int to_row)
{
    col = to_col;
    row = to_row;
    selected = {to_col, to_row, to_col, to_row};
    anchor_col = to_col;
    anchor_row = to_row;
}

// The current cell is left as it is and should be a corner of the block. With col 2 and a block
// over columns 2 to 5, the anchor becomes 5, and Shift+Right then extends to 6.
void grid_cursor::set_selection(const Tgrid_block& block)
{
    selected = block;
    anchor_col = col == block.left ? block.right : block.left;
    anchor_row = row == block.top ? block.bottom : block.top;
}

}  // namespace zk46
