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

// From now on the form's frame is centred on the owner's each time the form
// is shown, inside the work area of the owner's screen, while the owner is on
// screen. The form need not be the owner's child (a child would be disabled
// with it).
void keep_centred_on(QWidget& form, QWidget& owner);

// Gives the form a new fixed size; a form on screen keeps its centre, so that
// one centred when shown stays centred as its content grows.
void set_fixed_size_about_centre(QWidget& form, int width, int height);

}  // namespace zk46
