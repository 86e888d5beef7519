#pragma once

#include "comms/terminal_screen.h"

#include <cstring>

namespace zk46::test {

// Everything a reader of the screen can see is the same on both.
inline bool same_screen(const Tterminal_screen& a, const Tterminal_screen& b)
{
    if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col() ||
        a.current_attr() != b.current_attr() || a.bold() != b.bold() || a.inverse() != b.inverse())
        return false;
    for (int r = 0; r < term_ring_rows; ++r)
        if (std::memcmp(a.buffer_row(r), b.buffer_row(r), term_columns) != 0 ||
            std::memcmp(a.attribute_row(r), b.attribute_row(r), term_columns) != 0)
            return false;
    return true;
}

}  // namespace zk46::test
