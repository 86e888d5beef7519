#pragma once

#include "platform/ui_thread.h"

namespace zk46 {

// Hands calls to the Qt event loop of the thread that built it (the GUI
// thread). Installs itself for its lifetime.
class qt_ui_thread final : public ui_thread {
public:
    qt_ui_thread() = default;
    qt_ui_thread(const qt_ui_thread&) = delete;
    qt_ui_thread& operator=(const qt_ui_thread&) = delete;

    void synchronize(const std::function<void()>& call) override;
    void queue(std::function<void()> call) override;
    void serve_until(const std::function<bool()>& done) override;

private:
    decltype(zk46::installed_ui_thread)::scope installation{zk46::installed_ui_thread, *this};
};

}  // namespace zk46
