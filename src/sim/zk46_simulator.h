#pragma once

#include "script/code_buffer.h"
#include "script/script_panel.h"
#include "script/script_scheduler.h"
#include "sim/sim_state.h"
#include "util/vec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zk46 {

namespace script {
class ScriptError;
}
class Tzk46db;
class Tsim_network;
class Tsim_report;

// How a state vector is numbered in the run window's list and the report.
struct Tlist_limits {
    enum class filter { all, wip_inputs, paging_inputs };
    int count = 0;
    int points_per_card = 1;
    filter shown = filter::all;
};

// One panel on the PC while its scripts run: its simulated inputs and
// outputs, the engine's panel for its scheduler, and the report of what
// changed. The panels of a network meet only through the network they last
// joined, built for every step. Everything runs on the UI thread.
class Tzk46_simulator : public script::ScriptPanel {
public:
    static constexpr int zone_bits = 601;       // zones 1 to 600; bit 0 never set
    static constexpr int wip_bits = 321;        // 20 × (card − 1) + input
    static constexpr int paging_bits = 513;     // 32 × (console − 1) + input
    static constexpr int rom_bits = 257;        // 16 × (card − 1) + output
    static constexpr int var_bits = 1019;       // U and V variables 0 to 1018
    static constexpr int max_zone = 600;

    Tzk46_simulator(Tzk46db& database, Tsim_report& report);
    ~Tzk46_simulator() override;

    // ScriptPanel.
    std::uint32_t GetTimeMs() override;
    // The delay rounded up to whole seconds, so that a wait below a second
    // still moves the clock; every panel of the network moves together.
    void AdvanceTime(std::uint32_t ms) override;
    std::int16_t GetZoneCount() override;
    bool GetZoneState(std::int32_t zone, script::ZoneStateKind kind) override;
    void SetZoneState(std::int32_t zone, script::ZoneStateKind kind, bool value) override;
    bool ZoneMayProceed(std::int32_t zone) override;
    bool ZoneMayResume(std::int32_t zone) override { return true; }
    void OnPhasingStarted(std::int32_t zone) override {}
    // Words built from the document's phasing matrix: alert stage in the low
    // half, evac stage in the high half. A zone outside 1..600 is a range error.
    script::PhasingRow GetPhasingData(std::int32_t zone) override;
    std::unique_ptr<script::ScriptMachine> CreateMachine(script::ScriptEnvironment* environment) override;

    // Point tables, zone and WIP counts and the scheduler loaded with the
    // code of the last check pass (copied, so that a later check leaves the
    // running code alone).
    void initialise();
    void evaluate_inputs();
    // Moves the clock of every panel of the network, this one's even when
    // it is in none.
    void advance_network_clock(int seconds);
    // Item n of a category's list turned over by hand. Only a zone
    // arbitrated here takes a hand-set alert or evac, and the other of the
    // two goes off; a hand-set alarm is a FIP alarm, latched, and the inputs
    // are evaluated again at once.
    void toggle_item(Tsim_category category, int n);
    void apply_remote_zones();
    void run_pass();
    // This panel back to its state after the init script (clock, Auto, C and
    // D bits kept).
    void clear();
    // The changes since the last report as lines of the run window; with
    // reset everything reported is forgotten and nothing printed.
    void report_changes(bool reset);
    void end_network_update();
    // Runs a scheduler operation; a script error is shown with its line
    // selected, and the answer is false.
    bool run_guarded(const std::function<void()>& operation);

    [[nodiscard]] Tlist_limits get_list_limits(const vec<bool>& state) const;
    // Whether item n (1..count × points per card) of a vector is listed.
    [[nodiscard]] bool list_item_shown(const Tlist_limits& limits, int n) const;
    // A bit vector of this panel, by name or as a category of the list. A
    // name that is no bit vector (a flag, a set of circuit types) is a fault
    // of the caller.
    [[nodiscard]] vec<bool>& state_vector(Tstate_vector name);
    [[nodiscard]] const vec<bool>& state_vector(Tstate_vector name) const;
    [[nodiscard]] vec<bool>& state_vector(Tsim_category category);
    [[nodiscard]] const vec<bool>& state_vector(Tsim_category category) const;
    // The zone of each WIP input (20 × (card − 1) + input) as a FIP or an
    // MCP; 0 for none.
    [[nodiscard]] const vec<std::int32_t>& fip_input_zones() const noexcept { return fip_input_zone; }
    [[nodiscard]] const vec<std::int32_t>& mcp_input_zones() const noexcept { return mcp_input_zone; }

