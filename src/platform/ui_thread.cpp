#include "platform/ui_thread.h"

#include <chrono>
#include <thread>

namespace zk46 {

namespace {

// No user interface: every call runs where it is made.
class immediate_ui_thread final : public ui_thread {
public:
    void synchronize(const std::function<void()>& call) override { call(); }
    void queue(std::function<void()> call) override { call(); }
    void serve_until(const std::function<bool()>& done) override
    {
        while (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

immediate_ui_thread immediate;

}  // namespace

constinit Tinstalled<ui_thread, none_installed::quiet_default> installed_ui_thread(
    []() -> ui_thread& { return immediate; });

}  // namespace zk46
