#pragma once

#include "table/subpoint_rules.h"
#include "zk46db/zk46_table.h"

#include <array>

namespace zk46 {

// The panel's 600 evacuation zones: their names, the amplifier and relay
// outputs that sound in them and the inputs that put them into alarm.
class Tzk46zone_table : public Tzk46_cell_table {
public:
    enum : int { zone_number, zone_name, amps, standby_amp, rom_outputs, fips, mcps, not_all_zones, cannot_be_disabled,
                 column_total };
    static constexpr int row_total = 600;

    Tzk46zone_table();

    bool print_scale_to_fit() override { return false; }
    // The control and fault zones of amplifier and relay outputs and the
    // zone of WIP inputs, from the zones' lists: the first zone to name a
    // circuit keeps it. An item the column refuses links nothing, so that a
    // file holding one opens and the check can name it.
    void update_links() override;
    // Every circuit a zone names must be fitted, enabled, of the right kind
    // and not claimed by an earlier zone.
    bool check() override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    bool is_subpoint_prefix_valid(int col, std::string_view prefix) override;
    bool is_column_checked_as_stored(int col) override { return true; }

    // The highest zone whose row is in use; 0 when none is.
    int get_max_zone() const { return max_zone; }
    void update_max_zone();
    void link_amp_outputs();
    void link_rom_outputs();
    void link_wip_inputs();

private:
    // Per zone, the strongest type among the amplifiers its list names.
    using Tserved_types = std::array<int, row_total>;
    void check_amps(Tserved_types& served);
    void check_standby_amp(const Tserved_types& served);
    void check_rom_outputs();
    // The WIP inputs, then the high-level interface inputs, in one reading
    // of the lists: the first fault of the latter is named once the former
    // have none.
    void check_inputs();

    // Calls use (item) for each item of a cell's text that its column
    // accepts; rules are the column's, asked once for every row.
    template <class Use>
    void for_each_valid_item(int col, std::string_view text, Tsubpoint_rules& rules, Use use);
    // Calls use (item) for each item of the text of the cell (col, row); an
    // item the column refuses fails the check, named.
    template <class Use>
    void for_each_checked_item(int col, int row, std::string_view text, Tsubpoint_rules& rules, Use use);
    Tcell_item_view checked_item(int col, int row, std::string_view text, Tsubpoint_rules& rules);
    // Clears the zone columns of the outputs (amplifiers or relay modules),
    // then gives each output the first zone whose list names it.
    template <class Outputs>
    void link_outputs(int list_col, Outputs& outputs);
    // Each item of the column: its output present (present (row, item, the
    // output's cells) fails the check otherwise), then held by the row's zone
    // as the item asks.
    template <class Outputs, class Present>
    void check_output_list(int col, Outputs& outputs, std::string_view what, Present present);
    // An output item of the row's zone must hold the output's control and
    // fault zone as the item asks; else the earlier zone is named.
    void check_output_claims(int col, int row, const Tcell_item_view& item, const Tcell& control, const Tcell& fault,
                             std::string_view what);
    // The amplifier card is fitted and has the 100V output enabled.
    void check_amp_present(int col, int row, const Tcell_item_view& item);

    int max_zone = 0;
};

}  // namespace zk46
