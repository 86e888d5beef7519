/*
 * Shows the system's text for an error number in a message box.
 */
#include "util/system_error.h"

#include "platform/files.h"
#include "platform/ui.h"

#include <cerrno>

namespace zk46 {

void show_system_error(int error_number, const std::string& caption)
{
    ui().message_box(system_error_text(error_number), caption, icon_information);
}

void show_last_error(const std::string& caption)
{
    // errno is read before the calls that build the box can change it.
    show_system_error(errno, caption);
}

}  // namespace zk46
