/*
 * Turns the item lists of the emergency zones into links on the amplifier, relay output and WIP
 * input tables, then checks that the circuits named can be used. Linking clears the zone columns
 * of those tables and walks the rows upwards from zone 1, so the first zone to name a circuit
 * keeps it. The check reads the lists again and compares a circuit's stored zone with the row's
 * own, so the links must be up to date before it runs. Linking passes over an item its column
 * refuses, while checking stops there. The overrides at the end give both readings their part
 * counts, limits and letters.
 */
#include "zk46db/zone_table.h"

#include "util/int_text.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <array>

namespace zk46 {

namespace {

// Shared by the columns that hold several items. The standby amplifier column takes cf_reference
// alone, because its cell is read as one item and not as a list.
constexpr std::uint32_t item_list = cf_list | cf_reference;

// The entries stand in the order of the column enumerators in the header, since those enumerators
// are the column indexes used throughout the class. A new column needs its place in both.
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
// Catches a column added on one side only. It compares counts, so two entries swapped by mistake
// would still compile.
static_assert(std::size(zone_columns) == Tzk46zone_table::column_total);

// Amplifier card 1-56, 100V output 1-4; relay output module 1-16, output 1-16;
// WIP module 1-16, input 1-20.
constexpr int amp_limits[] = {56, 4};
// The array's length goes along with its values, one limit for each number of an item, in the
// order the numbers are written.
constexpr int rom_limits[] = {16, 16};
constexpr int wip_input_limits[] = {16, 20};
// FIPs: H with one number is a PXRU input, with two a Panel-Link SID and
// input; S is a Quolmex input.
constexpr int pxru_limits[] = {528};
constexpr int panel_link_limits[] = {254, 999};
// Also sizes the per-input array in check_inputs, so that a number within this limit can index it
// directly.
constexpr int quolmex_inputs = 600;
constexpr int quolmex_limits[] = {quolmex_inputs};

// Without a letter an output item both drives the output and takes its
// faults; C only drives it, F only takes its faults.
bool takes_control(const Tcell_item_view& item)
{
    // An output may thus be shared: one zone can list it with C and another with F, and neither
    // claim disturbs the other.
    return item.prefix.empty() || item.prefix == "C";
}

bool takes_faults(const Tcell_item_view& item)
{
    return item.prefix.empty() || item.prefix == "F";
}

// The card (first number) of an item in decimal, as the messages name it.
std::string card_of(const Tcell_item_view& item)
{
    return int_to_text(item.numbers[0]);
}

// A message naming an item: before, the item's text, after.
std::string item_message(std::string_view before, const Tcell_item_view& item, std::string_view after)
{
    // No spaces are added here, so the callers put them at the end of before and at the start of
    // after.
    std::string text(before);
    text += item.text;
    text += after;
    return text;
}

}  // namespace

Tzk46zone_table::Tzk46zone_table()
    : Tzk46_cell_table("Emergency Zones", zone_columns, row_total, Tstorage::vector)
{
    // The numbers start at 1, in step with the row + 1 by which the other methods turn a row into
    // its zone.
    lay_out();
    number_rows(zone_number, 1);
}

// Linking.

void Tzk46zone_table::update_links()
{
    // Without a database there are no other tables to link to, but the highest zone depends on
    // this table's rows alone and is still worked out.
    if (db) {
        link_amp_outputs();
        link_rom_outputs();
        link_wip_inputs();
    }
    update_max_zone();
}

template <class Use>
void Tzk46zone_table::for_each_valid_item(int col, std::string_view text, Tsubpoint_rules& rules, Use use)
{
    // next_list_token moves pos past the token it hands out, so pos must live outside the loop. An
    // item that fails both tests below is dropped without a message; the check is where it gets
    // named.
    std::size_t pos = 0;
    std::string_view token;
    while (next_list_token(text, pos, token)) {
        const Tcell_item_view item = read_item_view(token, rules.separators());
        // The rules judge every item they keep all the numbers of.
        if (rules.accepts(item) || (!item.is_whole() && is_subpoint_valid(col, item, nullptr)))
            use(item);
    }
}

template <class Outputs>
void Tzk46zone_table::link_outputs(int list_col, Outputs& outputs)
{
    // Clearing comes first because a value of 0 is what marks an output as free further down. A
    // zone left from an earlier linking would keep its output even after its list had dropped it.
    const int output_rows = outputs.get_row_count();
    for (int r = 0; r < output_rows; ++r) {
        outputs.cell(Outputs::control_zone, r).value = 0;
        outputs.cell(Outputs::fault_zone, r).value = 0;
    }
    // Built once for the column and used for all 600 rows, rather than asking the column's rules
    // again for every item.
    Tsubpoint_rules rules(*this, list_col);
    for (int row = 0; row < row_total; ++row) {
        const std::string& text = cell(list_col, row).text;
        if (text.empty())
            continue;
        // Zones count from 1, which leaves 0 to mean that no zone holds the output.
        const int zone = row + 1;
        for_each_valid_item(list_col, text, rules, [&](const Tcell_item_view& item) {
            // Both numbers are there to read, because get_subpoint_part_range asks for exactly two
            // in the output columns.
            const int output_row = outputs.get_output_row(item.numbers[0], item.numbers[1]);
            Tcell& control = outputs.cell(Outputs::control_zone, output_row);
            Tcell& fault = outputs.cell(Outputs::fault_zone, output_row);
            // Rows run upwards and a filled cell is left alone. If zones 3 and 7 both list an
            // output without a letter, row 2 writes 3 into both cells and row 6 changes nothing.
            // If zone 3 lists it with C and zone 7 with F, control becomes 3 and fault becomes 7.
            if (takes_control(item) && control.value == 0)
                control.value = zone;
            if (takes_faults(item) && fault.value == 0)
                fault.value = zone;
        });
    }
}

// Like the other two link methods, this uses db without testing it; update_links makes that test
// before calling them.
void Tzk46zone_table::link_amp_outputs()
{
    link_outputs(amps, db->amps);
}

void Tzk46zone_table::link_rom_outputs()
{
    link_outputs(rom_outputs, db->roms);
}

void Tzk46zone_table::link_wip_inputs()
{
    Tzk46_wips_table& wips = db->wips;
    constexpr int zone_col = Tzk46_wips_table::emergency_zone;
    // Both lists below write to this one column, so it is cleared once before either is read.
    // Clearing it between them would lose the links of the first.
    for (int r = 0; r < Tzk46_wips_table::row_total; ++r)
        wips.cell(zone_col, r).value = 0;
    Tsubpoint_rules fip_rules(*this, fips);
    Tsubpoint_rules mcp_rules(*this, mcps);
    for (int row = 0; row < row_total; ++row) {
        const int zone = row + 1;
        const Tcell* const cells = row_cells(row);
        // The columns are the inner loop so that the lower zone wins whichever list names the
        // input. With an input in the MCPs of zone 2 and the FIPs of zone 5, zone 2 keeps it;
        // reading all FIPs first would give it to zone 5.
        for (const int col : {fips, mcps}) {
            const std::string& text = cells[col].text;
            if (text.empty())
                continue;
            for_each_valid_item(col, text, col == fips ? fip_rules : mcp_rules, [&](const Tcell_item_view& item) {
                // A letter marks an input of another interface, which has no row in the WIP table.
                // Such an item may also have just one number, so this test must come before
                // numbers[1] is used.
                if (!item.prefix.empty())
                    return;
                Tcell& input_zone = wips.cell(zone_col, wips.get_input_row(item.numbers[0], item.numbers[1]));
                if (input_zone.value == 0)
                    input_zone.value = zone;
            });
        }
    }
}

void Tzk46zone_table::update_max_zone()
{
    // The search runs down from the last row and stops at the first one in use. If row 41 is the
    // last such row the result is 42, even when rows below it are empty; with none in use the 0
    // set here remains.
    max_zone = 0;
    for (int r = row_total - 1; r >= 0; --r) {
        if (is_row_saved(r)) {
            max_zone = r + 1;
            return;
        }
    }
}

// Checks.

Tcell_item_view Tzk46zone_table::checked_item(int col, int row, std::string_view text, Tsubpoint_rules& rules)
{
    // Reads one token for the check. A blank item is refused before the rules see it, so that it
    // gets its own message and not one about missing numbers.
    const Tcell_item_view item = read_item_view(text, rules.separators());
    if (item.is_blank())
        throw_check_error_text(col, row, "Blank subpoint in " + get_column_name(col));
    // The column's rules, asked once, accept a valid item at once; the table
    // judges any other and names its fault.
    if (!rules.accepts(item))
        check_item(col, row, item);
    return item;
}

template <class Use>
void Tzk46zone_table::for_each_checked_item(int col, int row, std::string_view text, Tsubpoint_rules& rules,
                                            Use use)
{
    // An exception from the item's check or from use leaves the loop at once, so the items after
    // the first faulty one are not looked at.
    std::size_t pos = 0;
    std::string_view token;
    while (next_list_token(text, pos, token))
        use(checked_item(col, row, token, rules));
}

bool Tzk46zone_table::check()
{
    // Nearly every check looks into another table of the database, so a table standing alone has
    // nothing to be checked against and passes.
    if (!db)
        return true;
    // Left unfilled here because check_amps fills it. That call must therefore come before
    // check_standby_amp, which reads it.
    Tserved_types served;
    check_amps(served);
    check_standby_amp(served);
    check_rom_outputs();
    check_inputs();
    // A configuration without zones gets a line in the results but does not fail: the method still
    // returns true.
    if (max_zone == 0)
        results_add_line("Must create at least one zone.");
    return true;
}

// Linking has given the output to the first zone that names it, so another number in the cell
// means an earlier claim. When zone 7 lists an output that zone 3 controls, the cell holds 3 and
// the message names zone 3. A zone that lists the same output twice finds its own number both
// times and passes.
void Tzk46zone_table::check_output_claims(int col, int row, const Tcell_item_view& item, const Tcell& control,
                                          const Tcell& fault, std::string_view what)
{
    const int zone = row + 1;
    if (takes_control(item) && control.value != zone)
        throw_check_error_text(col, row,
                               item_message(what, item, " already controlled by zone " + int_to_text(control.value)));
    if (takes_faults(item) && fault.value != zone)
        throw_check_error_text(col, row,
                               item_message(what, item, " already fault mapped to zone " + int_to_text(fault.value)));
}

// Shared by amplifiers and relay modules. What differs between them is passed in: the wording for
// messages, and present, which must throw if the output cannot be used.
template <class Outputs, class Present>
void Tzk46zone_table::check_output_list(int col, Outputs& outputs, std::string_view what, Present present)
{
    Tsubpoint_rules rules(*this, col);
    for (int row = 0; row < row_total; ++row) {
        const std::string& text = cell(col, row).text;
        if (text.empty())
            continue;
        for_each_checked_item(col, row, text, rules, [&](const Tcell_item_view& item) {
            // A valid item's card and output always have their row.
            const int output_row = outputs.get_output_row(item.numbers[0], item.numbers[1]);
            const Tcell* const output = outputs.row_cells(output_row);
            // Called before the claims are compared, so that an output that is missing or switched
            // off is reported as such, even if another zone also holds it.
            present(row, item, output);
            check_output_claims(col, row, item, output[Outputs::control_zone], output[Outputs::fault_zone], what);
        });
    }
}

void Tzk46zone_table::check_amp_present(int col, int row, const Tcell_item_view& item)
{
    // The card is tested before its output, so a card that is not configured is named as the cause
    // rather than one of its outputs.
    if (!db->amps.is_card_configured(item.numbers[0]))
        throw_check_error_text(col, row, "Amplifier card " + card_of(item) + " not configured.");
    if (!db->amps.is_output_enabled(item.numbers[0], item.numbers[1]))
        throw_check_error_text(col, row, item_message("Amplifier 100V output ", item, " is not present/enabled."));
}

void Tzk46zone_table::check_amps(Tserved_types& served)
{
    using amps_table = Tzk46_amps_table;
    amps_table& outputs = db->amps;
    // A zone whose list is empty keeps this value, and check_standby_amp reads the entry for every
    // zone that has a standby amplifier.
    served.fill(amps_table::type_none);
    check_output_list(amps, outputs, "Amplifier ", [&](int row, const Tcell_item_view& item, const Tcell*) {
        check_amp_present(amps, row, item);
        // Keeps a running maximum over the zone's items. This relies on the amp_type values rising
        // with power, as do the comparisons in check_standby_amp.
        int& strongest = served[static_cast<std::size_t>(row)];
        strongest = std::max(strongest, outputs.value(amps_table::amp_type, amps_table::get_card_row(item.numbers[0])));
    });
}

// The tests run from the item itself to its use: well formed, present, free of zone control,
// strong enough, then unsupervised. The first to fail gives the message.
void Tzk46zone_table::check_standby_amp(const Tserved_types& served)
{
    using amps_table = Tzk46_amps_table;
    amps_table& outputs = db->amps;
    Tsubpoint_rules standby_rules(*this, standby_amp);
    for (int row = 0; row < row_total; ++row) {
        const std::string& text = cell(standby_amp, row).text;
        if (text.empty())
            continue;
        // The whole cell is one item here. A blank one counts as no standby amplifier and is
        // skipped, whereas a blank item in a list is an error.
        const Tcell_item_view standby = read_item_view(text, standby_rules.separators());
        if (standby.is_blank())
            continue;
        if (!standby_rules.accepts(standby))
            check_item(standby_amp, row, standby);
        check_amp_present(standby_amp, row, standby);
        const int card = standby.numbers[0];
        const int output_row = outputs.get_output_row(card, standby.numbers[1]);
        // Any zone controlling the output rules it out, including the row's own. An item with F
        // leaves control_zone at 0 and so does not count.
        if (outputs.value(amps_table::control_zone, output_row) != 0)
            throw_check_error_text(standby_amp, row,
                                   item_message("Amplifier ", standby, " cannot be both S/B amp and controlled by zone."));
        const int strongest = served[static_cast<std::size_t>(row)];
        if (strongest < amps_table::type_quadex_60w)
            throw_check_error_text(standby_amp, row, "Must have 60W EX, 120W or 240W amps for standby to serve");
        // The type belongs to the card, so it is read from the card's row, while control_zone and
        // supervised are read from the output's row. Equal power is enough.
        if (outputs.value(amps_table::amp_type, amps_table::get_card_row(card)) < strongest)
            throw_check_error_text(standby_amp, row, "Standby amp power must be >= any amps it serves");
        if (outputs.value(amps_table::supervised, output_row) != 0)
            throw_check_error_text(standby_amp, row, "Standby amp will generate fault as 100V Supervision not disabled");
    }
}

void Tzk46zone_table::check_rom_outputs()
{
    using roms_table = Tzk46_roms_table;
    roms_table& roms = db->roms;
    check_output_list(rom_outputs, roms, "Output ", [&](int row, const Tcell_item_view& item, const Tcell* output) {
        // The card's own state comes first, because an output's mode says nothing of use while its
        // card is off.
        if (!roms.is_card_enabled(item.numbers[0]))
            throw_check_error_text(rom_outputs, row, "ROM card " + card_of(item) + " not enabled.");
        // The card is enabled: the output is if its own mode is not None.
        if (output[roms_table::mode].value == roms_table::mode_none)
            throw_check_error_text(rom_outputs, row, item_message("ROM output ", item, " is not configured."));
    });
}

void Tzk46zone_table::check_inputs()
{
    using wips_table = Tzk46_wips_table;
    wips_table& wips = db->wips;
    Tzk46sys_table& sys = db->sys;
    // The three settings are the same for all items, so they are read once before the loops.
    const bool pxru = sys.value(Tzk46sys_table::pxru_address, 0) != 0;
    const bool networking = db->networking_enabled();
    const bool quolmex = sys.value(Tzk46sys_table::quolmex_base, 0) != 0;
    // Per Quolmex input, the zone that took it.
    std::array<int, quolmex_inputs + 1> quolmex_zone{};
    // The first fault of the interface inputs: its row, its message and,
    // for a Quolmex input taken twice, the zone that took it first.
    int hli_row = -1;
    const char* hli_message = nullptr;
    int hli_taken_by = 0;
    // Notes a fault instead of throwing it. WIP faults throw as soon as they are met, and these
    // must wait until the lists have been read to the end without one.
    auto weigh_hli = [&](int row, const Tcell_item_view& item) {
        const char* message = nullptr;
        if (item.prefix == "H" && item.count == 1 && !pxru)
            message = "PXRU Type FIP specified but PXRU HLI not configured";
        else if (item.prefix == "H" && item.count == 2 && !networking)
            message = "Panel-Link Type FIP specified but networking is not configured";
        else if (item.prefix == "S" && !quolmex)
            message = "Quolmex Type FIP specified but Quolmex HLI is not configured";
        else if (item.prefix == "S") {
            // The array has one slot more than there are inputs, so input 600 indexes it without
            // subtracting 1.
            int& taken_by = quolmex_zone[static_cast<std::size_t>(item.numbers[0])];
            // If zones 4 and 9 both name input 12, row 3 stores 4 in slot 12. Row 8 then finds it,
            // and the fault is noted with row 8 and zone 4. Naming an input twice within one zone
            // is caught in the same way.
            if (taken_by != 0) {
                hli_row = row;
                hli_taken_by = taken_by;
            }
            taken_by = row + 1;
        }
        if (message) {
            hli_row = row;
            hli_message = message;
        }
    };
    Tsubpoint_rules fip_rules(*this, fips);
    Tsubpoint_rules mcp_rules(*this, mcps);
    for (int row = 0; row < row_total; ++row) {
        const Tcell* const cells = row_cells(row);
        for (const int col : {fips, mcps}) {
            const std::string& text = cells[col].text;
            if (text.empty())
                continue;
            for_each_checked_item(col, row, text, col == fips ? fip_rules : mcp_rules, [&](const Tcell_item_view& item) {
                // Only FIPs take letters: the interfaces' inputs.
                if (!item.prefix.empty()) {
                    // Once a fault is noted hli_row is no longer negative and later items are not
                    // weighed, which keeps the first fault from being overwritten.
                    if (hli_row < 0)
                        weigh_hli(row, item);
                    return;
                }
                const int module = item.numbers[0];
                const int input = item.numbers[1];
                const int input_row = wips.get_input_row(module, input);
                // From here each test relies on the one before: the module is enabled, the input
                // has a type, the type suits the list, and the zone is this one.
                if (!wips.is_module_enabled(module))
                    throw_check_error_text(col, row, "WIP card " + card_of(item) + " is not enabled");
                const int type = wips.get_input_type(module, input);
                if (type == wips_table::type_none)
                    throw_check_error_text(col, row, item_message("WIP input ", item, " is not configured"));
                if (col == fips && type != wips_table::type_fip && type != wips_table::type_fip_sc_flt)
                    throw_check_error_text(col, row,
                                           item_message("WIP ", item, " is not FIP or FIP with S/C Flt circuit type"));
                if (col == mcps && type != wips_table::type_wip_mcp && type != wips_table::type_mcp)
                    throw_check_error_text(col, row, item_message("WIP ", item, " is not MCP or WIP+MCP circuit type"));
                // link_wip_inputs gave the input to the first zone naming it in either list, so a
                // different number here belongs to another zone.
                const int zone = wips.value(wips_table::emergency_zone, input_row);
                if (zone != row + 1)
                    throw_check_error_text(col, row,
                                           item_message("WIP ", item, " already mapped to zone " + int_to_text(zone)));
            });
        }
    }
    // At most one of the two reports applies, since weighing stops at the first fault and that
    // sets either hli_taken_by or hli_message. Both name the FIPs column, as the MCPs column takes
    // no letters.
    if (hli_taken_by != 0)
        throw_check_error(fips, hli_row, "Quolmex input also assigned to zone %d - they can only be mapped once.",
                          hli_taken_by);
    if (hli_message)
        throw_check_error_text(fips, hli_row, hli_message);
}

// Sub-point rules of the lists.

Tpart_range Tzk46zone_table::get_subpoint_part_range(int col, std::string_view prefix)
{
    // The bounds are the fewest and the most numbers an item may have. H allows one or two, and
    // the count then decides which interface is meant.
    if (col == fips && prefix == "H")
        return {1, 2};
    if (col == fips && prefix == "S")
        return {1, 1};
    return {2, 2};
}

std::span<const int> Tzk46zone_table::get_subpoint_limits(int col, std::string_view prefix, int parts)
{
    switch (col) {
    case amps:
    case standby_amp:
        return amp_limits;
    case rom_outputs:
        return rom_limits;
    case fips:
        // The count of numbers picks the limits: 300 is in range as the single number of an H
        // item, but too high as the first of two, where 254 is the limit. Both arms are made spans
        // because arrays of different lengths would decay to pointers and lose their size.
        if (prefix == "H")
            return parts == 1 ? std::span<const int>(pxru_limits) : std::span<const int>(panel_link_limits);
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
    // An item without a letter is valid in every column; the switch judges letters alone. The
    // standby amplifier and MCPs columns fall to the default and take none.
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
