#pragma once

#include "zk46db/zk46_table.h"

namespace zk46 {

// Per zone: the paging console inputs that may page into it and the
// amplifier outputs that carry the page. Until the system's "Paging zones
// different to evac zones" is ticked, a zone's amplifiers are those of the
// emergency zone with the same number.
class Tzk46_pag_zone_table : public Tzk46_cell_table {
public:
    enum : int { paging_zone_number, zone_name, paging_console_input, alt_pc_input, amps, column_total };
    static constexpr int row_total = 600;

    Tzk46_pag_zone_table();

    std::string get_cell_text(int col, int row) override;
    // A zone given amplifiers of its own makes every paging zone keep its own.
    bool set_cell_text(std::string_view text, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    bool is_cell_saved(int col, int row) override;
    bool is_cell_used(int col, int row) override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    // Its Amps show the zone's unless it has its own; any text is a valid name.
    bool is_column_checked_as_stored(int col) override { return col != amps; }
    // Each paging console input is named in the list of consoles and pages
    // into one zone only.
    bool check() override;

    // True while the paging zones keep amplifier lists of their own.
    bool has_own_amps();

private:
    bool ticking_own_amps = false;
};

// An emergency zone's "Amps" as a paging zone takes it: the letter C of an
// output the zone drives is dropped, and an output of which the zone takes
// only the faults (letter F) carries no page and is left out whole.
std::string paging_amps_of(std::string_view zone_amps);

// The 16 WIP modules: per module a module row, then its 20 inputs.
class Tzk46_wips_table : public Tzk46_cell_table {
public:
    enum : int { card_address, input_number, circuit_type, name, emergency_zone, wip_button, comments, column_total };
    enum : int { type_none, type_enabled, type_wip, type_master_wip, type_wip_special, type_wip_mcp, type_mcp,
                 type_fip, type_fip_sc_flt, type_four_band };
    static constexpr int module_total = 16;
    static constexpr int inputs_per_module = 20;
    static constexpr int rows_per_module = inputs_per_module + 1;
    static constexpr int row_total = module_total * rows_per_module;

    Tzk46_wips_table();

    // Enabling a module shows its inputs; "None" hides them and clears the
    // module and its inputs.
    bool set_cell_value(int new_value, int col, int row) override;
    int get_cell_lock(int col, int row) override;
    bool has_subrows(int row) override;
    int get_subrow_index(int row) override { return row % rows_per_module; }
    bool is_row_hidden(int row) override;
    int get_collapsed_subrow_count(int row) override;
    bool is_row_saved(int row) override;
    bool is_cell_saved(int col, int row) override;
    int is_value_unavailable(int col, int row, int value) override;
    bool is_column_checked_as_stored(int col) override { return true; }
    void update_links() override { update_max_input(); }
    // The rules between an input's circuit type and what maps it.
    bool check() override;

    static bool is_module_row(int row) { return row % rows_per_module == 0; }
    static int get_module_row(int row) { return row - row % rows_per_module; }
    // The row of input 1 to 20 of a module.
    int get_input_row(int module, int input);
    bool is_module_enabled(int module) { return value(circuit_type, (module - 1) * rows_per_module) == type_enabled; }
    // The input's circuit type; None while its module is not enabled.
    int get_input_type(int module, int input)
    {
        const int row = get_input_row(module, input);
        return is_module_enabled(module) ? value(circuit_type, row) : type_none;
    }
    // A warden phone: "WIP", "WIP Special" or "WIP + MCP".
    bool is_wip_input(int module, int input)
    {
        const int type = get_input_type(module, input);
        return type == type_wip || type == type_wip_special || type == type_wip_mcp;
    }
    int get_max_input() const { return max_input; }
    void update_max_input();

private:
    int max_input = 0;
};

}  // namespace zk46
