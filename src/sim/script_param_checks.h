#pragma once

// The checks of a panel token's parameters against a configuration: each
// returns when the values fit and raises zk46::script::ScriptError with the
// panel's fixed message when not.
// Cards, points, consoles and inputs below 1 fail their own check before any
// table is asked, so that only numbers above a table's end reach its range
// error.

#include "sim/token_rules.h"

#include <cstdint>

namespace zk46 {

class Tzk46db;

namespace param_checks {

// Points per card of the flat point numbers of script parameters.
inline constexpr int amp_points = 4;
inline constexpr int rom_points = 16;
inline constexpr int wip_input_points = 20;
inline constexpr int wip_button_points = 3;
inline constexpr int paging_input_points = 32;

inline constexpr int last_group = 127;
inline constexpr int last_wip_button_row = 224;
inline constexpr int last_hli_single = 600;
inline constexpr int last_bit_number = 47;

// The check's number within its limits, fixed or read from the
// configuration, or a number the configuration has; point checks take the
// card and its point. All checks but the five below.
void check_param(Tzk46db& db, Tparam_check check, int number, int point = 0);

// 1 to zone_count of the panel concerned, this one or another of the network,
// which the simulator knows and the configuration does not.
void check_zone(int zone, int zone_count);
// The card is fitted, then the output is 1 to 4.
void check_amp_card_output(Tzk46db& db, int card, int output);
// The input's circuit type, which is not None: the type is what the token
// then shows.
int check_wip_input(Tzk46db& db, int card, int input);
// The row, then the column.
void check_wip_button(int row, int column);
// A WIP button check, then the button has no WIP circuit.
void check_wip_button_without_circuit(Tzk46db& db, int row, int column);

// Whether some zone's FIPs list names the point (card 0: PXRU).
bool is_hli_point_mapped(Tzk46db& db, int card, int point);
// The panel's own SID or a SID of its Remote SIDs table.
bool is_known_sid(Tzk46db& db, int sid);

}  // namespace param_checks
}  // namespace zk46
