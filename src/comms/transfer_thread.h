#pragma once

#include "comms/panel_protocol.h"
#include "platform/installed.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace zk46 {

class Tgendb;
class Tusb_device;

// What a run hands to the user interface when it has ended, on the UI thread:
// the main window, the programming dialog and opening a read configuration.
class transfer_host {
public:
    virtual ~transfer_host() = default;
    virtual void set_main_form_enabled(bool enabled) = 0;
    [[nodiscard]] virtual bool programming_dialog_visible() = 0;
    virtual void close_programming_dialog() = 0;
    // Fills the programming dialog from a run that read the slot information
    // and shows it when hidden.
    virtual void fill_programming_dialog(const class Ttransfer_thread& run) = 0;
    // Opens the file a slot was read into as a new document window.
    virtual void open_read_configuration(const std::string& path) = 0;
    // A run has begun or ended: the programming dialog starts nothing meanwhile.
    virtual void transfer_running(bool) {}
};

// The installed host; a program without one (batch runs, tests of the
// protocol alone) gets one that does nothing.
extern constinit Tinstalled<transfer_host, none_installed::quiet_default> installed_transfer_host;

// One operation with a connected panel, run on a worker thread by
// Ttransfer_runner. Built and given its fields on the UI thread; the worker
// alone touches it while it runs; on_transfer_done reads it on the UI thread
// while the worker waits.
class Ttransfer_thread final : public transfer_progress {
public:
    using transfer_error = zk46::transfer_error;

    enum operation_code : int {
        firmware = 0,
        read_config_info = 1,
        read_database = 2,
        write_database = 3,
        get_lost_request = 4,
        put_lost_response = 5,
        set_active_config = 6,
        delete_all = 7,
        logoff = 8,
    };

    // Over the program's link, or another one (tests). Touches no window:
    // begin() does that once the runner has taken the run.
    explicit Ttransfer_thread(int operation, Tusb_device* device = nullptr);
    ~Ttransfer_thread() override;
    Ttransfer_thread(const Ttransfer_thread&) = delete;
    Ttransfer_thread& operator=(const Ttransfer_thread&) = delete;

    // On the UI thread before the run: starts the Progress dialog with the
    // operation's caption, makes Cancel reset the link, disables the main
    // form and shows the dialog.
    void begin();
    // The run, on the worker thread: opens or keeps the link, resets it, logs
    // in when there is a user name, and runs the operation. Every failure is
    // shown here; nothing escapes.
    void Execute();
    // The end of a run, on the UI thread.
    void on_transfer_done();
    // The Progress dialog's Cancel: any thread.
    void cancel_transfer();
    [[nodiscard]] Tusb_device& link() { return device; }

    // transfer_progress
    void update_progress(std::uint32_t position) override;
    void set_progress_status(const char* status) override;
    [[nodiscard]] std::uint32_t progress_maximum() override;

    const int operation;
    bool succeeded = false;
    bool config_info_valid = false;
    std::string user_name;
    std::string password;
    std::string file_name;
    bool retain_volumes = false;
    std::array<bool, 2> valid{};
    std::array<std::string, 2> info;
    std::optional<int> active_config;
    bool site_volumes = false;
    int new_active = 0;
    int read_slot = 0;
    std::string read_file_name;
    // The panel to open when the link is closed: a path from list_usb_panels.
    std::string device_path;

    // Operation workers (the session with the panel).
    void do_firmware_work();
    void do_read_config_info_work();
    void do_read_database_work();
    void do_write_database_work();
    void do_get_lost_request_work();
    void do_put_lost_response_work();
    void do_set_active_config_work();
    void do_delete_all_work();
    void send_login();
    void send_logoff();

private:
    void run_operation();
    // Shows a result message on the UI thread; the worker waits until it is dismissed.
    void show_result(const char* message);
    void show_failure(const std::string& message);
    // After a command the panel has carried out: reads the slot information
    // again, then shows done; a failure of the reading names both.
    void refresh_config_info_after(const char* done);
    // Opens the link, or keeps it while its panel is still there, and resets it.
    void prepare_link();
    void send_zip_member(const class zip_reader& archive, const std::string& name);
    void send_file(const std::string& path);

    Tusb_device& device;
};

// The Progress dialog's caption for an operation.
[[nodiscard]] const char* transfer_caption(int operation);

// Runs one transfer at a time on its own thread.
class Ttransfer_runner {
public:
    Ttransfer_runner() = default;
    ~Ttransfer_runner();
    Ttransfer_runner(const Ttransfer_runner&) = delete;
    Ttransfer_runner& operator=(const Ttransfer_runner&) = delete;

    // Begins the run and starts it on the worker thread. While another run
    // is still going the new one is dropped untouched and the answer is
    // false; a run that has ended and is only handing over its results (its
    // end may start the next one, as closing the programming dialog logs off)
    // does not count.
    bool start(std::unique_ptr<Ttransfer_thread> run);
    [[nodiscard]] bool busy() const { return running.load(); }
    // The run started last; it lives until the next one starts.
    [[nodiscard]] const Ttransfer_thread* last_run() const { return run.get(); }
    // Cancels a run in progress and waits for its thread while the UI thread
    // keeps serving the calls the worker waits for.
    void shutdown();
    // Waits for the current run to end (serving the UI thread meanwhile).
    void wait();

private:
    void retire_worker();

    std::thread worker;
    std::unique_ptr<Ttransfer_thread> run;
    // A worker that has handed its end over and only waits to return, and its run.
    std::thread retired;
    std::unique_ptr<Ttransfer_thread> retired_run;
    std::atomic<bool> running{false};
    std::atomic<bool> finishing{false};
    std::atomic<std::uint64_t> generation{0};
    // The link of the run in progress, for a cancel (it outlives every run).
    std::atomic<Tusb_device*> link{nullptr};
};

// The program's one runner.
Ttransfer_runner& transfer_runner();

// Removes what reads from a panel that were killed on the way left in the
// folder (the data folder): their incoming files and those files' save
// siblings, when they are this user's and no living read holds them. Never
// fails.
void remove_abandoned_reads(const std::string& folder);

// The link was lost during a run (the panel went away).
[[nodiscard]] bool is_usb_disconnected();

// The document of the programming dialog; set by the commands that start
// transfers, read when the dialog is filled. UI thread only.
extern Tgendb* programming_db;

}  // namespace zk46
