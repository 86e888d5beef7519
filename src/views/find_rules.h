#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zk46 {

class Tbase_table;
class Ttext_buffer;

// What the Find dialog holds when Find Next is pressed.
struct Tfind_request {
    std::string text;
    bool match_case = false;
    // Text tables only: the dialog offers it for them alone.
    bool whole_word = false;
};

// Set by the first "Search columns to the right" of a search; from then on
// every column end moves on to the next column without asking, until Find
// starts a new search.
extern bool find_across_columns;

// Find: starts a new search in the table. False when there is nothing to
// search (a grid table of one row), so no dialog opens. A grid table's
// search starts from the grid's current cell when the grid is shown, else
// from the table's own (the record form view's).
[[nodiscard]] bool start_find(Tbase_table& table);

// Find Next in a grid table: from the cell below the table's current cell,
// down its column, then as the user answers at the column's end. Only the
// columns the grid shows are searched, and never a password column. A found
// cell becomes current; true then. Cancelling a question moves nothing.
bool find_next_in_grid(Tbase_table& table, const Tfind_request& request);

// Find Next in a text table: from one character after the selection's start
// to the end, then from the very first character when the user says
// "Continue from top". A match is selected; true then.
bool find_next_in_text(Ttext_buffer& buffer, const Tfind_request& request);

// The byte offset of the first match of what in text at or after from;
// npos when there is none. ASCII letters fold unless match_case; a whole
// word has no letter, digit or '_' right before or after it.
[[nodiscard]] std::size_t find_text(std::string_view text, std::string_view what, std::size_t from, bool match_case,
                                    bool whole_word);

}  // namespace zk46
