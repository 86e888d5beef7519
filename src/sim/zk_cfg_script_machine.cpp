/*
 * Runs the panel tokens of a script against the simulator behind the script's environment.
 * Assignments, calls and reads start the same way: a rule is looked up by access, token and
 * parameter count, and its checks run before its effect is considered. The effect then picks the
 * simulator state to change or report, or hands an assignment or read back to the engine. Results
 * live in the simulator's bit vectors and flags, so what one token sets, a later read finds there,
 * even from another machine on the same panel.
 */
#include "sim/zk_cfg_script_machine.h"

#include "sim/script_param_checks.h"
#include "sim/sim_report.h"
#include "sim/zk46_simulator.h"
#include "util/range_errors.h"
#include "zk46db/zk46db.h"

#include "script/script_environment.h"
#include "script/script_error.h"

namespace zk46 {

namespace {

using effect = Ttoken_effect;
using state = Tstate_vector;

// The environment knows its panel by a general type, hence the checked cast. A panel of another
// kind fails here, while the machine is being built, and not at its first token.
Tzk46_simulator& simulator_of_environment(script::ScriptEnvironment* environment)
{
    auto* simulator = dynamic_cast<Tzk46_simulator*>(environment->Panel());
    if (simulator == nullptr)
        script::FailEngineCheck("The configuration script machine runs on a simulated panel");
    return *simulator;
}

// The flat number of a point: k × (card − 1) + point for two parameters,
// the parameter itself for one.
int flat_point(script::ParamSpan params, int points_per_card)
{
    // Points count from 1: with 16 points per card, card 1 point 16 gives 16 and card 2 point 1
    // gives 17, so neighbouring cards do not overlap. Nothing is range-checked here; the parameter
    // checks must have run before.
    if (params.size() >= 2)
        return points_per_card * (params[0] - 1) + params[1];
    return params[0];
}

std::int16_t truth(bool value)
{
    return value ? 1 : 0;
}

// Where ZC and ZM assignments are marked for the other panels.
Tstate_vector change_marks(Tstate_vector vector)
{
    // Any vector other than the ZC bits gets the ZM marks, so a rule that marks a further vector
    // needs its own case here.
    return vector == state::zone_zc_bits ? state::zone_zc_changed : state::zone_zm_changed;
}

bool panel_flag(const Tzk46_simulator& s, Tstate_vector flag)
{
    // These flags are plain members of the simulator, not bit vectors, so state_vector cannot
    // serve them. A rule naming anything else stops with an engine check.
    switch (flag) {
    case Tstate_vector::any_fip_alarm: return s.any_fip_alarm;
    case Tstate_vector::any_mcp_alarm: return s.any_mcp_alarm;
    case Tstate_vector::common_zone_alarm: return s.common_zone_alarm;
    case Tstate_vector::common_zone_alert: return s.common_zone_alert;
    case Tstate_vector::common_zone_evac: return s.common_zone_evac;
    default: script::FailEngineCheck("Token rule names no panel flag");
    }
}

// Whether a WIP input of this circuit type shows its circuit to the token.
bool circuit_type_shows(Tstate_vector types, int circuit_type)
{
    using wips = Tzk46_wips_table;
    // A set that is not listed matches no circuit, so such a token reads 0 instead of failing.
    switch (types) {
    case Tstate_vector::mcp_circuit_types:
        return circuit_type == wips::type_wip_mcp || circuit_type == wips::type_mcp;
    case Tstate_vector::fip_circuit_types:
        return circuit_type == wips::type_fip || circuit_type == wips::type_fip_sc_flt;
    case Tstate_vector::four_band_circuit_types:
        return circuit_type == wips::type_four_band;
    default:
        return false;
    }
}

}  // namespace

Tzk_cfg_script_machine::Tzk_cfg_script_machine(script::ScriptEnvironment* environment, script::CodeSpan code,
                                               bool resizeStageSets)
    : script::ScriptMachine(environment, code, resizeStageSets), simulator(&simulator_of_environment(environment))
{
}

Tzk46db& Tzk_cfg_script_machine::database() const
{
    return simulator->document();
}

void Tzk_cfg_script_machine::AssignToken(std::int16_t token_id, script::ParamSpan params, std::int16_t value)
{
    // The parameter count is part of the lookup, so a token used with a count that has no rule
    // goes to the built-in handling unchecked by the panel's rules.
    const Ttoken_rule* rule = find_token_rule(Ttoken_access::assign, token_id, params.size());
    if (rule == nullptr) {
        AssignBuiltinToken(token_id, params, value);
        return;
    }
    // Checked ahead of the branch below, so that a rule with the built-in effect has its
    // parameters checked too.
    run_token_checks(*rule, database(), simulator->zone_count, params);
    if (rule->effect == effect::builtin)
        AssignBuiltinToken(token_id, params, value);
    else
        apply_assignment(*rule, params, value != 0);
}

void Tzk_cfg_script_machine::CallToken(std::int16_t token_id, script::ParamSpan params)
{
    // A call that has a rule ends after its parameter checks: no simulator state is assigned and
    // the built-in handling is not reached.
    const Ttoken_rule* rule = find_token_rule(Ttoken_access::call, token_id, params.size());
    if (rule == nullptr) {
        CallBuiltinToken(token_id, params);
        return;
    }
    run_token_checks(*rule, database(), simulator->zone_count, params);
}

std::int16_t Tzk_cfg_script_machine::ReadToken(std::int16_t token_id, script::ParamSpan params)
{
    const Ttoken_rule* rule = find_token_rule(Ttoken_access::read, token_id, params.size());
    if (rule == nullptr)
        return ReadBuiltinToken(token_id, params);
    // The checks also return a circuit type, which read_value needs for the WIP circuit tokens; it
    // is passed along so that it need not be looked up again.
    const int circuit_type = run_token_checks(*rule, database(), simulator->zone_count, params);
    if (rule->effect == effect::builtin)
        return ReadBuiltinToken(token_id, params);
    return read_value(*rule, params, circuit_type);
}

void Tzk_cfg_script_machine::apply_assignment(const Ttoken_rule& rule, script::ParamSpan params, bool on)
{
    Tzk46_simulator& s = *simulator;
    switch (rule.effect) {
    case effect::set_zone_bit:
    case effect::set_variable:
        s.state_vector(rule.vector)[params[0]] = on;
        break;
    case effect::set_zone_pa: {
        vec<bool>& pa = s.state_vector(state::zone_pa);
        // The comparison must come before the store, or no change would ever be seen. Assigning
        // the value already held leaves the mark as it was; it is not cleared here.
        if (pa[params[0]] != on)
            s.state_vector(state::zone_pa_changed)[params[0]] = true;
        pa[params[0]] = on;
        break;
    }
    // The alarm, its input, the vector named by the rule and the latch move together. Assigning 0
    // therefore also releases the latch for the zone.
    case effect::set_zone_alarm: {
        const int zone = params[0];
        s.state_vector(state::zone_alarm)[zone] = on;
        s.state_vector(state::zone_alarm_inputs)[zone] = on;
        s.state_vector(rule.vector)[zone] = on;
        s.state_vector(state::zone_alarm_latch)[zone] = on;
        break;
    }
    // Unlike the PA case, the mark is set even when the assigned value equals the old one.
    case effect::set_zone_marked:
        s.state_vector(rule.vector)[params[0]] = on;
        s.state_vector(change_marks(rule.vector))[params[0]] = true;
        break;
    case effect::set_relay_output: {
        // An output drives one pattern at most: steady, alert or evac.
        const int output = flat_point(params, param_checks::rom_points);
        // Clearing comes first whatever the value. Evac on after alert leaves evac alone set, and
        // assigning 0 through any of the three patterns switches the output off, even if another
        // pattern was driving it.
        for (const state pattern : {state::rom_output, state::rom_output_alert, state::rom_output_evac})
            s.state_vector(pattern)[output] = false;
        if (on)
            s.state_vector(rule.vector)[output] = true;
        break;
    }
    default:
        break;
    }
}

bool Tzk_cfg_script_machine::zone_active(int zone) const
{
    // Alert, evac, PA and PABX make a zone active; alarm and music do not.
    const Tzk46_simulator& s = *simulator;
    return s.state_vector(state::zone_alert)[zone] || s.state_vector(state::zone_evac)[zone] ||
           s.state_vector(state::zone_pa)[zone] || s.state_vector(state::zone_pabx)[zone];
}

std::int16_t Tzk_cfg_script_machine::read_value(const Ttoken_rule& rule, script::ParamSpan params, int circuit_type)
{
    Tzk46_simulator& s = *simulator;
    switch (rule.effect) {
    case effect::one:
        return 1;
    case effect::zone_bit:
    case effect::variable:
        return truth(s.state_vector(rule.vector)[params[0]]);
    case effect::zone_in_auto:
        return truth(s.zone_in_auto(params[0]));
    case effect::any_zone_active:
        // Zones count from 1, so bit 0 is skipped, and a panel with no zones reads 0.
        for (int zone = 1; zone <= s.zone_count; ++zone)
            if (zone_active(zone))
                return 1;
        return 0;
    case effect::zone_active:
        return truth(zone_active(params[0]));
    case effect::group_in_auto:
        // Without a parameter the token asks about group 0.
        return truth(s.group_in_auto(params.size() > 0 ? params[0] : 0));
    case effect::group_in_manual:
        return truth(!s.group_in_auto(params.size() > 0 ? params[0] : 0));
    case effect::group_arbitration_here:
        return truth(s.group_arbitration_here(params[0]));
    case effect::group_arbitrated_by:
        return truth(s.group_arbitrated_by(params[0], params[1]));
    case effect::panel_flag:
        return truth(panel_flag(s, rule.vector));
    case effect::paging_input:
        return truth(s.state_vector(state::paging_input)[flat_point(params, param_checks::paging_input_points)]);
    case effect::paging_input_changed: {
        // Reading uses up the change: if the input has gone from off to on, the first read gives 1
        // and the next gives 0. An input that goes on and off again between two reads gives 0.
        const int input = flat_point(params, param_checks::paging_input_points);
        const bool now = s.state_vector(state::paging_input)[input];
        vec<bool>& seen = s.state_vector(state::paging_input_seen);
        const bool changed = now != seen[input];
        seen[input] = now;
        return truth(changed);
    }
    case effect::sid_fault:
        return truth(s.report().sid_missing(params[0]));
    case effect::remote_zone_bit:
    case effect::remote_variable:
        return read_remote(rule, params);
    case effect::wip_circuit_of_types:
        // An active input whose circuit type is outside the rule's set reads 0.
        return truth(circuit_type_shows(rule.vector, circuit_type) &&
                     s.state_vector(state::wip_circuit)[flat_point(params, param_checks::wip_input_points)]);
    case effect::wip_input_normal:
        // The plain inverse of the circuit bit, whatever the circuit type.
        return truth(!s.state_vector(state::wip_circuit)[flat_point(params, param_checks::wip_input_points)]);
    default:
        // The token number comes from the rule, since read_value is not given it separately.
        return ReadBuiltinToken(rule.token, params);
    }
}

// (SID, zone) or (SID, n) of the panel with that own SID in the simulated
// network; a panel outside it reads 0 for every number it could have.
std::int16_t Tzk_cfg_script_machine::read_remote(const Ttoken_rule& rule, script::ParamSpan params)
{
    const int number = params[1];
    const bool zone_token = rule.effect == effect::remote_zone_bit;
    Tzk46_simulator* other = simulator->find_network_simulator(params[0]);
    if (other != nullptr) {
        // The limit is the other panel's zone count, which may differ from the one of this panel
        // used by the earlier checks.
        if (zone_token)
            param_checks::check_zone(number, other->zone_count);
        return truth(other->state_vector(rule.vector)[number]);
    }
    // With no panel to ask, the fixed limits apply: zone 600 reads 0 and zone 601 fails the check.
    if (zone_token) {
        param_checks::check_zone(number, Tzk46_simulator::max_zone);
        return 0;
    }
    // Variable 1018 still reads 0, while 1019 is a range error.
    if (number >= Tzk46_simulator::var_bits)
        throw RangeErrorException("");
    return 0;
}

}  // namespace zk46
