#include "comms/terminal_screen.h"

#include "platform/exception.h"
#include "util/colours.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zk46 {
namespace {

constexpr std::array<Tcolour, 16> terminal_palette = {
    make_colour(0, 0, 0),  // never drawn: index 0 is the text-colour option
    make_colour(192, 0, 0),     make_colour(0, 192, 0),   make_colour(192, 192, 0), make_colour(0, 0, 192),
    make_colour(127, 0, 192),   make_colour(0, 192, 192), make_colour(192, 192, 192),
    make_colour(192, 192, 192), make_colour(255, 0, 0),   make_colour(0, 255, 0),   make_colour(255, 255, 0),
    make_colour(0, 0, 255),     make_colour(255, 0, 255), make_colour(0, 255, 255), make_colour(255, 255, 255),
};

constexpr char hex_digits[] = "0123456789abcdef";

void right_trim(std::string& text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.pop_back();
}

void append_trimmed_row(std::string& out, const char* chars)
{
    int end = term_columns;
    while (end > 0 && static_cast<unsigned char>(chars[end - 1]) <= 32)
        --end;
    out.append(chars, static_cast<std::size_t>(end));
}

// An attribute, with its copies for the block stores made once.
struct Tcell_fill {
    explicit Tcell_fill(std::uint8_t value)
        : attr(value)
#if defined(__SSE2__)
        , block(_mm_set1_epi8(static_cast<char>(value)))
#endif
    {
    }
    std::uint8_t attr;
#if defined(__SSE2__)
    __m128i block;
#endif
};

// Copies n characters, one to two words' worth, with two stores that may overlap.
template <class Word>
inline void write_cells_in_two(char* chars, std::uint8_t* attrs, const std::uint8_t* text, int n, std::uint8_t attr)
{
    constexpr int size = sizeof(Word);
    const Word fill = static_cast<Word>(static_cast<Word>(0x0101010101010101u) * attr);
    std::memcpy(chars, text, size);
    std::memcpy(chars + n - size, text + n - size, size);
    std::memcpy(attrs, &fill, size);
    std::memcpy(attrs + n - size, &fill, size);
}

#if defined(__SSE2__)
inline void copy_block(char* chars, std::uint8_t* attrs, const std::uint8_t* text, int at, __m128i fill)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(attrs + at), fill);
}
#endif

// Copies n (1 to 80) characters into a row and gives them the attribute. A
// line of text is a few dozen bytes: inline stores that may overlap beat a
// call into the library.
inline void write_cells(char* chars, std::uint8_t* attrs, const std::uint8_t* text, int n, const Tcell_fill& fill)
{
#if defined(__SSE2__)
    if (n >= 16) {
        // Five blocks of 16 cover a row; a block that would pass the end
        // moves back to end there, overlapping the one before. No branch
        // depends on the length.
        copy_block(chars, attrs, text, 0, fill.block);
        copy_block(chars, attrs, text, std::min(16, n - 16), fill.block);
        copy_block(chars, attrs, text, std::min(32, n - 16), fill.block);
        copy_block(chars, attrs, text, std::min(48, n - 16), fill.block);
        copy_block(chars, attrs, text, n - 16, fill.block);
        return;
    }
#else
    if (n > 16) {
        std::memcpy(chars, text, static_cast<std::size_t>(n));
        std::memset(attrs, fill.attr, static_cast<std::size_t>(n));
        return;
    }
#endif
    // Shorter runs (the part of a line that wraps has any length) in two
    // overlapping stores of 8 or of 4, or three of one: no loop to mispredict.
    const std::uint8_t attr = fill.attr;
    if (n >= 8) {
        write_cells_in_two<std::uint64_t>(chars, attrs, text, n, attr);
        return;
    }
    if (n >= 4) {
        write_cells_in_two<std::uint32_t>(chars, attrs, text, n, attr);
        return;
    }
    if (n > 0) {
        chars[0] = static_cast<char>(text[0]);
        chars[n / 2] = static_cast<char>(text[n / 2]);
        chars[n - 1] = static_cast<char>(text[n - 1]);
        attrs[0] = attr;
        attrs[n / 2] = attr;
        attrs[n - 1] = attr;
    }
}

