#pragma once

#include "comms/escape_parser.h"
#include "platform/colour.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk46 {

inline constexpr int term_columns = 80;
inline constexpr int term_screen_rows = 24;
inline constexpr int term_scrollback_rows = 1000;
inline constexpr int term_ring_rows = term_scrollback_rows + term_screen_rows;
static_assert(term_ring_rows == 1024);
// A window taller than the whole ring shows no more than the ring.
inline constexpr int term_max_extra_rows = term_scrollback_rows;

// The attribute byte: background index in the high half, foreground in the low.
constexpr int attr_background(std::uint8_t attr) { return attr >> 4; }
constexpr int attr_foreground(std::uint8_t attr) { return attr & 0x0F; }
constexpr std::uint8_t set_attr_background(std::uint8_t attr, int index)
{
    return static_cast<std::uint8_t>((attr & 0x0F) | ((index & 0x0F) << 4));
}
constexpr std::uint8_t set_attr_foreground(std::uint8_t attr, int index)
{
    return static_cast<std::uint8_t>((attr & 0xF0) | (index & 0x0F));
}
constexpr std::uint8_t swap_attr_colours(std::uint8_t attr)
{
    return static_cast<std::uint8_t>((attr << 4) | (attr >> 4));
}
// Background 0, foreground 7.
inline constexpr std::uint8_t reset_attr = 0x07;

// The two colours the user chooses in the terminal's options.
struct Tterminal_colours {
    Tcolour background = make_colour(255, 255, 0);
    Tcolour text = make_colour(0, 0, 0);
};

// Index 0 is the text-colour option, 1..15 the palette.
Tcolour terminal_foreground_colour(int index, const Tterminal_colours& colours);
// Index 15 is the background-colour option; any other is its foreground colour.
Tcolour terminal_background_colour(int index, const Tterminal_colours& colours);
// Scroll-back rows are drawn half way to grey.
Tcolour terminal_scrollback_background(int index, const Tterminal_colours& colours);

// A span of cells of one screen row (0..23) that changed: columns first..end-1.
struct Tcell_span {
    int row = 0;
    int first = 0;
    int end = 0;

    friend bool operator==(const Tcell_span&, const Tcell_span&) = default;
};

// What changed since the last take_changes(): the whole window, or spans.
struct Tscreen_changes {
    bool whole = false;
    std::vector<Tcell_span> spans;
};

struct Tterminal_selection {
    bool selecting = false;
    bool block_select = false;
    int anchor_row = 0;
    int anchor_col = 0;
    int end_row = 0;
    int end_col = 0;
};

// A run of cells of one line with the same attribute and selection state.
struct Tcell_run {
    int first = 0;
    int end = 0;
    std::uint8_t attr = reset_attr;
    bool selected = false;
};

// The terminal's screen: a ring of 1000 rows of scroll-back and 24 rows of
// 80 columns, the cursor with its deferred wrap, colours, the escape
// sequences it obeys, the view into the ring and the mouse selection. It never
// draws: it records what changed and the window repaints that.
//
// Rows are addressed by relative row 0..1023: 0..999 the scroll-back, oldest
// first, 1000..1023 the screen.
class Tterminal_screen {
public:
    Tterminal_screen();
    Tterminal_screen(const Tterminal_screen&) = delete;
    Tterminal_screen& operator=(const Tterminal_screen&) = delete;

    // Runs received bytes through the screen (hexadecimal or text).
    void receive(std::span<const std::uint8_t> bytes);

    void put_char(std::uint8_t c);
    void scroll_up(int rows);
    // Moves the whole screen into the scroll-back.
    void clear_screen();
    void erase_to_end_of_line();
    void erase_to_cursor();
    void erase_to_end_of_screen();
    // The "C&lear" command: every row blank, the scroll-back gone.
    void clear_buffer();

    // Raise zk46::Exception for a relative row outside 0..1023.
    [[nodiscard]] const char* buffer_row(int relative_row) const;
    [[nodiscard]] const std::uint8_t* attribute_row(int relative_row) const;
    [[nodiscard]] const char* screen_row(int row) const { return buffer_row(row + term_scrollback_rows); }
    [[nodiscard]] const std::uint8_t* screen_attribute_row(int row) const
    {
        return attribute_row(row + term_scrollback_rows);
    }
    // Row text without its trailing blanks and control characters.
    [[nodiscard]] std::string row_text(int relative_row) const;

