#include "platform/qt/form_border.h"

#include <QEvent>
#include <QWidget>

namespace zk46 {

namespace {

Qt::WindowFlags window_flags(Qt::WindowType type, border_style style, unsigned icons)
{
    // Customised, so that the window system offers only the buttons named
    // here instead of its defaults for the window's type.
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // An X11 window manager learns which title-bar buttons a window wants
    // only from the buttons named (Motif hints): a window that names none
    // gets them all, minimise and maximise included. So a dialog names its
    // close box, which such managers keep on every window anyway.
    if (style == border_style::dialog)
        flags |= Qt::WindowCloseButtonHint;
    if (!(icons & system_menu))
        return flags;
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style == border_style::dialog)
        return flags;
    if (icons & minimise_box)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & maximise_box)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Fixes a dialog's size when it is about to be shown, once its constructor
// and layout have settled it: a window manager offers no resizing and no
// maximising for a window whose smallest and largest sizes are equal.
class fixed_size_when_shown final : public QObject {
public:
    explicit fixed_size_when_shown(QWidget& form) : QObject(&form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            auto& form = *static_cast<QWidget*>(watched);
            if (form.minimumSize() != form.maximumSize())
                form.setFixedSize(form.size());
        }
        return false;
    }
};

}  // namespace

void set_form_border(QWidget& form, border_style style, unsigned icons)
{
    const Qt::WindowType type = form.isWindow() ? form.windowType() : Qt::Dialog;
    form.setWindowFlags(window_flags(type, style, icons));
    if (style == border_style::dialog)
        form.installEventFilter(new fixed_size_when_shown(form));
}

}  // namespace zk46
