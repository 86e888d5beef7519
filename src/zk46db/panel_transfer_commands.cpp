#include "zk46db/panel_transfer_commands.h"

#include "comms/panel_login.h"
#include "comms/tq3_prog.h"
#include "comms/transfer_thread.h"
#include "comms/usb_device.h"
#include "platform/ui.h"
#include "util/file_names.h"
#include "zk46db/zk46db.h"

#include <memory>
#include <optional>
#include <utility>

namespace zk46 {

namespace {

std::string panel_name_at_login;

std::unique_ptr<Ttransfer_thread> new_run(int operation)
{
    return std::make_unique<Ttransfer_thread>(operation);
}

// A run that logs in: the answer's password is copied, so the answer wipes
// its own when it goes and the run wipes its copy when it ends.
std::unique_ptr<Ttransfer_thread> logged_in_run(int operation, const panel_login& login)
{
    auto run = new_run(operation);
    run->user_name = login.user_name;
    run->password = login.password;
    run->device_path = login.device_path;
    panel_name_at_login = login.panel_name;
    return run;
}

void start(std::unique_ptr<Ttransfer_thread> run)
{
    transfer_runner().start(std::move(run));
}

Tzk46db* programming_document()
{
    return dynamic_cast<Tzk46db*>(programming_db);
}

// The dialog's buttons act on whichever document the dialog acts for when
// they are pressed, so a document closed meanwhile is never reached.
void act_for(Tzk46db& db)
{
    programming_db = &db;
    programming_db_commands = {
        .refresh_config_info =
            [] {
                if (Tzk46db* db = programming_document())
                    db->refresh_slot_info();
            },
        .read_from_panel =
            [](int slot) {
                if (Tzk46db* db = programming_document())
                    db->read_from_panel(slot);
            },
        .write_to_panel =
            [](bool site_volumes) {
                if (Tzk46db* db = programming_document())
                    db->write_to_panel(site_volumes);
            },
        .set_active_slot =
            [](int new_active) {
                if (Tzk46db* db = programming_document())
                    db->set_active_slot(new_active);
            },
        .delete_all_configuration =
            [] {
                if (Tzk46db* db = programming_document())
                    db->delete_all_configuration();
            },
        .close_programming = log_off_panel,
        .has_document_window = db.window != nullptr,
    };
}

// The question dialog of the panel commands: the first button focused, the
// last one answering Escape.
int ask(const std::string& text, const std::string& buttons, int button_count)
{
    return message_dialog(text, buttons, "", 0, button_count - 1, icon_question);
}

// The file of a lost-password exchange with the one panel, or the chosen one.
void lost_password_exchange(int operation, std::string_view filter, std::string_view extension,
                            std::string_view title, bool save)
{
    const std::optional<std::string> device_path = choose_panel(usb_device());
    if (!device_path)
        return;
    std::string path;
    if (!file_dialog(path, filter, extension, title, "", save, nullptr, false))
        return;
    auto run = new_run(operation);
    run->device_path = *device_path;
    run->file_name = path;
    start(std::move(run));
}

}  // namespace

const std::string& logged_in_panel_name()
{
    return panel_name_at_login;
}

Tzk46db::~Tzk46db()
{
    if (programming_db == this) {
        programming_db = nullptr;
        programming_db_commands.has_document_window = false;
    }
}

void Tzk46db::transfer_to_from_panel()
{
    // A write reads the document; the login dialog would leave the editor open.
    if (current_table)
        current_table->store_typed_text();
    const std::optional<panel_login> login = ask_panel_login();
    if (!login)
        return;
    auto run = logged_in_run(Ttransfer_thread::read_config_info, *login);
    act_for(*this);
    start(std::move(run));
}

void Tzk46db::refresh_slot_info()
{
    auto run = new_run(Ttransfer_thread::read_config_info);
    act_for(*this);
    start(std::move(run));
}

void Tzk46db::read_from_panel(int slot)
{
    auto run = new_run(Ttransfer_thread::read_database);
    run->read_slot = slot;
    act_for(*this);
    start(std::move(run));
}

bool Tzk46db::write_to_panel(bool site_volumes)
{
    // A never-saved document's name holds "NONAME"; a folder's name may hold
    // it too without making the document unsaved. Once saved, the name is the
    // one the save settled on, even when it holds "NONAME" (the save keeps a
    // saved file's own name, so asking again would never end).
    bool saved = false;
    while (modified || (!saved && file_name_part(file_name).find(new_document_stem) != std::string::npos)) {
        if (ask("You must save " + file_name + "\nbefore writing to panel",
                "OK save it|No, don't save. Cancel Download", 2) != 0)
            return false;
        force_save_as = false;
        if (!save())
            return false;
        saved = true;
    }

    Tzk46_check_error error("", 0, 0, nullptr);
    if (!analyse(true, true, 0, &error)) {
        if (error.table) {
            installed_transfer_host().close_programming_dialog();
            show_table_position(*error.table, error.column, error.row, -1, -1);
            show_error(error.message());
        }
        return false;
    }

    const std::string& panel_name = logged_in_panel_name();
    const std::string system_name = get_system_name();
    if (panel_name != "unnamed" && panel_name != system_name &&
        ask("System name will change.\n\nCurrent: " + panel_name + "\nNew: " + system_name + "\n\n OK to continue?",
            "Yes|No, abort write", 2) != 0)
        return false;

    bool retain = false;
    if (site_volumes) {
        switch (ask("System has site specific volumes", "Retain|Replace|Abort write", 3)) {
        case 0:
            retain = true;
            break;
        case 1:
            break;
        default:
            return false;
        }
    }

    auto run = new_run(Ttransfer_thread::write_database);
    run->file_name = file_name;
    run->retain_volumes = retain;
    act_for(*this);
    start(std::move(run));
    return true;
}

void Tzk46db::set_active_slot(int new_active)
{
    auto run = new_run(Ttransfer_thread::set_active_config);
    run->new_active = new_active;
    start(std::move(run));
}

void Tzk46db::delete_all_configuration()
{
    if (confirm_sure("All configuration will be deleted. Are you sure?"))
        start(new_run(Ttransfer_thread::delete_all));
}

void Tzk46db::log_off()
{
    log_off_panel();
}

void log_off_panel()
{
    if (!is_usb_disconnected())
        start(new_run(Ttransfer_thread::logoff));
}

void lost_password_get_request()
{
    lost_password_exchange(Ttransfer_thread::get_lost_request, "Request File|*.txt", "txt", "Save request file as",
                           true);
}

void lost_password_install_response()
{
    lost_password_exchange(Ttransfer_thread::put_lost_response, "Response Signature|*.sig", "", "Select response file",
                           false);
}

void program_firmware()
{
    std::string path;
    if (!file_dialog(path, "ZK46 Firmware|*.zk46controller;*.zk46mui", "", "Select firmware file", "", false, nullptr,
                     false))
        return;
    const std::optional<panel_login> login = ask_panel_login();
    if (!login)
        return;
    auto run = logged_in_run(Ttransfer_thread::firmware, *login);
    run->file_name = path;
    start(std::move(run));
}

}  // namespace zk46
