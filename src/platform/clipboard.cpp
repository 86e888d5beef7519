/*
 * Defines the clipboard slot with its message for use uninstalled.
 */
#include "platform/clipboard.h"

#include "platform/exception.h"

namespace zk46 {

constinit Tinstalled<clipboard_services> clipboard("No clipboard is installed");

}  // namespace zk46
