#pragma once

#include "maximal_phasing.h"
#include "zk46db/audio_store.h"
#include "zk46db/wave_format.h"
#include "zk46db/zk46db.h"

#include <memory>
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

// The site's other tables, filled as far as the panel allows without the
// networked panel's tables: command and zone scripts with their status
// feedback, every control group arbitrated here with the zones spread over
// them, every zone button naming a zone, every WIP button labelled on its
// three WIPs, every message named and every signal defined from them.
inline void fill_site_tables(Tzk46db& doc, int zone_count)
{
    using cmd = Tzk46_cmd_scripts_table;
    using zs = Tzk46_zone_scripts_table;
    for (int row = 0; row < cmd::row_total; ++row) {
        const std::string n = std::to_string(row + 1);
        doc.cmd_scripts.set_cell_text("$c" + n + " = A" + n + " + 1\r\n$d" + n + " = $c" + n + " * 2", cmd::script,
                                      row);
        doc.cmd_scripts.set_cell_text("$c" + n, cmd::status_feedback, row);
        doc.cmd_scripts.set_cell_text("Command " + n, cmd::description, row);
    }
    for (int row = 0; row < zs::row_total; ++row) {
        const std::string n = std::to_string(row + 1);
        doc.zone_scripts.set_cell_text("$z" + n + " = A" + n + " + 2", zs::script, row);
        doc.zone_scripts.set_cell_text("$z" + n, zs::status_feedback, row);
        doc.zone_scripts.set_cell_text("Zone script " + n, zs::description, row);
    }
    using groups = Tzk46_group_control_table;
    for (int g = 0; g < groups::row_total; ++g) {
        doc.group_control.set_cell_value(1, groups::arbitrated_here, g);
        doc.group_control.set_cell_text("Group " + std::to_string(g), groups::notes, g);
    }
    using zb = Tzk46zone_button_mapping_table;
    for (int row = 0; row < zb::row_total; ++row)
        doc.zone_button_mapping.set_cell_value(row % zone_count + 1, zb::evac_zone, row);
    using wb = Tzk46wip_button_mapping_table;
    for (int row = 0; row < wb::row_total; ++row)
        for (int k = 1; k <= 3; ++k)
            doc.wip_button_mapping.set_cell_text("Zone " + std::to_string((row + k) % zone_count + 1),
                                                 wb::label_column(k), row);
    // Every message carries a recording (one short one, shared).
    using M = Tzk46_messages_table;
    auto wave = std::make_shared<const audio_data>(wave_header(3200) + std::string(3200, '\0'));
    const std::string wave_name = audio_file_name(*wave) + ".wav";
    store_audio(doc.audio, wave_name, wave);
    for (int row = 0; row < M::row_total; ++row) {
        doc.messages.set_cell_text("Message " + std::to_string(row + 1), M::name, row);
        doc.messages.cell(M::filename, row).text = wave_name;
        doc.messages.cell(M::duration, row).value = 100;
    }
    using S = Tzk46_signals_table;
    for (int row = 0; row < S::row_total; ++row) {
        doc.signals.set_cell_text("Signal " + std::to_string(row + 1), S::name, row);
        Tsignal_items& items = doc.signals.items(row);
        auto begin = std::make_unique<TRepeatBeginObject>();
        begin->set_count(3);
        items.push_back(std::move(begin));
        for (int part = 0; part < 2; ++part) {
            auto spoken = std::make_unique<TSignalSegmentObject>();
            spoken->message = "Message " + std::to_string((row + part) % M::row_total + 1);
            spoken->period = 2000;
            spoken->level = 1;
            items.push_back(std::move(spoken));
            auto pause = std::make_unique<TSignalSegmentObject>();
            pause->period = 500;
            pause->level = 1;
            items.push_back(std::move(pause));
        }
        items.push_back(std::make_unique<TRepeatEndObject>());
    }
    doc.update_all_links();
}

// The panel networked with 63 other panels (SIDs 2 to 64 on one copper
// bus), every local zone but the last mapped at every one of them (remote
// zone n onto local zone n), every control group arbitrated here with all 64
// SIDs in its priority list. The last zone stays in group 0, which is always
// arbitrated here and must have a zone, and which a mapped zone may not be in.
inline void fill_network(Tzk46db& doc, int zone_count)
{
    using net = Tzk46net_table;
    using sids = Tzk46_sids_table;
    using mapping = Tzk46_zone_mapping_table;
    using groups = Tzk46_group_control_table;
    doc.net.set_cell_value(1, net::sid, 0);
    doc.net.set_cell_text("RS485 (Copper) only", net::type, 0);
    doc.net.set_cell_value(1, net::audio_bus_segment, 0);
    doc.net.set_cell_value(1, net::ptt_priority, 0);
    constexpr int other_sids = 63;
    for (int row = 0; row < other_sids; ++row) {
        const std::string n = std::to_string(row + 2);
        doc.sids.set_cell_value(row + 2, sids::sid_number, row);
        doc.sids.set_cell_text("Panel " + n, sids::panel_id, row);
        doc.sids.set_cell_text("Building " + n, sids::panel_description, row);
        doc.sids.set_cell_value(1, sids::accept_all_call, row);
    }
    std::string priority = "1";
    for (int sid = 2; sid <= other_sids + 1; ++sid)
        priority += ", " + std::to_string(sid);
    for (int g = 0; g < groups::row_total; ++g) {
        // The zones wait before phasing acts (see fill_remaining_tables).
        doc.group_control.set_cell_value(1, groups::delay_mode_default, g);
        if (g != 0)
            doc.group_control.set_cell_text(priority, groups::sid_priority, g);
    }
    for (int z = 0; z < zone_count; ++z) {
        const bool mapped = z + 1 < zone_count;
        doc.zone_mapping.set_cell_value(mapped ? z % (groups::row_total - 1) + 1 : 0, mapping::control_group, z);
        if (!mapped)
            continue;
        const std::string remote = std::to_string(z + 1);
        for (int slot = 0; slot < other_sids; ++slot)
            doc.zone_mapping.set_cell_text(remote, mapping::first_sid_column + slot, z);
    }
}

