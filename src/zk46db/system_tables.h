#pragma once

#include "zk46db/zk46_table.h"

#include <optional>
#include <utility>

namespace zk46 {

// The panel's identity and site-wide options: one record, shown as a form.
class Tzk46sys_table : public Tzk46_cell_table {
public:
    enum : int {
        system_name, branding, time_zone, base_application, earth_fault_monitoring, paging_zones_different,
        music_activates_gp_out, no_speaker_line_monitoring, audio_output_1_volume, audio_output_1_supervised,
        audio_output_2_volume, audio_output_2_supervised, no_music_shutdown, no_paging_shutdown, pxru_address,
        quolmex_base, fault_on_disabled_hll, modbus_port, modbus_baud_rate, modbus_zone_address,
        max_time_between_polls, modbus_control_disallowed, paging_console_inputs, non_default_8wip_count,
        wip_8_module_count, resync_period, sync_off_period, supervise_gp_output_1, supervise_gp_output_2,
        supervise_gp_output_3, supervise_gp_output_4, column_total
    };

    // Values of "Modbus port".
    enum : int { modbus_none, modbus_controller_rs232, modbus_controller_ttl };

    Tzk46sys_table();

    Tcell* get_row(int row) override;
    int get_cell_lock(int col, int row) override;
    int get_default_value(int col, int row) override;
    int get_list_value_limit(int col) override;
    // Switching "Paging zones different to evac zones" on starts the paging
    // layout as a copy of the evacuation one, in the same undo step.
    bool set_cell_value(int value, int col, int row) override;
    bool check() override;

private:
    void copy_evac_amps_to_paging();
};

// The panel's place in a network of panels: one record, shown as a form.
class Tzk46net_table : public Tzk46_cell_table {
public:
    enum : int {
        sid, type, supervise_module_1_gp_1, supervise_module_1_gp_2, supervise_module_2_gp_1,
        supervise_module_2_gp_2, audio_bus_segment, arbitrate_bus_swap, extra_fault_delay, monitor_pa_module_1,
        monitor_wip_module_1, control_bus_join, joined_bus_segment, bus_swap_global, arbitrate_joined_swap,
        monitor_pa_module_2, monitor_wip_module_2, ptt_priority, test_mode_group, vif_cards, pa_idle_line,
        wip_idle_line, voip_proxy_sid, master_wip_no_ring, local_button, remote_button, column_total
    };
    // Values of "Type".
    enum : int { type_none, type_rs485, type_rs485_joined, type_fibre, type_fibre_copper };

    Tzk46net_table();

    Tcell* get_row(int row) override;
    int get_cell_lock(int col, int row) override;
    int get_min_value(int col, int row) override;
    const char* get_json_group(int col) override;
    Tpart_range get_subpoint_part_range(int col, std::string_view prefix) override;
    std::span<const int> get_subpoint_limits(int col, std::string_view prefix, int parts) override;

    bool is_cell_valid(int col, int row) override;
    // A new "Type" makes the Remote SIDs table available or not.
    bool set_cell_text(std::string_view text, int col, int row) override;
    bool check() override;

    // 0, 1 or 2 network modules, by the network type.
    int network_module_count();
    bool is_fibre();
    // "SID" is 1 to 254 and no SID of the Remote SIDs table.
    bool is_local_sid_valid();
    // The "Local Button" as (button, WIP); nothing when empty or locked.
    std::optional<std::pair<int, int>> get_local_button();
};

}  // namespace zk46
