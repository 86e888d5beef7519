#pragma once

#include "zk46db/zk46db.h"

#include <string>

namespace zk46::bench {

// The field wiring of a panel filled to its limits, or to a fraction of them:
// zone_count zones (600 at most) named, with amplifier cards, relay output
// modules and WIP modules in proportion (56, 16 and 16 for 600 zones), every
// card fitted and every point named. Each output is driven by one zone and
// its faults taken by another ("C" and "F" items), each WIP module's inputs
// 1 to 10 are FIPs and 11 to 20 MCPs of the zones in order, so the whole
// check pass answers true (the panel also asks for an account with site
// configuration access, given here as loaded, so no key is derived).
inline void fill_maximal_site(Tzk46db& doc, int zone_count)
{
    using pw = Tzk46_passwords_table;
    doc.passwords.set_cell_text("Engineer", pw::user_name, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=|AQIDBA==", pw::password, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=", pw::password_confirm, 0);
    doc.passwords.set_cell_value(1, pw::site_configuration, 0);
    using zones = Tzk46zone_table;
    using amps = Tzk46_amps_table;
    using roms = Tzk46_roms_table;
    using wips = Tzk46_wips_table;
    const int amp_cards = amps::card_total * zone_count / zones::row_total;
    const int rom_cards = roms::card_total * zone_count / zones::row_total;
    const int wip_modules = wips::module_total * zone_count / zones::row_total;
    for (int card = 1; card <= amp_cards; ++card)
        doc.amps.set_cell_text("QuadEx 60W", amps::amp_type, amps::get_card_row(card));
    for (int card = 1; card <= rom_cards; ++card) {
        doc.roms.set_cell_text("Enabled", roms::mode, (card - 1) * roms::rows_per_card);
        for (int output = 1; output < roms::rows_per_card; ++output) {
            const int row = doc.roms.get_output_row(card, output);
            doc.roms.set_cell_text("Zone Alert/Evac", roms::mode, row);
            doc.roms.set_cell_text("Strobe " + std::to_string(card) + "." + std::to_string(output), roms::name, row);
        }
    }
    for (int module = 1; module <= wip_modules; ++module) {
        doc.wips.set_cell_text("Enabled", wips::circuit_type, (module - 1) * wips::rows_per_module);
        for (int input = 1; input <= wips::inputs_per_module; ++input) {
            const int row = doc.wips.get_input_row(module, input);
            doc.wips.set_cell_text(input <= 10 ? "FIP" : "MCP", wips::circuit_type, row);
            doc.wips.set_cell_text("Input " + std::to_string(module) + "." + std::to_string(input), wips::name, row);
        }
    }
    const auto point = [](const char* letter, int index, int per_card) {
        return letter + std::to_string(index / per_card + 1) + "." + std::to_string(index % per_card + 1);
    };
    const int amp_outputs = amp_cards * 4;
    const int rom_outputs = rom_cards * 16;
    const int wip_pairs = wip_modules * 10;
    for (int z = 0; z < zone_count; ++z) {
        doc.zones.set_cell_text("Zone " + std::to_string(z + 1), zones::zone_name, z);
        if (z < amp_outputs)
            doc.zones.set_cell_text(point("C", z, 4), zones::amps, z);
        else if (z < 2 * amp_outputs)
            doc.zones.set_cell_text(point("F", z - amp_outputs, 4), zones::amps, z);
        if (z < rom_outputs)
            doc.zones.set_cell_text(point("C", z, 16) + ", " + point("F", (z + 1) % rom_outputs, 16),
                                    zones::rom_outputs, z);
        if (z < wip_pairs) {
            const std::string module = std::to_string(z / 10 + 1) + ".";
            doc.zones.set_cell_text(module + std::to_string(z % 10 + 1), zones::fips, z);
            doc.zones.set_cell_text(module + std::to_string(z % 10 + 11), zones::mcps, z);
        }
    }
    doc.update_all_links();
}

}  // namespace zk46::bench
