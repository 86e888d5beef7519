#include "sim/script_param_checks.h"

#include "zk46db/zk46db.h"

#include "script/script_error.h"

namespace zk46::param_checks {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw script::ScriptError(message);
}

void require(bool holds, const char* message)
{
    if (!holds)
        fail(message);
}

bool in_range(int value, int first, int last)
{
    return value >= first && value <= last;
}

// The checks of fixed limits: a number from first to last, else the message.
// Assigning and reading word the bit number's message apart; controller and
// MUI inputs share theirs.
struct Tfixed_limits {
    Tparam_check check;
    int first;
    int last;
    const char* message;
};
constexpr Tfixed_limits fixed_limits[] = {
    {Tparam_check::group, 0, last_group, "Groups are in range 0-127"},
    {Tparam_check::caller_id, 1, 9, "Caller IDs 1-9 allowed"},
    {Tparam_check::priority, 1, 99, "Priority out of range"},
    {Tparam_check::audio_input, 1, 4, "Audio input is 1-4"},
    {Tparam_check::hli_single, 1, last_hli_single, "Out of range"},
    {Tparam_check::only_zero, 0, 0, "Only 0"},
    {Tparam_check::bit_number_assigned, 0, last_bit_number, "Bits are 0-47"},
    {Tparam_check::bit_number_read, 0, last_bit_number, "Bits can be 0-47"},
    {Tparam_check::controller_output, 1, 4, "Controller has outputs 1-4"},
    {Tparam_check::mui_output, 1, 4, "MUI has outputs 1-4"},
    {Tparam_check::network_card_output, 1, 2, "Network card has outputs 1-2"},
    {Tparam_check::controller_input, 1, 4, "Inputs are 1-4"},
    {Tparam_check::network_card_input, 1, 2, "Inputs are 1-2"},
};

const Tfixed_limits* find_fixed_limits(Tparam_check check)
{
    for (const Tfixed_limits& limits : fixed_limits)
        if (limits.check == check)
            return &limits;
    return nullptr;
}

}  // namespace

void check_limits(Tparam_check check, int value)
{
    const Tfixed_limits* limits = find_fixed_limits(check);
    if (!limits)
        throw script::ScriptError("No fixed limits for the check");
    require(in_range(value, limits->first, limits->last), limits->message);
}

void check_zone(int zone, int zone_count)
{
    require(in_range(zone, 1, zone_count), "Zone out of range");
}

void check_signal(Tzk46db& db, int signal)
{
    require(!db.signals.cell(Tzk46_signals_table::name, signal - 1).text.empty(), "No signal defined");
}

void check_amp_output(Tzk46db& db, int card, int output)
{
    require(card >= 1 && output >= 1 && db.amps.is_output_enabled(card, output), "Amplifier output not configured");
}

void check_amp_card_output(Tzk46db& db, int card, int output)
{
    require(card >= 1 && db.amps.is_card_configured(card), "Amplifier not configured");
    require(in_range(output, 1, amp_points), "Amplifier has outputs 1-4");
}

void check_rom_output(Tzk46db& db, int card, int output)
{
    require(card >= 1 && output >= 1 && db.roms.is_output_enabled(card, output), "ROM card output not configured");
}

void check_rom_logic_mode(Tzk46db& db, int card, int output)
{
    require(card >= 1 && output >= 1 &&
                db.roms.value(Tzk46_roms_table::mode, db.roms.get_output_row(card, output)) ==
                    Tzk46_roms_table::mode_logic,
            "ROM card output must be in logic mode");
}

int check_wip_input(Tzk46db& db, int card, int input)
{
    const int type = card >= 1 && input >= 1 ? db.wips.get_input_type(card, input) : Tzk46_wips_table::type_none;
    require(type != Tzk46_wips_table::type_none, "WIP input not configured");
    return type;
}

void check_wip_button(int row, int column)
{
    require(in_range(row, 1, last_wip_button_row), "WIP button rows are 1-224");
    require(in_range(column, 1, wip_button_points), "WIP button columns are 1-3");
}

void check_wip_button_without_circuit(Tzk46db& db, int row, int column)
{
    check_wip_button(row, column);
    require(!db.wip_button_mapping.has_wip_circuit(row, column), "Cannot have a WIP circuit configured for the button");
}

void check_paging_console_input(Tzk46db& db, int console, int input)
{
    require(console >= 1 && input >= 1 && db.sys.paging_console_has_input(console, input),
            "Paging console input not configured");
}

void check_paging_console(Tzk46db& db, int console)
{
    require(console >= 1 && db.sys.paging_console_has_input(console, 1), "Paging console not configured");
}

void check_paging_input_count(Tzk46db& db, int count)
{
    require(in_range(count, 0, db.sys.total_paging_console_inputs()), "Paging console input not configured");
}

void check_network_card(Tzk46db& db, int card)
{
    require(in_range(card, 1, db.net.network_module_count()), "Network card not configured");
}

void check_vif_module(Tzk46db& db, int module)
{
    require(in_range(module, 0, db.net.value(Tzk46net_table::vif_cards, 0) - 1), "VIF not configured");
}

bool is_known_sid(Tzk46db& db, int sid)
{
    return sid == db.net.value(Tzk46net_table::sid, 0) || db.sids.has_sid(sid);
}

void check_remote_sid(Tzk46db& db, int sid)
{
    require(is_known_sid(db, sid), "SID not present in database");
}

void check_fault_sid(Tzk46db& db, int sid)
{
    require(is_known_sid(db, sid), "SID not configured");
}

bool is_hli_point_mapped(Tzk46db& db, int card, int point)
{
    Tzk46zone_table& zones = db.zones;
    for (int row = 0; row < Tzk46zone_table::row_total; ++row) {
        if (zones.cell(Tzk46zone_table::fips, row).text.empty())
            continue;
        for (const Tcell_item& item : zones.get_cell_list(Tzk46zone_table::fips, row)) {
            if (item.prefix != "H")
                continue;
            if (item.numbers.size() == 1 && card == 0 && point == item.numbers[0])
                return true;
            if (item.numbers.size() == 2 && card == item.numbers[0] && point == item.numbers[1])
                return true;
        }
    }
    return false;
}

void check_hli_point(Tzk46db& db, int card, int point)
{
    require(is_hli_point_mapped(db, card, point), "HLI point must be mapped to a zone");
}

void check_command_script(Tzk46db& db, int script)
{
    require(!db.cmd_scripts.cell(Tzk46_cmd_scripts_table::script, script - 1).text.empty(),
            "Command script not defined");
}

}  // namespace zk46::param_checks
