/*
 * Runs the searches behind the Find dialog, in text tables and in grid tables. start_find resets
 * the column-crossing state and picks the starting cell; after that, find_next_in_grid or
 * find_next_in_text carries out one Find Next, and both match through find_text. A search keeps no
 * position of its own: it goes on from the table's current cell or the buffer's selection, which
 * the last match moved. When a search reaches an end it asks the user, and the answer decides
 * whether it wraps, changes column or stops.
 */
#include "views/find_rules.h"

#include "util/text_case.h"
#include "platform/grid_view.h"
#include "platform/text_buffer.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/base_table.h"
#include "table/column_def.h"

#include <algorithm>

namespace zk46 {

bool find_across_columns = false;

namespace {

// Characters beyond ASCII count as letters: a word of another script is not cut.
bool is_word_byte(char c)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // fail the comparison.
    return is_ascii_alnum(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The start and the end of the text count as word borders, and those tests come first, so no byte
// outside the text is read.
bool is_whole_word(std::string_view text, std::size_t at, std::size_t length)
{
    const bool starts = at == 0 || !is_word_byte(text[at - 1]);
    const bool ends = at + length >= text.size() || !is_word_byte(text[at + length]);
    return starts && ends;
}

// A grid table needs two rows to search: a one-row table's one row is all there is.
bool is_searchable_grid(Tbase_table& table)
{
    // The grid's own count includes its header row 0, so two table rows make three grid rows. The
    // column test also keeps the clamp in find_next_in_grid valid, which needs cols - 1 to be at
    // least 0.
    return table.grid && table.get_row_count() >= 2 && table.grid->row_count() >= 3 && table.grid->col_count() > 0;
}

// Returns the index of the button pressed, counted from 0 in the '|'-separated list.
int ask(const std::string& text, const char* buttons)
{
    return message_dialog(text, buttons, "", 0, -1, icon_question);
}

// These follow the order of the buttons in the column-end question; change both together.
enum : int { column_right, column_top, column_cancel };

}  // namespace

std::size_t find_text(std::string_view text, std::string_view what, std::size_t from, bool match_case,
                      bool whole_word)
{
    // An empty pattern would match at every position, so it counts as not found. A from equal to
    // the size is valid and finds nothing.
    if (what.empty() || from > text.size())
        return std::string_view::npos;
    const auto same = [match_case](char a, char b) { return match_case ? a == b : ascii_upper(a) == ascii_upper(b); };
    auto at = text.begin() + static_cast<std::ptrdiff_t>(from);
    while (true) {
        at = std::search(at, text.end(), what.begin(), what.end(), same);
        if (at == text.end())
            return std::string_view::npos;
        const auto offset = static_cast<std::size_t>(at - text.begin());
        if (!whole_word || is_whole_word(text, offset, what.size()))
            return offset;
        // Moves on one byte, not past the rejected match, so overlapping candidates are still
        // tried. For the whole word "cat" in "concat cat", offset 3 is rejected because 'n'
        // precedes it, and the search from 4 finds offset 7.
        ++at;
    }
}

bool start_find(Tbase_table& table)
{
    // Reset before any return, so that consent given in an earlier search does not carry over.
    find_across_columns = false;
    if (table.text_control)
        return true;
    if (!is_searchable_grid(table))
        return false;
    // A hidden grid's cursor is not taken over; the table's own current cell stays the starting
    // point.
    if (table.grid->is_visible()) {
        table.current_row = table.grid->row();
        table.current_col = table.grid->col();
    }
    return true;
}

bool find_next_in_grid(Tbase_table& table, const Tfind_request& request)
{
    if (request.text.empty() || table.text_control || !is_searchable_grid(table))
        return false;
    Tgrid_view& grid = *table.grid;
    const int rows = grid.row_count();
    // The grid shows only the columns the user may see; the rest are not searched.
    const int cols = grid.col_count();
    // r and c are positions in the grid, header row included. With no current row (-1), r becomes
    // 0 and the first row looked at is 1.
    int r = std::max(table.current_row, 0);
    int c = std::clamp(table.current_col, 0, cols - 1);
    std::string cell;
    while (true) {
        if (r < rows - 1) {
            ++r;
        } else {
            // Once the user has agreed to cross columns, the end of a column counts as the same
            // answer without a question.
            const int answer = find_across_columns
                                   ? column_right
                                   : ask("'" + request.text + "' Not found in this column",
                                         "Search columns to the right|Continue from the top of this column|Cancel Search");
            if (answer == column_top) {
                // Row 1 is tested in this same pass. If the column holds no match, the search
                // comes back to its end and asks again.
                r = 1;
            } else if (answer == column_right) {
                find_across_columns = true;
                r = 1;
                if (++c >= cols) {
                    // This question comes even when crossing columns is agreed. It is what lets a
                    // search without a match end, as the columns would otherwise go round forever.
                    if (ask("'" + request.text + "' Not found in remaining columns",
                            "Continue with leftmost column|Cancel Search") != 0)
                        return false;
                    c = 0;
                }
            } else {
                return false;
            }
        }
        // The grid's positions are turned into the table's own column and row here; the table
        // calls below take those, not c and r.
        const int col = table.logical_column(c);
        const int row = table.model_row_at(r);
        // Passwords show as circles and not-applicable cells show nothing: neither is searched.
        if (row < 0 || (table.get_column_flags(col) & cf_password) ||
            table.get_cell_lock(col, row) == lock_not_applicable)
            continue;
        cell = table.get_cell_text(col, row);
        if (find_text(cell, request.text, 0, request.match_case, false) == std::string_view::npos)
            continue;

        // The move comes first, because select_cell is given the position the grid holds after it.
        table.goto_cell(col, row, true);
        // The grid reports no move the table made itself: the table hears of it here.
        table.select_cell(grid.col(), grid.row());
        Twindow_view* window = table.window_view();
        if (window && window->is_form_view_shown()) {
            window->refresh_form_view();
            window->focus_form_field(col);
        } else {
            grid.set_focus();
        }
        return true;
    }
}

bool find_next_in_text(Ttext_buffer& buffer, const Tfind_request& request)
{
    if (request.text.empty())
        return false;
    const std::string text = buffer.text();
    // One character on from the selection, so that the match now selected is passed over.
    auto from = static_cast<std::size_t>(std::max(buffer.selection_start(), 0));
    // Steps over a whole UTF-8 character, so the search does not start inside one. At the end of
    // the text, from becomes size + 1, which find_text answers with npos, and the question follows
    // at once.
    from = from < text.size() ? from + utf8_char_length(text[from]) : text.size() + 1;
    while (true) {
        const std::size_t found = find_text(text, request.text, from, request.match_case, request.whole_word);
        if (found != std::string_view::npos) {
            // Offset and length are both in bytes. Case folding touches ASCII only, so a match is
            // as long as the text looked for.
            buffer.select(static_cast<int>(found), static_cast<int>(request.text.size()));
            return true;
        }
        if (ask("'" + request.text + "' Not found", "Continue from top|Cancel Search") != 0)
            return false;
        // The selection goes to the top before the second pass, and stays there if that pass finds
        // nothing and the user cancels.
        buffer.select(0, 0);
        from = 0;
    }
}

}  // namespace zk46