// Blanks n (0 to 80) cells with the attribute, as write_cells writes.
inline void blank_cells(char* chars, std::uint8_t* attrs, int n, const Tcell_fill& fill)
{
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i spaces = _mm_set1_epi8(' ');
        for (int block = 0; block < term_columns / 16; ++block) {
            const int at = std::min(block * 16, n - 16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at), spaces);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(attrs + at), fill.block);
        }
        return;
    }
#endif
    std::memset(chars, ' ', static_cast<std::size_t>(n));
    std::memset(attrs, fill.attr, static_cast<std::size_t>(n));
}

}  // namespace

Tcolour terminal_foreground_colour(int index, const Tterminal_colours& colours)
{
    index &= 0x0F;
    return index == 0 ? colours.text : terminal_palette[static_cast<std::size_t>(index)];
}

Tcolour terminal_background_colour(int index, const Tterminal_colours& colours)
{
    index &= 0x0F;
    return index == 15 ? colours.background : terminal_foreground_colour(index, colours);
}

Tcolour terminal_scrollback_background(int index, const Tterminal_colours& colours)
{
    return blend_colours(terminal_background_colour(index, colours), make_colour(128, 128, 128), 0.5f);
}

Tterminal_screen::Tterminal_screen()
{
    clear_buffer();
}

// The parser's events, the row writes and the scroll are built into this
// one function: no call per event.
[[gnu::flatten]] void Tterminal_screen::receive(std::span<const std::uint8_t> bytes)
{
    if (hex) {
        for (const std::uint8_t c : bytes)
            receive_hex(c);
        return;
    }
    receive_text(bytes.data(), bytes.data() + bytes.size());
}

// Text, CR LF and the scroll they cause are handled here with the cursor in
// locals: a store into the rows may alias any member, so members would be
// read again after every store. Everything else goes through the members.
void Tterminal_screen::receive_text(const std::uint8_t* p, const std::uint8_t* const end)
{
    p = parser.resume(p, end, *this);
    int at_row = row;
    int at_col = col;
    int start = ring_start;
    Tcell_fill fill(attr);
    bool whole = whole_changed;
    // Whether a scroll moves the view or the selection too (rare). Only a
    // scroll changes either, and never so that it starts to.
    const bool follow = top <= term_scrollback_rows - term_screen_rows - extra || sel.selecting;
    const auto store = [&] {
        row = at_row;
        col = at_col;
        ring_start = start;
        whole_changed = whole;
    };
    const auto cells_of = [&](int screen_row) -> Tring_row& {
        return ring[static_cast<std::size_t>((screen_row + term_scrollback_rows + start) & (term_ring_rows - 1))];
    };
    const auto load = [&] {
        at_row = row;
        at_col = col;
        start = ring_start;
        if (attr != fill.attr)
            fill = Tcell_fill(attr);
        whole = whole_changed;
    };
    while (p < end) {
        std::uint8_t c = *p;
        if (is_printable_byte(c)) {
            const std::uint8_t* const run = p;
            p = printable_run_end(p + 1, end);
            const auto count = static_cast<std::size_t>(p - run);
            // Most runs fit in the rest of the cursor's row.
            if (count <= static_cast<std::size_t>(term_columns - at_col)) {
                const int n = static_cast<int>(count);
                Tring_row& cells = cells_of(at_row);
                write_cells(cells.chars.data() + at_col, cells.attrs.data() + at_col, run, n, fill);
                if (!whole)
                    mark(at_row, at_col, at_col + n);
                at_col += n;
            } else {
                store();
                print_wrapping(run, count);
                load();
            }
            if (p == end)
                break;
            c = *p;  // not printable: no need to look again
        }
        ++p;
        // CR LF ends nearly every line.
        if (c == '\r') {
            at_col = 0;
            if (p == end || *p != '\n')
                continue;
            ++p;
            if (at_row + 1 < term_screen_rows) {
                ++at_row;
                continue;
            }
            // Only the ring's start moves; the oldest row becomes the new bottom one.
            start = (start + 1) & (term_ring_rows - 1);
            Tring_row& fresh = cells_of(term_screen_rows - 1);
            blank_cells(fresh.chars.data(), fresh.attrs.data(), term_columns, fill);
            whole = true;
            if (follow)
                follow_scroll(1);
            continue;
        }
        store();
        if (c == esc_byte)
            p = parser.escape(p, end, *this);
        else
            control(c);
        load();
    }
    store();
}

