#pragma once

#include "script/code_buffer.h"
#include "script/config_binding.h"
#include "script/script_context.h"
#include "script/script_error.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zk46::test {

struct compile_options {
    script::ScriptContext context = script::ScriptContext::Command;
    std::int32_t index = 0;
    bool expression = false;
};

// The code of text as a new compiler compiles it against binding and globals,
// copied out as the program does. The compiler's errors pass through.
script::CodeBuffer compile_text(std::string_view text, const script::ConfigBinding& binding,
                                script::NamedVariableIdDictionary& globals, compile_options options = {});

// The error that compiling text raises; when it compiles, a ScriptError whose
// message is "(compiled without error)", so that a test comparing messages
// fails naming it.
script::ScriptError compile_error(std::string_view text, const script::ConfigBinding& binding,
                                  script::NamedVariableIdDictionary& globals, compile_options options = {});

// A row of a table of listings: a text and its code as listing() or
// one_line_body() gives it.
struct code_case {
    std::string_view name;
    std::string_view text;
    std::string_view code;
};

// A row of a table of erroneous texts: the message and line of the error.
struct fault_case {
    std::string_view name;
    std::string_view text;
    std::string_view message;
    std::uint32_t line;
};

// Compiler tests against a 12-zone configuration with one VIF module and the
// signals "Alert tone" (1) and "Evac tone" (2), with a fresh global dictionary.
class script_compile_test : public ::testing::Test {
protected:
    // The whole code as one line: "SetScript 1 0, SetLine 1, Push 5, ...".
    std::string listing(std::string_view text, compile_options options = {});
    // The code of a one-line text of a command script (index 0) without the
    // frame it always gets: SetScript 1 0, SetLine 1 before, SetLine 1, Stop after.
    std::string one_line_body(std::string_view text, bool expression = false);
    script::ScriptError error(std::string_view text, compile_options options = {});
    // Compiles each text and checks its error's message, line and context.
    void expect_faults(std::span<const fault_case> cases, compile_options options = {});

    script_binding binding;
    script::NamedVariableIdDictionary globals;
};

}  // namespace zk46::test
