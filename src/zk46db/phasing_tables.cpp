/*
 * Builds two phasing tables on Tzk46_cell_table: a single row of system-wide defaults and one row
 * of options per zone. Constant column arrays describe the cells, and the overrides answer for
 * particular columns and pass the rest to the base class. Both tables tie their signal columns to
 * the signals table of db. A zone's delay comes either from its own row or, through db, from the
 * defaults row, so zone_delay is the place to ask for the delay in force.
 */
#include "zk46db/phasing_tables.h"

#include "util/int_text.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;
constexpr std::uint32_t signal_flags = cf_choice_text | cf_dropdown;

constexpr column_def defaults_columns[] = {
    {.name = "Phasing delay before action (secs)", .type = ft_int, .flags = 600, .group = "Delays", .form_width = 50},
    {.name = "Default Alert signal for alarm on this zone", .type = ft_choice, .flags = signal_flags,
     .group = "Default Signals", .form_width = 150},
    {.name = "Default Evac signal for alarm on this zone", .type = ft_choice, .flags = signal_flags, .form_width = 150},
    {.name = "Default Alert signal for alarm on another zone", .type = ft_choice, .flags = signal_flags,
     .form_width = 150},
    {.name = "Default Evac signal for alarm on another zone", .type = ft_choice, .flags = signal_flags,
     .form_width = 150},
    {.name = "Speech", .type = ft_int, .flags = 99, .group = "Audio Priorities"},
    {.name = "Evacuate", .type = ft_int, .flags = 99},
    {.name = "Alert", .type = ft_int, .flags = 99},
    {.name = "Paging", .type = ft_int, .flags = 99},
    {.name = "Music", .type = ft_int, .flags = 99},
};
// Cells are addressed by column index, so the array must keep the order of the column enumerators.
// This catches a missing or extra entry, but not two entries swapped.
static_assert(std::size(defaults_columns) == Tzk46_phasing_defaults_table::column_total);

constexpr column_def zone_options_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 600, .width = 30},
    {.name = "Zone Name", .type = ft_string, .flags = cf_read_only, .width = 120},
    {.name = "Use global delay", .type = ft_bool, .flags = yes, .width = 55},
    {.name = "Delay before action", .type = ft_int, .flags = cf_disabled | 600, .width = 70},
    {.name = "Alert signal for alarm on this zone", .type = ft_choice, .flags = signal_flags, .width = 100,
     .form_width = 150},
    {.name = "Evac signal for alarm on this zone", .type = ft_choice, .flags = signal_flags, .width = 100,
     .form_width = 150},
    {.name = "Alert signal for alarm on other zones", .type = ft_choice, .flags = signal_flags, .width = 100,
     .form_width = 150},
    {.name = "Evac signal for alarm on other zones", .type = ft_choice, .flags = signal_flags, .width = 100,
     .form_width = 150},
};
static_assert(std::size(zone_options_columns) == Tzk46_phasing_zone_options_table::column_total);

// An empty signal cell is valid: the zone then uses the default.
Tbase_table* signals_of(Tzk46db* db, int* kind)
{
    // Without a database there is no table to look in, and kind is left unwritten.
    if (!db)
        return nullptr;
    if (kind)
        *kind = 1;
    return &db->signals;
}

}  // namespace

Tzk46_phasing_defaults_table::Tzk46_phasing_defaults_table()
    : Tzk46_cell_table("Phasing - Defaults", defaults_columns, 1, Tstorage::fixed_array)
{
    lay_out();
}

Tcell* Tzk46_phasing_defaults_table::get_row(int row)
{
    // Whatever row is asked for, the answer is the one row that exists.
    return Tzk46_cell_table::get_row(0);
}

int Tzk46_phasing_defaults_table::get_min_value(int col, int row)
{
    // Relies on the audio priorities being the last columns: everything from speech on starts at
    // 1.
    return col >= speech ? 1 : Tzk46_cell_table::get_min_value(col, row);
}

