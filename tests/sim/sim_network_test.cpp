/*
 * Checks how simulated panels joined in one network share alarms, clock steps and SID lookups,
 * while each keeps its own report. A fixture fills two documents, links and analyses them, builds
 * a simulator on each, then puts both into a shared network that the simulators join. The tests
 * drive one panel or the network and read the effect from the other panel's state, clock and
 * recorded lines. One last test needs only a single panel and checks the lookup of its bit vectors
 * by name.
 */
#include "sim/sim_network.h"

#include "sim/sim_report.h"
#include "sim/zk46_simulator.h"
#include "support/scripted_ui.h"
#include "zk46db/checkable_document.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zk46 {
namespace {

using Lines = std::vector<std::string>;
using mapping = Tzk46_zone_mapping_table;
using groups = Tzk46_group_control_table;

// Keeps every line and missing SID a simulator tells.
struct recording_report final : Tsim_report {
    // The text arrives as a view, so it is copied into an owned string that stays valid for the
    // test's later comparison.
    void add_result_line(std::string_view text) override { lines.emplace_back(text); }
    // A set keeps a SID once however often it is reported, so tests compare which SIDs are
    // missing, not how many times.
    void mark_sid_missing(int sid) override { missing.insert(sid); }
    bool sid_missing(int sid) const override { return missing.count(sid) != 0; }
    Lines lines;
    std::set<int> missing;
};

// Two checked panels simulated together, with no run window: zone 5 of
// SID 1 is mapped into zone 9 of SID 2, whose group 1 SID 1 arbitrates.
// SID 1 also lists SID 7, which is not in the network.
class SimNetwork : public ::testing::Test {
protected:
    SimNetwork()
    {
        for (int sid : {1, 2}) {
            Tzk46db& doc = *docs.emplace_back(std::make_unique<Tzk46db>());
            test::make_checkable(doc);
            doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
            doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
            // Each panel lists the other in row 0, so SID 1 is the first listed SID of the second
            // document, which the mapping below relies on.
            doc.sids.set_cell_value(sid == 1 ? 2 : 1, Tzk46_sids_table::sid_number, 0);
            doc.sids.set_cell_text("1", Tzk46_sids_table::audio_segments, 0);
            for (int z = 1; z <= (sid == 1 ? 6 : 9); ++z)
                doc.zones.set_cell_text("Zone " + std::to_string(z), Tzk46zone_table::zone_name, z - 1);
        }
        docs[0]->sids.set_cell_value(7, Tzk46_sids_table::sid_number, 1);
        docs[0]->sids.set_cell_text("1", Tzk46_sids_table::audio_segments, 1);
        Tzk46db& second = *docs[1];
        // Zone rows count from 0, so row 8 is zone 9; the text 5 in the first SID's column names
        // the source zone on SID 1.
        second.zone_mapping.set_cell_text("5", mapping::first_sid_column, 8);
        second.zone_mapping.set_cell_value(1, mapping::control_group, 8);
        // Group 1 sits in row 1, without the minus one used for zone rows.
        second.group_control.set_cell_value(1, groups::arbitrating_sid, 1);
        // The tables must be complete before this loop, because links and analysis work from them
        // and each simulator is built on the analysed document.
        for (std::size_t i = 0; i < docs.size(); ++i) {
            docs[i]->update_all_links();
            EXPECT_TRUE(docs[i]->analyse(true, true, 2, nullptr));
            simulators.push_back(std::make_unique<Tzk46_simulator>(*docs[i], reports[i]));
            simulators.back()->initialise();
        }
        // Listed in the other order: the network orders its panels by SID.
        network = std::make_shared<Tsim_network>(std::vector<Tsim_network::panel>{
            {docs[1].get(), simulators[1].get()}, {docs[0].get(), simulators[0].get()}});
        for (const auto& simulator : simulators)
            simulator->join(network);
    }

    Tzk46_simulator& first() { return *simulators[0]; }
    Tzk46_simulator& second() { return *simulators[1]; }

