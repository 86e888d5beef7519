/*
 * Defines the program-wide edit box slot, constant-initialised before dynamic initialisers run.
 */
#include "platform/cell_editor_box.h"

namespace zk46 {

constinit Tinstalled<Tcell_editor_box, none_installed::null> cell_editor_box;

}  // namespace zk46