void Tterminal_screen::receive_hex(std::uint8_t c)
{
    put_char(static_cast<std::uint8_t>(hex_digits[c >> 4]));
    put_char(static_cast<std::uint8_t>(hex_digits[c & 0x0F]));
    if (col < term_columns) {
        put_char(' ');
        return;
    }
    // The 27th byte of a row ends at column 79: no space after it.
    col = 0;
    ++row;
    scroll_if_below_screen();
}

void Tterminal_screen::put_char(std::uint8_t c)
{
    print(&c, 1);
}

void Tterminal_screen::print(const std::uint8_t* text, std::size_t count)
{
    // Most runs fit in the rest of the cursor's row.
    if (count <= static_cast<std::size_t>(term_columns - col) && row < term_screen_rows) {
        const int n = static_cast<int>(count);
        write_cells(chars_of_screen_row(row) + col, attrs_of_screen_row(row) + col, text, n, Tcell_fill(attr));
        mark(row, col, col + n);
        col += n;
        return;
    }
    print_wrapping(text, count);
}

void Tterminal_screen::print_wrapping(const std::uint8_t* text, std::size_t count)
{
    while (count > 0) {
        // The wrap is deferred to the next character, so that CR LF after a
        // full row does not leave an empty row.
        if (col >= term_columns) {
            col = 0;
            ++row;
        }
        if (row >= term_screen_rows)
            scroll_up(1);
        const int n = static_cast<int>(std::min(count, static_cast<std::size_t>(term_columns - col)));
        write_cells(chars_of_screen_row(row) + col, attrs_of_screen_row(row) + col, text, n, Tcell_fill(attr));
        mark(row, col, col + n);
        col += n;
        text += n;
        count -= static_cast<std::size_t>(n);
    }
}

void Tterminal_screen::control(std::uint8_t c)
{
    // CR and LF end nearly every line: tested before the rest.
    if (c == 13) {
        col = 0;
        return;
    }
    if (c == 10) {  // LF: the column stays
        ++row;
        scroll_if_below_screen();
        return;
    }
    switch (c) {
    case 8:  // BS
        if (col > 0)
            --col;
        break;
    case 12:  // FF
        scroll_up(term_screen_rows);
        break;
    default:
        // TAB, BEL, DEL and every byte above 127 are dropped.
        break;
    }
}

void Tterminal_screen::scroll_if_below_screen()
{
    if (row >= term_screen_rows)
        scroll_up(1);
}

void Tterminal_screen::scroll_up(int rows)
{
    if (rows <= 0)
        return;
    rows = std::min(rows, term_screen_rows);
    // Only the ring's start moves; the oldest rows are overwritten.
    ring_start = (ring_start + rows) & (term_ring_rows - 1);
    for (int r = term_screen_rows - rows; r < term_screen_rows; ++r)
        blank_cells(chars_of_screen_row(r), attrs_of_screen_row(r), term_columns, Tcell_fill(attr));
    row = std::max(0, row - rows);
    follow_scroll(rows);
    whole_changed = true;
}

void Tterminal_screen::follow_scroll(int rows)
{
    // A view wholly in the scroll-back keeps showing the same lines.
    if (top <= term_scrollback_rows - term_screen_rows - extra)
        top = std::max(0, top - rows);
    if (sel.selecting) {
        sel.anchor_row = std::max(0, sel.anchor_row - rows);
        sel.end_row -= rows;
        if (sel.end_row < 0)
            sel.selecting = false;
    }
}

void Tterminal_screen::clear_screen()
{
    scroll_up(term_screen_rows);
}

void Tterminal_screen::blank(int screen_row, int first, int end)
{
    if (first >= end)
        return;
    blank_cells(chars_of_screen_row(screen_row) + first, attrs_of_screen_row(screen_row) + first, end - first,
                Tcell_fill(attr));
    mark(screen_row, first, end);
}

void Tterminal_screen::erase_to_end_of_line()
{
    blank(row, std::min(col, term_columns), term_columns);
}

void Tterminal_screen::erase_to_cursor()
{
    blank(row, 0, std::min(col, term_columns));
}

void Tterminal_screen::erase_to_end_of_screen()
{
    erase_to_end_of_line();
    for (int r = row + 1; r < term_screen_rows; ++r)
        blank(r, 0, term_columns);
    whole_changed = true;
}

void Tterminal_screen::clear_buffer()
{
    for (Tring_row& cells : ring) {
        cells.chars.fill(' ');
        cells.attrs.fill(attr);
    }
    col = 0;
    row = 0;
    ring_start = 0;
    whole_changed = true;
}

