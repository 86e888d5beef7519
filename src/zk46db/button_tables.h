#pragma once

#include "zk46db/zk46_table.h"

#include "platform/installed.h"

#include <optional>
#include <utility>

namespace zk46 {

class Tcanvas;

// Which buttons of the panel's user interface are enabled, and the buzzer.
// Only the first of its three rows is shown, saved or used.
class Tzk46user_interfaces_table : public Tzk46_cell_table {
public:
    enum : int { ui_number, alarm, fault, all_alert, all_evac, all_speech, all_manned, all_cleared, all_call, manual,
                 automatic, test, delay, silence_buzzer, silence_warning, reset, column_total };
    static constexpr int row_total = 3;

    Tzk46user_interfaces_table();

    int get_default_value(int col, int row) override;
    bool check() override;
    bool is_row_hidden(int row) override { return row > 0; }
    bool is_row_saved(int row) override { return row == 0 && Tzk46_cell_table::is_row_saved(row); }
    bool is_row_used(int row) override { return row == 0 && Tzk46_cell_table::is_row_used(row); }
};

// 224 buttons, each on three warden intercom panels (WIP1 to WIP3): label,
// WIP module input, paging console input and remote buttons per WIP.
class Tzk46wip_button_mapping_table : public Tzk46_cell_table {
public:
    enum : int { row_number, column_total = 13 };
    // The columns of WIP k (1 to 3).
    static constexpr int label_column(int k) { return 4 * k - 3; }
    static constexpr int wip_cct_column(int k) { return 4 * k - 2; }
    static constexpr int paging_input_column(int k) { return 4 * k - 1; }
    static constexpr int remote_buttons_column(int k) { return 4 * k; }
    static constexpr int row_total = 224;

    Tzk46wip_button_mapping_table();

    // A remote button is always SID.button.WIP, with the letter ECP or none.
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;
    bool is_subpoint_prefix_valid(int col, std::string_view prefix) override;
    // The text form has no groups, so the three WIPs' columns share their
    // keys there: a row it writes holds all of them, in column order.
    bool is_cell_saved(int col, int row) override;
    bool is_row_saved(int row) override;
    bool is_column_checked_as_stored(int col) override { return true; }
    void update_links() override { link_wip_buttons(); }
    bool check() override;

    // Writes into each WIP module input the first button (as button.WIP)
    // whose WIP Cct names it.
    void link_wip_buttons();
    // Button 1 to 224 has an input in its WIP Cct on WIP 1 to 3.
    bool has_wip_circuit(int button, int wip);

    // Where the label check measures: the print canvas unless a test
    // installs its own.
    static inline Tinstalled<Tcanvas, none_installed::null> label_canvas;
    // Wider than this "3.  " and a label do not fit on a WIP label.
    static constexpr int max_label_width = 1930;

private:
    // The item of a single-item cell of the column, read in place; blank for
    // an empty cell.
    Tcell_item_view cell_item(const Tcell& cell, int col);
    // Each check of a button weighs its cells on WIP k; cells are the row's.
    void check_wip_circuit(const Tcell* cells, int k, int row);
    void check_paging_console_input(const Tcell* cells, int k, int row);
    void check_remote_buttons(const Tcell* cells, int k, int row);
    // widest: the widest printable ASCII character's advance in the label
    // font; canvas () answers the canvas to measure on, made when first asked.
    template <class Canvas>
    void check_label_width(Canvas canvas, int widest, const Tcell* cells, int k, int row);
    void check_input_mapping();
    // The WIP module input a WIP Cct cell of the row names as (module, input)
    // within the modules' limits; nothing for a blank or other cell.
    std::optional<std::pair<int, int>> wip_input(const Tcell* cells, int k);
};

// 224 zone buttons, each naming the evacuation zone it operates.
class Tzk46zone_button_mapping_table : public Tzk46_cell_table {
public:
    enum : int { row_number, evac_zone, zone_name, allow_control, column_total };
    static constexpr int row_total = 224;

    Tzk46zone_button_mapping_table();

    std::string get_cell_text(int col, int row) override;
    bool set_cell_text(std::string_view text, int col, int row) override;
    int get_default_value(int col, int row) override;
    bool is_cell_used(int col, int row) override;
    // Its Zone Name shows the zone's, but any text is a valid name.
    bool is_column_checked_as_stored(int col) override { return true; }
};

}  // namespace zk46
