// The circuit usage report: what each amplifier output, relay output, WIP
// module input and high-level interface input serves, and which panel
// variables the compiled scripts read and write.
#include "zk46db/circuit_usage.h"

#include "script/script_usage_analyser.h"
#include "table/cell_item.h"
#include "util/results.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace zk46 {

namespace {

// Watts of each amplifier type, by Tzk46_amps_table's type.
constexpr std::array<int, 6> amp_watts = {0, 25, 60, 60, 120, 240};

// Zone 7 gives "Zone   7", padded so that zones up to 999 line up. The buffer just holds the
// largest int: five characters, ten digits and the terminator.
std::string zone_text(int zone)
{
    if (zone < 1)
        return "(unmapped)";
    char text[16];
    std::snprintf(text, sizeof text, "Zone %3d", zone);
    return text;
}

// The type comes from the card row, while the enabled flag and the zone come from each output's
// own row. An enabled output without a zone is still listed, as "(unmapped)".
void report_amplifiers(Tzk46db& doc)
{
    using amps = Tzk46_amps_table;
    results_add_line("********Amplifiers***********");
    for (int card = 1; card <= amps::card_total; ++card) {
        const int card_row = amps::get_card_row(card);
        const int type = doc.amps.value(amps::amp_type, card_row);
        const int outputs = doc.amps.output_count(card_row);
        // The type is a stored cell value, so it is range-checked before it indexes the array.
        // Type 4 gives 120 W; a value outside the array gives 0 W.
        const int watts = type >= 0 && type < static_cast<int>(amp_watts.size()) ? amp_watts[static_cast<std::size_t>(type)] : 0;
        for (int output = 1; output <= outputs; ++output) {
            const int row = doc.amps.get_output_row(card, output);
            if (doc.amps.value(amps::enabled, row) == 0)
                continue;
            results_printf("%3d.%d    %3dW    %s", card, output, watts,
                           zone_text(doc.amps.value(amps::control_zone, row)).c_str());
        }
    }
}

void report_relay_outputs(Tzk46db& doc)
{
    using roms = Tzk46_roms_table;
    results_add_line("");
    results_add_line("********ROM Outputs***********");
    for (int card = 1; card <= roms::card_total; ++card) {
        if (!doc.roms.is_card_enabled(card))
            continue;
        // The card row counts in rows_per_card, so 17 rows mean outputs 1 to 16 and the limit is
        // exclusive.
        for (int output = 1; output < roms::rows_per_card; ++output) {
            const int row = doc.roms.get_output_row(card, output);
            const int mode = doc.roms.value(roms::mode, row);
            if (mode == roms::mode_none)
                continue;
            // A logic output is listed without a zone, whatever its zone cell holds. The other
            // modes show the cell, or "(unmapped)" when it is below 1.
            const std::string use =
                mode == roms::mode_logic ? std::string("Logic") : zone_text(doc.roms.value(roms::control_zone, row));
            results_printf("%3d.%d    %s", card, output, use.c_str());
        }
    }
}

// Three WIP types share one word, so the report doesn't tell them apart. The caller skips
// type_none, which would otherwise come out as "(other)".
const char* wip_type_word(int type)
{
    using wips = Tzk46_wips_table;
    switch (type) {
    case wips::type_wip:
    case wips::type_master_wip:
    case wips::type_wip_special:
        return "WIP";
    case wips::type_wip_mcp:
        return "WIP & MCP";
    case wips::type_fip:
        return "FIP";
    case wips::type_four_band:
        return "Four Band";
    default:
        return "(other)";
    }
}

void report_wip_inputs(Tzk46db& doc)
{
    using wips = Tzk46_wips_table;
    results_add_line("");
    results_add_line("********WIP Module Inputs***********");
    for (int module = 1; module <= wips::module_total; ++module) {
        if (!doc.wips.is_module_enabled(module))
            continue;
        for (int input = 1; input <= wips::inputs_per_module; ++input) {
            const int type = doc.wips.get_input_type(module, input);
            if (type == wips::type_none)
                continue;
            const int row = doc.wips.get_input_row(module, input);
            const int zone = doc.wips.value(wips::emergency_zone, row);
            char mapping[64];
            // Two spaces, "Zone ", three digits and four spaces make 14 characters, the same width
            // as the blank text for an input without a zone. Change both together, or the button
            // column shifts.
            if (zone >= 1)
                std::snprintf(mapping, sizeof mapping, "  Zone %3d    ", zone);
            else
                std::snprintf(mapping, sizeof mapping, "%14s", "");
            std::string text = mapping;
            const std::string& button = doc.wips.cell(wips::wip_button, row).text;
            if (!button.empty()) {
                char button_text[64];
                // The width of 5 pads short button texts but doesn't cut long ones; the buffer
                // leaves room for 54 characters after the label.
                std::snprintf(button_text, sizeof button_text, "  Button %5s", button.c_str());
                text += button_text;
            }
            results_printf("%3d.%d    %10s   %s", module, input, wip_type_word(type), text.c_str());
        }
    }
}

// The high-level interface inputs named in the zones' FIPs cells.
struct Thli_inputs {
    std::vector<std::pair<int, int>> pxru;                // input, zone
    std::vector<std::pair<int, int>> quolmex;             // input, zone
    // The zone comes last in each entry, so that sorting orders by SID and input first and uses
    // the zone only to settle ties.
    std::vector<std::tuple<int, int, int>> panel_link;    // SID, input, zone
};

// Turns the zones' lists round, from the inputs of a zone to the zone of an input. The prefix and
// the count of numbers pick the list: in row 4, H with 3 and 12 becomes SID 3, input 12, zone 5,
// while H with 3 alone becomes PXRU input 3, zone 5. Items of another shape are passed over.
Thli_inputs collect_hli_inputs(Tzk46db& doc)
{
    using zones = Tzk46zone_table;
    Thli_inputs found;
    // Rows are zones less one, and the cap keeps the loop inside the table if the highest zone
    // exceeds its rows.
    const int highest = std::min(doc.zones.get_max_zone(), zones::row_total);
    for (int row = 0; row < highest; ++row) {
        const std::string& text = doc.zones.cell(zones::fips, row).text;
        const int zone = row + 1;
        // The position carries the progress through one cell's text and must start again at 0 for
        // each row.
        std::size_t pos = 0;
        std::string_view token;
        while (next_list_token(text, pos, token)) {
            const Tcell_item item = doc.zones.parse_list_item(zones::fips, token);
            if (item.prefix == "H" && item.numbers.size() == 1)
                found.pxru.emplace_back(item.numbers[0], zone);
            else if (item.prefix == "H" && item.numbers.size() == 2)
                found.panel_link.emplace_back(item.numbers[0], item.numbers[1], zone);
            else if (item.prefix == "S" && item.numbers.size() == 1)
                found.quolmex.emplace_back(item.numbers[0], zone);
        }
    }
    // Entries were gathered in zone order; sorting turns (7, 2), (3, 5), (3, 1) into (3, 1), (3,
    // 5), (7, 2). Duplicates are kept, so an input named by two zones gets two lines.
    std::sort(found.pxru.begin(), found.pxru.end());
    std::sort(found.quolmex.begin(), found.quolmex.end());
    std::sort(found.panel_link.begin(), found.panel_link.end());
    return found;
}

// The three headings are printed even when their lists are empty, so an empty section shows that
// no such input is named.
void report_hli_inputs(Tzk46db& doc)
{
    const Thli_inputs inputs = collect_hli_inputs(doc);
    results_add_line("");
    results_add_line("********PXRU Inputs***********");
    for (const auto& [input, zone] : inputs.pxru)
        results_printf("%3d      Zone %3d", input, zone);
    results_add_line("");
    results_add_line("********Quolmex HLI Inputs***********");
    for (const auto& [input, zone] : inputs.quolmex)
        results_printf("%3d      Zone %3d", input, zone);
    results_add_line("");
    results_add_line("********Panel-Link Inputs***********");
    for (const auto& [sid, input, zone] : inputs.panel_link)
        results_printf("SID %3d      Input %3d      Zone %3d", sid, input, zone);
}

void report_variables(const script::ScriptUsageAnalyser& usage)
{
    using script::ScriptUsageAnalyser;
    // The sets are held by reference, so this array must not outlive the analyser passed in.
    struct Tvariable_kind {
        char letter;
        const ScriptUsageAnalyser::ValueSet& read;
        const ScriptUsageAnalyser::ValueSet& written;
    };
    const Tvariable_kind kinds[] = {{'U', usage.uRead, usage.uWritten}, {'V', usage.vRead, usage.vWritten}};
    results_add_line("");
    results_add_line("******** Variables ***********");
    for (const Tvariable_kind& kind : kinds) {
        // The variable's number is its position in the set, starting at 1, and the highest value
        // is included. A variable that is neither read nor written gets no line.
        for (int n = 1; n <= ScriptUsageAnalyser::kHighestValue; ++n) {
            const bool read = kind.read.test(static_cast<std::size_t>(n));
            const bool written = kind.written.test(static_cast<std::size_t>(n));
            // The combined case is tested first; otherwise a variable that is both read and
            // written would be reported as read only.
            if (read && written)
                results_printf("%c%d read / write", kind.letter, n);
            else if (read)
                results_printf("%c%d read only !!!!!", kind.letter, n);
            else if (written)
                results_printf("%c%d written only !!!!", kind.letter, n);
        }
    }
}

}  // namespace