void Tterminal_screen::cursor_address(int new_row, int new_col)
{
    row = new_row < 0 || new_row > term_screen_rows ? 0 : new_row;
    col = new_col < 0 || new_col > term_columns ? 0 : new_col;
    // Row 24 scrolls the screen and leaves the cursor on the last row.
    scroll_if_below_screen();
}

void Tterminal_screen::csi(std::uint8_t final, const int* params, int count)
{
    const int first = params[0];
    switch (final) {
    case 'm':  // SGR
        select_graphic_rendition(params, count);
        break;
    case 'J':  // ED
        if (first == 0)
            erase_to_end_of_screen();
        else if (first == 2)
            clear_screen();
        break;
    case 'K':  // EL
        if (first == 0)
            erase_to_end_of_line();
        else if (first == 1)
            erase_to_cursor();
        break;
    case 'H':  // CUP
    case 'f': {  // HVP
        const int new_row = first == 0 ? 0 : first - 1;
        if (new_row >= 0 && new_row < term_screen_rows)
            row = new_row;
        const int second = count > 1 ? params[1] : 0;
        const int new_col = second == 0 ? 0 : second - 1;
        if (new_col >= 0 && new_col < term_columns)
            col = new_col;
        break;
    }
    case 'A': {  // CUU
        const int n = first == 0 ? 1 : first;
        row = n > row ? 0 : row - n;
        break;
    }
    default:
        break;
    }
}

void Tterminal_screen::select_graphic_rendition(const int* params, int count)
{
    for (int i = 0; i < count; ++i) {
        const int p = params[i];
        if (p == 0) {
            bold_on = false;
            inverse_on = false;
            attr = reset_attr;
        } else if (p == 1) {
            bold_on = true;
        } else if (p >= 30 && p <= 37) {
            attr = set_attr_foreground(attr, p - 30 + (bold_on ? 8 : 0));
        } else if (p >= 40 && p <= 47) {
            attr = set_attr_background(attr, p - 40);
        } else if (p == 7) {
            if (!inverse_on) {
                attr = swap_attr_colours(attr);
                inverse_on = true;
            }
        } else if (p == 27) {
            if (inverse_on) {
                attr = swap_attr_colours(attr);
                inverse_on = false;
            }
        }
    }
}

const char* Tterminal_screen::buffer_row(int relative_row) const
{
    if (relative_row < 0 || relative_row >= term_ring_rows)
        throw Exception("Attempt to access invalid row of terminal buffer");
    return ring[static_cast<std::size_t>(physical_row(relative_row))].chars.data();
}

const std::uint8_t* Tterminal_screen::attribute_row(int relative_row) const
{
    if (relative_row < 0 || relative_row >= term_ring_rows)
        throw Exception("Attempt to access invalid row of terminal buffer");
    return ring[static_cast<std::size_t>(physical_row(relative_row))].attrs.data();
}

std::string Tterminal_screen::row_text(int relative_row) const
{
    std::string text;
    append_trimmed_row(text, buffer_row(relative_row));
    return text;
}

bool Tterminal_screen::set_view_top(int value)
{
    value = std::clamp(value, 0, max_view_top());
    if (value == top)
        return false;
    top = value;
    whole_changed = true;
    return true;
}

bool Tterminal_screen::set_visible_lines(int lines)
{
    const int new_extra = std::clamp(lines - term_screen_rows, 0, term_max_extra_rows);
    if (new_extra == extra)
        return false;
    // The bottom of the view stays where it was.
    top = std::clamp(top + extra - new_extra, 0, term_scrollback_rows - new_extra);
    extra = new_extra;
    whole_changed = true;
    return true;
}

void Tterminal_screen::anchor_selection(int relative_row, int col_)
{
    sel.anchor_row = relative_row;
    sel.anchor_col = col_;
    sel.end_row = relative_row;
    sel.end_col = col_;
    if (sel.selecting) {
        sel.selecting = false;
        whole_changed = true;
    }
}

bool Tterminal_screen::extend_selection(int relative_row, int col_, bool block)
{
    const bool moved = relative_row != sel.end_row || col_ != sel.end_col;
    sel.end_row = relative_row;
    sel.end_col = col_;
    if (block != sel.block_select)
        whole_changed = true;
    sel.block_select = block;
    sel.selecting = sel.end_col != sel.anchor_col || sel.end_row != sel.anchor_row;
    if (moved)
        whole_changed = true;
    return moved;
}

