#pragma once

#include <string>
#include <vector>

class QComboBox;

namespace zk46 {

// Makes the combo box's items equal to items while keeping the user's choice;
// the same items in the same order leave it untouched (no flicker).
void update_combo_items(QComboBox& combo, const std::vector<std::string>& items);

}  // namespace zk46
