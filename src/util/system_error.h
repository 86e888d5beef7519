#pragma once

#include <string>

namespace zk46 {

// A box with the system's text for an errno value (or "Unknown error"), the
// caption given and the information icon.
void show_system_error(int error_number, const std::string& caption);
// show_system_error with the calling thread's errno.
void show_last_error(const std::string& caption);

}  // namespace zk46