    // The group rules of zones and Group Control rows (0..127). A group
    // outside that range is not arbitrated here and is in auto.
    [[nodiscard]] bool group_in_auto(int group) const;
    [[nodiscard]] bool group_arbitration_here(int group) const;
    [[nodiscard]] bool group_arbitrated_by(int sid, int group) const;
    [[nodiscard]] int zone_group(int zone) const;
    [[nodiscard]] bool zone_in_auto(int zone) const { return group_in_auto(zone_group(zone)); }
    [[nodiscard]] bool zone_arbitration_here(int zone) const { return group_arbitration_here(zone_group(zone)); }
    [[nodiscard]] bool zone_arbitrated_by(int sid, int zone) const { return group_arbitrated_by(sid, zone_group(zone)); }

    // The network this panel now runs in.
    void join(std::shared_ptr<Tsim_network> network);
    [[nodiscard]] Tsim_network* network() const noexcept { return net.get(); }
    // The network's document whose own SID is sid, and its simulator; null
    // when none is.
    [[nodiscard]] Tzk46db* find_network_database(int sid) const;
    [[nodiscard]] Tzk46_simulator* find_network_simulator(int sid) const;

    [[nodiscard]] Tzk46db& document() const noexcept { return *database; }
    [[nodiscard]] Tsim_report& report() const noexcept { return *reports; }
    [[nodiscard]] script::ScriptScheduler& get_scheduler() noexcept { return scheduler; }

    bool started = false;
    Tsim_category shown_state = Tsim_category::alarm_zone;
    int zone_count = 0;
    int wip_count = 0;
    int elapsed_seconds = 0;
    bool auto_mode = true;
    bool any_fip_alarm = false;
    bool any_mcp_alarm = false;
    bool common_zone_alarm = false;
    bool common_zone_alert = false;
    bool common_zone_evac = false;

    // The code the scheduler runs, as the last initialise took it.
    script::CodeBuffer init_code;
    script::CodeBuffer main_code;
    script::CodeBuffer alarm_code;
    script::CodeBuffer phasing_code;

private:
    vec<std::int32_t> fip_input_zone;
    vec<std::int32_t> mcp_input_zone;

    vec<bool> zone_alert;
    vec<bool> zone_evac;
    vec<bool> zone_alarm;
    vec<bool> zone_alarm_inputs;
    vec<bool> zone_fip_alarm;
    vec<bool> zone_mcp_alarm;
    vec<bool> zone_alarm_latch;
    vec<bool> zone_pa;
    vec<bool> zone_pa_changed;
    vec<bool> zone_music;
    vec<bool> zone_pabx;
    vec<bool> zone_c_bits;
    vec<bool> zone_d_bits;
    vec<bool> zone_zm_bits;
    vec<bool> zone_zc_bits;
    vec<bool> zone_zm_changed;
    vec<bool> zone_zc_changed;
    vec<bool> u_vars;
    vec<bool> v_vars;
    vec<bool> wip_circuit;
    vec<bool> paging_input;
    vec<bool> paging_input_seen;
    vec<bool> rom_output;
    vec<bool> rom_output_alert;
    vec<bool> rom_output_evac;

    // A vector's reported copy: what the last report printed.
    struct reported_vector {
        const char* label;
        Tstate_vector state;
        std::vector<bool> copy;
    };

    void set_all(vec<bool>& bits, bool value) { bits.assign(bits.size(), value); }
    // The remote zones that one local zone follows of one SID, in the
    // order the Remote Zone Mapping lists them; taken at initialise.
    struct remote_mapping {
        int zone;
        int sid;
        std::vector<int> remote_zones;
    };
    void read_remote_mappings();
    [[nodiscard]] bool group_follows_manual(int group) const;
    void show_script_error(const script::ScriptError& error);
    void read_point_tables();

    Tzk46db* database;
    Tsim_report* reports;
    std::shared_ptr<Tsim_network> net;
    std::vector<reported_vector> reported;
    std::vector<remote_mapping> remote_mappings;
    bool reported_cascade_cleared = false;
    // The phasing rows as words, built once per alarm zone after initialise.
    std::vector<std::uint32_t> phasing_words;
    std::vector<bool> phasing_row_built;

    // Last: its constructor asks this panel for machines, which must find
    // every other member built.
    script::ScriptScheduler scheduler;
};

}  // namespace zk46
