/*
 * Defines two profile tables, one for equaliser bands and one for relay outputs, on a shared base
 * of 30 rows held in a fixed array. Their column lists open with the same four columns and end
 * with Notes, which lets the base answer for the key, lock and notes columns of both. Each
 * constructor passes its list to the base and then lays the table out.
 */
#include "zk46db/profile_tables.h"

#include "util/text_cursor.h"

namespace zk46 {

namespace {

constexpr std::uint32_t yes = 1;
constexpr int profile_rows = 30;

constexpr column_def equaliser_columns[] = {
    {.name = "Profile Name", .type = ft_string, .width = 80, .form_width = 200},
    {.name = "Default for", .type = ft_string},
    {.name = "Lock", .type = ft_bool, .flags = yes},
    {.name = "Applies to", .type = ft_string},
    {.name = "Band 115 Hz", .type = ft_int, .flags = 95},
    {.name = "Band 330 Hz", .type = ft_int, .flags = 95},
    {.name = "Band 990 Hz", .type = ft_int, .flags = 95},
    {.name = "Band 3000 Hz", .type = ft_int, .flags = 95},
    {.name = "Band 9900 Hz", .type = ft_int, .flags = 95},
    {.name = "Notes", .type = ft_string, .width = 80, .form_width = 200},
};
// Catches a column added to the list or to the enum alone; two swapped entries would still pass.
static_assert(std::size(equaliser_columns) == Tzk46_equaliser_table::column_total);

constexpr column_def relay_output_profile_columns[] = {
    {.name = "Profile Name", .type = ft_string, .width = 120, .form_width = 200},
    {.name = "Default for", .type = ft_string},
    {.name = "Lock", .type = ft_bool, .flags = yes},
    {.name = "Applies to", .type = ft_string},
    {.name = "Synchronised", .type = ft_bool, .width = 68},
    {.name = "Supervised", .type = ft_bool, .width = 60},
    {.name = "Deactivate on Silence Warning", .type = ft_bool, .width = 70},
    {.name = "Deactivate During Test Mode", .type = ft_bool, .width = 65},
    {.name = "Notes", .type = ft_string, .width = 80, .form_width = 200},
};
static_assert(std::size(relay_output_profile_columns) == Tzk46_relay_output_profiles_table::column_total);

}  // namespace

// Takes the last definition as the notes column, so a list must end with it: ten equaliser columns
// give 9, nine relay columns give 8.
Tzk46_profile_table::Tzk46_profile_table(const char* title, std::span<const column_def> definitions)
    : Tzk46_cell_table(title, definitions, profile_rows, Tstorage::fixed_array),
      notes_column(static_cast<int>(definitions.size()) - 1)
{
}

Tzk46_equaliser_table::Tzk46_equaliser_table() : Tzk46_profile_table("Graphic Equaliser Profiles", equaliser_columns)
{
    lay_out();
}

Tzk46_relay_output_profiles_table::Tzk46_relay_output_profiles_table()
    : Tzk46_profile_table("Relay Output Profiles", relay_output_profile_columns)
{
    lay_out();
}

int Tzk46_relay_output_profiles_table::get_cell_lock(int col, int row)
{
    // Synchronising and supervising are VAD features.
    if (col == synchronised || col == supervised) {
        // An empty scope restricts nothing: both cells then fall to the base rule, as they do when
        // the scope matches VAD.
        const std::string& scope = cell(applies_to, row).text;
        if (!scope.empty() && !match_list_filter("VAD", scope))
            return lock_not_applicable;
    }
    return Tzk46_profile_table::get_cell_lock(col, row);
}

}  // namespace zk46
