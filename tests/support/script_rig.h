#pragma once

#include "script/code_buffer.h"
#include "script/script_context.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/script_scheduler.h"
#include "script/variable_dictionary.h"
#include "support/recording_panel.h"
#include "support/script_error_message.h"
#include "support/script_binding.h"

#include <cstdint>
#include <string_view>

namespace zk46::test {

// The value of a panel-wide named variable, 0 when no script has touched it.
std::int16_t named_variable(const script::ScriptEnvironment& environment,
                            script::NamedVariableIdDictionary& globals, std::string_view name);

// One recording machine on a recording panel, its environment without a
// scheduler: for code run directly.
class machine_rig {
public:
    explicit machine_rig(std::int16_t zones = 12);

    // Runs code from its start; the rig keeps the code. A phasing machine has
    // its stage zone sets, as the scheduler gives them.
    void run(script::CodeBuffer code, bool phasing = false);
    // Runs code and takes the one value it leaves.
    std::int16_t value_of(script::CodeBuffer code);

    recording_panel panel;
    script::ScriptEnvironment environment;
    recording_machine machine;
    script::CodeBuffer code;
};

// Scripts compiled from their text against a configuration of the panel's
// zones, with one VIF module and a fresh global dictionary.
class script_rig : public machine_rig {
public:
    explicit script_rig(std::int16_t zones = 12);

    // Compiles text as a script of the context and runs it once.
    void run_text(std::string_view text, script::ScriptContext context = script::ScriptContext::Command);
    // Compiles text in expression mode and runs it: its value.
    std::int16_t evaluate(std::string_view text);
    [[nodiscard]] std::int16_t global(std::string_view name);

    script_binding binding;
    script::NamedVariableIdDictionary globals;
};

// A scheduler on a recording panel with its four scripts compiled from text:
// init, main and alarm as the fixed scripts 0, 1 and 2, and the phasing script.
class scheduler_rig {
public:
    explicit scheduler_rig(std::int16_t zones = 12);

    // Compiles and loads the scripts, then resets the scheduler (the init script runs).
    void load(std::string_view init, std::string_view main, std::string_view alarm, std::string_view phasing);
    [[nodiscard]] std::int16_t global(std::string_view name);
    // Sets a named variable that the loaded scripts use.
    void set_global(std::string_view name, std::int16_t value);
    [[nodiscard]] const script::ScriptScheduler::ZoneMachine& zone_machine(std::int32_t zone) const;

    recording_panel panel;
    script_binding binding;
    script::NamedVariableIdDictionary globals;
    script::ScriptScheduler scheduler;
    script::CodeBuffer init_code;
    script::CodeBuffer main_code;
    script::CodeBuffer alarm_code;
    script::CodeBuffer phasing_code;
};

}  // namespace zk46::test
