#include "platform/qt/guarded.h"

#include "platform/ui.h"

#include <cstdio>

namespace zk46 {

void report_exception(const char* what) noexcept
{
    try {
        show_error(what);
    } catch (...) {
        // The error box itself failed (no UI yet, or out of memory): stderr is all that is left.
        std::fprintf(stderr, "%s\n", what);
    }
}

bool zk46_application::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace zk46
