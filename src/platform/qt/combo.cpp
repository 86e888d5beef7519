/*
 * Copies a combo box's items and text into UTF-8 strings, lets a Qt-free overload decide on the
 * refill, then applies it.
 */
#include "platform/qt/combo.h"

#include "platform/qt/convert.h"
#include "util/string_lists.h"

#include <QComboBox>

namespace zk46 {

void update_combo_items(QComboBox& combo, const std::vector<std::string>& items)
{
    std::vector<std::string> current;
    current.reserve(static_cast<std::size_t>(combo.count()));
    for (int i = 0; i < combo.count(); ++i)
        current.push_back(from_qstring(combo.itemText(i)));
    const combo_refill refill = update_combo_items(current, from_qstring(combo.currentText()), items);
    if (!refill.changed)
        return;
    // Clearing loses the selection, so the index computed beforehand is set once the new items
    // exist.
    combo.clear();
    for (const std::string& item : items)
        combo.addItem(to_qstring(item));
    combo.setCurrentIndex(refill.selected);
}

}  // namespace zk46
