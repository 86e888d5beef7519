/*
 * Holds three tables that say what the panel's buttons do, and checks them against the rest of the
 * database. They lean on Tzk46_cell_table for storage and override the defaults, limits, saving
 * rules and checks that differ. The WIP mapping reaches furthest: link_wip_buttons writes into a
 * WIP module input the button that names it, and check runs it first, because check_input_mapping
 * later finds doubly used inputs by reading those texts back. In between, each button's cells are
 * weighed against modules, consoles, SIDs and label width. Zone names are read from the zone table
 * when asked for.
 */
#include "zk46db/button_tables.h"

#include "platform/cairo_canvas.h"
#include "util/int_text.h"
#include "util/results.h"
#include "util/scoped_value.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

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
// The class's column enum indexes this list by position, so the two must change together; the
// assert notices a different count but not a different order.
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
constexpr int wip_input_limits[] = {16, 20};
constexpr int console_input_limits[] = {16, 32};
constexpr int remote_button_limits[] = {254, 224, 3};
constexpr std::string_view remote_ecp = "ECP";

// In the order of a WIP group's four columns, as wip_column_kind casts a column's place in its
// group to this.
enum class Twip_column { label, wip_cct, paging_input, remote_buttons };

// What a label measures with: the WIP number's place in front of it.
constexpr std::string_view label_prefix = "3.  ";

// The widest advance of a printable ASCII character in the canvas's font.
int widest_ascii_advance(Tcanvas& canvas)
{
    int widest = 0;
    for (char c = ' '; c <= '~'; ++c)
        widest = std::max(widest, canvas.text_extent(std::string_view(&c, 1)).width);
    return widest;
}

bool is_printable_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string button_text(int button, int wip)
{
    return int_to_text(button) + "." + int_to_text(wip);
}

// The circuit type of a WIP module input; None while its module is not enabled.
int wip_input_type(Tzk46db& db, int module, int input)
{
    if (module < 1 || module > Tzk46_wips_table::module_total || !db.wips.is_module_enabled(module))
        return Tzk46_wips_table::type_none;
    return db.wips.value(Tzk46_wips_table::circuit_type, db.wips.get_input_row(module, input));
}

bool is_wip_type(int type)
{
    return type == Tzk46_wips_table::type_wip || type == Tzk46_wips_table::type_wip_special ||
           type == Tzk46_wips_table::type_wip_mcp;
}

Twip_column wip_column_kind(int col)
{
    // Column 0 is the row number, then each WIP has four columns: column 7 gives (7 - 1) % 4 = 2,
    // paging_input, just as paging_input_column(2) is 7. Column 0 has no kind, so callers test col
    // > row_number first.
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
    // A remote button names its panel, with or without ECP: a two-number item
    // would leave the limits and the SID check reading different numbers.
    if (col > row_number && wip_column_kind(col) == Twip_column::remote_buttons)
        return {3, 3};
    return {2, 2};
}

std::span<const int> Tzk46wip_button_mapping_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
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

// With writing set, the twelve WIP cells of a row are saved even when blank, so that a reader can
// tell WIP1's Label from WIP2's by position. The row number is left to the base class.
bool Tzk46wip_button_mapping_table::is_cell_saved(int col, int row)
{
    return (writing && col > row_number) || Tzk46_cell_table::is_cell_saved(col, row);
}

bool Tzk46wip_button_mapping_table::is_row_saved(int row)
{
    // A row is worth saving only for its content, but with writing set is_cell_saved says yes to
    // blank cells; it is therefore held false while the base class judges the row.
    const Tscoped_value<bool> by_content(writing, false);
    return Tzk46_cell_table::is_row_saved(row);
}

void Tzk46wip_button_mapping_table::link_wip_buttons()
{
    if (!db)
        return;
    Tzk46_wips_table& wips = db->wips;
    // The texts are built anew on each call: without clearing them an input would keep a button
    // that no longer names it, and the empty test below would turn away the new one.
    for (int row = 0; row < Tzk46_wips_table::row_total; ++row)
        wips.cell(Tzk46_wips_table::wip_button, row).text.clear();
    // Rows, then WIPs, go in ascending order, which settles who is first: if buttons 5.1 and 9.2
    // both name input 3.4, the input gets "5.1" and check_input_mapping later objects to 9.2.
    for (int row = 0; row < row_total; ++row) {
        const Tcell* const cells = row_cells(row);
        for (int k = 1; k <= 3; ++k) {
            const std::optional<std::pair<int, int>> input = wip_input(cells, k);
            if (!input)
                continue;
            const int input_row = wips.get_input_row(input->first, input->second);
            std::string& button = wips.cell(Tzk46_wips_table::wip_button, input_row).text;
            // The first button to name an input keeps it.
            if (button.empty())
                button = button_text(row + 1, k);
        }
    }
}

