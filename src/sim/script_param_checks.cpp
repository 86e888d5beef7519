/*
 * Validates script parameters against fixed limits and the panel's configuration, throwing a
 * script error with a fixed message on a mismatch. Most checks are rows of one constant table,
 * found through an index built at compile time; check_param picks the row and applies its range or
 * its predicate. Checks that need a panel's zone count, two messages or a returned value are
 * functions of their own. No state is kept between calls, so a changed configuration takes effect
 * at the next check.
 */
#include "sim/script_param_checks.h"

#include "zk46db/zk46db.h"

#include "script/script_error.h"

#include <array>
#include <cstddef>

namespace zk46::param_checks {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw script::ScriptError(message);
}

// The message is a plain pointer, so a passing check builds no string. Table lookups in the
// condition run before this call and may throw their own range error first.
void require(bool holds, const char* message)
{
    if (!holds)
        fail(message);
}

bool in_range(int value, int first, int last)
{
    return value >= first && value <= last;
}

// Cards and points below 1 are refused before any table is asked.
bool numbered(int card, int point)
{
    // Stands on the left of && in the checks below, so that short-circuiting keeps the table from
    // being asked about card 0 or a negative point.
    return card >= 1 && point >= 1;
}

// The limits the configuration sets.
int paging_inputs(Tzk46db& db)
{
    return db.sys.total_paging_console_inputs();
}
int network_cards(Tzk46db& db)
{
    return db.net.network_module_count();
}
int last_vif(Tzk46db& db)
{
    // Modules are numbered from 0, so 3 cards allow 0 to 2. With no cards the last is -1, which
    // makes the range empty and refuses every number.
    return db.net.value(Tzk46net_table::vif_cards, 0) - 1;
}

// What the configuration has: a number, or a card and its point. Rows of a
// table refuse a number past their end with the table's range error.
bool signal_named(Tzk46db& db, int signal, int)
{
    // Signals count from 1 and rows from 0: signal 1 reads row 0. An empty name means that the
    // signal is not defined.
    return !db.signals.cell(Tzk46_signals_table::name, signal - 1).text.empty();
}
bool amp_output_enabled(Tzk46db& db, int card, int output)
{
    return numbered(card, output) && db.amps.is_output_enabled(card, output);
}
bool rom_output_enabled(Tzk46db& db, int card, int output)
{
    return numbered(card, output) && db.roms.is_output_enabled(card, output);
}
bool rom_output_in_logic_mode(Tzk46db& db, int card, int output)
{
    // The output's row is looked up only after the numbers pass, and the row's mode then decides.
    return numbered(card, output) && db.roms.value(Tzk46_roms_table::mode, db.roms.get_output_row(card, output)) ==
                                         Tzk46_roms_table::mode_logic;
}
bool paging_input_present(Tzk46db& db, int console, int input)
{
    return numbered(console, input) && db.sys.paging_console_has_input(console, input);
}
bool paging_console_present(Tzk46db& db, int console, int)
{
    // A console counts as present when its input 1 is present; other inputs are not looked at.
    return paging_input_present(db, console, 1);
}
bool sid_known(Tzk46db& db, int sid, int)
{
    return is_known_sid(db, sid);
}
bool command_script_written(Tzk46db& db, int script, int)
{
    return !db.cmd_scripts.cell(Tzk46_cmd_scripts_table::script, script - 1).text.empty();
}

// A check is a number from first to last, the last fixed or read from the
// configuration, or something the configuration has; else its message.
// Assigning and reading word the bit number's message apart; controller and
// MUI inputs share theirs, as do the paging console input and the input count.
struct Tparam_rule {
    // One row of the table. A row uses has, or last_in, or the plain last, and the helpers below
    // leave the unused pointers null, because check_param chooses by testing them.
    Tparam_check check = Tparam_check::none;
    int first = 0;
    int last = 0;
    int (*last_in)(Tzk46db&) = nullptr;
    bool (*has)(Tzk46db&, int, int) = nullptr;
    const char* message = nullptr;
};
constexpr Tparam_rule fixed(Tparam_check check, int first, int last, const char* message)
{
    return {check, first, last, nullptr, nullptr, message};
}
// Stores the function rather than its result, so the limit is read from the configuration at each
// check and not frozen into the constant table.
constexpr Tparam_rule up_to(Tparam_check check, int first, int (*last_in)(Tzk46db&), const char* message)
{
    return {check, first, 0, last_in, nullptr, message};
}
constexpr Tparam_rule having(Tparam_check check, bool (*has)(Tzk46db&, int, int), const char* message)
{
    return {check, 0, 0, nullptr, has, message};
}

