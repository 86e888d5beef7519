/*
 * Hands calls from worker threads to the thread that built the queue, and copies a run's results
 * for tests to check. Workers add calls under the mutex; the owner takes them out one at a time
 * and runs them unlocked, so a call may queue more. One condition variable wakes both sides.
 */
#include "support/transfer_fakes.h"

#include <chrono>

namespace zk46::test {

queued_ui_thread::queued_ui_thread() : owner(std::this_thread::get_id())
{
    installed_ui_thread.install(this);
}

queued_ui_thread::~queued_ui_thread()
{
    installed_ui_thread.install(nullptr);
}

void queued_ui_thread::synchronize(const std::function<void()>& call)
{
    if (std::this_thread::get_id() == owner) {
        call();
        return;
    }
    // The queued item points at this local, so the worker must not leave before the owner has set
    // it.
    bool done = false;
    std::unique_lock lock(mutex);
    calls.push_back({call, &done});
    changed.notify_all();
    changed.wait(lock, [&done] { return done; });
}

void queued_ui_thread::queue(std::function<void()> call)
{
    if (std::this_thread::get_id() == owner) {
        call();
        return;
    }
    const std::lock_guard lock(mutex);
    calls.push_back({std::move(call), nullptr});
    changed.notify_all();
}

int queued_ui_thread::run_pending()
{
    int ran = 0;
    for (;;) {
        item next;
        {
            const std::lock_guard lock(mutex);
            if (calls.empty())
                return ran;
            next = std::move(calls.front());
            calls.pop_front();
        }
        next.call();
        ++ran;
        if (next.done) {
            const std::lock_guard lock(mutex);
            *next.done = true;
            changed.notify_all();
        }
    }
}

void queued_ui_thread::serve_until(const std::function<bool()>& done)
{
    for (;;) {
        run_pending();
        if (done())
            break;
        std::unique_lock lock(mutex);
        // done() can turn true without a notification, so the sleep ends after 5 ms at the latest
        // and the condition is asked again.
        changed.wait_for(lock, std::chrono::milliseconds(5), [this] { return !calls.empty(); });
    }
    // Runs calls queued between the last round and done() turning true.
    run_pending();
}

void recording_transfer_host::fill_programming_dialog(const Ttransfer_thread& run)
{
    ++fills;
    valid = run.valid;
    info = run.info;
    active = run.active_config;
    site_volumes = run.site_volumes;
    dialog_visible = true;
}

}  // namespace zk46::test
