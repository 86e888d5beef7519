#pragma once

// What the configuration script machine does with each panel token: the
// checks of its parameters, in order, and its effect on the simulated panel.
// A token access without a rule goes to the engine's built-in handling
// unchecked.

#include "script/buffer_span.h"
#include "sim/sim_state.h"

#include <array>
#include <cstdint>

namespace zk46 {

class Tzk46db;

enum class Ttoken_access : std::uint8_t { assign, call, read };

// One kind of parameter check (the checks of script_param_checks.h).
enum class Tparam_check : std::uint8_t {
    none,
    zone,
    group,
    caller_id,
    priority,
    audio_input,
    signal,
    amp_output,
    amp_card_output,
    rom_output,
    rom_logic_mode,
    wip_input,
    wip_button,
    wip_button_without_circuit,  // row; the column is the step's column
    paging_console_input,
    paging_console,
    paging_console_of_pair,  // the console of paging input pair p: p / 2
    paging_input_count,
    network_card,
    vif_module,
    remote_sid,
    fault_sid,
    hli_point,
    hli_single,
    command_script,
    only_zero,
    bit_number_assigned,
    bit_number_read,
    controller_output,
    mui_output,
    network_card_output,
    controller_input,
    network_card_input,
};

// Which parameters a check reads.
enum class Tparam_span : std::uint8_t {
    at,         // the parameter at pos, when given
    each_from,  // every parameter from pos to the last, each a flat point for point checks
    point,      // all parameters: (card, point) when two, a flat point number when one
};

struct Tcheck_step {
    Tparam_check check = Tparam_check::none;
    Tparam_span span = Tparam_span::at;
    std::uint8_t pos = 0;
    // The fixed WIP button column of wip_button_without_circuit.
    std::uint8_t column = 0;
};

// What a token does once its checks passed.
enum class Ttoken_effect : std::uint8_t {
    builtin,  // the engine's built-in handling
    none,     // checked only: the simulator does not model it
    // Assignments.
    set_zone_bit,       // vector: the zone's bit := (v != 0)
    set_zone_pa,        // marks the PA change only when the bit changes
    set_zone_alarm,     // vector: FIP or MCP alarm, with the alarm, its input and latch
    set_zone_marked,    // vector: ZC or ZM bit, marked as written on every assignment
    set_variable,       // vector: U or V bit p1
    set_relay_output,   // vector: RM, RMA or RME
    // Reads.
    one,                // always 1
    zone_bit,           // vector: the zone's bit
    zone_in_auto,
    any_zone_active,
    zone_active,
    group_in_auto,      // p1 or group 0
    group_in_manual,    // 1 - group_in_auto
    group_arbitration_here,
    group_arbitrated_by,
    panel_flag,         // vector names the flag
    paging_input,
    paging_input_changed,
    sid_fault,
    variable,           // vector: U or V bit p1
    remote_zone_bit,    // vector: the zone bit of the panel with SID p1
    remote_variable,    // vector: U or V bit p2 of the panel with SID p1
    wip_circuit_of_types,  // vector names the circuit types that show the circuit
    wip_input_normal,      // 1 - the input's circuit bit
};

struct Ttoken_rule {
    static constexpr std::size_t max_steps = 4;
    std::int16_t token = 0;
    Ttoken_access access = Ttoken_access::read;
    // The rule serves accesses with this many parameters.
    std::uint8_t min_params = 0;
    std::uint8_t max_params = 255;
    std::array<Tcheck_step, max_steps> steps{};
    Ttoken_effect effect = Ttoken_effect::builtin;
    Tstate_vector vector = Tstate_vector::none;
};

// The rule for the access; null when the token has none (built-in, unchecked).
[[nodiscard]] const Ttoken_rule* find_token_rule(Ttoken_access access, std::int16_t token, std::uint32_t param_count);

// Runs the rule's checks in order against the configuration; zone checks
// against zone_count. The first failure raises ScriptError; the circuit
// type of the last WIP input checked is returned (0 when none).
int run_token_checks(const Ttoken_rule& rule, Tzk46db& db, int zone_count, script::ParamSpan params);

// A flat point number split into card and point, n points per card; numbers
// below 1 give card 0 so that the point checks refuse them.
struct Tcard_point {
    int card = 0;
    int point = 0;
};
[[nodiscard]] Tcard_point split_flat_point(int flat, int points_per_card);
// The point that all parameters name, as the point span reads them.
[[nodiscard]] Tcard_point point_of_params(script::ParamSpan params, int points_per_card);

}  // namespace zk46