using enum Tparam_check;
// Order is free, since rows are found by their check number. A check should have one row: with
// two, the later would replace the earlier in the index.
constexpr Tparam_rule param_rules[] = {
    fixed(group, 0, last_group, "Groups are in range 0-127"),
    fixed(caller_id, 1, 9, "Caller IDs 1-9 allowed"),
    fixed(priority, 1, 99, "Priority out of range"),
    fixed(audio_input, 1, 4, "Audio input is 1-4"),
    fixed(hli_single, 1, last_hli_single, "Out of range"),
    fixed(only_zero, 0, 0, "Only 0"),
    fixed(bit_number_assigned, 0, last_bit_number, "Bits are 0-47"),
    fixed(bit_number_read, 0, last_bit_number, "Bits can be 0-47"),
    fixed(controller_output, 1, 4, "Controller has outputs 1-4"),
    fixed(mui_output, 1, 4, "MUI has outputs 1-4"),
    fixed(network_card_output, 1, 2, "Network card has outputs 1-2"),
    fixed(controller_input, 1, 4, "Inputs are 1-4"),
    fixed(network_card_input, 1, 2, "Inputs are 1-2"),
    up_to(paging_input_count, 0, paging_inputs, "Paging console input not configured"),
    up_to(network_card, 1, network_cards, "Network card not configured"),
    up_to(vif_module, 0, last_vif, "VIF not configured"),
    having(signal, signal_named, "No signal defined"),
    having(amp_output, amp_output_enabled, "Amplifier output not configured"),
    having(rom_output, rom_output_enabled, "ROM card output not configured"),
    having(rom_logic_mode, rom_output_in_logic_mode, "ROM card output must be in logic mode"),
    having(paging_console_input, paging_input_present, "Paging console input not configured"),
    having(paging_console, paging_console_present, "Paging console not configured"),
    having(remote_sid, sid_known, "SID not present in database"),
    having(fault_sid, sid_known, "SID not configured"),
    having(hli_point, is_hli_point_mapped, "HLI point must be mapped to a zone"),
    having(command_script, command_script_written, "Command script not defined"),
};

// Each check's row by the check's number, so that a token's checks find
// their rows without a search.
constexpr std::size_t check_kinds = static_cast<std::size_t>(network_card_input) + 1;
// One past the last row, so it can never be mistaken for a real row number.
constexpr std::size_t no_row = std::size(param_rules);
// The array is sized by network_card_input, which must therefore stay the highest-numbered check
// in the table. A row with a higher number would write outside the array, which a constant
// expression does not allow, so the build fails.
constexpr std::array<std::size_t, check_kinds> build_row_index()
{
    std::array<std::size_t, check_kinds> index{};
    index.fill(no_row);
    for (std::size_t i = 0; i < std::size(param_rules); ++i)
        index[static_cast<std::size_t>(param_rules[i].check)] = i;
    return index;
}
constexpr std::array<std::size_t, check_kinds> row_index = build_row_index();

}  // namespace

// The point matters to predicates that take a card and point; range rules ignore it. The number is
// the card, console, SID or plain value, depending on the check.
void check_param(Tzk46db& db, Tparam_check check, int number, int point)
{
    const std::size_t at = static_cast<std::size_t>(check);
    // The bound is tested first, as the index may be read only below check_kinds. A check without
    // a row, such as none, is refused instead of passing unnoticed.
    if (at >= check_kinds || row_index[at] == no_row)
        throw script::ScriptError("No rule for the check");
    const Tparam_rule& rule = param_rules[row_index[at]];
    // The predicate takes precedence, because such a row has 0 in both limits and would otherwise
    // accept nothing but 0.
    if (rule.has)
        require(rule.has(db, number, point), rule.message);
    else
        require(in_range(number, rule.first, rule.last_in ? rule.last_in(db) : rule.last), rule.message);
}

// A zone count of 0 or less leaves an empty range, so every zone is refused.
void check_zone(int zone, int zone_count)
{
    require(in_range(zone, 1, zone_count), "Zone out of range");
}

void check_amp_card_output(Tzk46db& db, int card, int output)
{
    // The card comes first so that the message names the missing card even when the output is
    // wrong too.
    require(card >= 1 && db.amps.is_card_configured(card), "Amplifier not configured");
    require(in_range(output, 1, amp_points), "Amplifier has outputs 1-4");
}

int check_wip_input(Tzk46db& db, int card, int input)
{
    // Numbers below 1 are treated as an input without a circuit, which gives them the same message
    // as an unconfigured input.
    const int type = numbered(card, input) ? db.wips.get_input_type(card, input) : Tzk46_wips_table::type_none;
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
    // Must come before the mapping lookup, which is then asked only about rows 1-224 and columns
    // 1-3.
    check_wip_button(row, column);
    require(!db.wip_button_mapping.has_wip_circuit(row, column), "Cannot have a WIP circuit configured for the button");
}

bool is_known_sid(Tzk46db& db, int sid)
{
    return sid == db.net.value(Tzk46net_table::sid, 0) || db.sids.has_sid(sid);
}

// Searches the FIPs lists row by row and stops at the first match, so an unmapped point costs a
// pass over the whole zone table.
bool is_hli_point_mapped(Tzk46db& db, int card, int point)
{
    Tzk46zone_table& zones = db.zones;
    for (int row = 0; row < Tzk46zone_table::row_total; ++row) {
        if (zones.cell(Tzk46zone_table::fips, row).text.empty())
            continue;
        for (const Tcell_item& item : zones.get_cell_list(Tzk46zone_table::fips, row)) {
            // Entries with another prefix in the same list are no HLI points.
            if (item.prefix != "H")
                continue;
            // The number count tells the form apart: H with the single number 45 is card 0, point
            // 45, while H with 3 and 12 is card 3, point 12. An entry with any other count matches
            // nothing.
            if (item.numbers.size() == 1 && card == 0 && point == item.numbers[0])
                return true;
            if (item.numbers.size() == 2 && card == item.numbers[0] && point == item.numbers[1])
                return true;
        }
    }
    return false;
}

}  // namespace zk46::param_checks
