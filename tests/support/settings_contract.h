#pragma once

#include "platform/settings.h"

#include <string>
#include <vector>

namespace zk46::test {

// What every settings store must do. Returns one line per broken rule, so
// that GoogleTest and Qt Test programs can run the same suite.
std::vector<std::string> check_settings_contract(settings_store& store);

}  // namespace zk46::test
