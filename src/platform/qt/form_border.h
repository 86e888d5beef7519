#pragma once

class QWidget;

namespace zk46 {

// The frame of a form as its layout gives it.
enum class border_style {
    dialog,    // a size the user cannot change; never a minimise or maximise box
    sizeable,
};

// The title-bar buttons a layout asks for. Without the system menu a form has
// no system menu; a dialog keeps a close box, where the window system gives
// one to every window (X11), so that it gets no minimise or maximise box.
enum border_icon : unsigned {
    no_border_icons = 0,
    system_menu = 1u << 0,
    minimise_box = 1u << 1,
    maximise_box = 1u << 2,
};

// Gives the form the frame and title-bar buttons of its layout, keeping its
// parent or lack of one. A dialog border takes the size the form has when
// it is shown.
void set_form_border(QWidget& form, border_style style, unsigned icons);

}  // namespace zk46
