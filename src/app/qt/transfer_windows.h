#pragma once

#include "comms/transfer_thread.h"

namespace zk46 {

// Where a panel transfer's end lands in the program: the main window, the
// programming dialog, and a configuration read from the panel opened in its
// own window. Installs itself for its lifetime.
class main_transfer_host final : public transfer_host {
public:
    main_transfer_host() = default;
    main_transfer_host(const main_transfer_host&) = delete;
    main_transfer_host& operator=(const main_transfer_host&) = delete;

    void set_main_form_enabled(bool enabled) override;
    [[nodiscard]] bool programming_dialog_visible() override;
    void close_programming_dialog() override;
    void fill_programming_dialog(const Ttransfer_thread& run) override;
    void open_read_configuration(const std::string& path) override;
    void transfer_running(bool running) override;

private:
    decltype(zk46::installed_transfer_host)::scope installation{zk46::installed_transfer_host, *this};
};

}  // namespace zk46