    [[nodiscard]] int cursor_col() const { return col; }
    [[nodiscard]] int cursor_row() const { return row; }
    [[nodiscard]] std::uint8_t current_attr() const { return attr; }
    void set_current_attr(std::uint8_t value) { attr = value; }
    [[nodiscard]] bool bold() const { return bold_on; }
    [[nodiscard]] bool inverse() const { return inverse_on; }

    [[nodiscard]] bool hex_mode() const { return hex; }
    void set_hex_mode(bool on) { hex = on; }

    // The view: the relative row in the top line of the window, and the lines
    // the window has room for beyond 24.
    [[nodiscard]] int view_top() const { return top; }
    [[nodiscard]] int extra_rows() const { return extra; }
    [[nodiscard]] int visible_lines() const { return term_screen_rows + extra; }
    [[nodiscard]] int max_view_top() const { return term_scrollback_rows - extra; }
    // Held to 0..max_view_top(); true when the view moved.
    bool set_view_top(int value);
    // The window now holds this many lines; the bottom of the view stays put.
    // True when extra_rows changed.
    bool set_visible_lines(int lines);
    // The visible line of a relative row; may be outside the window.
    [[nodiscard]] int visible_line_of(int relative_row) const { return relative_row - top; }

    [[nodiscard]] const Tterminal_selection& selection() const { return sel; }
    // Starts a selection at a cell (no selection yet: the end is the anchor).
    void anchor_selection(int relative_row, int col);
    // Moves the end; true when it changed.
    bool extend_selection(int relative_row, int col, bool block);
    void end_selection();
    [[nodiscard]] bool is_selected(int col, int relative_row) const;

    // The runs of equal cells of one relative row, left to right.
    void cell_runs(int relative_row, std::vector<Tcell_run>& runs) const;

    // What changed since the last call; clears the record.
    [[nodiscard]] Tscreen_changes take_changes();
    // Asks for a repaint of the whole window (a view change, new colours).
    void request_repaint() { whole_changed = true; }

    // The texts of the copy commands, rows ended by CR LF.
    [[nodiscard]] std::string copy_selection() const;
    [[nodiscard]] std::string copy_screen() const;
    [[nodiscard]] std::string copy_visible_area() const;
    [[nodiscard]] std::string copy_all() const;

    // Printable bytes 32..126 at the cursor, and any other byte outside a sequence.
    void print(const std::uint8_t* text, std::size_t count);
    void control(std::uint8_t c);
    // Events of the escape parser.
    void cursor_address(int new_row, int new_col);
    void csi(std::uint8_t final, const int* params, int count);

private:
    [[nodiscard]] int physical_row(int relative_row) const
    {
        return (relative_row + ring_start) & (term_ring_rows - 1);
    }
    char* chars_of_screen_row(int screen_row)
    {
        return ring[static_cast<std::size_t>(physical_row(screen_row + term_scrollback_rows))].chars.data();
    }
    std::uint8_t* attrs_of_screen_row(int screen_row)
    {
        return ring[static_cast<std::size_t>(physical_row(screen_row + term_scrollback_rows))].attrs.data();
    }
    void print_wrapping(const std::uint8_t* text, std::size_t count);
    void blank(int screen_row, int first, int end);
    void mark(int screen_row, int first, int end);
    void receive_hex(std::uint8_t c);
    void select_graphic_rendition(const int* params, int count);
    void scroll_if_below_screen();
    // The view and the selection keep to their lines when rows scroll away.
    void follow_scroll(int rows);
    void receive_text(const std::uint8_t* p, const std::uint8_t* end);

    // A row's characters and attributes side by side: a line of text
    // touches three cache lines, not four in two places.
    struct Tring_row {
        std::array<char, term_columns> chars;
        std::array<std::uint8_t, term_columns> attrs;
    };
    std::array<Tring_row, term_ring_rows> ring{};
    int ring_start = 0;
    int col = 0;
    int row = 0;
    std::uint8_t attr = reset_attr;
    bool bold_on = false;
    bool inverse_on = false;
    bool hex = false;
    Tescape_parser parser;

    int top = term_scrollback_rows;
    int extra = 0;
    Tterminal_selection sel;

    bool whole_changed = true;
    // Per screen row, the changed columns first..end-1 (first >= end: none).
    std::array<int, term_screen_rows> changed_first = [] {
        std::array<int, term_screen_rows> none;
        none.fill(term_columns);
        return none;
    }();
    std::array<int, term_screen_rows> changed_end{};
};

}  // namespace zk46
