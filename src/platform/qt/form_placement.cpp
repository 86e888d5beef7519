#include "platform/qt/form_placement.h"

#include "util/window_placement.h"
#include "platform/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zk46 {

// The position is the frame's (move() places the frame) and the size the
// client area's (resize() sizes the client area): a window restored from
// these lands exactly where it was, without drifting by its border at each start.

void restore_form_placement(QWidget& form, std::string_view prefix, bool show_first)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const window_restore r = restore_window_placement(settings(), prefix, desktop.right() + 1, desktop.bottom() + 1);
    if (r.use_bounds)
        form.resize(r.bounds.width, r.bounds.height);
    // A window smaller than its layout allows is resized when first shown, and
    // a resize of a created window takes the position as the client's: the
    // frame would then land above the screen's top edge.
    form.resize(form.size().expandedTo(form.minimumSizeHint()));
    if (r.use_bounds)
        form.move(r.bounds.left, r.bounds.top);
    else
        form.move(0, 0);
    if (r.maximise) {
        if (show_first)
            form.show();
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
    }
}

void save_form_placement(const QWidget& form, std::string_view prefix)
{
    const bool maximised = form.isMaximized();
    const QRect normal = maximised ? form.normalGeometry() : form.geometry();
    const QPoint frame_origin = maximised ? normal.topLeft() : form.frameGeometry().topLeft();
    save_window_placement(settings(), prefix, {frame_origin.x(), frame_origin.y(), normal.width(), normal.height()},
                          maximised);
}

}  // namespace zk46
