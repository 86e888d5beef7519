#pragma once

#include "platform/installed.h"

#include <functional>

namespace zk46 {

// Runs calls on the user-interface thread for a worker thread: with waiting
// (the worker continues once the call has run) or without (calls run in the
// order they were handed over, waiting ones included).
class ui_thread {
public:
    virtual ~ui_thread() = default;

    // Runs call on the UI thread and returns once it has run; from the UI
    // thread itself it runs at once. An exception from call passes to the caller.
    virtual void synchronize(const std::function<void()>& call) = 0;
    // Hands call to the UI thread and returns at once.
    virtual void queue(std::function<void()> call) = 0;
    // On the UI thread: keeps running handed-over calls until done() is true
    // (a worker that is being joined may still be waiting for one).
    virtual void serve_until(const std::function<bool()>& done) = 0;
};

// The installed implementation. Without one, calls run at once on the
// calling thread (a program without a user interface).
extern constinit Tinstalled<ui_thread, none_installed::quiet_default> installed_ui_thread;

}  // namespace zk46
