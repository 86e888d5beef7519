/*
 * Checks the cursor arithmetic of a grid without a window. A key press, click or drag is turned
 * into an optional grid_step, cut to the scrolled cells, and nothing changes until apply is called
 * with it. The cursor holds a current cell and an anchor, and the selection is the block between
 * them. A plain step moves both, while an extending one moves the anchor alone.
 */
#include "views/grid_cursor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zk46 {
namespace {

// A table of 18 rows and 5 columns under one header row and beside one
// fixed column.
constexpr grid_bounds plain{6, 20, 1, 1};
// The same table filtered to three rows, and to none.
constexpr grid_bounds filtered{6, 4, 1, 1};
// One row means the header alone, so there is no scrolled row to land on and the steps tried with
// these bounds come back empty.
constexpr grid_bounds filtered_empty{6, 1, 1, 1};
// Two header rows and two fixed columns.
constexpr grid_bounds wide_headers{8, 10, 2, 2};

// Five rows per page; six show whole from the top row.
constexpr grid_page window{5, 6};

// The extending step puts the anchor in place without disturbing the current cell, so set_current
// has to come first. The top row matters to the Ctrl page keys, which go to the edges of what is
// shown.
grid_cursor at(int col, int row, int anchor_col, int anchor_row, int top = 1)
{
    grid_cursor cursor;
    cursor.set_current(col, row);
    cursor.apply({anchor_col, anchor_row, true});
    cursor.top = top;
    return cursor;
}

grid_cursor at(int col, int row)
{
    return at(col, row, col, row);
}

// Plain keys count from the current cell and Shift keys from the anchor, except that Shift with
// Tab moves the cell back without extending. Targets are cut to the scrolled range: page down from
// row 18 aims for 23 and stops at 19. With top row 8 and six whole rows, Ctrl and page down reach
// 8 + 6 - 1 = 13.
TEST(grid_cursor, KeysMoveTheCellOrTheAnchorWithinTheScrolledCells)
{
    struct Case {
        std::string_view name;
        grid_bounds bounds;
        grid_cursor start;
        grid_key key;
        bool shift;
        bool ctrl;
        // Empty when the key would leave the cell or anchor where it already is, or when no row
        // can be reached.
        std::optional<grid_step> step;
    };
    const Case cases[] = {
        {"down", plain, at(3, 10), grid_key::down, false, false, grid_step{3, 11, false}},
        {"up from the first row stays below the header", plain, at(1, 1), grid_key::up, false, false, std::nullopt},
        {"left stays beside the fixed column", plain, at(1, 5), grid_key::left, false, false, std::nullopt},
        {"right past the last column goes nowhere", plain, at(5, 10), grid_key::right, false, false, std::nullopt},
        {"page down", plain, at(3, 10), grid_key::page_down, false, false, grid_step{3, 15, false}},
        {"page down stops at the last row", plain, at(3, 18), grid_key::page_down, false, false,
         grid_step{3, 19, false}},
        {"page up stops below the header", plain, at(3, 3), grid_key::page_up, false, false, grid_step{3, 1, false}},
        {"ctrl page up: the top row shown", plain, at(3, 12, 3, 12, 8), grid_key::page_up, false, true,
         grid_step{3, 8, false}},
        {"ctrl page down: the last row shown whole", plain, at(3, 9, 3, 9, 8), grid_key::page_down, false, true,
         grid_step{3, 13, false}},
        {"home: the first scrolled column", plain, at(4, 10), grid_key::home, false, false, grid_step{1, 10, false}},
        {"ctrl home: the first cell", plain, at(4, 10), grid_key::home, false, true, grid_step{1, 1, false}},
        {"end: the last column", plain, at(2, 10), grid_key::end, false, false, grid_step{5, 10, false}},
        {"ctrl end: the last cell", plain, at(2, 10), grid_key::end, false, true, grid_step{5, 19, false}},
        {"shift down moves the anchor", plain, at(3, 10, 4, 12), grid_key::down, true, false, grid_step{4, 13, true}},
        {"shift home takes the anchor to the first column", plain, at(3, 10, 4, 12), grid_key::home, true, false,
         grid_step{1, 12, true}},
        {"shift up at the first row goes nowhere", plain, at(3, 10, 4, 1), grid_key::up, true, false, std::nullopt},
        {"tab", plain, at(3, 10, 4, 12), grid_key::tab, false, false, grid_step{4, 10, false}},
        {"shift and tab move the cell back", plain, at(3, 10, 4, 12), grid_key::tab, true, false,
         grid_step{2, 10, false}},
        {"backtab", plain, at(3, 10), grid_key::backtab, false, false, grid_step{2, 10, false}},
        {"tab at the last column goes nowhere", plain, at(5, 10), grid_key::tab, false, false, std::nullopt},
        {"ctrl end in a filtered table: its last shown row", filtered, at(1, 1), grid_key::end, false, true,
         grid_step{5, 3, false}},
        {"page down in a filtered table", filtered, at(1, 2), grid_key::page_down, false, false,
         grid_step{1, 3, false}},
        {"shift ctrl end in a filtered table", filtered, at(2, 2), grid_key::end, true, true, grid_step{5, 3, true}},
        {"down in a table filtered to no rows", filtered_empty, at(1, 0), grid_key::down, false, false, std::nullopt},
        {"ctrl home in a table filtered to no rows", filtered_empty, at(3, 0), grid_key::home, false, true,
         std::nullopt},
        {"up below two header rows", wide_headers, at(3, 2), grid_key::up, false, false, std::nullopt},
        {"ctrl home beside two fixed columns", wide_headers, at(5, 6), grid_key::home, false, true,
         grid_step{2, 2, false}},
        {"shift page up stops at the first scrolled row", wide_headers, at(5, 6, 4, 3), grid_key::page_up, true,
         false, grid_step{4, 2, true}},
        {"left beside two fixed columns", wide_headers, at(2, 5), grid_key::left, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds come with each press and are not kept in the cursor, so a filter can change
        // them between keys.
        EXPECT_EQ(c.start.press(c.bounds, window, c.key, c.shift, c.ctrl), c.step);
    }
}

// Each case starts with the cell at (3, 10) and the anchor at (5, 14). The block lists left, top,
// right and bottom in that order whichever side the anchor is on: extending to (1, 5) gives {1, 5,
// 3, 10}, with the cell now at the lower right.
TEST(grid_cursor, StepsSetTheSelectionFromTheCurrentCellToTheAnchor)
{
    struct Case {
        std::string_view name;
        grid_step step;
        int col, row;
        int anchor_col, anchor_row;
        Tgrid_block selected;
    };
    const Case cases[] = {
        {"extend up and left", {1, 5, true}, 3, 10, 1, 5, {1, 5, 3, 10}},
        {"extend down and right", {4, 12, true}, 3, 10, 4, 12, {3, 10, 4, 12}},
        {"a move shrinks the block to the new cell", {2, 2, false}, 2, 2, 2, 2, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cursor for each case, because apply changes it.
        grid_cursor cursor = at(3, 10, 5, 14);
        cursor.apply(c.step);
        EXPECT_EQ(cursor.col, c.col);
        EXPECT_EQ(cursor.row, c.row);
        EXPECT_EQ(cursor.anchor_col, c.anchor_col);
        EXPECT_EQ(cursor.anchor_row, c.anchor_row);
        EXPECT_EQ(cursor.selected, c.selected);
    }
}

// A block set from outside names no anchor, so it is derived from the cell. With the cell at the
// top left corner, the anchor goes to the bottom right, and the other way round. A later Shift key
// then stretches the block from the side away from the cell.
TEST(grid_cursor, ASelectionSetByTheTableAnchorsAtTheCornerAwayFromTheCell)
{
    grid_cursor cursor = at(3, 10);
    cursor.set_selection({3, 10, 6, 12});
    EXPECT_EQ(cursor.anchor_col, 6);
    EXPECT_EQ(cursor.anchor_row, 12);

    cursor = at(6, 12);
    cursor.set_selection({3, 10, 6, 12});
    EXPECT_EQ(cursor.anchor_col, 3);
    EXPECT_EQ(cursor.anchor_row, 10);
}

// Both calls leave the cursor as it is, so each line starts from (3, 10). Positions outside the
// scrolled cells are cut to the nearest one: (40, 40) becomes (5, 19).
TEST(grid_cursor, AClickMovesOnlyToAnotherScrolledCell)
{
    const grid_cursor cursor = at(3, 10);
    EXPECT_EQ(cursor.move(plain, 3, 10), std::nullopt) << "the current cell";
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(cursor.move(plain, 0, 0), (grid_step{1, 1, false})) << "a header cell: the first cell";
    EXPECT_EQ(cursor.move(plain, 40, 40), (grid_step{5, 19, false}));
    EXPECT_EQ(cursor.extend(plain, 3, 10), std::nullopt) << "the anchor is there";
    EXPECT_EQ(cursor.extend(filtered_empty, 2, 2), std::nullopt);
}

}  // namespace
}  // namespace zk46
