#pragma once

#include "sim/token_rules.h"

#include "script/script_machine.h"

namespace zk46 {

class Tzk46_simulator;
class Tzk46db;

// The script machine of a simulated panel: each panel token's parameters are
// checked against the panel's configuration before anything happens (a
// failing check stops the script with the panel's message and leaves the
// simulator as it was), then the tokens the simulator models read or change
// its state, another simulated panel's (remote reads by SID) or the run
// window's, and every other token goes to the engine's built-in handling.
class Tzk_cfg_script_machine : public script::ScriptMachine {
public:
    // The environment's panel must be a Tzk46_simulator.
    Tzk_cfg_script_machine(script::ScriptEnvironment* environment, script::CodeSpan code, bool resizeStageSets);

    void AssignToken(std::int16_t token_id, script::ParamSpan params, std::int16_t value) override;
    void CallToken(std::int16_t token_id, script::ParamSpan params) override;
    [[nodiscard]] std::int16_t ReadToken(std::int16_t token_id, script::ParamSpan params) override;

    [[nodiscard]] Tzk46_simulator& get_simulator() const noexcept { return *simulator; }

private:
    void apply_assignment(const Ttoken_rule& rule, script::ParamSpan params, bool on);
    [[nodiscard]] std::int16_t read_value(const Ttoken_rule& rule, script::ParamSpan params, int circuit_type);
    [[nodiscard]] std::int16_t read_remote(const Ttoken_rule& rule, script::ParamSpan params);
    [[nodiscard]] bool zone_active(int zone) const;
    [[nodiscard]] Tzk46db& database() const;

    Tzk46_simulator* simulator;
};

}  // namespace zk46
