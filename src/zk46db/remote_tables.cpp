#include "zk46db/remote_tables.h"

#include "table/keys.h"
#include "util/int_text.h"
#include "zk46db/zk46db.h"

#include <array>

namespace zk46 {

namespace {

constexpr column_def sid_columns[] = {
    {.name = "SID Number", .type = ft_int, .flags = cf_blank_zero | 254},
    {.name = "RM88", .type = ft_bool},
    {.name = "Panel ID", .type = ft_string},
    {.name = "Panel Description", .type = ft_string},
    {.name = "Audio Segments to reach", .type = ft_string, .flags = cf_list | 255},
    {.name = "Accept All Call", .type = ft_bool, .width = 34},
    {.name = "Accept Silence Buzzer", .type = ft_bool, .width = 38},
    {.name = "Accept Reset", .type = ft_bool, .width = 35},
    {.name = "Accept Silence Warning", .type = ft_bool, .width = 40},
    {.name = "Accept Remote Faults", .type = ft_bool, .width = 40},
    {.name = "VoIP Dial Number", .type = ft_int, .flags = cf_blank_zero | 99},
    {.name = "VoIP WIP Dial Number", .type = ft_int, .flags = cf_blank_zero | 99},
    {.name = "VoIP WIP All-Call Dial Number", .type = ft_int, .flags = cf_blank_zero | 99, .width = 80},
};
static_assert(std::size(sid_columns) == Tzk46_sids_table::column_total);

// The fixed columns, then one list of remote zones per Remote SIDs slot; the
// SID columns are named by their slot's SID when asked.
constexpr std::array<column_def, Tzk46_zone_mapping_table::column_total> zone_mapping_columns = [] {
    std::array<column_def, Tzk46_zone_mapping_table::column_total> columns{};
    columns[0] = {.name = "Local Zone", .type = ft_int, .flags = cf_key | 600, .width = 35};
    columns[1] = {.name = "Zone Name", .type = ft_string, .flags = cf_read_only, .width = 120};
    columns[2] = {.name = "Control Group", .type = ft_int, .flags = 128, .width = 45};
    for (std::size_t k = Tzk46_zone_mapping_table::first_sid_column; k < columns.size(); ++k)
        columns[k] = {.name = "", .type = ft_string, .flags = cf_list | 600};
    return columns;
}();

constexpr std::uint32_t yes = 1;

constexpr column_def group_columns[] = {
    {.name = "Group", .type = ft_int, .flags = cf_key | 127},
    {.name = "Modbus Group", .type = ft_int, .flags = 127},
    {.name = "Auto manual arbitration and control here", .type = ft_bool, .width = 75},
    {.name = "SID priority", .type = ft_string, .flags = cf_list | cf_reference | 254, .width = 150},
    {.name = "Arbitrating SID", .type = ft_int, .flags = cf_blank_zero | 254, .width = 80},
    {.name = "Follow local UI Manual button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Silence Warning button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Reset button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Delay button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Follow local UI Test button", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Map to Common LEDs", .type = ft_bool, .flags = yes, .width = 60},
    {.name = "Remote manual blocks local speech", .type = ft_bool, .width = 72},
    {.name = "Delay mode on by default", .type = ft_bool, .width = 62},
    {.name = "Notes", .type = ft_string, .width = 200, .form_width = 200},
};
static_assert(std::size(group_columns) == Tzk46_group_control_table::column_total);

constexpr int max_sid = 254;

bool networked(Tzk46db* db)
{
    return db && db->networking_enabled();
}

}  // namespace

// Remote SIDs.

Tzk46_sids_table::Tzk46_sids_table() : Tzk46_cell_table("Remote SIDs", sid_columns, row_total, Tstorage::vector)
{
    lay_out();
    for (int r = 0; r < row_total; ++r)
        cell(audio_segments, r).text = "1";
}

int Tzk46_sids_table::get_table_state()
{
    return networked(db) ? Tzk46_cell_table::get_table_state() : table_not_applicable;
}

int Tzk46_sids_table::get_cell_lock(int col, int row)
{
    if (col != sid_number && value(sid_number, row) == 0)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46_sids_table::get_min_value(int col, int row)
{
    return col == audio_segments ? 1 : Tzk46_cell_table::get_min_value(col, row);
}

int Tzk46_sids_table::get_list_value_limit(int col)
{
    return col == audio_segments ? 10 : Tzk46_cell_table::get_list_value_limit(col);
}

int Tzk46_sids_table::get_list_entry_limit(int col)
{
    return col == audio_segments ? 1 : Tzk46_cell_table::get_list_entry_limit(col);
}

int Tzk46_sids_table::find_sid(int sid)
{
    if (sid <= 0 || get_table_state() == table_not_applicable)
        return -1;
    for (int r = 0; r < row_total; ++r)
        if (value(sid_number, r) == sid)
            return r;
    return -1;
}

// Remote Zone Mapping.

Tzk46_zone_mapping_table::Tzk46_zone_mapping_table()
    : Tzk46_cell_table("Remote Zone Mapping", zone_mapping_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(local_zone, 1);
}

int Tzk46_zone_mapping_table::column_sid(int col)
{
    if (col < first_sid_column || col >= column_total || !networked(db))
        return 0;
    const int sid = db->sids.value(Tzk46_sids_table::sid_number, col - first_sid_column);
    return sid >= 1 && sid <= max_sid ? sid : 0;
}

std::string Tzk46_zone_mapping_table::get_cell_text(int col, int row)
{
    if (col == zone_name && db)
        return db->zones.get_cell_text(Tzk46zone_table::zone_name, row);
    return Tzk46_cell_table::get_cell_text(col, row);
}

std::string Tzk46_zone_mapping_table::get_column_name(int col)
{
    if (col < first_sid_column)
        return Tzk46_cell_table::get_column_name(col);
    const int sid = column_sid(col);
    return sid ? "Zones at SID " + int_to_text(sid) : std::string();
}

std::string_view Tzk46_zone_mapping_table::get_column_key(int col)
{
    // The slots' SIDs can change at any time, and the key with them.
    if (col >= first_sid_column && col < column_total)
        column_keys[col] = make_key(get_column_name(col));
    return Tzk46_cell_table::get_column_key(col);
}

bool Tzk46_zone_mapping_table::is_tab_enabled(int col)
{
    return col < first_sid_column || column_sid(col) != 0;
}

bool Tzk46_zone_mapping_table::is_column_printable(int col)
{
    return is_tab_enabled(col);
}

bool Tzk46_zone_mapping_table::is_cell_saved(int col, int row)
{
    if (col >= first_sid_column && column_sid(col) == 0)
        return false;
    return Tzk46_cell_table::is_cell_saved(col, row);
}

// Group Control.

Tzk46_group_control_table::Tzk46_group_control_table()
    : Tzk46_cell_table("Group Control", group_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(group, 0);
    cell(arbitrated_here, 0).value = 1;
}

int Tzk46_group_control_table::get_cell_lock(int col, int row)
{
    const bool here = value(arbitrated_here, row) != 0;
    if (col == sid_priority && !(networked(db) && here && row != 0))
        return lock_not_applicable;
    if (col == arbitrating_sid && !(networked(db) && !here))
        return lock_not_applicable;
    if (col >= follow_manual && col <= notes && !here && value(arbitrating_sid, row) == 0)
        return lock_not_applicable;
    if (row == 0 && col == arbitrated_here)
        return lock_read_only;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

int Tzk46_group_control_table::get_default_value(int col, int row)
{
    if (col == modbus_group)
        return row < 0 ? 0 : row;
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_group_control_table::get_list_value_limit(int col)
{
    return col == sid_priority ? row_total : Tzk46_cell_table::get_list_value_limit(col);
}

std::string Tzk46_group_control_table::get_subpoint_separators(int col)
{
    return col == sid_priority ? "=" : Tzk46_cell_table::get_subpoint_separators(col);
}

Tpart_range Tzk46_group_control_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    return col == sid_priority ? Tpart_range{1, max_sid} : Tzk46_cell_table::get_subpoint_part_range(col, prefix);
}

std::vector<int> Tzk46_group_control_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    if (col == sid_priority)
        return std::vector<int>(static_cast<std::size_t>(std::max(parts, 1)), max_sid);
    return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
}

void Tzk46_group_control_table::read_json_cell(const json_value& value, int col, int row)
{
    // Group 0 is always arbitrated here, whatever a file says.
    if (row == 0 && (col == arbitrated_here || col == sid_priority || col == arbitrating_sid))
        return;
    Tzk46_cell_table::read_json_cell(value, col, row);
}

bool Tzk46_group_control_table::is_row_saved(int row)
{
    return row == 0 || Tzk46_cell_table::is_row_saved(row);
}

}  // namespace zk46
