#pragma once

#include "platform/grid_view.h"

#include <string_view>

namespace zk46 {

// Application-wide state of the grids and the main window's shared edit box.
// Each flag is a re-entry guard held with Tscoped_flag.

// Held while a table lays out or positions its grid: the window's grid
// handlers ignore cell selection and wheel events meanwhile.
extern bool grid_positioning;
// Held while the program itself writes the shared edit box: the box's change
// handler then stores nothing into a cell.
extern bool editor_updating;
// Held while text typed into the shared edit box is being stored, so the
// user's text is not replaced under the cursor while typing.
extern bool editor_frozen;

// The shared edit box shows the text up to and including its first line feed
// (the whole text when it has none); nothing changes while editor_frozen is held.
void set_cell_editor_text(std::string_view text);

// Invalidates one grid row from column 0 to the last visible column: a
// selection change repaints a strip, not the whole grid.
void repaint_grid_row(Tgrid_view& grid, int display_row);

}  // namespace zk46
