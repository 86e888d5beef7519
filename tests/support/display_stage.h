#pragma once

#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "support/test_document.h"

#include <utility>

namespace zk46::test {

// A document in its window with a grid, the main window's shared edit box
// and a scripted user: everything a table needs to be shown and edited.
struct display_stage {
    display_stage() { document.window = &window; }

    // Adds a table to the document, attaches the grid and lays the table out in it.
    template <typename Table, typename... Args>
    Table& show(Args&&... args)
    {
        Table& table = document.add<Table>(std::forward<Args>(args)...);
        table.set_grid(&grid);
        table.show_in_grid(false);
        return table;
    }

    scripted_ui ui;
    memory_cell_editor_box box;
    memory_window window;
    memory_grid grid;
    // Declared last: its tables go first, while the window and grid still exist.
    test_document document;
};

}  // namespace zk46::test
