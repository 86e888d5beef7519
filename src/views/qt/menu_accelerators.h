#pragma once

#include <QString>

class QMenu;

namespace zk46 {

// Keeps every item of the menu, and of each sub-menu it holds, marked with an
// accelerator that no other item of the same menu uses. The marks are given
// each time a menu opens, after whatever fills or renames its items on
// opening, so that items added since take part too; a mark an item already
// has is kept.
void keep_unique_accelerators(QMenu& menu);

// A menu item's caption as the menu shows it: without its accelerator mark,
// and "&&" as one '&'.
[[nodiscard]] QString plain_caption(const QString& caption);

}  // namespace zk46
