#include "platform/cell_editor_box.h"

namespace zk46 {

namespace {
Tcell_editor_box* installed_box = nullptr;
}

Tcell_editor_box* cell_editor_box()
{
    return installed_box;
}

Tcell_editor_box* install_cell_editor_box(Tcell_editor_box* box)
{
    Tcell_editor_box* previous = installed_box;
    installed_box = box;
    return previous;
}

}  // namespace zk46