void Tterminal_screen::end_selection()
{
    if (!sel.selecting)
        return;
    sel.selecting = false;
    whole_changed = true;
}

bool Tterminal_screen::is_selected(int col_, int relative_row) const
{
    if (!sel.selecting)
        return false;
    int start_row = sel.anchor_row;
    int start_col = sel.anchor_col;
    int end_row = sel.end_row;
    int end_col = sel.end_col;
    if (start_row * 100 + start_col > end_row * 100 + end_col) {
        std::swap(start_row, end_row);
        std::swap(start_col, end_col);
    }
    const bool stream = !sel.block_select;
    if (!stream && start_col > end_col)
        std::swap(start_col, end_col);
    return start_row <= relative_row && relative_row <= end_row &&
           (col_ >= start_col || (stream && relative_row > start_row)) &&
           (col_ < end_col || (stream && relative_row < end_row));
}

void Tterminal_screen::cell_runs(int relative_row, std::vector<Tcell_run>& runs) const
{
    runs.clear();
    const std::uint8_t* attrs = attribute_row(relative_row);
    const bool any_selection = sel.selecting;
    int first = 0;
    while (first < term_columns) {
        const bool selected = any_selection && is_selected(first, relative_row);
        int end = first + 1;
        while (end < term_columns && attrs[end] == attrs[first] &&
               (!any_selection || is_selected(end, relative_row) == selected))
            ++end;
        runs.push_back({first, end, attrs[first], selected});
        first = end;
    }
}

void Tterminal_screen::mark(int screen_row, int first, int end)
{
    // Once the whole window is to be painted the spans are not given: a
    // block that scrolls (most of a busy console's) keeps no record.
    if (whole_changed)
        return;
    // An empty record is (80, 0), so widening it needs no test.
    auto& lo = changed_first[static_cast<std::size_t>(screen_row)];
    auto& hi = changed_end[static_cast<std::size_t>(screen_row)];
    lo = std::min(lo, first);
    hi = std::max(hi, end);
}

Tscreen_changes Tterminal_screen::take_changes()
{
    Tscreen_changes changes;
    changes.whole = whole_changed;
    if (!whole_changed) {
        // One allocation for the spans, however many rows changed.
        std::size_t rows = 0;
        for (int r = 0; r < term_screen_rows; ++r)
            rows += changed_first[static_cast<std::size_t>(r)] < changed_end[static_cast<std::size_t>(r)] ? 1 : 0;
        changes.spans.reserve(rows);
        for (int r = 0; r < term_screen_rows; ++r) {
            const int lo = changed_first[static_cast<std::size_t>(r)];
            const int hi = changed_end[static_cast<std::size_t>(r)];
            if (lo < hi)
                changes.spans.push_back({r, lo, hi});
        }
    }
    changed_first.fill(term_columns);
    changed_end.fill(0);
    whole_changed = false;
    return changes;
}

std::string Tterminal_screen::copy_selection() const
{
    std::string text;
    const int first_row = std::min(sel.anchor_row, sel.end_row);
    const int last_row = std::max(sel.anchor_row, sel.end_row);
    for (int r = first_row; r <= last_row; ++r) {
        const char* chars = buffer_row(r);
        for (int c = 0; c < term_columns; ++c)
            if (is_selected(c, r))
                text += chars[c];
        // A blank part of a stream selection adds nothing, its line break included.
        if (!sel.block_select)
            right_trim(text);
        if (r != last_row)
            text += "\r\n";
    }
    return text;
}

std::string Tterminal_screen::copy_screen() const
{
    std::string text;
    for (int r = 0; r < term_screen_rows; ++r) {
        append_trimmed_row(text, screen_row(r));
        text += "\r\n";
    }
    return text;
}

std::string Tterminal_screen::copy_visible_area() const
{
    std::string text;
    for (int r = top; r < top + visible_lines(); ++r) {
        append_trimmed_row(text, buffer_row(r));
        text += "\r\n";
    }
    return text;
}

std::string Tterminal_screen::copy_all() const
{
    std::string text;
    bool started = false;
    for (int r = 0; r < term_ring_rows; ++r) {
        const std::size_t before = text.size();
        append_trimmed_row(text, buffer_row(r));
        started = started || text.size() != before;
        if (started)
            text += "\r\n";
    }
    return text;
}

}  // namespace zk46
