#pragma once

// One small panel configuration that gives every check of the script
// machine's panel tokens something to pass and something to refuse. Header
// only: of use only to programs that link the panel document.
//
//   zones 1 to zones (12) in use; signals 1 "Fire" and 5 "Evac";
//   amplifier card 1 Quad 25W with outputs 1 and 2 enabled, card 2 not fitted;
//   relay module 1: output 1 Logic, 2 Zone Active, 3 Logic, 4 None;
//   relay module 2: output 1 Logic; module 3 not enabled;
//   WIP module 1: inputs 1 "WIP + MCP", 2 "FIP", 3 "Four Band", 4 "WIP",
//   5 "MCP", the rest None; module 2 not enabled;
//   WIP button 1 has a circuit on WIP 1 only;
//   paging consoles: 8 inputs on console 1, 4 on console 2;
//   network "RS485 (Copper) only" (one card), own SID sid, 2 VIF cards,
//   Remote SIDs other_sid and 7;
//   a PXRU, and zone 3's FIPs name its input 5 and Panel-Link input 2.40;
//   command script 1 defined, 2 empty;
//   groups 0 (every zone's) and 1 are arbitrated here, 2 by SID 7; only 1
//   follows the local Manual button.

#include "support/panel_site.h"
#include "zk46db/zk46db.h"

namespace zk46::test {

inline constexpr int script_site_zones = 12;

inline void make_script_site(Tzk46db& doc, int sid = 1, int other_sid = 2, int zones = script_site_zones)
{
    panel_site site(doc);
    for (int z = 1; z <= zones; ++z)
        site.zone(z, {.name = "Zone " + std::to_string(z)});

    doc.signals.cell(Tzk46_signals_table::name, 0).text = "Fire";
    doc.signals.cell(Tzk46_signals_table::name, 4).text = "Evac";

    site.amp_card(1, "Quad 25W").amp_output(1, 1, true, true).amp_output(1, 2, true, true);
    site.amp_output(1, 3, false, false).amp_output(1, 4, false, false);
    site.rom_card(1).rom_output(1, 1, "Logic").rom_output(1, 2, "Zone Active").rom_output(1, 3, "Logic");
    site.rom_card(2).rom_output(2, 1, "Logic");
    site.wip_module(1).wip_input(1, 1, "WIP + MCP").wip_input(1, 2, "FIP").wip_input(1, 3, "Four Band");
    site.wip_input(1, 4, "WIP").wip_input(1, 5, "MCP");
    doc.wip_button_mapping.cell(Tzk46wip_button_mapping_table::wip_cct_column(1), 0).text = "1.4";

    doc.sys.cell(Tzk46sys_table::paging_console_inputs, 0).text = "8, 4";

    doc.sys.cell(Tzk46sys_table::pxru_address, 0).value = 1;
    doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
    doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
    doc.net.cell(Tzk46net_table::vif_cards, 0).value = 2;
    const int remote_sids[] = {other_sid, 7};
    for (int row = 0; row < 2; ++row) {
        doc.sids.set_cell_value(remote_sids[row], Tzk46_sids_table::sid_number, row);
        doc.sids.set_cell_text("1", Tzk46_sids_table::audio_segments, row);
    }

    site.zone(3, {.fips = "H5, H2.40"});

    doc.cmd_scripts.cell(Tzk46_cmd_scripts_table::script, 0).text = "A1 = 1";

    site.link();
    using groups = Tzk46_group_control_table;
    Tzk46_group_control_table& control = doc.group_control;
    for (int group = 0; group < 3; ++group)
        control.cell(groups::follow_manual, group).value = group == 1 ? 1 : 0;
    control.cell(groups::arbitrated_here, 0).value = 1;
    control.cell(groups::arbitrated_here, 1).value = 1;
    control.cell(groups::arbitrated_here, 2).value = 0;
    control.cell(groups::arbitrating_sid, 2).value = 7;
}

}  // namespace zk46::test
