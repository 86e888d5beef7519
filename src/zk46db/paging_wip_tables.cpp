/*
 * Holds the rules of two panel tables: paging zones, which borrow names and, unless the system
 * record says otherwise, amplifier lists from the zones table, and WIP modules, whose input rows
 * live under a module row. Borrowed paging amps are worked out on each read and are locked and
 * left out of the file; setting one first switches the system flag to separate lists. In the WIP
 * table the module row's circuit type governs whether its inputs are shown and saved. Both checks
 * throw at a fault that must stop them, while the WIP check also reports milder ones as Results
 * lines and carries on.
 */
#include "zk46db/paging_wip_tables.h"

#include "table/subpoint_rules.h"
#include "util/int_text.h"
#include "util/scoped_flag.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <bitset>
#include <optional>

namespace zk46 {

namespace {

constexpr column_def paging_zone_columns[] = {
    {.name = "Paging Zone Number", .type = ft_int, .flags = cf_key | Tzk46_pag_zone_table::row_total, .width = 25},
    {.name = "Zone Name", .type = ft_string, .flags = cf_read_only, .width = 80},
    {.name = "Paging Console Input", .type = ft_string, .flags = cf_reference},
    {.name = "Alt PC Input", .type = ft_string, .flags = cf_reference},
    {.name = "Amps", .type = ft_string, .flags = cf_list | cf_reference},
};
static_assert(std::size(paging_zone_columns) == Tzk46_pag_zone_table::column_total);

// Paging console 1-16, input 1-32; amplifier card 1-56, 100V output 1-4.
constexpr int console_input_limits[] = {16, 32};
// Highest card and output, in the order the two numbers of an item are written.
constexpr int amp_limits[] = {56, 4};

constexpr const char* circuit_type_choices[] = {"None", "Enabled",          "WIP",        "Master WIP",
                                                "WIP Special", "WIP + MCP", "MCP",        "FIP",
                                                "FIP with S/C FLT", "Four Band", nullptr};

// Order matters beyond matching the enum: get_cell_lock treats the columns from Name onward as
// meaningless on module rows and on inputs of type None.
constexpr column_def wip_columns[] = {
    {.name = "Card Address", .type = ft_int, .flags = cf_key | Tzk46_wips_table::module_total},
    {.name = "Input Number", .type = ft_int, .flags = cf_key | cf_blank_zero | Tzk46_wips_table::inputs_per_module},
    {.name = "Circuit Type", .type = ft_choice, .choices = circuit_type_choices},
    {.name = "Name", .type = ft_string},
    {.name = "Emergency Zone", .type = ft_int, .flags = cf_read_only | cf_blank_zero | 600},
    {.name = "WIP Button", .type = ft_string, .flags = cf_read_only, .width = 25},
    {.name = "Comments", .type = ft_string},
};
static_assert(std::size(wip_columns) == Tzk46_wips_table::column_total);

// Paging console inputs over all consoles, numbered from 1 (16 x 32).
constexpr int console_input_total = 16 * 32;

// A console input's number over all consoles, as the column's limits number
// a sub-point: the console's inputs follow those of the consoles before it.
constexpr std::size_t console_input_number(int console, int input)
{
    // Console 2, input 5 gives 1 * 32 + 5 = 37, and console 16, input 32 gives 512. The result is
    // never 0 for numbers within the limits, which lets check use 0 for a blank.
    return static_cast<std::size_t>((console - 1) * console_input_limits[1] + input);
}

}  // namespace

// Derives a paging zone's amps from a zone's list: items containing an F are left out, and the
// letter C is removed from the rest. "1.1C, 2.3F, 3.2" becomes "1.1, 3.2".
std::string paging_amps_of(std::string_view zone_amps)
{
    std::string out;
    out.reserve(zone_amps.size());
    std::size_t pos = 0;
    std::string_view token;
    while (next_list_token(zone_amps, pos, token)) {
        if (token.find_first_of("Ff") != std::string_view::npos)
            continue;
        // Remembers the length before the separator, so that an item made of nothing but C's can
        // be taken back together with its ", ".
        const std::size_t start = out.size();
        if (start > 0)
            out += ", ";
        const std::size_t item_start = out.size();
        for (const char c : token)
            if (c != 'C' && c != 'c')
                out += c;
        if (out.size() == item_start)
            out.resize(start);
    }
    return out;
}

// Paging Zones.

Tzk46_pag_zone_table::Tzk46_pag_zone_table()
    : Tzk46_cell_table("Paging Zones", paging_zone_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(paging_zone_number, 1);
}

// False without a document too, so the Amps column is then locked and unsaved.
bool Tzk46_pag_zone_table::has_own_amps()
{
    return db && db->sys.value(Tzk46sys_table::paging_zones_different, 0) != 0;
}

std::string Tzk46_pag_zone_table::get_cell_text(int col, int row)
{
    // Rows of the two tables correspond one to one: a paging zone takes its name from the zone in
    // the same row.
    if (col == zone_name)
        return db ? db->zones.cell(Tzk46zone_table::zone_name, row).text : std::string();
    if (col == amps && db && !has_own_amps())
        return paging_amps_of(db->zones.cell(Tzk46zone_table::amps, row).text);
    return Tzk46_cell_table::get_cell_text(col, row);
}

bool Tzk46_pag_zone_table::set_cell_text(std::string_view text, int col, int row)
{
    // Not while loading (the system record was read first) or undoing (the
    // flag has a record of its own), nor for the copy that ticking makes.
    if (col == amps && db && !loading && !db->undoing && !ticking_own_amps && !has_own_amps()) {
        const Tscoped_flag ticking(ticking_own_amps);
        // The flag is known to be off here, so "No" is its old value; it is recorded before the
        // change so that undo can bring it back.
        db->sys.push_linked_undo("No", Tzk46sys_table::paging_zones_different, 0);
        db->sys.set_cell_value(1, Tzk46sys_table::paging_zones_different, 0);
    }
    // Stored last, so the given text replaces whatever ticking the flag put in this cell.
    return Tzk46_cell_table::set_cell_text(text, col, row);
}

// Checks that each paging input exists on a configured console and is not used by two rows. Each
// row is handled in three passes: work out its numbers, compare them with earlier rows, then mark
// them as used.
bool Tzk46_pag_zone_table::check()
{
    constexpr int input_cols[] = {paging_console_input, alt_pc_input};
    Tsubpoint_rules rules[] = {{*this, input_cols[0]}, {*this, input_cols[1]}};
    // One place more than there are inputs, so that number 512 has a bit of its own; bit 0 stays
    // unused.
    std::bitset<console_input_total + 1> used;
    // Read when first needed, as each item would read them.
    std::optional<std::vector<int>> consoles;
    for (int row = 0; row < row_total; ++row) {
        const Tcell* const cells = row_cells(row);
        // Per input column, the input's number over all consoles; 0 for a blank item.
        std::size_t numbers[std::size(input_cols)] = {};
        for (std::size_t i = 0; i < std::size(input_cols); ++i) {
            const int col = input_cols[i];
            const std::string& text = cells[col].text;
            if (text.empty())
                continue;
            const Tcell_item_view item = read_item_view(text, rules[i].separators());
            if (item.is_blank())
                continue;
            // The table judges and names what the column's rules do not accept;
            // past this an item has exactly its two numbers.
            if (!rules[i].accepts(item))
                check_item(col, row, item);
            numbers[i] = console_input_number(item.numbers[0], item.numbers[1]);
            if (!consoles)
                consoles = paging_console_inputs();
            if (!console_has_input(*consoles, item.numbers[0], item.numbers[1]))
                throw_check_error_text(col, row, "Input " + text + " is not configured in Paging Console list");
        }
        // Tested before this row's own numbers are marked, so the same input in both columns of
        // one row passes, while 2.5 in one row and again in a later one is refused.
        for (std::size_t i = 0; i < std::size(input_cols); ++i)
            if (numbers[i] != 0 && used.test(numbers[i]))
                throw_check_error_text(input_cols[i], row, "Multiple entries for input " + cells[input_cols[i]].text);
        for (const std::size_t number : numbers)
            if (number != 0)
                used.set(number);
    }
    return true;
}

int Tzk46_pag_zone_table::get_cell_lock(int col, int row)
{
    if (col == amps && !has_own_amps())
        return lock_read_only;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_pag_zone_table::is_cell_saved(int col, int row)
{
    if (col == amps && !has_own_amps())
        return false;
    return Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46_pag_zone_table::is_cell_used(int col, int row)
{
    // Goes by the lock rather than the column, so amps borrowed from the zones table do not count
    // as the row's own data.
    return get_cell_lock(col, row) != lock_read_only && Tzk46_cell_table::is_cell_used(col, row);
}

Tpart_range Tzk46_pag_zone_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    // Exactly two numbers, which check relies on when it reads numbers[0] and numbers[1] and which
    // the two-entry limits below match.
    return {2, 2};
}

std::span<const int> Tzk46_pag_zone_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    if (col == amps)
        return amp_limits;
    if (col == paging_console_input || col == alt_pc_input)
        return console_input_limits;
    return Tzk46_cell_table::get_subpoint_limits(col, prefix, parts);
}

// WIP Modules.

Tzk46_wips_table::Tzk46_wips_table() : Tzk46_cell_table("WIP Modules", wip_columns, row_total, Tstorage::vector)
{
    lay_out();
    // Each module takes a block of rows: the first, with input number 0, is the module row and its
    // inputs follow. Other methods compute rows from this layout, so it must stay fixed.
    for (int r = 0; r < row_total; ++r) {
        cell(card_address, r).value = r / rows_per_module + 1;
        cell(input_number, r).value = r % rows_per_module;
    }
}

// Turns a module and input, both counted from 1, into a row: module 1, input 1 is row 1. Input 0
// throws, so a module row cannot be reached this way; the module itself must already be in range.
int Tzk46_wips_table::get_input_row(int module, int input)
{
    if (input < 1 || input > inputs_per_module)
        throw TableRangeErrorException("Attempt to access invalid input");
    return (module - 1) * rows_per_module + input;
}

int Tzk46_wips_table::get_cell_lock(int col, int row)
{
    if (col >= name && (is_module_row(row) || value(circuit_type, row) == type_none))
        return lock_not_applicable;
    return Tzk46_cell_table::get_cell_lock(col, row);
}

bool Tzk46_wips_table::set_cell_value(int new_value, int col, int row)
{
    // The base stores first, and what follows reads the cell back instead of trusting new_value.
    const bool stored = Tzk46_cell_table::set_cell_value(new_value, col, row);
    if (col == circuit_type && is_module_row(row)) {
        const bool enabled = value(circuit_type, row) == type_enabled;
        // Setting a module to None resets its rows, so old input settings do not return when it is
        // enabled again.
        if (value(circuit_type, row) == type_none)
            reset_rows(row, row + inputs_per_module, circuit_type);
        show_points(row, enabled);
    }
    return stored;
}

bool Tzk46_wips_table::has_subrows(int row)
{
    return is_module_row(row) && value(circuit_type, row) == type_enabled;
}

bool Tzk46_wips_table::is_row_hidden(int row)
{
    if (is_module_row(row))
        return false;
    const int module_row = get_module_row(row);
    // The collapsed state is kept under the module row's index, so an input must look up its
    // module first.
    return value(circuit_type, module_row) != type_enabled || collapsed[module_row];
}

int Tzk46_wips_table::get_collapsed_subrow_count(int row)
{
    // Counts only inputs folded away under an enabled module; those hidden because the module is
    // off give 0.
    return has_subrows(row) && collapsed[row] ? inputs_per_module : 0;
}

bool Tzk46_wips_table::is_row_saved(int row)
{
    // Inputs under a module that is not enabled stay out of the file, whatever they hold.
    if (!is_module_row(row) && value(circuit_type, get_module_row(row)) != type_enabled)
        return false;
    return Tzk46_cell_table::is_row_saved(row);
}

bool Tzk46_wips_table::is_cell_saved(int col, int row)
{
    if (col == circuit_type && value(col, row) != type_none)
        return true;
    return Tzk46_cell_table::is_cell_saved(col, row);
}

int Tzk46_wips_table::is_value_unavailable(int col, int row, int value)
{
    if (col != circuit_type)
        return Tzk46_cell_table::is_value_unavailable(col, row, value);
    constexpr int not_shown = 2;
    // Module rows offer only None and Enabled. Input rows offer everything except Enabled, and
    // Master WIP only on the module's last input.
    if (is_module_row(row))
        return value == type_none || value == type_enabled ? 0 : not_shown;
    if (value == type_enabled)
        return not_shown;
    if (value == type_master_wip && row % rows_per_module != inputs_per_module)
        return not_shown;
    return 0;
}

// Module rows and inputs of type None are passed over. Faults that throw end the check at once;
// those printed to Results let it go on, so one run can list several.
bool Tzk46_wips_table::check()
{
    int wip_specials = 0;
    for (int row = 0; row < row_total; ++row) {
        if (is_module_row(row))
            continue;
        const int type = value(circuit_type, row);
        if (type == type_none)
            continue;
        const int module = value(card_address, row);
        const int input = value(input_number, row);
        const std::string& button = cell(wip_button, row).text;
        const int zone = value(emergency_zone, row);
        if (type == type_wip_special) {
            if (++wip_specials > 1)
                throw_check_error(circuit_type, row,
                                  "WIP Input %d.%d is WIP Special, but at most 1 WIP can be WIP Special type", module,
                                  input);
            // With no local button the pair is 0 and 0, so the cell is compared with "0.0"; a
            // local button of 2 and 5 needs "2.5".
            const std::pair<int, int> local = db ? db->net.get_local_button().value_or(std::pair{0, 0})
                                                 : std::pair{0, 0};
            if (button != int_to_text(local.first) + "." + int_to_text(local.second))
                throw_check_error(circuit_type, row, "WIP Input %d.%d is WIP Special, but is not in Intercom list",
                                  module, input);
        }
        if (button.empty() && (type == type_wip || type == type_wip_mcp))
            results_printf("WIP Input %d.%d is WIP or WIP + MCP type, but not mapped to a WIP button", module, input);
        if (zone == 0 && (type == type_fip || type == type_fip_sc_flt))
            results_printf("WIP input %d.%d is FIP or FIP with S/C Flt, but is not mapped to a Zone", module, input);
        // A WIP + MCP input lacking both a button and a zone gets two lines, one from the button
        // test above and one from here.
        if (zone == 0 && (type == type_mcp || type == type_wip_mcp))
            results_printf("WIP input %d.%d is MCP or WIP + MCP, but is not mapped to a Zone", module, input);
        if (type == type_four_band && (zone > 0 || !button.empty()))
            throw_check_error(circuit_type, row, "WIP Input %d.%d is 4 Band and maps to zone or WIP button", module,
                              input);
    }
    return Tzk46_cell_table::check();
}

// Finds the highest input in use on enabled modules, or 0 when there is none. Modules and inputs
// are walked upward, so the last one assigned is the highest.
void Tzk46_wips_table::update_max_input()
{
    max_input = 0;
    for (int module = 1; module <= module_total; ++module) {
        if (!is_module_enabled(module))
            continue;
        for (int input = 1; input <= inputs_per_module; ++input)
            if (value(circuit_type, get_input_row(module, input)) != type_none)
                max_input = (module - 1) * inputs_per_module + input;
    }
}

}  // namespace zk46
