#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// The global phasing delay, the default signals and the audio priorities: one
// record, shown as a form.
class Tzk46_phasing_defaults_table : public Tzk46_cell_table {
public:
    enum : int { delay, alert_this_zone, evac_this_zone, alert_other_zone, evac_other_zone, speech, evacuate, alert,
                 paging, music, column_total };

    Tzk46_phasing_defaults_table();

    Tcell* get_row(int row) override;
    int get_min_value(int col, int row) override;
    Tbase_table* get_related_table(int col, int row, int* kind) override;
    std::string validate_cell(int col, int row) override;
    // Warns when the audio priorities run out of the standard's order.
    bool check() override;
};

// Per zone: its own phasing delay and signals in place of the defaults.
class Tzk46_phasing_zone_options_table : public Tzk46_cell_table {
public:
    enum : int { zone, zone_name, use_global_delay, delay, alert_this_zone, evac_this_zone, alert_other_zones,
                 evac_other_zones, column_total };
    static constexpr int row_total = 600;

    Tzk46_phasing_zone_options_table();

    std::string get_cell_text(int col, int row) override;
    int get_cell_lock(int col, int row) override;
    bool is_cell_used(int col, int row) override;
    Tbase_table* get_related_table(int col, int row, int* kind) override;
    std::string validate_cell(int col, int row) override;
    // Its Zone Name shows the zone's, but any text is a valid name.
    bool is_column_checked_as_stored(int col) override { return true; }

    // The seconds zone (1 to 600) waits before phasing acts: the global
    // delay while it uses that, else its own.
    int zone_delay(int zone);
    // Some zone up to the highest zone in use waits before phasing acts.
    bool has_any_delay();
};

}  // namespace zk46