void show_circuit_usage(Tzk46db& doc)
{
    // The pass must come first because it fills doc.compiled, which is read below. Mode 2 lets
    // warnings through without a question, so only a failed check or script stops the report.
    if (!doc.analyse(true, true, 2, nullptr))
        return;
    // One analyser takes in all the scripts, so use is judged across the panel: a variable written
    // in the Init Script and read in a zone script counts as read / write.
    script::ScriptUsageAnalyser usage;
    const Tzk46_compiled_scripts& compiled = doc.compiled;
    for (const script::CodeBuffer* code : {&compiled.init, &compiled.main, &compiled.alarm, &compiled.phasing})
        usage.Analyse(code->span());
    for (const auto* codes : {&compiled.command_scripts, &compiled.command_status})
        for (const script::CodeBuffer& code : *codes)
            usage.Analyse(code.span());
    for (const auto* codes : {&compiled.zone_scripts, &compiled.zone_status})
        for (const script::CodeBuffer& code : *codes)
            usage.Analyse(code.span());

    // Mode 2 can leave warnings in the results; they are cleared here so that the report starts
    // with the system name.
    results_printf(nullptr);
    // The name goes through "%s" because a percent sign in it would otherwise be read as a format.
    results_printf("%s", doc.get_system_name().c_str());
    results_add_line("");
    report_amplifiers(doc);
    report_relay_outputs(doc);
    report_wip_inputs(doc);
    report_hli_inputs(doc);
    report_variables(usage);
    results_add_line("");
    results_show("Circuit Usage Report");
}

}  // namespace zk46
