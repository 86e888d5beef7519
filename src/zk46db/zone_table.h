#pragma once

#include "zk46db/zk46_table.h"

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
    void update_links() override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::vector<int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    bool is_subpoint_prefix_valid(int col, std::string_view prefix) override;
    bool is_column_checked_as_stored(int col) override { return true; }

    // The highest zone whose row is in use; 0 when none is.
    int get_max_zone() const { return max_zone; }
    void update_max_zone();

private:
    int max_zone = 0;
};

}  // namespace zk46
