#pragma once

#include "script/script_machine.h"

namespace zk46 {

// A script machine that models no panel token of its own: every access goes
// to the engine's built-in handling (variables, timers, counters, zone alert
// and evac, phasing), and every other token has no effect and reads 0.
class Tbuiltin_script_machine : public script::ScriptMachine {
public:
    using script::ScriptMachine::ScriptMachine;

    void AssignToken(std::int16_t token_id, script::ParamSpan params, std::int16_t value) override;
    void CallToken(std::int16_t token_id, script::ParamSpan params) override;
    [[nodiscard]] std::int16_t ReadToken(std::int16_t token_id, script::ParamSpan params) override;
};

}  // namespace zk46
