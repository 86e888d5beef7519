#pragma once

// The checks of a panel token's parameters against a configuration, each a
// function of the configuration and the values: it returns when they fit and
// raises zk46::script::ScriptError with the panel's fixed message when not.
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

// 1 to zone_count of the panel concerned.
void check_zone(int zone, int zone_count);
// A number within the fixed limits of its kind of check (group, caller ID,
// priority, audio input, HLI point, only 0, bit number, controller, MUI and
// network card outputs and inputs).
void check_limits(Tparam_check check, int value);
// The signal's row has a name; a number outside the table is its range error.
void check_signal(Tzk46db& db, int signal);
// The amplifier card has the output and it is enabled.
void check_amp_output(Tzk46db& db, int card, int output);
// The card is fitted, then the output is 1 to 4.
void check_amp_card_output(Tzk46db& db, int card, int output);
// The module is enabled and the output's mode is not None.
void check_rom_output(Tzk46db& db, int card, int output);
void check_rom_logic_mode(Tzk46db& db, int card, int output);
// The input's circuit type, which is not None.
int check_wip_input(Tzk46db& db, int card, int input);
void check_wip_button(int row, int column);
// A WIP button check, then the button has no WIP circuit.
void check_wip_button_without_circuit(Tzk46db& db, int row, int column);
void check_paging_console_input(Tzk46db& db, int console, int input);
void check_paging_console(Tzk46db& db, int console);
// 0 to the inputs of all consoles.
void check_paging_input_count(Tzk46db& db, int count);
void check_network_card(Tzk46db& db, int card);
void check_vif_module(Tzk46db& db, int module);
// The own SID or one of the Remote SIDs.
void check_remote_sid(Tzk46db& db, int sid);
// As check_remote_sid, with the message of the fault token.
void check_fault_sid(Tzk46db& db, int sid);
// Some zone's FIPs name the high-level interface point: card 0 for a PXRU
// input, else the remote SID of a Panel-Link input.
void check_hli_point(Tzk46db& db, int card, int point);
// The command script's row holds a script; a number outside the table is its range error.
void check_command_script(Tzk46db& db, int script);

// Whether some zone's FIPs list names the point (card 0: PXRU).
bool is_hli_point_mapped(Tzk46db& db, int card, int point);
// The panel's own SID or a SID of its Remote SIDs table.
bool is_known_sid(Tzk46db& db, int sid);

}  // namespace param_checks
}  // namespace zk46
