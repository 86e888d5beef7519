/*
 * Relays what a panel transfer reports to the main window and the programming dialog, both found
 * through global pointers at the time of each call. A call whose window does not exist does
 * nothing, and the visibility question is then answered with false.
 */
#include "app/qt/transfer_windows.h"

#include "app/main_form.h"
#include "comms/tq3_prog_form.h"

namespace zk46 {

void main_transfer_host::set_main_form_enabled(bool enabled)
{
    if (MainForm)
        MainForm->setEnabled(enabled);
}

bool main_transfer_host::programming_dialog_visible()
{
    return FTQ3Prog && FTQ3Prog->isVisible();
}

void main_transfer_host::close_programming_dialog()
{
    if (FTQ3Prog)
        FTQ3Prog->close();
}

void main_transfer_host::fill_programming_dialog(const Ttransfer_thread& run)
{
    if (FTQ3Prog)
        FTQ3Prog->core().fill(run);
}

void main_transfer_host::transfer_running(bool running)
{
    if (FTQ3Prog)
        FTQ3Prog->core().set_operation_running(running);
}

void main_transfer_host::open_read_configuration(const std::string& path)
{
    if (MainForm)
        MainForm->open_database_file(path, false);
}

}  // namespace zk46
