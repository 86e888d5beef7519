/*
 * Gives the message rows their shown, saved and undo texts, and decides which cells are locked,
 * saved or valid. Most of these answers hang on has_audio, which reads only the Filename cell, so
 * filling or emptying that cell changes the whole row's state. The duration is stored in
 * milliseconds and turned into minutes and seconds only for display; saving and undo carry the raw
 * number.
 */
#include "zk46db/message_tables.h"

#include "util/int_text.h"

#include <cstdio>

namespace zk46 {

namespace {

// The entries must stand in the order of the table's column enum; the assertion below compares
// only their number.
constexpr column_def message_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 20, .width = 100},
    {.name = "Duration (mm:ss)", .type = ft_int, .flags = cf_read_only},
    {.name = "Action 1", .type = ft_string, .flags = action_cell_flags, .width = 75},
    {.name = "Action 2", .type = ft_string, .flags = action_cell_flags, .width = 75},
    {.name = "Action 3", .type = ft_string, .flags = action_cell_flags, .width = 75},
    {.name = "Filename", .type = ft_string, .flags = cf_read_only},
};
static_assert(std::size(message_columns) == Tzk46_messages_table::column_total);

}  // namespace

// Messages.

void drop_name_quote(char& key)
{
    if (key == '"')
        key = 0;
}

Tzk46_messages_table::Tzk46_messages_table()
    : Tzk46_cell_table("Messages", message_columns, row_total, Tstorage::vector)
{
    lay_out();
}

std::string Tzk46_messages_table::get_cell_text(int col, int row)
{
    switch (col) {
    case duration: {
        if (!has_audio(row))
            return {};
        // 95,500 ms shows as "01:35". Minutes are not carried into hours, so 3,600,000 ms shows as
        // "60:00".
        const long seconds = value(duration, row) / 1000;
        char text[32];
        std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
        return text;
    }
    case import_action:
        return "Import";
    case delete_action:
        return "Delete";
    case play_action:
        return "Play";
    default:
        return Tzk46_cell_table::get_cell_text(col, row);
    }
}

std::string Tzk46_messages_table::get_cell_save_text(int col, int row)
{
    return col == duration ? int_to_text(value(duration, row)) : Tzk46_cell_table::get_cell_save_text(col, row);
}

bool Tzk46_messages_table::set_cell_text(std::string_view text, int col, int row)
{
    return Tzk46_cell_table::set_cell_text(col == name ? trimmed(text) : text, col, row);
}

std::string Tzk46_messages_table::get_carried_text(int col, int row)
{
    return col == duration ? int_to_text(value(duration, row)) : Tzk46_cell_table::get_carried_text(col, row);
}

bool Tzk46_messages_table::set_carried_text(std::string_view text, int col, int row)
{
    if (col != duration)
        return Tzk46_cell_table::set_carried_text(text, col, row);
    // Text that is not a whole number sets the duration to 0 and still counts as accepted.
    cell(duration, row).value = whole_text_to_int(text).value_or(0);
    return true;
}

void Tzk46_messages_table::filter_key(char& key, int col, int row)
{
    if (col == name)
        drop_name_quote(key);
    // A key of 0 has been dropped, so the base filter is not asked about it.
    if (key != 0)
        Tzk46_cell_table::filter_key(key, col, row);
}

int Tzk46_messages_table::get_cell_lock(int col, int row)
{
    // Import stays open on a row without a recording, since it is the way to give it one.
    if ((col == delete_action || col == play_action) && !has_audio(row))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_messages_table::is_cell_saved(int col, int row)
{
    if (col == import_action || col == delete_action || col == play_action)
        return false;
    // Without a recording neither cell is written, so an empty row leaves no zero duration in the
    // file.
    if (col == duration || col == filename)
        return has_audio(row);
    // A recording without a name still needs its key for the reader to place it.
    if (col == name && has_audio(row))
        return true;
    return Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46_messages_table::is_cell_valid(int col, int row)
{
    // The two sides differ when exactly one of name and recording is there. A name of blanks
    // counts as none: with a recording it is invalid, without one it passes on to the base rule.
    if (col == name && trimmed(cell(name, row).text).empty() != !has_audio(row))
        return false;
    return Tzk46_cell_table::is_cell_valid(col, row);
}

std::string Tzk46_messages_table::validate_cell(int col, int row)
{
    if (col == name && !is_cell_valid(col, row))
        return "Message needs both a name and audio";
    return Tzk46_cell_table::validate_cell(col, row);
}

}  // namespace zk46
