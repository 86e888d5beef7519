#pragma once

#include "zk46db/zk46_table.h"

#include <array>
#include <bitset>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace zk46 {

// What a table's cell check read, kept while a check pass is under way
// (Tzk46db::analyse opens one) for the checks after it, which then read none
// of those cells again. Outside a pass nothing is kept.
template <class Kept>
class Tkept_for_pass {
public:
    class Tscope {
    public:
        explicit Tscope(Tkept_for_pass& kept) : kept(kept) { kept.open = true; }
        ~Tscope()
        {
            kept.open = false;
            kept.value.reset();
        }
        Tscope(const Tscope&) = delete;
        Tscope& operator=(const Tscope&) = delete;

    private:
        Tkept_for_pass& kept;
    };

    void keep(Kept&& read)
    {
        if (open)
            value = std::move(read);
    }
    [[nodiscard]] const Kept* get() const { return value ? &*value : nullptr; }

private:
    bool open = false;
    std::optional<Kept> value;
};

// The other panels (SIDs) this panel talks to: 64 slots, a slot in use when
// its "SID Number" is not blank.
class Tzk46_sids_table : public Tzk46_cell_table {
public:
    enum : int {
        sid_number, rm88, panel_id, panel_description, audio_segments, accept_all_call, accept_silence_buzzer,
        accept_reset, accept_silence_warning, accept_remote_faults, voip_dial_number, voip_wip_dial_number,
        voip_wip_all_call_dial_number, column_total
    };
    static constexpr int row_total = 64;

    Tzk46_sids_table();

    int get_table_state() override;
    int get_cell_lock(int col, int row) override;
    int get_min_value(int col, int row) override;
    int get_list_value_limit(int col) override;
    int get_list_entry_limit(int col) override;
    // A new SID renames its mapping column, so the column widths the user gave go.
    bool set_cell_value(int value, int col, int row) override;
    // A slot whose SID the user cleared starts again as a free slot.
    void on_cell_changed(int col, int row) override;
    bool is_cell_valid(int col, int row) override;
    std::string validate_cell(int col, int row) override;
    // The SID and the first audio segment are weighed against the Network table.
    bool is_column_checked_as_stored(int col) override { return col != sid_number && col != audio_segments; }
    bool check() override;

    // The row of the SID; -1 when it is absent or the table is not applicable.
    int find_sid(int sid);
    bool has_sid(int sid) { return find_sid(sid) >= 0; }
    // The row's SID is not blank and is the network's own SID.
    bool is_local_sid(int row);
    // The row's first audio segment is one this panel is on (none is fine).
    bool first_segment_ok(int row);
    // The SID a slot held before the user cleared or changed it; 0 for none.
    int previous_sid(int row) const { return previous_sids[static_cast<std::size_t>(row)]; }

private:
    std::array<int, row_total> previous_sids{};
};

// For every local zone, its control group and the remote zones of each SID
// that map onto it: column 3 + k belongs to Remote SIDs slot k.
class Tzk46_zone_mapping_table : public Tzk46_cell_table {
public:
    enum : int { local_zone, zone_name, control_group, first_sid_column, column_total = first_sid_column + 64 };
    static constexpr int row_total = 600;

    Tzk46_zone_mapping_table();

    std::string get_cell_text(int col, int row) override;
    std::string get_column_name(int col) override;
    std::string_view get_column_key(int col) override;
    bool is_tab_enabled(int col) override;
    bool is_column_printable(int col) override;
    bool is_cell_saved(int col, int row) override;
    bool is_column_in_use(int col) override { return is_tab_enabled(col); }
    bool stretch_columns() override { return false; }
    // Its Zone Name shows the zone's, but any text is a valid name.
    bool is_column_checked_as_stored(int col) override { return true; }

    bool is_row_used(int row) override;
    // Judges the active SID columns' cells in the walk the table's own check
    // and the Group Control check share (see keep_walk_for_pass).
    bool check_cells() override;
    bool is_column_judged_by_table(int col) override;
    bool check() override;

