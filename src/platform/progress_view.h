#pragma once

#include "platform/installed.h"

#include <atomic>
#include <functional>
#include <string>

namespace zk46 {

// The one Progress dialog as the core drives it: caption, status line, a bar
// and Cancel. Called on the UI thread only. Cancel (or closing the dialog)
// sets the cancelled flag and then calls the cancel callback.
class progress_view {
public:
    virtual ~progress_view() = default;

    // Caption, bar 0 .. maximum at 0, status; clears the flag and the callback.
    void start(const std::string& caption, int maximum, const std::string& status)
    {
        cancelled = false;
        on_cancel = nullptr;
        bar_maximum = maximum;
        started(caption, maximum, status);
    }
    virtual void set_caption(const std::string& caption) = 0;
    virtual void set_status(const std::string& text) = 0;
    virtual void set_position(int position) = 0;
    [[nodiscard]] int maximum() const { return bar_maximum.load(); }
    virtual void show() = 0;
    virtual void hide() = 0;

    // What Cancel does; the form calls it.
    void cancel_pressed()
    {
        cancelled = true;
        if (on_cancel)
            on_cancel();
    }

    std::atomic<bool> cancelled{false};
    // Runs on the UI thread when Cancel is pressed; set after start().
    std::function<void()> on_cancel;

protected:
    virtual void started(const std::string& caption, int maximum, const std::string& status) = 0;

private:
    // Read by a worker just before a body's bytes move.
    std::atomic<int> bar_maximum{0};
};

// The installed Progress dialog; raises zk46::Exception when none is installed.
extern constinit Tinstalled<progress_view> progress;

}  // namespace zk46
