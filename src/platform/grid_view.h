#pragma once

#include "platform/geometry.h"

#include <string>
#include <string_view>

namespace zk46 {

// A block of grid cells, all four bounds inclusive, in grid coordinates:
// row 0 is the header row, columns count from the left edge.
struct Tgrid_block {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Tgrid_block&) const = default;
};

// Keys and buttons held during a click.
using Tshift_state = unsigned;
enum : Tshift_state {
    shift_none = 0,
    shift_shift = 1,
    shift_alt = 2,
    shift_ctrl = 4,
    shift_left = 8,
    shift_right = 16,
    shift_middle = 32,
    shift_double = 64,
};

// How the grid asks for a cell to be painted.
struct Tdraw_state {
    bool selected = false;
    bool focused = false;
    bool fixed = false;
};

// The grid that shows one table of a document window, as the table model
// sees it. The table lays the grid out, moves its cursor and tells it what to
// repaint; the grid paints by asking the table for each visible cell. Sizes
// are screen pixels.
class Tgrid_view {
public:
    virtual ~Tgrid_view() = default;

    [[nodiscard]] virtual int row_count() const = 0;
    virtual void set_row_count(int rows) = 0;
    [[nodiscard]] virtual int col_count() const = 0;
    virtual void set_col_count(int cols) = 0;
    [[nodiscard]] virtual int fixed_rows() const = 0;
    virtual void set_fixed_rows(int rows) = 0;
    [[nodiscard]] virtual int fixed_cols() const = 0;
    virtual void set_fixed_cols(int cols) = 0;

    // The current cell. Setting it does not call back into the table: where
    // the table moves the cursor for the user, it reports the move through
    // Tbase_table::select_cell itself.
    [[nodiscard]] virtual int col() const = 0;
    [[nodiscard]] virtual int row() const = 0;
    virtual void set_col(int col) = 0;
    virtual void set_row(int row) = 0;
    [[nodiscard]] virtual Tgrid_block selection() const = 0;
    virtual void set_selection(const Tgrid_block& block) = 0;
    [[nodiscard]] virtual int top_row() const = 0;
    virtual void set_top_row(int row) = 0;
    [[nodiscard]] virtual int left_col() const = 0;
    // The last column that shows at least in part; -1 when none does.
    [[nodiscard]] virtual int last_visible_col() const = 0;
    // Scrolls the least needed to show the cell.
    virtual void scroll_into_view(int col, int row) = 0;

    [[nodiscard]] virtual int col_width(int col) const = 0;
    virtual void set_col_width(int col, int width) = 0;
    [[nodiscard]] virtual int row_height(int row) const = 0;
    virtual void set_row_height(int row, int height) = 0;
    virtual void set_default_row_height(int height) = 0;
    [[nodiscard]] virtual int pixels_per_inch() const = 0;
    // Height of a line of this text in the grid's font.
    [[nodiscard]] virtual int text_height(std::string_view text) const = 0;
    // The height a column heading takes in the header at the text width, as
    // the header cell draws it; 0 where the view does not measure (the header
    // then keeps its own height).
    [[nodiscard]] virtual int heading_height(std::string_view heading, int width) const { return 0; }
    // Top-right corner of a cell on the screen, where value popups open.
    [[nodiscard]] virtual Tpoint cell_screen_corner(int col, int row) const = 0;

    [[nodiscard]] virtual bool is_visible() const = 0;
    virtual void set_visible(bool visible) = 0;
    virtual void set_focus() = 0;

    // The in-place editor, when it is open on that very cell, and its text.
    [[nodiscard]] virtual bool is_editing(int col, int row) const = 0;
    [[nodiscard]] virtual std::string editor_text() const = 0;
    // Stores what the open in-place editor holds into its cell and closes
    // it, as leaving the cell does; nothing when no editor is open.
    virtual void commit_editor() = 0;

    virtual void invalidate_block(const Tgrid_block& block) = 0;
    virtual void invalidate_all() = 0;
};

}  // namespace zk46
