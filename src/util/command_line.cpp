/*
 * Holds one argument list in a function-local static, which the setters replace and the switch
 * tests scan. Until a setter has run the list is empty and no switch is found.
 */
#include "util/command_line.h"

#include "util/text_case.h"

#include <algorithm>

namespace zk46 {

namespace {

std::vector<std::string>& arguments_store()
{
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void set_program_arguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    arguments.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    // A null entry becomes "", since a string can't be built from a null pointer; the arguments
    // after it keep their positions.
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    set_program_arguments(std::move(arguments));
}

void set_program_arguments(std::vector<std::string> arguments)
{
    arguments_store() = std::move(arguments);
}

const std::vector<std::string>& program_arguments()
{
    // This refers to the store itself, so a later set_program_arguments changes what the caller
    // sees.
    return arguments_store();
}

bool has_switch(std::string_view name)
{
    const auto& arguments = arguments_store();
    // Skips the program's own name only when there is one: stepping past begin() of an empty
    // vector is undefined.
    return std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                       [&](const std::string& argument) { return equal_ignoring_case(argument, name); });
}

std::optional<std::string> switch_value(std::string_view prefix)
{
    const auto& arguments = arguments_store();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (begins_ignoring_case(argument, prefix))
            return std::string(argument.substr(prefix.size()));
    }
    return std::nullopt;
}

}  // namespace zk46
