#include "zk46db/button_tables.h"

#include "util/scoped_value.h"
#include "zk46db/zk46db.h"

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;

constexpr column_def user_interface_columns[] = {
    {.name = "UI Number", .type = ft_int, .flags = cf_key | Tzk46user_interfaces_table::row_total},
    {.name = "Alarm", .type = ft_bool, .flags = yes, .group = "Buzzer"},
    {.name = "Fault", .type = ft_bool, .flags = yes},
    {.name = "All Alert", .type = ft_bool, .flags = yes, .group = "Evacuation Zones"},
    {.name = "All Evac", .type = ft_bool, .flags = yes},
    {.name = "All Speech", .type = ft_bool, .flags = yes, .width = 40},
    {.name = "All Manned", .type = ft_bool, .flags = yes, .group = "Warden Phones", .width = 40},
    {.name = "All Cleared", .type = ft_bool, .flags = yes, .width = 40},
    {.name = "All Call", .type = ft_bool, .flags = yes},
    {.name = "Manual", .type = ft_bool, .flags = yes, .group = "Controls", .width = 40},
    {.name = "Auto", .type = ft_bool, .flags = yes},
    {.name = "Test", .type = ft_bool, .flags = yes},
    {.name = "Delay", .type = ft_bool, .flags = yes},
    {.name = "Silence Buzzer", .type = ft_bool, .flags = yes, .width = 40},
    {.name = "Silence Warning", .type = ft_bool, .flags = yes, .width = 45},
    {.name = "Reset", .type = ft_bool, .flags = yes},
};
static_assert(std::size(user_interface_columns) == Tzk46user_interfaces_table::column_total);

// The same four columns for each WIP, in a group named after it.
constexpr column_def wip_button_columns[] = {
    {.name = "Row Number", .type = ft_int, .flags = cf_key | Tzk46wip_button_mapping_table::row_total},
    {.name = "Label", .type = ft_string, .group = "WIP1", .width = 80},
    {.name = "WIP Cct", .type = ft_string, .flags = cf_reference},
    {.name = "Paging Console Input", .type = ft_string, .flags = cf_reference},
    {.name = "Remote Button(s)", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Label", .type = ft_string, .group = "WIP2", .width = 80},
    {.name = "WIP Cct", .type = ft_string, .flags = cf_reference},
    {.name = "Paging Console Input", .type = ft_string, .flags = cf_reference},
    {.name = "Remote Button(s)", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Label", .type = ft_string, .group = "WIP3", .width = 80},
    {.name = "WIP Cct", .type = ft_string, .flags = cf_reference},
    {.name = "Paging Console Input", .type = ft_string, .flags = cf_reference},
    {.name = "Remote Button(s)", .type = ft_string, .flags = cf_list | cf_reference},
};
static_assert(std::size(wip_button_columns) == Tzk46wip_button_mapping_table::column_total);

// WIP module 1-16 and input 1-20; paging console 1-16 and input 1-32; remote
// SID 1-254, button 1-224 and WIP 1-3.
const std::vector<int> wip_input_limits = {16, 20};
const std::vector<int> console_input_limits = {16, 32};
const std::vector<int> remote_button_limits = {254, 224, 3};
constexpr std::string_view remote_ecp = "ECP";

enum class Twip_column { label, wip_cct, paging_input, remote_buttons };

Twip_column wip_column_kind(int col)
{
    return static_cast<Twip_column>((col - 1) % 4);
}

constexpr column_def zone_button_columns[] = {
    {.name = "Row Number", .type = ft_int, .flags = cf_key | Tzk46zone_button_mapping_table::row_total},
    {.name = "Evac Zone", .type = ft_int, .flags = cf_blank_zero | 600, .width = 20},
    {.name = "Zone Name", .type = ft_string, .flags = cf_read_only},
    {.name = "Allow Control", .type = ft_bool, .flags = yes, .width = 20},
};
static_assert(std::size(zone_button_columns) == Tzk46zone_button_mapping_table::column_total);

}  // namespace

// User Interfaces.

Tzk46user_interfaces_table::Tzk46user_interfaces_table()
    : Tzk46_cell_table("User Interfaces", user_interface_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(ui_number, 1);
}

int Tzk46user_interfaces_table::get_default_value(int col, int row)
{
    return col == ui_number ? Tzk46_cell_table::get_default_value(col, row) : 1;
}

// WIP Button Mapping.

Tzk46wip_button_mapping_table::Tzk46wip_button_mapping_table()
    : Tzk46_cell_table("WIP Button Mapping", wip_button_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(row_number, 1);
}

Tpart_range Tzk46wip_button_mapping_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    if (col > row_number && wip_column_kind(col) == Twip_column::remote_buttons)
        return prefix == remote_ecp ? Tpart_range{3, 3} : Tpart_range{2, 3};
    return {2, 2};
}

std::vector<int> Tzk46wip_button_mapping_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    if (col <= row_number)
        return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
    switch (wip_column_kind(col)) {
    case Twip_column::wip_cct:
        return wip_input_limits;
    case Twip_column::paging_input:
        return console_input_limits;
    case Twip_column::remote_buttons:
        return remote_button_limits;
    default:
        return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
    }
}

bool Tzk46wip_button_mapping_table::is_subpoint_prefix_valid(int col, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    return col > row_number && wip_column_kind(col) == Twip_column::remote_buttons && prefix == remote_ecp;
}

bool Tzk46wip_button_mapping_table::is_cell_saved(int col, int row)
{
    return (writing && col > row_number) || Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46wip_button_mapping_table::is_row_saved(int row)
{
    const Tscoped_value<bool> by_content(writing, false);
    return Tzk46_cell_table::is_row_saved(row);
}

// Zone Button Mapping.

Tzk46zone_button_mapping_table::Tzk46zone_button_mapping_table()
    : Tzk46_cell_table("Zone Button Mapping", zone_button_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(row_number, 1);
}

std::string Tzk46zone_button_mapping_table::get_cell_text(int col, int row)
{
    if (col == zone_name) {
        const int zone = value(evac_zone, row);
        if (!db || zone < 1 || zone > Tzk46zone_table::row_total)
            return {};
        return db->zones.cell(Tzk46zone_table::zone_name, zone - 1).text;
    }
    return Tzk46_cell_table::get_cell_text(col, row);
}

bool Tzk46zone_button_mapping_table::set_cell_text(std::string_view text, int col, int row)
{
    if (col == evac_zone && text.empty())
        return set_cell_value(0, col, row);
    return Tzk46_cell_table::set_cell_text(text, col, row);
}

int Tzk46zone_button_mapping_table::get_default_value(int col, int row)
{
    if (col == evac_zone)
        return row < 0 ? 0 : row + 1;
    return Tzk46_cell_table::get_default_value(col, row);
}

bool Tzk46zone_button_mapping_table::is_cell_used(int col, int row)
{
    if (col == zone_name)
        return false;
    if (col == allow_control)
        return value(col, row) != get_default_value(col, row);
    return Tzk46_cell_table::is_cell_used(col, row);
}

}  // namespace zk46