Tbase_table* Tzk46_phasing_defaults_table::get_related_table(int col, int row, int* kind)
{
    return col >= alert_this_zone && col <= evac_other_zone ? signals_of(db, kind) : nullptr;
}

std::string Tzk46_phasing_defaults_table::validate_cell(int col, int row)
{
    // The text depends on the column alone; the cell's value isn't tested here.
    if (col == delay)
        return "Phasing delay before action must be <= 600s";
    if (col >= speech)
        return "Invalid audio priority";
    if (col >= alert_this_zone && col <= evac_other_zone)
        return "Signal doesn't exist";
    return Tzk46_cell_table::validate_cell(col, row);
}

bool Tzk46_phasing_defaults_table::check()
{
    // Speech first, music last: each priority at most the next one's.
    for (int col = speech; col < music; ++col) {
        // Comparing neighbours is enough to prove the whole order. Priorities 1, 2, 2, 5, 9 pass,
        // as equals are allowed; 1, 3, 2, 5, 9 stop at 3 > 2. The break keeps it to one message
        // however many pairs are out of order.
        if (value(col, 0) > value(col + 1, 0)) {
            results_add_line("Audio priority doesn't comply with AS 4428.16.");
            break;
        }
    }
    // The result is the base class's; a bad priority order only adds its line to the results.
    return Tzk46_cell_table::check();
}

Tzk46_phasing_zone_options_table::Tzk46_phasing_zone_options_table()
    : Tzk46_cell_table("Phasing - Zone Options", zone_options_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    // Numbering from 1 makes row 0 zone 1, which zone_delay relies on.
    number_rows(zone, 1);
}

std::string Tzk46_phasing_zone_options_table::get_cell_text(int col, int row)
{
    // The name is read from the same row of the zones table at each call, so it follows a rename
    // there.
    if (col == zone_name)
        return db ? db->zones.cell(Tzk46zone_table::zone_name, row).text : std::string();
    return Tzk46_cell_table::get_cell_text(col, row);
}

int Tzk46_phasing_zone_options_table::get_cell_lock(int col, int row)
{
    // While the global delay is in use, zone_delay ignores this cell.
    if (col == delay && value(use_global_delay, row) != 0)
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_phasing_zone_options_table::is_cell_used(int col, int row)
{
    // The name belongs to the zones table, so it doesn't make a cell used here.
    if (col == zone_name)
        return false;
    // Compared with the default, so a flag still at its default doesn't count as used.
    if (col == use_global_delay)
        return value(col, row) != get_default_value(col, row);
    return Tzk46_cell_table::is_cell_used(col, row);
}

Tbase_table* Tzk46_phasing_zone_options_table::get_related_table(int col, int row, int* kind)
{
    return col >= alert_this_zone && col <= evac_other_zones ? signals_of(db, kind) : nullptr;
}

std::string Tzk46_phasing_zone_options_table::validate_cell(int col, int row)
{
    if (col == delay)
        return "Delay before action is invalid for zone " + int_to_text(value(zone, row));
    if (col >= alert_this_zone && col <= evac_other_zones)
        return "Signal doesn't exist";
    return Tzk46_cell_table::validate_cell(col, row);
}

int Tzk46_phasing_zone_options_table::zone_delay(int zone)
{
    // The parameter is a 1-based zone number and hides the column enumerator of the same name;
    // zone 5 reads row 4.
    const int row = zone - 1;
    // With an own delay of 30 and a default of 60, the result is 60 when the flag is set and 30
    // when it is clear. Without a database the global delay counts as 0.
    if (value(use_global_delay, row) != 0)
        return db ? db->phasing_defaults.value(Tzk46_phasing_defaults_table::delay, 0) : 0;
    return value(delay, row);
}

bool Tzk46_phasing_zone_options_table::has_any_delay()
{
    // Rows past the highest zone are ignored, whatever delay they hold. Without a database the
    // loop doesn't run and the answer is false.
    const int zones = db ? db->zones.get_max_zone() : 0;
    for (int zone = 1; zone <= zones; ++zone)
        if (zone_delay(zone) > 0)
            return true;
    return false;
}

}  // namespace zk46