// Linking and check_input_mapping both read the cell through here, so they skip the same cells and
// hand get_input_row only numbers within its limits.
std::optional<std::pair<int, int>> Tzk46wip_button_mapping_table::wip_input(const Tcell* cells, int k)
{
    const int col = wip_cct_column(k);
    const Tcell_item_view item = cell_item(cells[col], col);
    // An item beyond the modules is the cell check's to report, not an input.
    if (item.count != 2 || item.numbers[0] < 1 || item.numbers[0] > Tzk46_wips_table::module_total ||
        item.numbers[1] < 1 || item.numbers[1] > Tzk46_wips_table::inputs_per_module)
        return std::nullopt;
    return std::pair{item.numbers[0], item.numbers[1]};
}

// Buttons count from 1 and rows from 0. Only the WIP number is tested here, so the button must
// already be within 1 to 224.
bool Tzk46wip_button_mapping_table::has_wip_circuit(int button, int wip)
{
    if (wip < 1 || wip > 3)
        return false;
    return !get_cell_item_numbers(wip_cct_column(wip), button - 1).is_blank();
}

bool Tzk46wip_button_mapping_table::check()
{
    if (!db)
        return Tzk46_cell_table::check();
    // The WIP Button texts the last check reads are those of this mapping.
    link_wip_buttons();
    const Tfont_spec label_font{.name = "Arial", .height = 0, .point_size = 8};
    // The print font's glyphs stay as they are while the program runs, so
    // its widest is measured once; an installed canvas is asked every time.
    static const int print_widest = [&] {
        cairo_measuring_canvas measuring;
        measuring.canvas().set_font(label_font);
        return widest_ascii_advance(measuring.canvas());
    }();
    Tcanvas* canvas = label_canvas();
    if (canvas)
        canvas->set_font(label_font);
    const int widest = canvas ? widest_ascii_advance(*canvas) : print_widest;
    // Made only for a label that must be measured: few are.
    std::optional<cairo_measuring_canvas> print_canvas;
    // Makes the print canvas on the first call and keeps it in canvas, so later calls reuse it.
    // print_canvas is declared outside the lambda because it has to live until the last label is
    // measured.
    const auto measuring_canvas = [&]() -> Tcanvas& {
        if (!canvas) {
            canvas = &print_canvas.emplace().canvas();
            canvas->set_font(label_font);
        }
        return *canvas;
    };
    for (int row = 0; row < row_total; ++row) {
        const Tcell* const cells = row_cells(row);
        for (int k = 1; k <= 3; ++k) {
            check_wip_circuit(cells, k, row);
            check_paging_console_input(cells, k, row);
            check_remote_buttons(cells, k, row);
            check_label_width(measuring_canvas, widest, cells, k, row);
        }
    }
    check_input_mapping();
    return Tzk46_cell_table::check();
}

// The item refers to the cell's own text, so it must not be kept past a change of that cell. An
// empty cell answers a blank item without parsing; its count of numbers is not 2, and the callers
// pass over it.
Tcell_item_view Tzk46wip_button_mapping_table::cell_item(const Tcell& cell, int col)
{
    const std::string& text = cell.text;
    if (text.empty())
        return {};
    return read_list_item(text, get_subpoint_separators(col));
}

void Tzk46wip_button_mapping_table::check_wip_circuit(const Tcell* cells, int k, int row)
{
    const int col = wip_cct_column(k);
    const Tcell_item_view item = cell_item(cells[col], col);
    if (item.count != 2)
        return;
    const int type = wip_input_type(*db, item.numbers[0], item.numbers[1]);
    // type_none is asked first so that an input without a circuit, or on a disabled module, is
    // reported as not configured and not as the wrong type.
    if (type == Tzk46_wips_table::type_none)
        throw_check_error_text(col, row, "WIP " + std::string(item.text) + " is not configured.");
    if (!is_wip_type(type))
        throw_check_error_text(col, row, "WIP " + std::string(item.text) + " is not WIP or WIP/MCP Circuit Type.");
}

void Tzk46wip_button_mapping_table::check_paging_console_input(const Tcell* cells, int k, int row)
{
    const int col = paging_input_column(k);
    const Tcell_item_view item = cell_item(cells[col], col);
    if (item.count != 2 || paging_console_has_input(item.numbers[0], item.numbers[1]))
        return;
    throw_check_error_text(col, row, "Paging Console " + get_cell_text(col, row) +
                                         " is not configured in Paging Consoles list.");
}

void Tzk46wip_button_mapping_table::check_remote_buttons(const Tcell* cells, int k, int row)
{
    const int col = remote_buttons_column(k);
    if (cells[col].text.empty())
        return;
    const std::vector<Tcell_item> items = get_cell_list(col, row);
    if (items.empty())
        return;
    if (!db->networking_enabled())
        throw_check_error_text(col, row, "Networking must be enabled to use Remote Buttons.");
    for (const Tcell_item& item : items) {
        // The first number is the SID; the empty test must precede it, as an item without numbers
        // has no numbers[0].
        if (item.numbers.empty() || !db->sids.has_sid(item.numbers[0]))
            throw_check_error_text(col, row, "SID for Remote Button " + item.text + " is not configured in SID list.");
        // Only an ECP item clashes with a local circuit: button 12 on WIP 2 with a WIP Cct and an
        // ECP item is reported as "Button 12.2", while a remote button without letters may share
        // the button.
        if (item.prefix == remote_ecp && !cells[wip_cct_column(k)].text.empty())
            throw_check_error(col, row, "Button %d.%d cannot be assigned to both a WIP Cct and to a remote ECP button.",
                              row + 1, k);
    }
}

