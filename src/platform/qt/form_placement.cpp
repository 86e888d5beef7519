#include "platform/qt/form_placement.h"

#include "util/window_placement.h"
#include "platform/settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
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

namespace {

window_bounds bounds_of(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// The title bar and border around a window's client area.
QMargins frame_margins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Puts the form's frame centred on the owner's, inside the work area of the
// owner's screen.
void centre_on_owner(QWidget& form, const QWidget& owner)
{
    const QRect owner_frame = owner.frameGeometry();
    const QScreen* screen = owner.screen();
    const QRect work_area = screen ? screen->availableGeometry() : owner_frame;
    // Until the form has been on screen its frame is unknown; the window
    // manager frames it as it framed the owner.
    const QMargins frame = form.frameGeometry() != form.geometry() ? frame_margins(form) : frame_margins(owner);
    const QSize outer = form.size().grownBy(frame);
    const window_bounds placed =
        centred_on_owner(bounds_of(owner_frame), outer.width(), outer.height(), bounds_of(work_area));
    // The client rectangle rather than move(): a frame position given before
    // the window manager has framed the window lands off by its guess of the
    // title bar.
    form.setGeometry(QRect(QPoint(placed.left + frame.left(), placed.top + frame.top()), form.size()));
}

// Centres the form whenever it is about to be shown (before it is mapped, so
// it does not jump). Placing it also tells QDialog that it is placed, so Qt
// does not centre it on the screen afterwards.
class owner_centring final : public QObject {
public:
    owner_centring(QWidget& form, QWidget& owner) : QObject(&form), owner(&owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && owner && owner->isVisible()
            && !owner->isMinimized())
            centre_on_owner(*static_cast<QWidget*>(watched), *owner);
        return false;
    }

private:
    QPointer<QWidget> owner;
};

}  // namespace

void keep_centred_on(QWidget& form, QWidget& owner)
{
    form.installEventFilter(new owner_centring(form, owner));
}

void set_fixed_size_about_centre(QWidget& form, int width, int height)
{
    const QRect before = form.geometry();
    form.setFixedSize(width, height);
    if (form.isVisible() && before.size() != form.size())
        form.setGeometry(QRect(before.left() - (width - before.width()) / 2,
                               before.top() - (height - before.height()) / 2, width, height));
}

}  // namespace zk46
