/*
 * Decides, for a script's access to a panel token, which parameter checks run and what effect the
 * access has on the simulated panel. Small builder functions make the entries of one table at
 * compile time. find_token_rule goes through an index to the first rule of a token and access,
 * then walks on until the parameter count fits; the caller hands that rule to run_token_checks,
 * which runs its steps against the configuration. The order of the table matters: rules of one
 * token and access must be adjacent, and the build enforces this.
 */
#include "sim/token_rules.h"

#include "sim/script_param_checks.h"

#include "script/script_error.h"
#include "script/token_table.h"

#include <initializer_list>

namespace zk46 {

namespace {

using enum Tparam_check;
using effect = Ttoken_effect;
using state = Tstate_vector;
using script::NamedTokenId;

struct Tcounts {
    std::uint8_t min = 0;
    std::uint8_t max = 255;
};
constexpr Tcounts any_count{};
constexpr Tcounts exactly(std::uint8_t n)
{
    return {n, n};
}

// A step on the one parameter at pos, counted from 0. A position beyond the parameters given is
// skipped, not refused, so at(bit_number_assigned, 1) does nothing when MG comes with its group
// alone.
constexpr Tcheck_step at(Tparam_check check, std::uint8_t pos = 0)
{
    return {check, Tparam_span::at, pos, 0};
}
// Covers the open-ended list at the end of a call. In MapSignalZone the signal and the priority
// take positions 0 and 1, so each_from(zone, 2) checks all that follow.
constexpr Tcheck_step each_from(Tparam_check check, std::uint8_t pos)
{
    return {check, Tparam_span::each_from, pos, 0};
}
constexpr Tcheck_step point(Tparam_check check)
{
    return {check, Tparam_span::point, 0, 0};
}
// Row p1 of a WIP button in a fixed column, which must have no WIP circuit.
constexpr Tcheck_step free_button(std::uint8_t column)
{
    return {wip_button_without_circuit, Tparam_span::at, 0, column};
}

// Puts the steps into the rule's fixed array and leaves the rest at Tparam_check::none, which
// run_token_checks takes as the end. The table is a constant expression, so a rule with more than
// max_steps (4) steps does not build.
constexpr Ttoken_rule rule(Ttoken_access access, std::int16_t token, Tcounts counts,
                           std::initializer_list<Tcheck_step> steps, Ttoken_effect what = effect::none,
                           Tstate_vector vector = state::none)
{
    Ttoken_rule r;
    r.token = token;
    r.access = access;
    r.min_params = counts.min;
    r.max_params = counts.max;
    std::size_t i = 0;
    for (const Tcheck_step& step : steps)
        r.steps[i++] = step;
    r.effect = what;
    r.vector = vector;
    return r;
}

// The name becomes a token number during compilation, so none is looked up when a script runs.
// Without an effect given, the assignment is checked and nothing more.
consteval Ttoken_rule assign(std::string_view name, std::initializer_list<Tcheck_step> steps,
                             Ttoken_effect what = effect::none, Tstate_vector vector = state::none)
{
    return rule(Ttoken_access::assign, NamedTokenId(name), any_count, steps, what, vector);
}
consteval Ttoken_rule call(std::string_view name, std::initializer_list<Tcheck_step> steps)
{
    return rule(Ttoken_access::call, NamedTokenId(name), any_count, steps);
}
// Unlike assign, the default effect is builtin: a read has to yield a value, so after the checks
// the engine answers it.
consteval Ttoken_rule read(std::string_view name, std::initializer_list<Tcheck_step> steps,
                           Ttoken_effect what = effect::builtin, Tstate_vector vector = state::none)
{
    return rule(Ttoken_access::read, NamedTokenId(name), any_count, steps, what, vector);
}
consteval Ttoken_rule read_with(std::string_view name, Tcounts counts, std::initializer_list<Tcheck_step> steps,
                                Ttoken_effect what, Tstate_vector vector = state::none)
{
    return rule(Ttoken_access::read, NamedTokenId(name), counts, steps, what, vector);
}
// Takes the token number straight from row i of kVifCommands. The table below lists rows 0 to 5
// one by one, so a further row needs its own entry to be checked.
constexpr Ttoken_rule vif_command(std::size_t i)
{
    return rule(Ttoken_access::assign, script::token_rows::kVifCommands[i].id, any_count, {at(vif_module)});
}

// The rules of one token and access stand together; the first whose
// parameter count fits serves.
constexpr auto token_rules = std::to_array<Ttoken_rule>({
    // Assignments.
    assign("C", {at(zone)}, effect::set_zone_bit, state::zone_c_bits),
    assign("D", {at(zone)}, effect::set_zone_bit, state::zone_d_bits),
    assign("G", {at(zone)}, effect::set_zone_bit, state::zone_pabx),
    assign("M", {at(zone)}, effect::set_zone_bit, state::zone_music),
    assign("P", {at(zone)}, effect::set_zone_pa),
    // A break-glass alarm: ZB is the MCP twin of ZF.
    assign("ZB", {at(zone)}, effect::set_zone_alarm, state::zone_mcp_alarm),
    assign("ZF", {at(zone)}, effect::set_zone_alarm, state::zone_fip_alarm),
    assign("ZC", {at(zone)}, effect::set_zone_marked, state::zone_zc_bits),
    assign("ZM", {at(zone)}, effect::set_zone_marked, state::zone_zm_bits),
    assign("ZA", {at(zone)}),
    assign("ZBF", {at(zone)}),
    assign("ZFF", {at(zone)}),
    assign("ZL", {at(zone)}),
    assign("ZS", {at(zone)}),
    assign("ZT", {free_button(1)}),
    assign("ZU", {free_button(2)}),
    assign("ZV", {free_button(3)}),
    assign("ZW", {free_button(1)}),
    assign("ZX", {free_button(2)}),
    assign("ZY", {free_button(3)}),
    assign("U", {}, effect::set_variable, state::u_vars),
    assign("V", {}, effect::set_variable, state::v_vars),
    assign("MA", {at(group)}),
    assign("WE", {at(group)}),
    assign("MG", {at(group), at(bit_number_assigned, 1)}),
    assign("PC", {at(paging_input_count)}),
    assign("RG", {at(paging_console_of_pair)}),
    assign("RM", {point(rom_output), point(rom_logic_mode)}, effect::set_relay_output, state::rom_output),
    assign("RMA", {point(rom_output), point(rom_logic_mode)}, effect::set_relay_output, state::rom_output_alert),
    assign("RME", {point(rom_output), point(rom_logic_mode)}, effect::set_relay_output, state::rom_output_evac),
    vif_command(0),
    vif_command(1),
    vif_command(2),
    vif_command(3),
    vif_command(4),
    vif_command(5),
    assign("AMPEXT", {point(amp_output)}),
    assign("AMPSTB", {point(amp_output)}),
    assign("AMPOP", {point(amp_card_output)}),
    assign("NCOP", {at(network_card), at(network_card_output, 1)}),
    assign("CTOP", {at(controller_output)}),
    assign("UIOP", {at(mui_output)}),

    // Calls: all checked only.
    call("MapAmpAudioInput", {at(audio_input), at(priority, 1), each_from(amp_output, 2)}),
    call("MapAudioInputToZone", {at(audio_input), at(priority, 1), each_from(zone, 2)}),
    call("MapAudioInputToAmp", {at(audio_input), at(priority, 1), each_from(amp_output, 2)}),
    call("MapSignalAmp", {at(signal), at(priority, 1), each_from(amp_output, 2)}),
    call("MapSignalZone", {at(signal), at(priority, 1), each_from(zone, 2)}),
    call("MapSignalAmpCallerId", {at(signal), at(priority, 1), at(caller_id, 2), each_from(amp_output, 3)}),
    call("MapSignalZoneCallerId", {at(signal), at(priority, 1), at(caller_id, 2), each_from(zone, 3)}),
    call("ClearAudioAmp", {each_from(amp_output, 0)}),
    call("ClearAudioZone", {each_from(zone, 0)}),
    call("ClearAudioAmpCallerId", {at(caller_id), each_from(amp_output, 1)}),
    call("ClearAudioZoneCallerId", {at(caller_id), each_from(zone, 1)}),
    call("DelayOn", {each_from(group, 0)}),
    call("DelayOff", {each_from(group, 0)}),
    call("SilenceWarningOn", {each_from(group, 0)}),
    call("SilenceWarningOff", {each_from(group, 0)}),
    call("ResetGroup", {each_from(group, 0)}),
    // The simulator runs no command scripts.
    call("TerminateCommandScript", {at(command_script)}),
    call("RunCommandScript", {at(command_script)}),

    // Reads.
    read("Amp", {point(amp_output)}),
    read("Rom", {point(rom_output)}),
    read("WipBtn", {point(wip_button)}),
    read("WipInp", {point(wip_input)}),
    read_with("A", exactly(2), {at(remote_sid)}, effect::remote_zone_bit, state::zone_alert),
    read_with("E", exactly(2), {at(remote_sid)}, effect::remote_zone_bit, state::zone_evac),
    read_with("P", exactly(2), {at(remote_sid)}, effect::remote_zone_bit, state::zone_pa),
    read_with("P", exactly(1), {at(zone)}, effect::zone_bit, state::zone_pa),
    read_with("Z", exactly(2), {at(remote_sid)}, effect::remote_zone_bit, state::zone_alarm),
    read("C", {at(zone)}, effect::zone_bit, state::zone_c_bits),
    read("D", {at(zone)}, effect::zone_bit, state::zone_d_bits),
    read("G", {at(zone)}, effect::zone_bit, state::zone_pabx),
    read("M", {at(zone)}, effect::zone_bit, state::zone_music),
    read("ZC", {at(zone)}, effect::zone_bit, state::zone_zc_bits),
    read("ZM", {at(zone)}, effect::zone_bit, state::zone_zm_bits),
    read("BZ", {at(zone)}, effect::zone_bit, state::zone_mcp_alarm),
    read("FZ", {at(zone)}, effect::zone_bit, state::zone_fip_alarm),
    read("EmZoneAlarm", {at(zone)}, effect::zone_bit, state::zone_alarm),
    read("EmZoneInAuto", {at(zone)}, effect::zone_in_auto),
    read("BZL", {at(zone)}),
    read("FZL", {at(zone)}),
    read("SFZ", {at(zone)}),
    read("ZFLT", {at(zone)}),
    read_with("ZA", exactly(0), {}, effect::any_zone_active),
    read_with("ZA", exactly(1), {at(zone)}, effect::zone_active),
    read("AU", {at(group)}, effect::group_in_auto),
    read("MA", {at(group)}, effect::group_in_manual),
    read_with("CL", exactly(1), {}, effect::group_arbitration_here),
    read_with("CL", exactly(2), {}, effect::group_arbitrated_by),
    read("BA", {}, effect::panel_flag, state::any_mcp_alarm),
    read("FA", {}, effect::panel_flag, state::any_fip_alarm),
    read("CommonZoneAlarm", {}, effect::panel_flag, state::common_zone_alarm),
    read("CommonZoneAlert", {}, effect::panel_flag, state::common_zone_alert),
    read("CommonZoneEvac", {}, effect::panel_flag, state::common_zone_evac),
    read("I", {point(paging_console_input)}, effect::paging_input),
    read("IC", {point(paging_console_input)}, effect::paging_input_changed),
    read("NF", {at(fault_sid)}, effect::sid_fault),
    read_with("U", exactly(1), {}, effect::variable, state::u_vars),
    read_with("U", exactly(2), {at(remote_sid)}, effect::remote_variable, state::u_vars),
    read_with("V", exactly(1), {}, effect::variable, state::v_vars),
    read_with("V", exactly(2), {at(remote_sid)}, effect::remote_variable, state::v_vars),
    read("MG", {at(group), at(bit_number_read, 1)}),
    read_with("H", exactly(2), {point(hli_point)}, effect::builtin),
    read_with("H", exactly(1), {at(hli_single)}, effect::builtin),
    read("PT", {at(group)}),
    read("IsDelayOn", {at(group)}),
    read("IsDelayRunning", {at(group)}),
    read("IsSilenceWarningOn", {at(group)}),
    read("IsGroupResetActive", {at(group)}),
    read("IsAmpFailed", {point(amp_output)}),
    read("WC", {at(only_zero)}),
    read("WMR", {at(only_zero)}),
    read("W", {point(wip_button)}),
    read("WR", {point(wip_button)}),
    read("WA", {point(wip_button)}),
    read("WBO", {point(wip_button)}),
    read("WBR", {point(wip_button)}),
    read("WBA", {point(wip_button)}),
    read("WBT", {point(wip_button)}),
    read("WBH", {point(wip_button)}),
    read("WBI", {point(wip_button)}, effect::one),
    read("WBC", {point(wip_button)}),
    read("WCO", {point(wip_input)}),
    read("WCR", {point(wip_input)}),
    read("WCT", {point(wip_input)}),
    read("WCH", {point(wip_input)}),
    read("WCI", {point(wip_input)}, effect::one),
    read("WCC", {point(wip_input)}),
    read("WIMCP", {point(wip_input)}, effect::wip_circuit_of_types, state::mcp_circuit_types),
    read("WIAI", {point(wip_input)}, effect::wip_circuit_of_types, state::fip_circuit_types),
    read("WIOC", {point(wip_input)}),
    read("WISC", {point(wip_input)}),
    read("WIMA", {point(wip_input)}),
    read("WIFA", {point(wip_input)}),
    read("WINM", {point(wip_input)}, effect::wip_input_normal),
    read("WIAL", {point(wip_input)}, effect::wip_circuit_of_types, state::four_band_circuit_types),
    read("CTIPOC", {at(controller_input)}),
    read("CTIPNM", {at(controller_input)}),
    read("CTIPAL", {at(controller_input)}),
    read("CTIPSC", {at(controller_input)}),
    read("UIIPOC", {at(controller_input)}),
    read("UIIPNM", {at(controller_input)}),
    read("UIIPAL", {at(controller_input)}),
    read("UIIPSC", {at(controller_input)}),
    read("NCIPOC", {at(network_card), at(network_card_input, 1)}),
    read("NCIPNM", {at(network_card), at(network_card_input, 1)}),
    read("NCIPAL", {at(network_card), at(network_card_input, 1)}),
    read("NCIPSC", {at(network_card), at(network_card_input, 1)}),
    // Audio is always finished in the simulation.
    read("AudioFinished", {at(caller_id)}, effect::one),
});

constexpr std::size_t token_slots = static_cast<std::size_t>(script::token_rows::kHighestTokenId) + 1;
// One row for each Ttoken_access value (assign 0, call 1, read 2). The enumerator itself is the
// row index, so a new kind of access needs this number raised.
constexpr std::size_t access_kinds = 3;
constexpr std::int16_t no_rule = -1;

using Trule_index = std::array<std::array<std::int16_t, token_slots>, access_kinds>;

// Per access and token, the first of its rules.
constexpr Trule_index build_rule_index()
{
    // Value initialisation leaves zeros, and 0 is a real rule position. Without the fill, a token
    // without a rule would seem to own the first rule of the table.
    Trule_index index{};
    for (auto& slots : index)
        slots.fill(no_rule);
    for (std::size_t i = 0; i < token_rules.size(); ++i) {
        const Ttoken_rule& r = token_rules[i];
        std::int16_t& first = index[static_cast<std::size_t>(r.access)][static_cast<std::size_t>(r.token)];
        // Later rules must not replace the first, since find_token_rule searches forwards from it.
        // For reads of P the slot keeps the two-parameter rule, and the one-parameter rule is
        // reached as its neighbour.
        if (first == no_rule)
            first = static_cast<std::int16_t>(i);
    }
    return index;
}
constexpr Trule_index rule_index = build_rule_index();

// The rules of a token and access stand together, so that a lookup stops at
// the first rule of another.
constexpr bool rules_stand_together()
{
    // Looks for two matching rules where the later one has a different rule directly before it. In
    // the order A, B, A, rules 0 and 2 match while rule 1 differs, so the result is false. Direct
    // neighbours have no gap, so j starts at i + 2.
    for (std::size_t i = 0; i < token_rules.size(); ++i)
        for (std::size_t j = i + 2; j < token_rules.size(); ++j)
            if (token_rules[i].token == token_rules[j].token && token_rules[i].access == token_rules[j].access &&
                (token_rules[j - 1].token != token_rules[i].token || token_rules[j - 1].access != token_rules[i].access))
                return false;
    return true;
}
// A rule placed apart from its group would not be found, as the walk in find_token_rule ends at
// the first different rule.
static_assert(rules_stand_together(), "the rules of one token and access are adjacent");

// Tells how many points share a card when a value is a flat point number. Zero means a plain
// number, and run_scalar_check and run_check choose their path by it.
int points_per_card(Tparam_check check)
{
    switch (check) {
    case amp_output:
    case amp_card_output:
        return param_checks::amp_points;
    case rom_output:
    case rom_logic_mode:
        return param_checks::rom_points;
    case wip_input:
        return param_checks::wip_input_points;
    case wip_button:
        return param_checks::wip_button_points;
    case paging_console_input:
        return param_checks::paging_input_points;
    // hli_point ends up here as well. Its rule accepts exactly two parameters, so point_of_params
    // takes them as card and point and does not divide by this zero. A point check that may come
    // with one flat number needs its own case above.
    default:
        return 0;
    }
}

// One check of one value (scalar checks) or one point (point checks); the
// circuit type for a WIP input, else 0.
int run_check(const Tcheck_step& step, Tzk46db& db, int zone_count, int value, Tcard_point cp)
{
    namespace pc = param_checks;
    // Chooses the form of check_param used in the default case. Point checks reached by at or
    // each_from count too, as run_scalar_check has already split their value.
    const bool on_point = step.span == Tparam_span::point || points_per_card(step.check) > 0;
    switch (step.check) {
    case none: break;
    case zone: pc::check_zone(value, zone_count); break;
    case amp_card_output: pc::check_amp_card_output(db, cp.card, cp.point); break;
    case wip_button: pc::check_wip_button(cp.card, cp.point); break;
    case wip_button_without_circuit: pc::check_wip_button_without_circuit(db, value, step.column); break;
    // Integer division maps two neighbouring values to one console: 4 and 5 both check console 2.
    case paging_console_of_pair: pc::check_param(db, paging_console, value / 2); break;
    case wip_input: return pc::check_wip_input(db, cp.card, cp.point);
    default:
        if (on_point)
            pc::check_param(db, step.check, cp.card, cp.point);
        else
            pc::check_param(db, step.check, value);
        break;
    }
    return 0;
}

// Prepares a single parameter for run_check. In ClearAudioAmp each parameter is a flat output
// number and is split here, while a zone number of ClearAudioZone passes unchanged. A card size of
// 0 must not reach split_flat_point, which divides by it.
int run_scalar_check(const Tcheck_step& step, Tzk46db& db, int zone_count, int value)
{
    const int per_card = points_per_card(step.check);
    const Tcard_point cp = per_card > 0 ? split_flat_point(value, per_card) : Tcard_point{};
    return run_check(step, db, zone_count, value, cp);
}

}  // namespace

// Cards and points count from 1, hence the shift by one around the division. With 20 points per
// card, 20 gives card 1 point 20 and 21 gives card 2 point 1.
Tcard_point split_flat_point(int flat, int points_per_card)
{
    // Division rounds towards zero, so without this test 0 would become card 1 point 0, and the
    // card number would look valid.
    if (flat < 1)
        return {};
    return {(flat - 1) / points_per_card + 1, (flat - 1) % points_per_card + 1};
}

// Needs at least one parameter, since the first is read without a test. Of more than two, the rest
// is ignored.
Tcard_point point_of_params(script::ParamSpan params, int points_per_card)
{
    if (params.size() >= 2)
        return {params[0], params[1]};
    return split_flat_point(params[0], points_per_card);
}

const Ttoken_rule* find_token_rule(Ttoken_access access, std::int16_t token, std::uint32_t param_count)
{
    if (token < 0 || static_cast<std::size_t>(token) >= token_slots)
        return nullptr;
    const std::int16_t first = rule_index[static_cast<std::size_t>(access)][static_cast<std::size_t>(token)];
    if (first == no_rule)
        return nullptr;
    // A read of P with one parameter passes over the rule for two and takes the next. With three
    // parameters neither fits, the walk ends at the rule for Z, and the answer is null.
    for (std::size_t i = static_cast<std::size_t>(first);
         i < token_rules.size() && token_rules[i].token == token && token_rules[i].access == access; ++i)
        if (param_count >= token_rules[i].min_params && param_count <= token_rules[i].max_params)
            return &token_rules[i];
    return nullptr;
}

// Works through the steps in table order, so the first bad parameter decides the error.
// MapAudioInputToZone with 2, 1, 5, 6 checks audio input 2, priority 1, zone 5 and zone 6.
int run_token_checks(const Ttoken_rule& rule, Tzk46db& db, int zone_count, script::ParamSpan params)
{
    // Each check overwrites this, so the last one decides. In the table a WIP input check stands
    // alone in its rule, which lets its type reach the caller.
    int circuit_type = 0;
    for (const Tcheck_step& step : rule.steps) {
        if (step.check == none)
            break;
        switch (step.span) {
        // A missing parameter is left unchecked, as for AU without a group.
        case Tparam_span::at:
            if (step.pos < params.size())
                circuit_type = run_scalar_check(step, db, zone_count, params[step.pos]);
            break;
        case Tparam_span::each_from:
            for (std::uint32_t i = step.pos; i < params.size(); ++i)
                circuit_type = run_scalar_check(step, db, zone_count, params[i]);
            break;
        // An access without parameters is passed over, because point_of_params would read a first
        // parameter that is not there.
        case Tparam_span::point:
            if (params.size() > 0)
                circuit_type = run_check(step, db, zone_count, 0,
                                         point_of_params(params, points_per_card(step.check)));
            break;
        }
    }
    return circuit_type;
}

}  // namespace zk46