// The tables the others leave at their defaults: the user interface's
// buttons, a paging console input per paging zone while inputs last, every
// PSE card and audio input enabled, every equaliser and relay output profile
// named and set, the phasing defaults and every zone's own phasing options,
// and the notes.
inline void fill_remaining_tables(Tzk46db& doc, int zone_count)
{
    using ui = Tzk46user_interfaces_table;
    // Every button on: turning one off draws a warning.
    for (int col = ui::alarm; col < ui::column_total; ++col)
        doc.user_interfaces.set_cell_value(1, col, 0);
    using sys = Tzk46sys_table;
    std::string consoles = "32";
    for (int console = 2; console <= 16; ++console)
        consoles += ", 32";
    doc.sys.set_cell_text(consoles, sys::paging_console_inputs, 0);
    using pag = Tzk46_pag_zone_table;
    for (int z = 0; z < zone_count && z < 16 * 32; ++z)
        doc.pag_zones.set_cell_text(std::to_string(z / 32 + 1) + "." + std::to_string(z % 32 + 1),
                                    pag::paging_console_input, z);
    using psu = Tzk46_psu_table;
    for (int row = 0; row < psu::row_total; ++row) {
        doc.psu.set_cell_value(1, psu::enabled, row);
        doc.psu.set_cell_text("23.5", psu::battery_low_threshold, row);
        doc.psu.set_cell_value(3000 + row, psu::mains_fail_delay, row);
    }
    using inputs = Tzk46_audio_inputs_table;
    // The line inputs after the PA MIC and the WIP input: music, paging, and the others.
    for (int row = 0; row < inputs::row_total; ++row) {
        doc.audio_inputs.set_cell_value(1, inputs::enabled, row);
        doc.audio_inputs.set_cell_value(50 + row, inputs::volume, row);
        doc.audio_inputs.set_cell_value(1, inputs::ptt_supervised, row);
        if (row > inputs::wip_right_row)
            doc.audio_inputs.set_cell_text(row == 2 ? "Music" : row == 3 ? "Paging" : "Other", inputs::function, row);
    }
    using eq = Tzk46_equaliser_table;
    for (int row = 0; row < eq::row_total; ++row) {
        doc.equaliser.set_cell_text("Equaliser " + std::to_string(row + 1), eq::profile_name, row);
        for (int col = eq::band_115; col <= eq::band_9900; ++col)
            doc.equaliser.set_cell_value((row * 7 + col * 11) % 95, col, row);
        doc.equaliser.set_cell_text("Hall " + std::to_string(row + 1), eq::notes, row);
    }
    using rop = Tzk46_relay_output_profiles_table;
    for (int row = 0; row < rop::row_total; ++row) {
        doc.relay_output_profiles.set_cell_text("Relay profile " + std::to_string(row + 1), rop::profile_name, row);
        for (int col = rop::synchronised; col <= rop::deactivate_during_test; ++col)
            doc.relay_output_profiles.set_cell_value((row + col) % 2, col, row);
        doc.relay_output_profiles.set_cell_text("Strobes " + std::to_string(row + 1), rop::notes, row);
    }
    using pd = Tzk46_phasing_defaults_table;
    doc.phasing_defaults.set_cell_value(30, pd::delay, 0);
    for (int col = pd::alert_this_zone; col <= pd::evac_other_zone; ++col)
        doc.phasing_defaults.set_cell_text("Signal " + std::to_string(col), col, 0);
    using po = Tzk46_phasing_zone_options_table;
    for (int z = 0; z < zone_count; ++z) {
        doc.phasing_zone_options.set_cell_value(0, po::use_global_delay, z);
        doc.phasing_zone_options.set_cell_value(z % 60 + 1, po::delay, z);
        for (int col = po::alert_this_zone; col <= po::evac_other_zones; ++col)
            doc.phasing_zone_options.set_cell_text("Signal " + std::to_string((z + col) % 64 + 1), col, z);
    }
    for (int line = 0; line < 200; ++line)
        doc.notes.text_control->append_line("Site note " + std::to_string(line + 1) +
                                            ": panel cabinet and riser checks done.");
}

// The largest configuration a user can make, at zone_count zones (600 for
// the whole): the field wiring and the site's tables, the network, every
// other table, the full phasing matrix and a 2,000-line Main Script.
inline void fill_maximal_configuration(Tzk46db& doc, int zone_count = Tzk46zone_table::row_total)
{
    fill_maximal_site(doc, zone_count);
    fill_site_tables(doc, zone_count);
    fill_network(doc, zone_count);
    fill_remaining_tables(doc, zone_count);
    fill_phasing_matrix(doc);
    for (int line = 0; line < 2000; ++line)
        doc.main_script.text_control->append_line("$v" + std::to_string(line % 97) + " = A" +
                                                  std::to_string(line % 600 + 1) + " + 1");
    doc.update_all_links();
}

}  // namespace zk46::bench
