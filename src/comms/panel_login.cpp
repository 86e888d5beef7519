/*
 * Holds the login rules that need no window: which panel stays selected after a refill, when OK is
 * enabled and which text explains a problem. login_ok_enabled combines the panel check with the
 * entry check. Questions to the user go through two installed views, and without the view needed
 * the answer is nullopt. panel_login wipes its password when destroyed, assigned over or moved
 * from.
 */
#include "comms/panel_login.h"

#include "comms/usb_device.h"
#include "util/password.h"

#include <algorithm>
#include <utility>

namespace zk46 {

namespace {

bool has_control_character(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a signed char would make UTF-8 bytes such as 0xC3 negative, and they
        // would count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

// In a visible dialog, selection 2 of 3 panels stays 2; if only 2 panels remain it falls back to
// 0. An empty list gives -1, no selection.
int panel_selection_after_refill(bool dialog_visible, int selected, int count)
{
    if (dialog_visible && selected >= 0 && selected < count)
        return selected;
    return count > 0 ? 0 : -1;
}

bool panel_choosable(const std::vector<usb_panel>& panels, int index)
{
    // The bounds are tested first, so -1 for no selection never reaches panels[index].
    return index >= 0 && index < static_cast<int>(panels.size()) && panels[index].can_open;
}

std::string no_panel_note(const std::vector<usb_panel>& panels)
{
    // A panel that is listed but cannot be opened also suppresses the note.
    if (!panels.empty())
        return {};
    return "No ZK46 panel was found on USB. Check that the panel is powered, that its USB cable is plugged in, "
           "and that the udev rule 70-zk46config-panel.rules is installed in /etc/udev/rules.d, then open the "
           "list again.";
}

std::string login_entry_problem(std::string_view user_name, std::string_view password)
{
    // The user name is checked first, so when both are wrong only its message appears. Empty
    // entries pass here; login_ok_enabled turns them down.
    if (has_control_character(user_name))
        return "The user name may not hold control characters";
    if (has_control_character(password))
        return "The password may not hold control characters";
    return {};
}

bool login_ok_enabled(const std::vector<usb_panel>& panels, int selected, std::string_view user_name,
                      std::string_view password)
{
    return panel_choosable(panels, selected) && !user_name.empty() && !password.empty() &&
           login_entry_problem(user_name, password).empty();
}

panel_login::~panel_login()
{
    wipe(password);
}

// A moved-from string keeps a short password's bytes in its own buffer: the
// wipe after the move clears them. Moving never allocates.
panel_login::panel_login(panel_login&& other) noexcept
    : user_name(std::move(other.user_name)),
      password(std::move(other.password)),
      device_path(std::move(other.device_path)),
      panel_name(std::move(other.panel_name))
{
    wipe(other.password);
}

panel_login& panel_login::operator=(panel_login&& other) noexcept
{
    // Without this test, self-assignment would wipe the password before moving it onto itself.
    if (this != &other) {
        // The old password must be cleared before the move, which may release its buffer with the
        // bytes still in it.
        wipe(password);
        user_name = std::move(other.user_name);
        password = std::move(other.password);
        device_path = std::move(other.device_path);
        panel_name = std::move(other.panel_name);
        wipe(other.password);
    }
    return *this;
}

// Constant initialization makes both ready before any dynamic initializer runs, whatever the order
// of the source files.
constinit Tinstalled<login_view, none_installed::null> installed_login_view;
constinit Tinstalled<panel_selection_view, none_installed::null> installed_panel_selection_view;

std::optional<panel_login> ask_panel_login()
{
    login_view* view = installed_login_view();
    if (!view)
        return std::nullopt;
    return view->ask_login();
}

std::optional<std::string> choose_panel(Tusb_device& device)
{
    const std::vector<usb_panel> panels = device.list_usb_panels();
    // A single panel that can be opened is taken without asking. No panels, several, or one that
    // cannot be opened go to the view.
    if (panels.size() == 1 && panels.front().can_open)
        return panels.front().path;
    panel_selection_view* view = installed_panel_selection_view();
    if (!view)
        return std::nullopt;
    return view->ask_panel();
}

}  // namespace zk46
