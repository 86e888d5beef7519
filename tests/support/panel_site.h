#pragma once

// Small panel configurations for the tests of cards, zones and modules, made
// through the tables' own operations as a user's edits would make them (types
// chosen by name, so their defaults and resets run). Header only: it is of
// use only to programs that link the panel document.

#include "zk46db/zk46db.h"

#include <string>
#include <string_view>

namespace zk46::test {

// What one emergency zone names; empty cells stay as they are.
struct site_zone {
    std::string name = {};
    std::string amps = {};
    std::string standby = {};
    std::string roms = {};
    std::string fips = {};
    std::string mcps = {};
};

// An account with site configuration access, its key and salt stored as
// loaded so that no key is derived: a panel refuses a site without one.
inline void add_site_account(Tzk46db& doc)
{
    using pw = Tzk46_passwords_table;
    doc.passwords.set_cell_text("Engineer", pw::user_name, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=|AQIDBA==", pw::password, 0);
    doc.passwords.set_cell_text_value("a2V5a2V5a2V5a2V5a2V5a2V5a2U=", pw::password_confirm, 0);
    doc.passwords.set_cell_value(1, pw::site_configuration, 0);
}

class panel_site {
public:
    explicit panel_site(Tzk46db& doc) : doc(doc) { add_site_account(doc); }

    panel_site& amp_card(int card, std::string_view type)
    {
        doc.amps.set_cell_text(type, Tzk46_amps_table::amp_type, Tzk46_amps_table::get_card_row(card));
        return *this;
    }
    // A 100V output's "Enabled" and "Supervised".
    panel_site& amp_output(int card, int output, bool enabled, bool supervised)
    {
        const int row = doc.amps.get_output_row(card, output);
        doc.amps.set_cell_value(enabled ? 1 : 0, Tzk46_amps_table::enabled, row);
        if (enabled)
            doc.amps.set_cell_value(supervised ? 1 : 0, Tzk46_amps_table::supervised, row);
        return *this;
    }
    panel_site& rom_card(int card)
    {
        doc.roms.set_cell_text("Enabled", Tzk46_roms_table::mode, (card - 1) * Tzk46_roms_table::rows_per_card);
        return *this;
    }
    panel_site& rom_output(int card, int output, std::string_view mode)
    {
        doc.roms.set_cell_text(mode, Tzk46_roms_table::mode, doc.roms.get_output_row(card, output));
        return *this;
    }
    panel_site& wip_module(int module)
    {
        doc.wips.set_cell_text("Enabled", Tzk46_wips_table::circuit_type,
                               (module - 1) * Tzk46_wips_table::rows_per_module);
        return *this;
    }
    panel_site& wip_input(int module, int input, std::string_view type)
    {
        doc.wips.set_cell_text(type, Tzk46_wips_table::circuit_type, doc.wips.get_input_row(module, input));
        return *this;
    }
    panel_site& zone(int zone, const site_zone& cells)
    {
        using zones = Tzk46zone_table;
        const int row = zone - 1;
        const std::pair<int, const std::string&> texts[] = {
            {zones::zone_name, cells.name}, {zones::amps, cells.amps}, {zones::standby_amp, cells.standby},
            {zones::rom_outputs, cells.roms}, {zones::fips, cells.fips}, {zones::mcps, cells.mcps}};
        for (const auto& [col, text] : texts)
            if (!text.empty())
                doc.zones.set_cell_text(text, col, row);
        return *this;
    }
    // What leaving an edited table does: the derived columns brought up to date.
    panel_site& link()
    {
        doc.update_all_links();
        return *this;
    }

    Tzk46db& doc;
};

}  // namespace zk46::test