// Canvas is a callable, not a canvas, so the measuring canvas is made only if a call gets as far
// as using it. It is passed by value, but the lambda in check captures by reference, so its copies
// share one canvas.
template <class Canvas>
void Tzk46wip_button_mapping_table::check_label_width(Canvas canvas, int widest, const Tcell* cells, int k, int row)
{
    const std::string& label = cells[label_column(k)].text;
    // The WIP number alone always fits: measuring it for every empty label
    // was most of a full site's check.
    if (label.empty())
        return;
    // Nor is a short label measured that fits even were each of its
    // characters, and one more for kerning, the font's widest: measuring
    // every label of a full site was most of its check.
    const std::size_t chars = label_prefix.size() + label.size() + 1;
    // With a widest advance of 60, a 20-character label counts 4 + 20 + 1 = 25 characters, 25 * 60
    // = 1500 < 1930, and is passed unmeasured; one of 40 gives 45 * 60 = 2700 and is measured.
    // Characters outside ASCII may be wider than widest, so a label with one is always measured.
    if (is_printable_ascii(label) && chars * static_cast<std::size_t>(widest) < max_label_width)
        return;
    std::string text(label_prefix);
    text += label;
    if (canvas().text_extent(text).width >= max_label_width)
        results_printf("WIP button %d.%d label too wide to fit.", row + 1, k);
}

// Each named input holds the button that claimed it first, so a mapping that reads back another
// button's text lost the claim. With input 3.4 named by 5.1 and 9.2, row 8 with k 2 reads "5.1",
// expects "9.2" and reports the input as already mapped to button 5.1.
void Tzk46wip_button_mapping_table::check_input_mapping()
{
    Tzk46_wips_table& wips = db->wips;
    for (int row = 0; row < row_total; ++row) {
        const Tcell* const cells = row_cells(row);
        for (int k = 1; k <= 3; ++k) {
            const std::optional<std::pair<int, int>> input = wip_input(cells, k);
            if (!input)
                continue;
            const std::string& button =
                wips.cell(Tzk46_wips_table::wip_button, wips.get_input_row(input->first, input->second)).text;
            if (button != button_text(row + 1, k))
                throw_check_error_text(wip_cct_column(k), row, "Input " + get_cell_text(wip_cct_column(k), row) +
                                                                   " already mapped to button " + button);
        }
    }
}

// User Interfaces' check.

bool Tzk46user_interfaces_table::check()
{
    // These findings go into the results as advice; the return value is the base class's alone.
    for (int row = 0; row < row_total; ++row) {
        if (value(silence_warning, row) == 0 || value(reset, row) == 0 || value(manual, row) == 0)
            results_add_line("Cannot Reset Alarms/Faults if Silence Warning, Reset or Manual buttons disabled on UI");
        if (value(delay, row) == 0 && db && db->phasing_zone_options.has_any_delay())
            results_add_line("Delay is configured but cannot turn Delay On/Off on UI");
        if (value(alarm, row) == 0 || value(fault, row) == 0)
            results_add_line("Disabling Buzzer on Alarm or Fault doesn't comply with AS 4428.16.");
    }
    return Tzk46_cell_table::check();
}

// Zone Button Mapping.

Tzk46zone_button_mapping_table::Tzk46zone_button_mapping_table()
    : Tzk46_cell_table("Zone Button Mapping", zone_button_columns, row_total, Tstorage::vector)
{
    lay_out();
    number_rows(row_number, 1);
}

// The name is looked up on each call, so it follows a change in the zone table. Zone numbers start
// at 1 and rows at 0: zone 12 is read from row 11. Zone 0, meaning none, and a table without a
// database give an empty name.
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
    // Emptying the cell means no zone, stored as 0, which the column shows as blank.
    if (col == evac_zone && text.empty())
        return set_cell_value(0, col, row);
    return Tzk46_cell_table::set_cell_text(text, col, row);
}

int Tzk46zone_button_mapping_table::get_default_value(int col, int row)
{
    // Button n operates zone n until changed: row 0 gives zone 1, row 223 zone 224. A negative row
    // names no button and gives 0.
    if (col == evac_zone)
        return row < 0 ? 0 : row + 1;
    return Tzk46_cell_table::get_default_value(col, row);
}

// Zone Name is derived from Evac Zone and must not make a row count as used. Allow Control counts
// only once it differs from its default.
bool Tzk46zone_button_mapping_table::is_cell_used(int col, int row)
{
    if (col == zone_name)
        return false;
    if (col == allow_control)
        return value(col, row) != get_default_value(col, row);
    return Tzk46_cell_table::is_cell_used(col, row);
}

}  // namespace zk46
