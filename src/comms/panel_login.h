#pragma once

#include "platform/installed.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tusb_device;
struct usb_panel;

// The item a refilled panel list shows: a visible dialog keeps the user's
// choice; otherwise the first panel. -1: none.
[[nodiscard]] int panel_selection_after_refill(bool dialog_visible, int selected, int count);

// The panel at index can be chosen for a transfer.
[[nodiscard]] bool panel_choosable(const std::vector<usb_panel>& panels, int index);

// What the panel dialogs say below an empty panel list: what to check. Empty
// when the list holds a panel.
[[nodiscard]] std::string no_panel_note(const std::vector<usb_panel>& panels);

// The user name and password travel as command lines: a control character
// (a line feed above all) would end the line early and let the rest reach the
// panel as a command of its own. Empty when both are fine, else what to say.
[[nodiscard]] std::string login_entry_problem(std::string_view user_name, std::string_view password);

// OK of the login dialog: a panel that can be opened, a user name and a
// password, neither with a control character.
[[nodiscard]] bool login_ok_enabled(const std::vector<usb_panel>& panels, int selected, std::string_view user_name,
                                    std::string_view password);

// What the login dialog hands to a transfer. The password is wiped when the
// answer goes.
struct panel_login {
    panel_login() = default;
    ~panel_login();
    panel_login(const panel_login&) = delete;
    panel_login& operator=(const panel_login&) = delete;
    panel_login(panel_login&& other) noexcept;
    panel_login& operator=(panel_login&& other) noexcept;

    std::string user_name;
    std::string password;
    std::string device_path;
    // The panel's name as the list showed it ("unnamed" when it has none).
    std::string panel_name;
};

// The login dialog: modal; the answer on OK, none on Cancel. The dialog
// keeps neither the name nor the password once it has answered.
class login_view {
public:
    virtual ~login_view() = default;
    [[nodiscard]] virtual std::optional<panel_login> ask_login() = 0;
};

// The panel selection dialog: modal; the chosen panel's path, none on Cancel.
class panel_selection_view {
public:
    virtual ~panel_selection_view() = default;
    [[nodiscard]] virtual std::optional<std::string> ask_panel() = 0;
};

// Installed by the program's dialogs.
extern constinit Tinstalled<login_view, none_installed::null> installed_login_view;
extern constinit Tinstalled<panel_selection_view, none_installed::null> installed_panel_selection_view;

// The login for a transfer that logs in; none when cancelled or when no
// dialog is installed.
[[nodiscard]] std::optional<panel_login> ask_panel_login();

// The panel for a transfer that does not log in: the one connected panel
// without asking, else the user's choice; none on Cancel.
[[nodiscard]] std::optional<std::string> choose_panel(Tusb_device& device);

}  // namespace zk46