    test::scripted_ui ui;
    // Index i means the same panel in docs, reports and simulators. Members are destroyed in
    // reverse order, so the simulators go before the reports and documents they were built with.
    std::vector<std::unique_ptr<Tzk46db>> docs;
    recording_report reports[2];
    std::vector<std::unique_ptr<Tzk46_simulator>> simulators;
    std::shared_ptr<Tsim_network> network;
};

TEST_F(SimNetwork, PanelsAreFoundBySidAndASimulatorGoneLeavesTheNetwork)
{
    EXPECT_EQ(network->documents(), (std::vector<Tzk46db*>{docs[0].get(), docs[1].get()}));
    EXPECT_EQ(second().find_network_simulator(1), &first());
    EXPECT_EQ(first().find_network_database(2), docs[1].get());
    EXPECT_EQ(first().find_network_simulator(3), nullptr);

    // The network was given plain pointers, so a destroyed simulator must drop out of it. Its
    // document leaves the list too, although docs still owns it.
    simulators[1].reset();
    EXPECT_EQ(first().find_network_simulator(2), nullptr);
    EXPECT_EQ(network->documents(), std::vector<Tzk46db*>{docs[0].get()});
}

TEST_F(SimNetwork, AHandSetAlarmReachesTheMappedZoneAndEachPanelReportsItsOwnChanges)
{
    first().toggle_item(Tsim_category::alarm_zone, 5);
    EXPECT_TRUE(first().state_vector(Tstate_vector::zone_fip_alarm)[5]);
    EXPECT_TRUE(first().state_vector(Tstate_vector::zone_alarm_latch)[5]);
    // The first panel reports before the network update, and its single expected line shows that
    // the update does not report zone 5 again.
    first().report_changes(false);
    network->update();
    EXPECT_TRUE(second().state_vector(Tstate_vector::zone_alarm)[9]);
    EXPECT_EQ(reports[0].lines, Lines{"************* Alarm on Zone  5 ON"});
    EXPECT_EQ(reports[1].lines, Lines{"************* Alarm on Zone  9 ON"});
}

TEST_F(SimNetwork, AScriptDelayMovesEveryPanelsClockInWholeSecondsAndSaysSo)
{
    // 1500 ms is not a whole number of seconds and becomes 2 on both clocks; only the panel that
    // asked for the delay writes a line.
    second().AdvanceTime(1500);
    EXPECT_EQ(first().elapsed_seconds, 2);
    EXPECT_EQ(second().elapsed_seconds, 2);
    EXPECT_EQ(reports[1].lines, Lines{"    GP timers + 2 secs"});
    EXPECT_EQ(reports[0].lines, Lines{});
}

TEST_F(SimNetwork, ACountedClockStopsBeforeItsLimitWithoutMoving)
{
    network->start_clock_count(10);
    network->advance_clock(6);
    // 6 + 5 = 11 would pass the limit of 10, so the step is refused before any clock moves and is
    // not counted.
    EXPECT_THROW(network->advance_clock(5), Tsim_clock_limit);
    EXPECT_EQ(network->counted_clock_steps(), 1);
    network->stop_clock_count();
    network->advance_clock(5);
    // 11 is 6 plus the 5 allowed after counting stopped; had the refused step moved the clocks,
    // they would read 16.
    EXPECT_EQ(first().elapsed_seconds, 11);
    EXPECT_EQ(second().elapsed_seconds, 11);
}

TEST_F(SimNetwork, ClearReportsOnlyTheListedSidsMissingFromTheNetwork)
{
    first().clear();
    second().clear();
    EXPECT_EQ(reports[0].missing, std::set<int>{7});
    EXPECT_EQ(reports[1].missing, std::set<int>{});
}

TEST_F(SimNetwork, EachBitVectorOfAPanelHasItsOwnNameAndFlagsHaveNone)
{
    using state = Tstate_vector;
    using S = Tzk46_simulator;
    struct Case {
        Tstate_vector name;
        int bits;
    };
    const Case vectors[] = {
        {state::zone_alert, S::zone_bits},        {state::zone_evac, S::zone_bits},
        {state::zone_alarm, S::zone_bits},        {state::zone_pa, S::zone_bits},
        {state::zone_music, S::zone_bits},        {state::zone_pabx, S::zone_bits},
        {state::zone_fip_alarm, S::zone_bits},    {state::zone_mcp_alarm, S::zone_bits},
        {state::zone_c_bits, S::zone_bits},       {state::zone_d_bits, S::zone_bits},
        {state::zone_zc_bits, S::zone_bits},      {state::zone_zm_bits, S::zone_bits},
        {state::u_vars, S::var_bits},             {state::v_vars, S::var_bits},
        {state::rom_output, S::rom_bits},         {state::rom_output_alert, S::rom_bits},
        {state::rom_output_evac, S::rom_bits},    {state::zone_alarm_inputs, S::zone_bits},
        {state::zone_alarm_latch, S::zone_bits},  {state::zone_pa_changed, S::zone_bits},
        {state::zone_zc_changed, S::zone_bits},   {state::zone_zm_changed, S::zone_bits},
        {state::wip_circuit, S::wip_bits},        {state::paging_input, S::paging_bits},
        {state::paging_input_seen, S::paging_bits},
    };
    // Holds the addresses of the vectors, not their contents, so two names that lead to the same
    // vector are caught even when all bits are equal.
    std::set<const vec<bool>*> seen;
    for (const Case& c : vectors) {
        SCOPED_TRACE(static_cast<int>(c.name));
        const vec<bool>& bits = std::as_const(first()).state_vector(c.name);
        // The const and non-const overloads must return the same object, or writes through one
        // would not be seen through the other.
        EXPECT_EQ(&first().state_vector(c.name), &bits);
        EXPECT_EQ(bits.size(), static_cast<std::size_t>(c.bits));
        EXPECT_TRUE(seen.insert(&bits).second) << "shares its vector with another name";
    }
    // These names have no bit vector behind them, so asking for one must throw instead of
    // returning some other vector.
    for (const Tstate_vector name : {state::none, state::any_fip_alarm, state::common_zone_evac,
                                     state::four_band_circuit_types}) {
        SCOPED_TRACE(static_cast<int>(name));
        EXPECT_THROW((void)first().state_vector(name), std::logic_error);
    }
}

}  // namespace
}  // namespace zk46
