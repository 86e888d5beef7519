#include "zk46db/zone_table.h"

namespace zk46 {

namespace {

constexpr std::uint32_t item_list = cf_list | cf_reference;

constexpr column_def zone_columns[] = {
    {.name = "Zone Number", .type = ft_int, .flags = cf_key | Tzk46zone_table::row_total},
    {.name = "Zone Name", .type = ft_string, .width = 100},
    {.name = "Amps", .type = ft_string, .flags = item_list},
    {.name = "S/B Amp", .type = ft_string, .flags = cf_reference},
    {.name = "ROM Outputs", .type = ft_string, .flags = item_list},
    {.name = "FIPs", .type = ft_string, .flags = item_list},
    {.name = "MCPs", .type = ft_string, .flags = item_list},
    {.name = "Not All Zones", .type = ft_bool},
    {.name = "Cannot be disabled", .type = ft_bool, .width = 55},
};
static_assert(std::size(zone_columns) == Tzk46zone_table::column_total);

// Amplifier card 1-56, 100V output 1-4; relay output module 1-16, output 1-16;
// WIP module 1-16, input 1-20.
const std::vector<int> amp_limits = {56, 4};
const std::vector<int> rom_limits = {16, 16};
const std::vector<int> wip_input_limits = {16, 20};
// FIPs: H with one number is a PXRU input, with two a Panel-Link SID and
// input; S is a Quolmex input.
const std::vector<int> pxru_limits = {528};
const std::vector<int> panel_link_limits = {254, 999};
const std::vector<int> quolmex_limits = {600};

}  // namespace

Tzk46zone_table::Tzk46zone_table()
    : Tzk46_cell_table("Emergency Zones", zone_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(zone_number, 1);
}

void Tzk46zone_table::update_links()
{
    update_max_zone();
}

void Tzk46zone_table::update_max_zone()
{
    max_zone = 0;
    for (int r = row_total - 1; r >= 0; --r) {
        if (is_row_saved(r)) {
            max_zone = r + 1;
            return;
        }
    }
}

Tpart_range Tzk46zone_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    if (col == fips && prefix == "H")
        return {1, 2};
    if (col == fips && prefix == "S")
        return {1, 1};
    return {2, 2};
}

std::vector<int> Tzk46zone_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    switch (col) {
    case amps:
    case standby_amp:
        return amp_limits;
    case rom_outputs:
        return rom_limits;
    case fips:
        if (prefix == "H")
            return parts == 1 ? pxru_limits : panel_link_limits;
        if (prefix == "S")
            return quolmex_limits;
        return wip_input_limits;
    case mcps:
        return wip_input_limits;
    default:
        return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
    }
}

bool Tzk46zone_table::is_subpoint_prefix_valid(int col, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    switch (col) {
    case amps:
    case rom_outputs:
        return prefix == "C" || prefix == "F";
    case fips:
        return prefix == "H" || prefix == "S";
    default:
        return false;
    }
}

}  // namespace zk46
