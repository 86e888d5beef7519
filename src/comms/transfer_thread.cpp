/*
 * Carries out one panel operation on a worker thread and brings its progress and outcome back to
 * the UI thread. The runner's start() calls begin() on the UI thread, then the worker goes through
 * Execute(): link, login when there is a user name, operation. The worker then blocks while
 * on_transfer_done() reads the run's fields on the UI thread, which is why those fields need no
 * lock. The end of one run may start the next, so the runner keeps two worker slots and numbers
 * its runs.
 */
#include "comms/transfer_thread.h"

#include "comms/usb_device.h"
#include "platform/progress_view.h"
#include "platform/ui.h"
#include "platform/ui_thread.h"
#include "util/password.h"

#include <utility>

namespace zk46 {

Tgendb* programming_db = nullptr;

namespace {

class quiet_transfer_host final : public transfer_host {
public:
    void set_main_form_enabled(bool) override {}
    bool programming_dialog_visible() override { return false; }
    void close_programming_dialog() override {}
    void fill_programming_dialog(const Ttransfer_thread&) override {}
    void open_read_configuration(const std::string&) override {}
};

quiet_transfer_host quiet_host;

}  // namespace

constinit Tinstalled<transfer_host, none_installed::quiet_default> installed_transfer_host(
    []() -> transfer_host& { return quiet_host; });

const char* transfer_caption(int operation)
{
    switch (operation) {
    case Ttransfer_thread::firmware:
        return "Programming firmware";
    case Ttransfer_thread::read_config_info:
        return "Reading config info";
    case Ttransfer_thread::read_database:
        return "Reading database";
    case Ttransfer_thread::write_database:
        return "Writing database";
    default:
        return "Progress";
    }
}

Ttransfer_thread::Ttransfer_thread(int operation, Tusb_device* link)
    : operation(operation), device(link ? *link : usb_device())
{
}

Ttransfer_thread::~Ttransfer_thread()
{
    // Covers a run that start() refused, which never reaches the wipe in Execute().
    wipe(password);
}

void Ttransfer_thread::begin()
{
    progress_view& dialog = progress();
    dialog.start("Progress", 1000, "");
    // After start(), which clears the callback.
    dialog.on_cancel = [this] { cancel_transfer(); };
    dialog.set_caption(transfer_caption(operation));
    installed_transfer_host().transfer_running(true);
    installed_transfer_host().set_main_form_enabled(false);
    dialog.show();
}

void Ttransfer_thread::cancel_transfer()
{
    // The worker is not stopped directly: resetting the link interrupts its exchange with the
    // panel, and Execute() ends quietly on usb_cancel_error.
    device.usb_reset();
}

void Ttransfer_thread::update_progress(std::uint32_t position)
{
    installed_ui_thread().queue([position] { progress().set_position(static_cast<int>(position)); });
}

void Ttransfer_thread::set_progress_status(const char* status)
{
    // The pointer is queued, not the text, so status must outlive the call; string literals do.
    installed_ui_thread().queue([status] {
        progress().set_status(status);
        progress().set_position(0);
    });
}

std::uint32_t Ttransfer_thread::progress_maximum()
{
    const int maximum = progress().maximum();
    // At least 1, so that a caller can divide by it.
    return maximum > 0 ? static_cast<std::uint32_t>(maximum) : 1;
}

void Ttransfer_thread::show_result(const char* message)
{
    installed_ui_thread().synchronize([message] { show_info(message); });
}

void Ttransfer_thread::show_failure(const std::string& message)
{
    // Capturing by reference is sound because the worker waits here until the message has been
    // shown.
    installed_ui_thread().synchronize([&message] { show_error(message); });
}

void Ttransfer_thread::Execute()
{
    try {
        prepare_link();
        run_operation();
    } catch (const usb_cancel_error&) {
        // The user pressed Cancel: the run ends without a word.
        device.usb_clear();
    } catch (const std::exception& e) {
        show_failure(e.what());
    } catch (...) {
        show_failure("Unknown error");
    }
    // A login that failed before PASS, or a run that skipped it, still holds the password here.
    wipe(password);
}

void Ttransfer_thread::prepare_link()
{
    if (device.usb_is_open()) {
        set_progress_status("Reinitialising...");
        device.usb_reset();
        device.usb_clear();
        if (!device.disconnected())
            return;
        // The panel was unplugged after the last byte of an earlier run.
        device.usb_close();
        if (device_path.empty())
            throw Exception(std::string(usb_disconnected_message));
    }
    set_progress_status("Opening USB...");
    device.usb_open(device_path);
    device.usb_reset();
    device.usb_clear();
}

void Ttransfer_thread::run_operation()
{
    // The lost password exchange comes before the login, as it must work for a user who cannot log
    // in.
    switch (operation) {
    case get_lost_request:
        do_get_lost_request_work();
        return;
    case put_lost_response:
        do_put_lost_response_work();
        return;
    default:
        break;
    }
    if (!user_name.empty())
        send_login();
    switch (operation) {
    case firmware:
        do_firmware_work();
        break;
    case read_config_info:
        do_read_config_info_work();
        break;
    case read_database:
        do_read_database_work();
        break;
    case write_database:
        do_write_database_work();
        break;
    case set_active_config:
        do_set_active_config_work();
        break;
    case delete_all:
        do_delete_all_work();
        break;
    case logoff:
        send_logoff();
        break;
    default:
        break;
    }
}

void Ttransfer_thread::on_transfer_done()
{
    progress_view& dialog = progress();
    dialog.hide();
    dialog.on_cancel = nullptr;
    transfer_host& ui_host = installed_transfer_host();
    // Reported before the dialog is closed below, because closing it may start the logoff run,
    // whose begin() reports true again.
    ui_host.transfer_running(false);
    if (device.disconnected()) {
        device.usb_close();
        ui_host.set_main_form_enabled(true);
        ui_host.close_programming_dialog();
        return;
    }
    if (config_info_valid)
        ui_host.fill_programming_dialog(*this);
    if (operation == read_database && succeeded) {
        ui_host.close_programming_dialog();
        ui_host.open_read_configuration(read_file_name);
    }
    // While the programming dialog is up, the main form stays disabled.
    if (!ui_host.programming_dialog_visible())
        ui_host.set_main_form_enabled(true);
}

Ttransfer_runner::~Ttransfer_runner()
{
    shutdown();
}

void Ttransfer_runner::retire_worker()
{
    if (retired.joinable())
        retired.join();
    retired_run.reset();
    // A finishing worker may be waiting for this very thread to return from on_transfer_done(), so
    // joining it here would deadlock. It is parked with its run, which it still points to, and
    // joined later. The flag stays set until the next start, so a worker that ended earlier is
    // parked too.
    if (finishing && worker.joinable()) {
        retired = std::move(worker);
        retired_run = std::move(run);
        return;
    }
    if (worker.joinable())
        worker.join();
    run.reset();
}

bool Ttransfer_runner::start(std::unique_ptr<Ttransfer_thread> next)
{
    if (running && !finishing)
        return false;
    retire_worker();
    run = std::move(next);
    run->begin();
    const std::uint64_t id = ++generation;
    link = &run->link();
    finishing = false;
    running = true;
    // The worker keeps its own pointer, since the run member may already hold the next run when
    // this one returns.
    worker = std::thread([this, id, going = run.get()] {
        going->Execute();
        // Set before the handover, so that a start() made from on_transfer_done() is accepted.
        finishing = true;
        installed_ui_thread().synchronize([going] { going->on_transfer_done(); });
        // A run started by the end of this one owns the flags now.
        if (generation == id)
            running = false;
    });
    return true;
}

void Ttransfer_runner::wait()
{
    // Joining straight away would deadlock with a worker that waits for the UI thread, so its
    // calls are served until running drops.
    installed_ui_thread().serve_until([this] { return !running.load(); });
    if (worker.joinable())
        worker.join();
    if (retired.joinable())
        retired.join();
    retired_run.reset();
}

void Ttransfer_runner::shutdown()
{
    if (Tusb_device* device = link.load(); running && device)
        device->usb_reset();
    wait();
}

Ttransfer_runner& transfer_runner()
{
    static Ttransfer_runner runner;
    return runner;
}

bool is_usb_disconnected()
{
    return usb_device().disconnected();
}

}  // namespace zk46
