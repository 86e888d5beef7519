#pragma once

#include "platform/grid_view.h"

#include <optional>

namespace zk46 {

// The keys that move the grid's cursor.
enum class grid_key { up, down, left, right, page_up, page_down, home, end, tab, backtab };

// The grid's size as the cursor sees it: the fixed ones lead and never take
// the cursor.
struct grid_bounds {
    int cols = 0;
    int rows = 0;
    int fixed_cols = 0;
    int fixed_rows = 0;
};

// The rows the window shows, for the page keys: a page step, and how many
// rows show whole below the fixed ones.
struct grid_page {
    int step = 1;
    int whole_rows = 0;
};

// Where a move takes the cursor: the current cell, or with extend the far
// corner of the selection while the current cell stays.
struct grid_step {
    int col = 0;
    int row = 0;
    bool extend = false;
    bool operator==(const grid_step&) const = default;
};

// The grid's cursor as numbers: the current cell, the far corner of the
// selection (the anchor), the selected block and the top row shown. The
// moves ask where a key or a click goes and answer nothing when it goes
// nowhere; the grid closes its editor and repaints before it applies one.
struct grid_cursor {
    int col = 0;
    int row = 0;
    int anchor_col = 0;
    int anchor_row = 0;
    Tgrid_block selected;
    int top = 0;

    // The current cell moved to (col, row), kept within the scrolled cells;
    // nothing when the grid has none or the cell is current already.
    [[nodiscard]] std::optional<grid_step> move(const grid_bounds& bounds, int to_col, int to_row) const;
    // The anchor moved to (col, row), kept within the scrolled cells;
    // nothing when the grid has none or the anchor is there already.
    [[nodiscard]] std::optional<grid_step> extend(const grid_bounds& bounds, int to_col, int to_row) const;
    // What a key does; with shift the anchor moves (Shift+Tab still moves
    // the current cell), with ctrl Page keys go to the window's first or
    // last whole row and Home and End to the first or last row.
    [[nodiscard]] std::optional<grid_step> press(const grid_bounds& bounds, const grid_page& page, grid_key key,
                                                 bool shift, bool ctrl) const;

    void apply(const grid_step& step);
    // A new current cell starts a new selection of that one cell.
    void set_current(int to_col, int to_row);
    // The corner away from the current cell is where Shift and drags go on from.
    void set_selection(const Tgrid_block& block);
};

}  // namespace zk46
