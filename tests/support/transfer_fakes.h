#pragma once

#include "comms/transfer_thread.h"
#include "platform/progress_view.h"
#include "platform/ui_thread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk46::test {

// The UI thread of a test: the thread that built it. Calls from workers wait
// in a queue until the test serves them (serve_until, run_pending). Installs
// itself for its lifetime.
class queued_ui_thread final : public ui_thread {
public:
    queued_ui_thread();
    ~queued_ui_thread() override;
    queued_ui_thread(const queued_ui_thread&) = delete;
    queued_ui_thread& operator=(const queued_ui_thread&) = delete;

    void synchronize(const std::function<void()>& call) override;
    void queue(std::function<void()> call) override;
    void serve_until(const std::function<bool()>& done) override;
    // Runs what is queued now; the number of calls run.
    int run_pending();

private:
    struct item {
        std::function<void()> call;
        bool* done = nullptr;
    };

    std::thread::id owner;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<item> calls;
};

// The Progress dialog of a test: what it was told, in order. Installs itself.
class recording_progress final : public progress_view {
public:
    recording_progress() = default;
    recording_progress(const recording_progress&) = delete;
    recording_progress& operator=(const recording_progress&) = delete;

    void set_caption(const std::string& text) override { caption = text; }
    void set_status(const std::string& text) override { statuses.push_back(text); }
    void set_position(int position) override { positions.push_back(position); }
    void show() override { visible = true; }
    void hide() override { visible = false; }

    std::string caption;
    std::vector<std::string> statuses;
    std::vector<int> positions;
    bool visible = false;

protected:
    void started(const std::string& text, int, const std::string& status) override
    {
        caption = text;
        statuses.push_back(status);
        positions.push_back(0);
    }

private:
    decltype(zk46::progress)::scope installation{zk46::progress, *this};
};

// The main window and programming dialog as a run's end sees them.
class recording_transfer_host final : public transfer_host {
public:
    recording_transfer_host() = default;
    recording_transfer_host(const recording_transfer_host&) = delete;
    recording_transfer_host& operator=(const recording_transfer_host&) = delete;

    void set_main_form_enabled(bool enabled) override { main_form_enabled = enabled; }
    bool programming_dialog_visible() override { return dialog_visible; }
    void close_programming_dialog() override
    {
        dialog_visible = false;
        ++dialog_closes;
        if (on_close)
            on_close();
    }
    void fill_programming_dialog(const Ttransfer_thread& run) override;
    void open_read_configuration(const std::string& path) override { opened.push_back(path); }

    bool main_form_enabled = true;
    bool dialog_visible = false;
    int dialog_closes = 0;
    int fills = 0;
    // What the last fill showed.
    std::array<bool, 2> valid{};
    std::array<std::string, 2> info;
    std::optional<int> active;
    bool site_volumes = false;
    std::vector<std::string> opened;
    // What closing the programming dialog does (the panel document logs off).
    std::function<void()> on_close;

private:
    decltype(zk46::installed_transfer_host)::scope installation{zk46::installed_transfer_host, *this};
};

}  // namespace zk46::test
