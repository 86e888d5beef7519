#include "zk46db/system_tables.h"

#include <array>

namespace zk46 {

namespace {

constexpr const char* branding_choices[] = {"QZV", "WQJ", nullptr};
constexpr const char* time_zone_choices[] = {
    "Antarctica/Macquarie", "Australia/Adelaide", "Australia/Brisbane", "Australia/Broken_Hill",
    "Australia/Darwin",     "Australia/Eucla",    "Australia/Hobart",   "Australia/Lindeman",
    "Australia/Lord_Howe",  "Australia/Melbourne", "Australia/Perth",   "Australia/Sydney",
    "Indian/Christmas",     "Indian/Cocos",       "Pacific/Auckland",   "Pacific/Chatham",
    "Pacific/Fakaofo",      "Pacific/Fiji",       "Pacific/Norfolk",    nullptr};
constexpr const char* base_application_choices[] = {"Australia", "New Zealand", nullptr};
constexpr const char* modbus_port_choices[] = {"None", "Controller RS232", "Controller TTL", nullptr};
constexpr const char* modbus_baud_choices[] = {"9600", "19200", "38400", nullptr};

constexpr std::uint32_t yes = 1;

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

constexpr const char* network_type_choices[] = {"None", "RS485 (Copper) only", "RS485 & Joined Audio", "Fibre only",
                                                "Fibre - Copper Bridge", nullptr};
constexpr std::array<int, 5> modules_of_type = {0, 1, 2, 1, 2};
constexpr const char* idle_line_choices[] = {"VOIP Not used", "Line 1",     "Line 2",
                                             "Line 1 SAS",    "Line 2 SAS", "Line 1 but line 2 SAS for All Call Out",
                                             nullptr};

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
const std::vector<int> button_limits = {254, 224, 3};

}  // namespace

Tzk46sys_table::Tzk46sys_table() : Tzk46_cell_table("System", system_columns, 1, Tstorage::fixed_array)
{
    lay_out();
}

Tcell* Tzk46sys_table::get_row(int row)
{
    return Tzk46_cell_table::get_row(0);
}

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
    if (col == modbus_baud_rate)
        return 1;
    if (col == modbus_zone_address)
        return 2;
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46sys_table::get_list_value_limit(int col)
{
    return col == paging_console_inputs ? 16 : Tzk46_cell_table::get_list_value_limit(col);
}

Tzk46net_table::Tzk46net_table() : Tzk46_cell_table("Network", network_columns, 1, Tstorage::fixed_array)
{
    lay_out();
    cell(audio_bus_segment, 0).value = 1;
}

Tcell* Tzk46net_table::get_row(int row)
{
    return Tzk46_cell_table::get_row(0);
}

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

int Tzk46net_table::get_cell_lock(int col, int row)
{
    const int modules = network_module_count();
    if (modules == 0 && col != sid && col != type)
        return lock_not_applicable;
    if (col == control_bus_join && modules < 2)
        return lock_not_applicable;
    if (col >= joined_bus_segment && col <= monitor_wip_module_2 && (value(control_bus_join, 0) == 0 || modules < 2))
        return lock_not_applicable;
    if ((col == supervise_module_1_gp_1 || col == supervise_module_1_gp_2) && modules < 1)
        return lock_not_applicable;
    if ((col == supervise_module_2_gp_1 || col == supervise_module_2_gp_2) && modules < 2)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46net_table::get_min_value(int col, int row)
{
    if (col == sid || col == audio_bus_segment || col == joined_bus_segment || col == ptt_priority)
        return 1;
    return Tzk46_cell_table::get_min_value(col, row);
}

const char* Tzk46net_table::get_json_group(int col)
{
    return col == vif_cards ? "Voip" : Tzk46_cell_table::get_json_group(col);
}

Tpart_range Tzk46net_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    if (col == local_button)
        return {2, 2};
    if (col == remote_button)
        return {3, 3};
    return Tzk46_cell_table::get_subpoint_part_range(col, prefix);
}

std::vector<int> Tzk46net_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    if (col == local_button || col == remote_button)
        return button_limits;
    return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
}

}  // namespace zk46
