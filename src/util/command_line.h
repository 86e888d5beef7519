#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// Keeps the program's arguments (argv[0] is the program itself) for the
// switch tests below. Called once from main; tests call it to set a command line.
void set_program_arguments(int argc, const char* const* argv);
void set_program_arguments(std::vector<std::string> arguments);
[[nodiscard]] const std::vector<std::string>& program_arguments();

// True when an argument after the program's own equals the switch as a
// whole, ignoring case: "/EXIT" matches "/exit", "/exit2" does not.
[[nodiscard]] bool has_switch(std::string_view name);

// The rest of the first argument after the program's own that begins with the
// prefix, ignoring case ("/PDF:out.pdf" with "/pdf:" gives "out.pdf", "/pdf:"
// alone gives ""); nothing when no argument begins with it.
[[nodiscard]] std::optional<std::string> switch_value(std::string_view prefix);

}  // namespace zk46
