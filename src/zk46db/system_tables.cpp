/*
 * Defines two single-record settings tables, one for panel options and one for its place in a
 * network, plus helpers that tell how many inputs the paging consoles have. Column definitions
 * supply captions, types, choices and limits, and the overrides add the rules that depend on other
 * cells before handing the rest to Tzk46_cell_table. Both tables keep their data in row 0 and
 * reach sibling tables such as zones, paging zones, WIP mapping and remote SIDs through db. An
 * edit passes through the setters, while check() runs over the finished configuration: a thrown
 * Exception ends it, whereas a Results line only reports and lets it go on.
 */
#include "zk46db/system_tables.h"

#include "platform/exception.h"
#include "platform/window_view.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <array>

namespace zk46 {

namespace {

// The closing nullptr marks the end of a choice list, so new choices go before it.
constexpr const char* branding_choices[] = {"QZV", "WQJ", nullptr};
constexpr const char* time_zone_choices[] = {
    "Antarctica/Macquarie", "Australia/Adelaide", "Australia/Brisbane", "Australia/Broken_Hill",
    "Australia/Darwin",     "Australia/Eucla",    "Australia/Hobart",   "Australia/Lindeman",
    "Australia/Lord_Howe",  "Australia/Melbourne", "Australia/Perth",   "Australia/Sydney",
    "Indian/Christmas",     "Indian/Cocos",       "Pacific/Auckland",   "Pacific/Chatham",
    "Pacific/Fakaofo",      "Pacific/Fiji",       "Pacific/Norfolk",    nullptr};
constexpr const char* base_application_choices[] = {"Australia", "New Zealand", nullptr};
// A choice cell holds the position in its list, so this order must match modbus_none,
// modbus_controller_rs232 and modbus_controller_ttl; check() compares the cell with the second of
// them.
constexpr const char* modbus_port_choices[] = {"None", "Controller RS232", "Controller TTL", nullptr};
constexpr const char* modbus_baud_choices[] = {"9600", "19200", "38400", nullptr};

// In a yes/no column the flags hold the default, so this starts the option switched on.
constexpr std::uint32_t yes = 1;

// Entries are found by position, so they must stand in the order of the column enum in
// Tzk46sys_table. The assertion below compares only the counts and would not notice two swapped
// entries.
constexpr column_def system_columns[] = {
    {.name = "System Name", .type = ft_string, .flags = 59, .group = "General", .width = 32, .form_width = 300},
    {.name = "Branding", .type = ft_choice, .choices = branding_choices},
    {.name = "Time Zone", .type = ft_choice, .choices = time_zone_choices, .flags = cf_choice_text | cf_dropdown | cf_blank_zero,
     .form_width = 150},
    {.name = "Base Application", .type = ft_choice, .choices = base_application_choices, .flags = cf_dropdown,
     .form_width = 150},
    {.name = "Earth fault monitoring", .type = ft_bool, .flags = yes},
    {.name = "Paging zones different to evac zones", .type = ft_bool, .group = "Audio Outputs", .form_width = 300},
    {.name = "Music activates amp GP out", .type = ft_bool},
    {.name = "No speaker line monitoring", .type = ft_bool},
    {.name = "Audio Output 1 Volume (%)", .type = ft_int, .flags = cf_disabled | 100},
    {.name = "Audio Output 1 Supervised", .type = ft_bool},
    {.name = "Audio Output 2 Volume (%)", .type = ft_int, .flags = cf_disabled | 100},
    {.name = "Audio Output 2 Supervised", .type = ft_bool},
    {.name = "No Music shutdown if charger fault", .type = ft_bool, .group = "Charger Fault"},
    {.name = "No Paging shutdown if charger fault", .type = ft_bool},
    {.name = "PXRU address", .type = ft_int, .flags = cf_disabled | 8, .group = "HLL Inputs"},
    {.name = "Quolmex HLL psuedozone base", .type = ft_int, .flags = cf_disabled | 4096},
    {.name = "Fault on disabled HLL input", .type = ft_bool, .flags = yes},
    {.name = "Modbus port", .type = ft_choice, .choices = modbus_port_choices, .flags = cf_dropdown, .group = "Modbus",
     .form_width = 105},
    {.name = "Modbus baud rate", .type = ft_choice, .choices = modbus_baud_choices, .flags = cf_dropdown,
     .form_width = 105},
    {.name = "Modbus Zone Address", .type = ft_int, .flags = cf_blank_zero},
    {.name = "Max. time between Modbus polls", .type = ft_int, .flags = cf_blank_zero},
    {.name = "Control via Modbus disallowed", .type = ft_bool, .flags = yes},
    {.name = "Number of inputs on Paging Consoles", .type = ft_string, .flags = cf_list | 32, .group = "Modules",
     .width = 32, .form_width = 100},
    {.name = "Use non-default number of 8WIP modules on UI", .type = ft_bool, .form_width = 280},
    {.name = "Number of 8WIP modules on UI", .type = ft_int, .flags = 28},
    {.name = "Resync period (mins)", .type = ft_int, .flags = cf_disabled | 60, .group = "Relay Output Modules"},
    {.name = "Sync off period (ms)", .type = ft_int, .flags = 25500},
    {.name = "Supervise GP Output 1", .type = ft_bool, .group = "Controller GP Outputs"},
    {.name = "Supervise GP Output 2", .type = ft_bool},
    {.name = "Supervise GP Output 3", .type = ft_bool},
    {.name = "Supervise GP Output 4", .type = ft_bool},
};
static_assert(std::size(system_columns) == Tzk46sys_table::column_total);

// The order is that of type_none to type_fibre_copper and of modules_of_type; a new type has to be
// added to all three at the same position.
constexpr const char* network_type_choices[] = {"None", "RS485 (Copper) only", "RS485 & Joined Audio", "Fibre only",
                                                "Fibre - Copper Bridge", nullptr};
// Network modules by type value: "RS485 & Joined Audio" is 2 and needs two modules, "Fibre only"
// is 3 and needs one.
constexpr std::array<int, 5> modules_of_type = {0, 1, 2, 1, 2};
constexpr const char* idle_line_choices[] = {"VOIP Not used", "Line 1",     "Line 2",
                                             "Line 1 SAS",    "Line 2 SAS", "Line 1 but line 2 SAS for All Call Out",
                                             nullptr};

// Same order as the column enum of Tzk46net_table. The position also matters to get_cell_lock(),
// which locks the columns from "Joined Audio Bus Segment" to "Monitor WIP on Network Module 2" as
// one range.
constexpr column_def network_columns[] = {
    {.name = "SID", .type = ft_int, .flags = 254, .group = "Network"},
    {.name = "Type", .type = ft_choice, .choices = network_type_choices, .flags = cf_dropdown, .form_width = 140},
    {.name = "Supervise Module 1 GP Out 1", .type = ft_bool, .group = "Network Modules"},
    {.name = "Supervise Module 1 GP Out 2", .type = ft_bool},
    {.name = "Supervise Module 2 GP Out 1", .type = ft_bool},
    {.name = "Supervise Module 2 GP Out 2", .type = ft_bool},
    {.name = "Audio Bus Segment", .type = ft_int, .flags = 255, .group = "Audio Busses (Card 1)"},
    {.name = "Arbitrate Audio Bus swap", .type = ft_bool},
    {.name = "Extra delay before fault", .type = ft_int, .flags = 254},
    {.name = "Monitor PA on Network Module 1", .type = ft_bool},
    {.name = "Monitor WIP on Network Module 1", .type = ft_bool},
    {.name = "Control Audio Bus join", .type = ft_bool, .flags = yes, .group = "Joined Audio Busses (Card 2)"},
    {.name = "Joined Audio Bus Segment", .type = ft_int, .flags = 255},
    {.name = "Bus swap is global", .type = ft_bool},
    {.name = "Arbitrate Joined Audio Bus swap", .type = ft_bool, .flags = yes},
    {.name = "Monitor PA on Network Module 2", .type = ft_bool},
    {.name = "Monitor WIP on Network Module 2", .type = ft_bool},
    {.name = "PTT Priority", .type = ft_int, .flags = 99, .group = "Miscellaneous"},
    {.name = "Test Mode Group", .type = ft_int, .flags = 128},
    {.name = "Number of VIF cards", .type = ft_int, .flags = 16, .group = "VoIP"},
    {.name = "PA Idle Line", .type = ft_choice, .choices = idle_line_choices, .flags = cf_dropdown},
    {.name = "WIP Idle Line", .type = ft_choice, .choices = idle_line_choices, .flags = cf_dropdown},
    {.name = "VoIP Proxy SID", .type = ft_int, .flags = cf_blank_zero},
    {.name = "Master wip won't ring if remote manual", .type = ft_bool, .group = "Customisations", .form_width = 220},
    {.name = "Local Button", .type = ft_string, .flags = cf_reference, .group = "Intercom", .form_width = 60},
    {.name = "Remote Button", .type = ft_string, .flags = cf_reference, .form_width = 60},
};
static_assert(std::size(network_columns) == Tzk46net_table::column_total);

// Local Button is "button.WIP", Remote Button "SID.button.WIP".
constexpr int button_limits[] = {254, 224, 3};

}  // namespace

Tzk46sys_table::Tzk46sys_table() : Tzk46_cell_table("System", system_columns, 1, Tstorage::fixed_array)
{
    lay_out();
}

// Whatever row is asked for, the answer is the single record, so the row argument has no effect
// here.
Tcell* Tzk46sys_table::get_row(int row)
{
    return Tzk46_cell_table::get_row(0);
}

// Supervising an audio output means nothing while its volume is 0, and the 8WIP module count means
// nothing until the non-default option is on. The lock follows the current values, so it lifts as
// soon as the governing cell changes.
int Tzk46sys_table::get_cell_lock(int col, int row)
{
    if ((col == audio_output_1_supervised && value(audio_output_1_volume, 0) == 0) ||
        (col == audio_output_2_supervised && value(audio_output_2_volume, 0) == 0) ||
        (col == wip_8_module_count && value(non_default_8wip_count, 0) == 0))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46sys_table::get_default_value(int col, int row)
{
    // A position in modbus_baud_choices, counted from 0: 1 is "19200".
    if (col == modbus_baud_rate)
        return 1;
    if (col == modbus_zone_address)
        return 2;
    return Tzk46_cell_table::get_default_value(col, row);
}

// The limit applies to the single entries of the list, which are input counts per console, and not
// to the number of entries.
int Tzk46sys_table::get_list_value_limit(int col)
{
    return col == paging_console_inputs ? 16 : Tzk46_cell_table::get_list_value_limit(col);
}

bool Tzk46sys_table::set_cell_value(int new_value, int col, int row)
{
    // Only a change from off to on copies, so setting the option again leaves edited paging amps
    // alone. The old value has to be read before the base class stores the new one. Loading is
    // left out because the copy would overwrite paging amps read from the file, and undoing
    // because the linked undo entries restore those cells themselves.
    if (col == paging_zones_different && new_value != 0 && value(col, 0) == 0 && !loading && db && !db->undoing)
        copy_evac_amps_to_paging();
    return Tzk46_cell_table::set_cell_value(new_value, col, row);
}

// Goes through the zones by index, which works because both tables have the same number of rows,
// as the assertion ensures. db must be set; set_cell_value() tests it before calling.
void Tzk46sys_table::copy_evac_amps_to_paging()
{
    Tzk46_pag_zone_table& paging = db->pag_zones;
    constexpr int amps = Tzk46_pag_zone_table::amps;
    static_assert(Tzk46_pag_zone_table::row_total == Tzk46zone_table::row_total);
    std::string old;
    for (int zone = 0; zone < Tzk46_pag_zone_table::row_total; ++zone) {
        // Kept as a copy, since the next statement overwrites the cell and the undo entry needs
        // the earlier text.
        old = paging.cell(amps, zone).text;
        paging.set_cell_text(paging_amps_of(db->zones.cell(Tzk46zone_table::amps, zone).text), amps, zone);
        // Compares what the cell now holds, not what was passed in, so a zone whose text stayed
        // the same adds no undo entry.
        if (paging.cell(amps, zone).text != old)
            paging.push_linked_undo(old, amps, zone);
    }
}

// Departures from the standard and excess modules are only reported; the RS232 conflict throws,
// which skips the tests after it and the base class's check.
bool Tzk46sys_table::check()
{
    if (value(earth_fault_monitoring, 0) == 0)
        results_add_line("Disabling Earth Fault Monitoring doesn't comply with AS 4428.16.");
    if (value(no_speaker_line_monitoring, 0) != 0)
        results_add_line("Disabling Speaker Line monitoring doesn't comply with AS 4428.16.");
    // A base above 0 is what counts as the Quolmex interface being enabled.
    if (value(quolmex_base, 0) > 0 && value(modbus_port, 0) == modbus_controller_rs232)
        throw Exception("Quolmex HLI enabled (always on RS232) conflicts with Modbus configured to use the RS232 port "
                        "also.");
    if (value(no_music_shutdown, 0) != 0 || value(no_paging_shutdown, 0) != 0)
        results_add_line("No music and/or paging shutdown on charger fault increases Iq and required battery capacity.");
    if (value(non_default_8wip_count, 0) != 0 && db) {
        Tzk46wip_button_mapping_table& mapping = db->wip_button_mapping;
        int used_rows = 0;
        // Searches from the last row upwards and stops at the first one with a WIP in any of its
        // three columns. used_rows is that row's number counted from 1, hence row - 1 for the
        // cell, and stays 0 when the mapping is empty.
        for (int row = Tzk46wip_button_mapping_table::row_total; row > 0 && used_rows == 0; --row)
            for (int k = 1; k <= 3; ++k)
                if (!mapping.cell(Tzk46wip_button_mapping_table::wip_cct_column(k), row - 1).text.empty())
                    used_rows = row;
        // Rounds up to whole modules of eight rows: with row 17 the last in use, (17 + 7) / 8 is
        // 3, so a count of 3 passes and 4 is reported. With an empty mapping the result is 0 and
        // any positive count is reported.
        if ((used_rows + 7) / 8 < value(wip_8_module_count, 0))
            results_add_line("Number of 8WIP Modules specified exceeds number required by WIP Button mapping.");
    }
    return Tzk46_cell_table::check();
}

// Reads the list afresh on every call; a loop over many inputs can fetch paging_console_inputs()
// once and use console_has_input() instead.
bool Tzk46_table::paging_console_has_input(int console, int input)
{
    return console_has_input(paging_console_inputs(), console, input);
}

// Consoles count from 1 and the list holds the number of inputs of each. With {8, 16}, console 2
// has input 16, console 1 lacks input 9, and console 3 has none because it is past the end. The
// range test comes first so that the index is never out of bounds.
bool Tzk46_table::console_has_input(const std::vector<int>& inputs, int console, int input)
{
    return console >= 1 && console <= static_cast<int>(inputs.size()) &&
           inputs[static_cast<std::size_t>(console - 1)] >= input;
}

// One entry per console, the first for console 1. The table must belong to a document, as the list
// is read from its system table through db.
std::vector<int> Tzk46_table::paging_console_inputs()
{
    return db->sys.get_cell_items(Tzk46sys_table::paging_console_inputs, 0);
}

// An empty list gives 0. Like paging_console_inputs(), it needs db.
int Tzk46_table::total_paging_console_inputs()
{
    int total = 0;
    for (int inputs : db->sys.get_cell_items(Tzk46sys_table::paging_console_inputs, 0))
        total += inputs;
    return total;
}

Tzk46net_table::Tzk46net_table() : Tzk46_cell_table("Network", network_columns, 1, Tstorage::fixed_array)
{
    lay_out();
    // Set after lay_out() so that a new record starts on segment 1, the lowest value
    // get_min_value() allows for this column.
    cell(audio_bus_segment, 0).value = 1;
}

// As in the system table, any row number leads to the one record.
Tcell* Tzk46net_table::get_row(int row)
{
    return Tzk46_cell_table::get_row(0);
}

// A type value outside the table counts as no network, which makes get_cell_lock() shade
// everything but "SID" and "Type".
int Tzk46net_table::network_module_count()
{
    const int t = value(type, 0);
    return t >= 0 && t < static_cast<int>(modules_of_type.size()) ? modules_of_type[static_cast<std::size_t>(t)] : 0;
}

bool Tzk46net_table::is_fibre()
{
    const int t = value(type, 0);
    return t == type_fibre || t == type_fibre_copper;
}

// Without a document only the range is tested, since there is no Remote SIDs table to compare
// with.
bool Tzk46net_table::is_local_sid_valid()
{
    const int local = value(sid, 0);
    return local >= 1 && local <= 254 && !(db && db->sids.has_sid(local));
}

// The lock test matters because a button text can remain in the cell after the network type goes
// back to "None"; it must then not count. A text that does not yield exactly two numbers also
// gives nothing. The numbers are not compared with the WIP mapping here; check() does that.
std::optional<std::pair<int, int>> Tzk46net_table::get_local_button()
{
    if (cell(local_button, 0).text.empty() || get_cell_lock(local_button, 0) != 0)
        return std::nullopt;
    const Tcell_item item = get_cell_item_numbers(local_button, 0);
    if (item.numbers.size() != 2)
        return std::nullopt;
    return std::pair{item.numbers[0], item.numbers[1]};
}

// When the join applies and both segments have the same number, both cells are invalid, so the
// clash shows whichever one was edited last.
bool Tzk46net_table::is_cell_valid(int col, int row)
{
    if (col == sid)
        return is_local_sid_valid();
    // The join only matters where it applies: with one module its default
    // "yes" is shaded and must not make the first segment invalid.
    if ((col == audio_bus_segment || col == joined_bus_segment) && value(control_bus_join, 0) != 0 &&
        get_cell_lock(control_bus_join, 0) != lock_not_applicable &&
        value(audio_bus_segment, 0) == value(joined_bus_segment, 0))
        return false;
    return Tzk46_cell_table::is_cell_valid(col, row);
}

bool Tzk46net_table::set_cell_text(std::string_view text, int col, int row)
{
    // Stored first, because the selector has to be refreshed from the new type. The refresh runs
    // whatever the result, and is skipped when the document has no window.
    const bool stored = Tzk46_cell_table::set_cell_text(text, col, row);
    if (col == type && db && db->window)
        db->window->update_table_selector();
    return stored;
}

bool Tzk46net_table::check()
{
    // Without a network the remaining settings are shaded, so values left in them must not raise
    // errors or Results lines.
    if (network_module_count() == 0)
        return Tzk46_cell_table::check();
    if (is_fibre() && value(vif_cards, 0) < 1)
        throw Exception("Must have at least 1 VIF Card if Fibre networking enabled");
    const bool has_local = !cell(local_button, 0).text.empty();
    const bool has_remote = !cell(remote_button, 0).text.empty();
    if (has_local && db) {
        const Tcell_item item = get_cell_item_numbers(local_button, 0);
        // The two numbers are button and WIP, both counted from 1: "5.2" looks in row 4 at the
        // column of WIP 2. The range tests stand before the cell access and short-circuit it, so a
        // button beyond the mapping counts as unassigned and is not looked up.
        const bool assigned = item.numbers.size() == 2 && item.numbers[0] >= 1 &&
                              item.numbers[0] <= Tzk46wip_button_mapping_table::row_total && item.numbers[1] >= 1 &&
                              item.numbers[1] <= 3 &&
                              !db->wip_button_mapping
                                   .cell(Tzk46wip_button_mapping_table::wip_cct_column(item.numbers[1]),
                                         item.numbers[0] - 1)
                                   .text.empty();
        if (!assigned)
            results_add_line("Intercom local button has no WIP assigned");
    }
    if (has_remote && db) {
        const Tcell_item item = get_cell_item_numbers(remote_button, 0);
        // The first number of a remote button is its SID. The emptiness test guards the access to
        // it.
        if (item.numbers.empty() || !db->sids.has_sid(item.numbers[0]))
            results_add_line("Networking must be enabled for intercom and Remote SID must be in Remote SIDs list.");
    }
    // Either button alone is reported; having neither simply means no intercom.
    if (has_local != has_remote)
        results_add_line("Intercom requires both local and remote buttons to be specified");
    return Tzk46_cell_table::check();
}

// The tests run from the widest to the narrowest: no network shades all but "SID" and "Type", one
// module shades what belongs to the second, and with two modules the joined bus columns still
// depend on "Control Audio Bus join".
int Tzk46net_table::get_cell_lock(int col, int row)
{
    const int modules = network_module_count();
    if (modules == 0 && col != sid && col != type)
        return lock_not_applicable;
    if (col == control_bus_join && modules < 2)
        return lock_not_applicable;
    // A range over the enum, so a column inserted between these two takes on the same lock.
    // "Control Audio Bus join" lies just before it and stays editable, otherwise the join could
    // not be switched on again.
    if (col >= joined_bus_segment && col <= monitor_wip_module_2 && (value(control_bus_join, 0) == 0 || modules < 2))
        return lock_not_applicable;
    if ((col == supervise_module_1_gp_1 || col == supervise_module_1_gp_2) && modules < 1)
        return lock_not_applicable;
    if ((col == supervise_module_2_gp_1 || col == supervise_module_2_gp_2) && modules < 2)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

// These columns number things from 1, so 0 is not accepted for them.
int Tzk46net_table::get_min_value(int col, int row)
{
    if (col == sid || col == audio_bus_segment || col == joined_bus_segment || col == ptt_priority)
        return 1;
    return Tzk46_cell_table::get_min_value(col, row);
}

const char* Tzk46net_table::get_json_group(int col)
{
    // The JSON name is spelled differently from the form's "VoIP" caption; changing it would
    // change the file format.
    return col == vif_cards ? "Voip" : Tzk46_cell_table::get_json_group(col);
}

// Equal lower and upper bounds make the part count exact: "5.2" suits a local button, "7.5.2" a
// remote one.
Tpart_range Tzk46net_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    if (col == local_button)
        return {2, 2};
    if (col == remote_button)
        return {3, 3};
    return Tzk46_cell_table::get_subpoint_part_range(col, prefix);
}

// The span refers to a constant array at namespace scope, so it stays valid after the call.
std::span<const int> Tzk46net_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    if (col == local_button || col == remote_button)
        return button_limits;
    return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
}

}  // namespace zk46
