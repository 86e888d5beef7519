#pragma once

#include <string>

namespace zk46 {

// The panel commands that belong to no document: the Tools menu's lost
// password exchange and firmware programming. Each asks for what it needs and
// starts one transfer on the program's runner; Cancel anywhere starts nothing.
void lost_password_get_request();
void lost_password_install_response();
void program_firmware();
// Closing the programming dialog: ends the panel session unless the panel
// has gone (then there is no one to tell).
void log_off_panel();

// The name of the panel chosen at the last login, as the panel list showed it.
[[nodiscard]] const std::string& logged_in_panel_name();

}  // namespace zk46
