/*
 * Presents the change log as a table of fixed size and records entries in two steps. enter_change
 * asks the user and hands back the texts, and write_entry later stores them in a row chosen
 * through is_row_saved. The name last typed is shared by all logs of the program, while the rows
 * belong to each object.
 */
#include "table/modification_record.h"

#include "platform/ui.h"

#include <algorithm>

namespace zk46 {

namespace {

constexpr column_def change_log_columns[] = {
    {.name = "Date", .type = ft_string, .width = 50},
    {.name = "Person", .type = ft_string, .width = 50},
    {.name = "Change Description", .type = ft_string, .width = 400},
};

// The dialog's "Changed By" keeps what was typed at the last save, in every document.
std::string last_changed_by;

}  // namespace

Tmodification_record::Tmodification_record()
{
    set_layout(change_log_columns);
}

// The pointer covers one row's cells, in the order of change_log_columns. The row may hold another
// entry after write_entry has moved the entries up.
Tcell* Tmodification_record::get_row(int row)
{
    return row_at(row).cells.data();
}

int Tmodification_record::get_row_count()
{
    return row_total;
}

int Tmodification_record::get_column_count()
{
    return static_cast<int>(std::size(change_log_columns));
}

std::string Tmodification_record::get_title()
{
    return "Change Log";
}

std::string Tmodification_record::get_menu_caption()
{
    return "Change &Log";
}

Tmodification_row& Tmodification_record::row_at(int row)
{
    if (row < 0 || row >= row_total)
        throw_row_range_error(row);
    return rows[static_cast<std::size_t>(row)];
}

bool Tmodification_record::enter_change(std::string& person, std::string& description)
{
    std::string changed_by = last_changed_by;
    std::string changes;
    // Cancel leaves the remembered name and both output texts untouched.
    if (!ui().change_entry(changed_by, changes))
        return false;
    // Copied before changed_by is moved from in the next line.
    last_changed_by = changed_by;
    person = std::move(changed_by);
    description = std::move(changes);
    return true;
}

bool Tmodification_record::write_entry(std::string date, std::string person, std::string description)
{
    if (person.empty() && description.empty())
        return false;
    int target = 0;
    while (target < row_total && is_row_saved(target))
        ++target;
    if (target == row_total) {
        // Rows 1 to 99 move onto 0 to 98. The last row's texts are then moved from, so all three
        // are assigned below.
        std::move(rows.begin() + 1, rows.end(), rows.begin());
        target = row_total - 1;
    }
    Tmodification_row& entry = rows[static_cast<std::size_t>(target)];
    entry.date() = std::move(date);
    entry.person() = std::move(person);
    entry.description() = std::move(description);
    return true;
}

}  // namespace zk46