    // While the scope lives (a check pass), what the cell check's walk of
    // the SID columns found is kept for the table's own check and the Group
    // Control check, which then read none of those cells again.
    [[nodiscard]] auto keep_for_pass() { return Tkept_for_pass<Tsid_walk>::Tscope(walk_of_pass); }

    // The SID of an active SID column: networking is enabled and its slot
    // holds a SID from 1 to 254. 0 for the fixed and the inactive columns.
    int column_sid(int col);
    // column_sid of every column.
    std::vector<int> column_sids();
    // The active SID columns, in order: the rest map nothing, and a panel
    // without networking has none to walk.
    std::vector<int> active_sid_columns();
    // A set of SIDs (1 to 254).
    using Tsid_set = std::bitset<256>;
    // Per control group (0 to 127): the SIDs of the active columns that map
    // a remote zone onto one of the group's zones.
    std::vector<std::set<int>> group_remote_sids();
    std::array<Tsid_set, 128> group_remote_sid_set();
    // One Results line per inactive SID column that still holds mapped
    // zones, which are not saved; the number of lines.
    int report_dropped_entries();

private:
    static constexpr int group_total = 128;
    // What one walk of the active SID columns finds.
    struct Tsid_walk {
        std::vector<int> columns;
        // The rows that map a remote zone at one of them.
        std::array<bool, row_total> mapped{};
        std::array<Tsid_set, group_total> groups{};
        // The first cell, in the first column that has one, where a remote
        // zone breaks its run of local zones; -1 for none.
        int fault_col = -1;
        int fault_row = -1;
    };
    // Walks the active SID columns. With judge, also judges each cell by the
    // column's list rule and answers false at the first that is not empty or
    // one plain number it accepts (the cell check's own rules take it then).
    bool walk_sid_columns(Tsid_walk& walk, bool judge);
    // The walk the pass keeps, when it was of these columns.
    const Tsid_walk* kept_walk(const std::vector<int>& active) const;

    bool sid_cells_judged = false;
    Tkept_for_pass<Tsid_walk> walk_of_pass;
};

// For each of 128 control groups: where manual control is arbitrated and which
// local user-interface buttons the group follows.
class Tzk46_group_control_table : public Tzk46_cell_table {
public:
    enum : int {
        group, modbus_group, arbitrated_here, sid_priority, arbitrating_sid, follow_manual, follow_silence_warning,
        follow_reset, follow_delay, follow_test, map_to_common_leds, remote_manual_blocks_speech, delay_mode_default,
        notes, column_total
    };
    static constexpr int row_total = 128;

    Tzk46_group_control_table();

    int get_cell_lock(int col, int row) override;
    int get_default_value(int col, int row) override;
    int get_list_value_limit(int col) override;
    std::string get_subpoint_separators(int col) override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    void read_json_cell(const json_value& value, int col, int row) override;
    bool is_row_saved(int row) override;
    bool is_column_checked_as_stored(int col) override { return true; }
    // Judges the priority lists of plain SIDs, which the check then weighs
    // from what was read (see keep_for_pass).
    bool check_cells() override;
    bool is_column_judged_by_table(int col) override { return priorities_judged && col == sid_priority; }
    bool check() override;

    // While the scope lives (a check pass), the SIDs of the priority lists
    // as the cell check read them are kept for the table's own check.
    [[nodiscard]] auto keep_for_pass() { return Tkept_for_pass<Tpriority_lists>::Tscope(lists_of_pass); }

private:
    // Every row's priority list: the SIDs it names, and whether it names any.
    struct Tpriority_lists {
        std::array<Tzk46_zone_mapping_table::Tsid_set, row_total> sids{};
        std::array<bool, row_total> named{};
    };
    // Reads every priority list that is plain SIDs the column's rules
    // accept; false at the first that is not (the cell check's rules take it).
    bool read_priority_lists(Tpriority_lists& lists);

    bool priorities_judged = false;
    Tkept_for_pass<Tpriority_lists> lists_of_pass;
};

}  // namespace zk46
