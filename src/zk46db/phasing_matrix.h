#pragma once

#include "zk46db/zk46_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// The stages at which a zone is alerted and evacuated after an alarm on an
// alarm zone; 0 = never.
struct Tphasing_cell {
    std::uint16_t alert = 0;
    std::uint16_t evac = 0;

    bool operator==(const Tphasing_cell&) const = default;
};

// The Edit menu's fills of the matrix.
enum class Tphasing_fill { two_up_one_down_alert, two_up_one_down_evac, all_out_evac, blank };

// For every alarm zone, the stage cells of all 600 zones. The grid sees a
// virtual table of 1000 stage rows per alarm zone (one tab each) and one
// column per zone; loading, saving, comparing and the text form work on the
// store block by block, never cell by cell through the grid's operations.
class Tzk46_phasing_matrix_table : public Tzk46_table {
public:
    static constexpr int zone_total = 600;
    static constexpr int stage_total = 1000;
    using Tblock = std::array<Tphasing_cell, zone_total>;
    enum : int { state_inactive, state_alert, state_evac };

    Tzk46_phasing_matrix_table();

    // The store, by alarm zone index 0 to 599.
    Tblock& zone_cells(int alarm_zone_index);
    // Puts block in as an edit of an alarm zone (1-based): the zone's block
    // is recorded for undo first, once per step. False when it held block already.
    bool replace_block(int alarm_zone, const Tblock& block);
    // Zones 1-based.
    void set_alert_stage(int alarm_zone, int zone, int stage);
    void set_evac_stage(int alarm_zone, int zone, int stage);
    void clear_matrix();
    // The highest zone in use, by the emergency zones table; 600 without a document.
    int highest_zone();

    // Fills zones 1 to highest of an alarm zone's block (1-based).
    static void fill_block(Tblock& block, int alarm_zone, int highest, Tphasing_fill fill);
    // Fills one alarm zone, or with 0 every alarm zone up to the highest
    // zone in use, as one undoable step.
    void fill(Tphasing_fill fill, int alarm_zone);
    // An Edit menu fill: asks "Fill Which Zones?" and fills the current tab's
    // alarm zone or all of them.
    void fill_command(Tphasing_fill fill);
    // The alarm zone (1-based) the current tab shows.
    int current_alarm_zone() const;

    // Printing: the zones printed for an alarm zone, and the highest stage
    // index (0-based) that any of them uses there, -1 for none.
    struct Tzone_window {
        int first = 1;
        int last = 0;
    };
    Tzone_window print_window(int alarm_zone);
    int last_stage(int alarm_zone);
    // The alarm zone (1-based) of a grid row, and its stage (1-based).
    static int alarm_zone_of(int row) { return row / stage_total + 1; }
    static int stage_of(int row) { return row % stage_total + 1; }

    // The table model's view.
    Tcell* get_row(int row) override;
    int get_row_count() override { return zone_total * stage_total; }
    int get_column_count() override;
    std::string get_title() override { return "Phasing Matrix"; }
    int get_column_type(int col) override;
    std::uint32_t get_column_flags(int col) override;
    int get_max_value(int col, int row) override { return 0; }
    std::string get_column_name(int col) override;
    const char* get_group_heading(int col) override { return nullptr; }
    int get_column_width(int col) override;
    int get_form_width(int col) override { return 0; }
    void get_choices(int col, int row, vec<std::string>& choices) override;
    std::string get_choice_list(int col, int row) override { return " "; }
    void get_cell_choices(int col, int row, vec<std::string>& choices, vec<std::string>* captions,
                          vec<std::string>* notes) override;
    int get_cell_value(int col, int row) override;
    std::string get_cell_text(int col, int row) override;
    bool set_cell_value(int value, int col, int row) override;
    // A state by its letter or description, whatever spaces surround it (the
    // shared edit box keeps the " " of an inactive cell when a letter is typed).
    bool set_cell_text(std::string_view text, int col, int row) override;
    // A whole block moves through its undo record at once.
    std::string get_carried_text(int col, int row) override;
    bool set_carried_text(std::string_view text, int col, int row) override;
    // An edit of a zone cell records the cell's whole alarm-zone block, once per step.
    void push_undo(std::string_view old_text, int col, int row) override;
    Tcolour get_cell_background(int col, int row) override;
    Tcolour print_cell_colour(int col, int row) override;
    int get_row_height(int which) override;
    std::string get_row_header_text(int display_col, int display_row) override;
    int get_tab_count() override;
    std::string get_tab_caption(int tab) override;
    std::string get_tab_hint(int tab) override;
    bool is_in_tab(int tab, int index) override;
    Trow_span get_tab_rows(int tab) override;
    bool is_tab_enabled(int col) override;
    void refresh() override;
    bool commit_edits() override;
    bool is_column_printable(int col) override;
    bool is_row_used(int row) override;
    void print(const std::string& title, int tab) override;
    void set_default_values(bool also_clear_texts) override {}
    bool check() override { return true; }
    bool check_cells() override { return true; }
    bool stretch_columns() override { return false; }
    bool print_scale_to_fit() override { return true; }
    bool print_in_column_groups() override { return true; }
    bool print_tabs_separately() override { return true; }
    bool uses_click_editing() override { return true; }
    bool can_delete_rows() override { return false; }
    bool include_in_print(int choice) override;

    // The file forms.
    void write_json(json_document& document) override;
    // Straight to the output: the matrix's document would be four times its text.
    bool write_json_to(Tjson_pretty_output& output) override;
    void read_json(const json_value& value) override;
    // The text form: one element per alarm zone with set cells, written on
    // the alarm zone's first row: Z="5" Cells="1.2 2.3 0.0 ..." (alert.evac per zone).
    bool is_row_saved(int row) override;
    bool is_cell_saved(int col, int row) override { return false; }
    std::string get_extra_xml_attributes(int row) override;
    int find_row_by_key(std::string_view key, std::string_view second) override;
    void read_xml_attribute(int row, std::string_view name, std::string_view value) override;
    void compare_with(Tbase_table& other) override;

private:
    // The column of the undo records that hold a whole block: beyond the zones.
    static constexpr int block_column = zone_total + 1;
    void record_block_undo(int alarm_zone);
    void enable_fills(bool enabled);
    // Zones up to the last one whose cell is set; 0 for an empty block.
    static int used_zone_count(const Tblock& block);
    Tphasing_cell& cell_at(int col, int row);
    void rebuild_tabs();
    // The matrix's JSON value as events of a writer or a document.
    template <class Handler>
    bool write_json_events(Handler& handler);

    std::vector<Tblock> store;
    // Per tab its alarm zone, per alarm zone its tab; -1 when free.
    std::array<int, zone_total> tab_alarm_zone{};
    std::array<int, zone_total> alarm_zone_tab{};
    int tab_total = 0;
    // What the print of the current tab takes: its zones and its last row.
    Tzone_window printed_zones{1, zone_total};
    int last_printed_row = -1;
    // The alarm zones whose blocks the undo group open at recorded_group
    // holds already.
    std::vector<bool> recorded_blocks;
    std::uint64_t recorded_group = 0;
};

}  // namespace zk46
