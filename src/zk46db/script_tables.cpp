/*
 * Backs two grids of 30 numbered scripts each, built on Tzk46_cell_table. Each constructor lays
 * out its columns and numbers its rows; after that the base class asks the overrides, cell by
 * cell, about defaults, locks and saving. Both grids share the WAIT test, which takes the status
 * feedback out of use, and the test for a missing description. Their checks print a line for each
 * missing description and then return the base check's answer.
 */
#include "zk46db/script_tables.h"

#include "table/keys.h"
#include "util/results.h"

namespace zk46 {

namespace {

constexpr const char* description_header = "Description for GUI";

constexpr column_def cmd_script_columns[] = {
    {.name = "Script Number", .type = ft_int, .flags = cf_key | Tzk46_cmd_scripts_table::row_total},
    {.name = "Script", .type = ft_string, .flags = cf_multiline, .width = 300},
    {.name = "Status Feedback", .type = ft_string, .width = 175},
    {.name = "Show on GUI", .type = ft_bool},
    // The grid shows description_header; the file keeps the full name's key.
    {.name = "Description for GUI / User Buttons", .type = ft_string, .width = 125},
};
// The enum values index this array, so its entries must stand in enum order. The assertion catches
// a missing or extra entry, but not two that changed places.
static_assert(std::size(cmd_script_columns) == Tzk46_cmd_scripts_table::column_total);

constexpr column_def zone_script_columns[] = {
    {.name = "Script Number", .type = ft_int, .flags = cf_key | Tzk46_zone_scripts_table::row_total},
    {.name = "Script", .type = ft_string, .flags = cf_multiline, .width = 300},
    {.name = "Status Feedback", .type = ft_string, .width = 175},
    {.name = description_header, .type = ft_string, .width = 125},
};
static_assert(std::size(zone_script_columns) == Tzk46_zone_scripts_table::column_total);

// A row needs a description for the panel's GUI only when it holds a script
// or a status expression.
bool lacks_description(const Tcell* row, int script, int status_feedback, int description)
{
    // Text of blanks alone counts as empty here, both for the script and for the description.
    const bool in_use = !trimmed(row[script].text).empty() || !trimmed(row[status_feedback].text).empty();
    return in_use && trimmed(row[description].text).empty();
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

bool Tzk46_cmd_scripts_table::is_wait_script(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    constexpr std::string_view wait = "WAIT";
    // The match is case-sensitive. At the end of a blank text, substr yields an empty view, so the
    // answer is false.
    if (text.substr(i, wait.size()) != wait)
        return false;
    i += wait.size();
    // Something must follow the word: "  WAIT$x" passes, while "WAITING" and a bare "WAIT" do not.
    return i < text.size() && (is_blank(text[i]) || text[i] == '$');
}

Tzk46_cmd_scripts_table::Tzk46_cmd_scripts_table()
    : Tzk46_cell_table("Command Scripts", cmd_script_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    number_rows(script_number, 1);
    column_keys[description] = make_key(cmd_script_columns[description].name);
}

int Tzk46_cmd_scripts_table::get_default_value(int col, int row)
{
    if (col == show_on_gui)
        return row >= first_fixed_gui_row ? 1 : 0;
    return Tzk46_cell_table::get_default_value(col, row);
}

int Tzk46_cmd_scripts_table::get_cell_lock(int col, int row)
{
    // Rows count from 0 and scripts from 1, so row 8 is script 9, the first whose box the user
    // cannot clear.
    if (col == show_on_gui && row >= first_fixed_gui_row)
        return lock_read_only;
    if (col == status_feedback && is_wait_script(cell(script, row).text))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

std::string Tzk46_cmd_scripts_table::get_column_header(int col)
{
    return col == description ? description_header : Tzk46_cell_table::get_column_header(col);
}

bool Tzk46_cmd_scripts_table::is_cell_saved(int col, int row)
{
    return col == show_on_gui || Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46_cmd_scripts_table::is_cell_used(int col, int row)
{
    // The preset 1 in these rows is no user entry; counting it would make an empty row look used.
    if (col == show_on_gui && row >= first_fixed_gui_row)
        return false;
    return Tzk46_cell_table::is_cell_used(col, row);
}

bool Tzk46_cmd_scripts_table::check()
{
    // A script among the first eight that is not shown on the GUI may lack a description.
    for (int row = 0; row < row_total; ++row)
        if (value(show_on_gui, row) != 0 && lacks_description(get_row(row), script, status_feedback, description))
            results_printf("Command script %d shows on GUI, but has no description.", value(script_number, row));
    return Tzk46_cell_table::check();
}

Tzk46_zone_scripts_table::Tzk46_zone_scripts_table()
    : Tzk46_cell_table("Zone Scripts", zone_script_columns, row_total, Tstorage::fixed_array)
{
    lay_out();
    number_rows(script_number, 1);
}

int Tzk46_zone_scripts_table::get_cell_lock(int col, int row)
{
    if (col == status_feedback && Tzk46_cmd_scripts_table::is_wait_script(cell(script, row).text))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_zone_scripts_table::check()
{
    // This grid has no show-on-GUI column, so each row with a script or status expression needs a
    // description.
    for (int row = 0; row < row_total; ++row)
        if (lacks_description(get_row(row), script, status_feedback, description))
            results_printf("Zone script %d has no description.", value(script_number, row));
    return Tzk46_cell_table::check();
}

}  // namespace zk46
