#pragma once

// The names of a simulated panel's state, as its simulator, its run window
// and the script machine's token rules reach it.

#include <cstdint>

namespace zk46 {

// The simulator state an effect reads or writes: first the bit vectors a
// simulator answers `state_vector` for, then its flags and the sets of WIP
// circuit types a token rule names.
enum class Tstate_vector : std::uint8_t {
    none,
    zone_alert,
    zone_evac,
    zone_alarm,
    zone_pa,
    zone_music,
    zone_pabx,
    zone_fip_alarm,
    zone_mcp_alarm,
    zone_c_bits,
    zone_d_bits,
    zone_zc_bits,
    zone_zm_bits,
    u_vars,
    v_vars,
    rom_output,
    rom_output_alert,
    rom_output_evac,
    zone_alarm_inputs,   // alarms set by hand or by a script, kept across input evaluations
    zone_alarm_latch,
    zone_pa_changed,     // P changed, and ZC and ZM written, since the last network update
    zone_zc_changed,
    zone_zm_changed,
    wip_circuit,
    paging_input,
    paging_input_seen,   // each paging input as its change was last read
    any_fip_alarm,
    any_mcp_alarm,
    common_zone_alarm,
    common_zone_alert,
    common_zone_evac,
    mcp_circuit_types,        // "WIP + MCP" and "MCP"
    fip_circuit_types,        // "FIP" and "FIP with S/C FLT"
    four_band_circuit_types,  // "Four Band"
};

// The state vectors the run window lists, in the order of its category box.
enum class Tsim_category : int {
    alarm_zone, wip_circuit, paging_input, alert, evac, paging_by_zone, u_vars, v_vars, count
};

}  // namespace zk46
