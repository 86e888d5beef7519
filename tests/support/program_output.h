#pragma once

#include <string>

namespace zk46::test {

// Whether a program of that name is on the PATH.
[[nodiscard]] bool have_program(const std::string& name);
// The standard output of a command made of fixed words and test paths.
[[nodiscard]] std::string output_of(const std::string& command);

}  // namespace zk46::test
