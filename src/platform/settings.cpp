/*
 * Defines the slot for the settings store, constant-initialized before any dynamic initializer
 * runs.
 */
#include "platform/settings.h"

#include "platform/exception.h"

namespace zk46 {

constinit Tinstalled<settings_store> settings("No settings store is installed");

}  // namespace zk46
