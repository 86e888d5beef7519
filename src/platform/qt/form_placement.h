#pragma once

#include <string_view>

class QWidget;

namespace zk46 {

// Puts a window where it was last saved under prefix, if that still fits the
// desktop (else at 0, 0 with its own size), maximising it when it was; a form
// that shows first is shown before it is maximised.
void restore_form_placement(QWidget& form, std::string_view prefix, bool show_first);
// Keeps the window's placement under prefix; a maximised window keeps its last
// normal rectangle.
void save_form_placement(const QWidget& form, std::string_view prefix);

}  // namespace zk46
