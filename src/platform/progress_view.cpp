/*
 * Defines the shared progress slot, initialised before any dynamic initialiser runs.
 */
#include "platform/progress_view.h"

#include "platform/exception.h"

namespace zk46 {

constinit Tinstalled<progress_view> progress("No progress dialog is installed");

}  // namespace zk46
