#include "sim/script_run_session.h"

#include "sim/simulation_fixture.h"
#include "support/memory_views.h"
#include "support/panel_site.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using Lines = std::vector<std::string>;
using mapping = Tzk46_zone_mapping_table;
using groups = Tzk46_group_control_table;
using state = Tstate_vector;

class ScriptRunSession : public test::simulation_fixture {};

// A run window that records where it was put, whether it shows, and how
// often it was told to show its session again.
struct recording_run_view final : Tscript_run_view {
    Tscript_run_screen screen() const override { return screen_given; }
    void show_at(Tsim_window_place place) override
    {
        placed = place;
        visible = true;
    }
    void hide_window() override { visible = false; }
    void refresh() override { ++refreshes; }
    Tscript_run_screen screen_given;
    Tsim_window_place placed{-1, -1};
    bool visible = false;
    int refreshes = 0;
};

TEST_F(ScriptRunSession, StartPlacesEachWindowBySidAndCloseHidesThemAll)
{
    // Two windows fit side by side on the monitor (its right and bottom edges
    // not included), the third starts a row.
    std::vector<recording_run_view*> views;
    for (int sid : {3, 1, 2}) {
        auto view = std::make_unique<recording_run_view>();
        view->screen_given = {.width = 500, .height = 400, .monitor_width = 1001, .monitor_height = 801,
                              .caption_height = 20};
        views.push_back(view.get());
        session(add_panel(sid)).set_view(std::move(view));
    }
    ASSERT_TRUE(session(*docs[0]).start_simulation());
    // Window order is SID order: 1, 2, then 3.
    EXPECT_EQ(views[1]->placed.left, 0);
    EXPECT_EQ(views[1]->placed.top, 0);
    EXPECT_EQ(views[2]->placed.left, 500);
    EXPECT_EQ(views[2]->placed.top, 0);
    EXPECT_EQ(views[0]->placed.left, 0);
    EXPECT_EQ(views[0]->placed.top, 400);
    for (const recording_run_view* view : views) {
        EXPECT_TRUE(view->visible);
        EXPECT_GT(view->refreshes, 0);
    }

    // A step of one window shows in every window of the network.
    std::vector<int> before;
    for (const recording_run_view* view : views)
        before.push_back(view->refreshes);
    session(*docs[1]).one_sec();
    session(*docs[1]).refresh_views();
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->refreshes, before[i] + 1) << i;

    session(*docs[2]).close_simulators();
    for (const recording_run_view* view : views)
        EXPECT_FALSE(view->visible);
}

TEST_F(ScriptRunSession, ResultCountersLetAWindowAppendOnlyWhatIsNew)
{
    Tscript_run_session& run = session(add_panel(1));
    const auto added = run.result_lines_added();
    const auto emptied = run.results_emptied();
    run.add_result_line("one");
    run.result_printf("%d", 2);
    EXPECT_EQ(run.result_lines_added(), added + 2);
    EXPECT_EQ(run.results_emptied(), emptied);
    run.clear_results();
    EXPECT_EQ(run.results_emptied(), emptied + 1);
    EXPECT_TRUE(run.result_lines().empty());
}

TEST_F(ScriptRunSession, StartChecksInitialisesAndShowsEveryPanelWithItsInitScriptRun)
{
    Tzk46db& doc = add_panel(1, 3);
    set_scripts(doc, "Var(1) = 42", "", "", "");
    doc.simulate();
    EXPECT_TRUE(session(doc).shown());
    EXPECT_TRUE(simulator(doc).started);
    EXPECT_EQ(simulator(doc).zone_count, 3);
    EXPECT_EQ(simulator(doc).get_scheduler().Environment().numberedVariables[0], 42);
    EXPECT_EQ(lines(doc), Lines{"DB : Panel 1. SID=1"});
    EXPECT_EQ(session(doc).caption(), "ZK46 Script Test Panel 1");
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(ScriptRunSession, ALogicBlocksFrameLinesAreCommentsOfTheScript)
{
    Tzk46db& doc = add_panel(1);
    const std::string_view block = "***** Logic block Count {n}=4\n"
                                   "**DO NOT EDIT DIRECTLY. (Edit Logic Block instead).\n"
                                   "Var(1) = 4 * 2\n"
                                   "***** End of Logic block *********\n";
    set_scripts(doc, block, block, "", "");
    doc.simulate();
    EXPECT_EQ(errors(), Lines{});
    ASSERT_TRUE(simulator(doc).started);
    EXPECT_EQ(simulator(doc).get_scheduler().Environment().numberedVariables[0], 8);
}

TEST(PanelSimulation, WithoutAnInstalledMakerADocumentHasNoSimulation)
{
    test::scripted_ui ui;
    Tzk46db doc;
    EXPECT_EQ(doc.get_simulation(), nullptr);
    doc.simulate();
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "Sorry, this panel type does not have simulation (yet)");
    doc.set_modified(true);
    EXPECT_EQ(ui.messages.size(), 1U);
}

TEST_F(ScriptRunSession, StartStopsAtAPanelThatFailsItsCheck)
{
    Tzk46db& doc = add_panel(1);
    set_scripts(doc, "", "IF", "", "");
    EXPECT_FALSE(session(doc).start_simulation());
    EXPECT_FALSE(session(doc).shown());
    EXPECT_FALSE(simulator(doc).started);
    EXPECT_EQ(lines(doc), Lines{});
}

TEST_F(ScriptRunSession, TheNetworkIsTheOpenPanelDocumentsSortedBySidThenByWindow)
{
    Tzk46db& third = add_panel(3);
    Tzk46db& first = add_panel(1);
    Tzk46db& third_again = add_panel(3);
    session(third).build_network_list();
    EXPECT_EQ(session(third).network_list(), (std::vector<Tzk46db*>{&first, &third, &third_again}));
    // The first document of a SID answers for it.
    EXPECT_EQ(simulator(third).find_network_database(3), &third);
    forget_open_document(&first);
    session(third).build_network_list();
    EXPECT_EQ(session(third).network_list(), (std::vector<Tzk46db*>{&third, &third_again}));
    add_open_document(first);
}

TEST_F(ScriptRunSession, EachReportCategoryPrintsItsLabelWithTheItemsThatChanged)
{
    Tzk46db& doc = add_panel(1, 20);
    ASSERT_TRUE(session(doc).start_simulation());
    Tzk46_simulator& sim = simulator(doc);
    struct Case {
        Tstate_vector vector;
        std::vector<int> on;
        Lines printed;
    };
    const Case cases[] = {
        {state::wip_circuit, {23}, {"WIP Circuit 2.3 ON", "WIP Circuit 2.3 OFF"}},
        {state::zone_alarm, {4}, {"************* Alarm on Zone  4 ON", "************* Alarm on Zone  4 OFF"}},
        {state::paging_input, {33, 34}, {"Paging Console Inputs 2.1, 2.2 ON", "Paging Console Inputs 2.1, 2.2 OFF"}},
        {state::zone_alert, {1, 3, 4, 5}, {"Alert Zones 1, 3-5 ON", "Alert Zones 1, 3-5 OFF"}},
        {state::zone_evac, {2}, {"Evac  Zone 2 ON", "Evac  Zone 2 OFF"}},
        {state::zone_pa, {7}, {"PA    Zone 7 ON", "PA    Zone 7 OFF"}},
        {state::zone_music, {8, 9}, {"Music Zones 8, 9 ON", "Music Zones 8, 9 OFF"}},
        {state::zone_pabx, {10}, {"PABX  Zone 10 ON", "PABX  Zone 10 OFF"}},
        {state::rom_output, {17}, {"ROM Output 2.1 ON", "ROM Output 2.1 OFF"}},
        {state::rom_output_alert, {1, 2, 3}, {"ROM Output Alerts 1.1-1.3 ON", "ROM Output Alerts 1.1-1.3 OFF"}},
        {state::rom_output_evac, {16}, {"ROM Output Evac 1.16 ON", "ROM Output Evac 1.16 OFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed.front());
        vec<bool>& state = sim.state_vector(c.vector);
        std::size_t from = line_count(doc);
        for (const int i : c.on)
            state[i] = true;
        sim.report_changes(false);
        for (const int i : c.on)
            state[i] = false;
        sim.report_changes(false);
        sim.report_changes(false);
        EXPECT_EQ(lines(doc, from), c.printed);
    }
}

TEST_F(ScriptRunSession, ReportsPrintInCategoryOrderAndTheCascadeFlagAsOnOrOff)
{
    Tzk46db& doc = add_panel(1, 4);
    ASSERT_TRUE(session(doc).start_simulation());
    Tzk46_simulator& sim = simulator(doc);
    const std::size_t from = line_count(doc);
    sim.state_vector(state::rom_output)[1] = true;
    sim.state_vector(state::zone_alert)[2] = true;
    sim.state_vector(state::wip_circuit)[1] = true;
    sim.get_scheduler().SetCascadeCleared(true);
    sim.report_changes(false);
    sim.get_scheduler().SetCascadeCleared(false);
    sim.report_changes(false);
    EXPECT_EQ(lines(doc, from), (Lines{"WIP Circuit 1.1 ON", "    Clear Cascade ON", "Alert Zone 2 ON",
                                       "ROM Output 1.1 ON", "    Clear Cascade OFF"}));

    // A reset forgets what was reported and clears the reported vectors.
    sim.report_changes(true);
    EXPECT_FALSE(sim.state_vector(state::zone_alert)[2]);
    sim.state_vector(state::zone_alert)[2] = true;
    const std::size_t after_reset = line_count(doc);
    sim.report_changes(false);
    EXPECT_EQ(lines(doc, after_reset), Lines{"Alert Zone 2 ON"});
}

// Zone 1 lists WIP input 1.3 among its MCPs and zone 2 input 1.4 among its FIPs.
class InputsAndAlarms : public ScriptRunSession {
protected:
    InputsAndAlarms() : doc(add_panel(1, 2))
    {
        test::panel_site(doc)
            .wip_module(1)
            .wip_input(1, 3, "MCP")
            .wip_input(1, 4, "FIP")
            .wip_input(1, 20, "Master WIP")
            .zone(1, {.mcps = "1.3"})
            .zone(2, {.fips = "1.4"})
            .link();
        EXPECT_TRUE(session(doc).start_simulation());
        EXPECT_EQ(errors(), Lines{});
    }
    Tzk46db& doc;
};

TEST_F(InputsAndAlarms, AnMcpInputLatchesItsZoneUntilTheZoneIsUnticked)
{
    Tscript_run_session& run = session(doc);
    Tzk46_simulator& sim = simulator(doc);
    run.select_list_category(1);
    std::size_t from = line_count(doc);
    run.toggle_item(3);
    EXPECT_TRUE(sim.state_vector(state::zone_alarm)[1]);
    EXPECT_TRUE(sim.state_vector(state::zone_mcp_alarm)[1]);
    EXPECT_TRUE(sim.any_mcp_alarm);
    EXPECT_FALSE(sim.any_fip_alarm);
    EXPECT_TRUE(sim.common_zone_alarm);
    EXPECT_EQ(lines(doc, from), (Lines{"WIP Circuit 1.3 ON", "************* Alarm on Zone  1 ON"}));

    // The input goes; the alarm stays latched.
    from = line_count(doc);
    run.toggle_item(3);
    EXPECT_TRUE(sim.state_vector(state::zone_alarm)[1]);
    EXPECT_FALSE(sim.any_mcp_alarm);
    EXPECT_EQ(lines(doc, from), Lines{"WIP Circuit 1.3 OFF"});

    // Unticked in the alarm list, the zone leaves alarm.
    run.select_list_category(0);
    from = line_count(doc);
    run.toggle_item(1);
    EXPECT_FALSE(sim.state_vector(state::zone_alarm)[1]);
    EXPECT_FALSE(sim.state_vector(state::zone_alarm_latch)[1]);
    EXPECT_EQ(lines(doc, from), Lines{"************* Alarm on Zone  1 OFF"});
}

TEST_F(InputsAndAlarms, AFipInputAndAHandSetAlarmBothCountAsFipAlarms)
{
    Tscript_run_session& run = session(doc);
    Tzk46_simulator& sim = simulator(doc);
    run.select_list_category(1);
    run.toggle_item(4);
    EXPECT_TRUE(sim.state_vector(state::zone_fip_alarm)[2]);
    EXPECT_TRUE(sim.any_fip_alarm);
    run.toggle_item(4);
    EXPECT_TRUE(sim.state_vector(state::zone_alarm)[2]);
    run.select_list_category(0);
    run.toggle_item(2);
    run.toggle_item(1);
    EXPECT_TRUE(sim.state_vector(state::zone_alarm_inputs)[1]);
    EXPECT_TRUE(sim.state_vector(state::zone_fip_alarm)[1]);
    EXPECT_TRUE(sim.any_fip_alarm);
    EXPECT_FALSE(sim.state_vector(state::zone_alarm)[2]);
}

TEST_F(InputsAndAlarms, ListsShowConfiguredInputsAndNumberTheirItems)
{
    Tscript_run_session& run = session(doc);
    run.select_list_category(1);
    ASSERT_EQ(run.list_items(), (std::vector<int>{3, 4}));
    EXPECT_EQ(run.list_item_label(0), "1.3");
    EXPECT_EQ(run.list_item_label(1), "1.4");
    run.toggle_item(4);
    EXPECT_FALSE(run.list_item_checked(0));
    EXPECT_TRUE(run.list_item_checked(1));

    run.select_list_category(6);
    ASSERT_EQ(run.list_items().size(), 1018U);
    EXPECT_EQ(run.list_items().front(), 1);
    EXPECT_EQ(run.list_items().back(), 1018);
    EXPECT_EQ(run.list_item_label(1017), "1018");

    run.select_list_category(3);
    EXPECT_EQ(run.list_items(), (std::vector<int>{1, 2}));
    // An index outside the box keeps the category shown.
    run.select_list_category(8);
    EXPECT_EQ(run.list_category_index(), 3);
    EXPECT_EQ(&simulator(doc).state_vector(simulator(doc).shown_state),
              &simulator(doc).state_vector(state::zone_alert));
}

TEST_F(ScriptRunSession, PointTablesTakeWipInputsOnlyAndTheLaterZoneOfAnInput)
{
    Tzk46db& doc = add_panel(1, 3);
    // As a file may hold them: items the zone check refuses are no inputs.
    doc.zones.cell(Tzk46zone_table::fips, 0).text = "17.1, 1.21, 0.5, H1.1, S2.2, 1.4, 16.20";
    doc.zones.cell(Tzk46zone_table::fips, 2).text = "1.4";
    doc.zones.cell(Tzk46zone_table::mcps, 1).text = "2.1, 99";
    Tzk46_simulator& sim = simulator(doc);
    sim.initialise();
    std::vector<int> fips;
    std::vector<int> mcps;
    for (int i = 0; i < Tzk46_simulator::wip_bits; ++i) {
        if (sim.fip_input_zones()[i] != 0)
            fips.push_back(i * 1000 + sim.fip_input_zones()[i]);
        if (sim.mcp_input_zones()[i] != 0)
            mcps.push_back(i * 1000 + sim.mcp_input_zones()[i]);
    }
    EXPECT_EQ(fips, (std::vector<int>{4'003, 320'001}));
    EXPECT_EQ(mcps, (std::vector<int>{21'002}));
}

TEST_F(ScriptRunSession, PagingConsoleInputsListedAreThoseTheSystemGivesTheConsoles)
{
    Tzk46db& doc = add_panel(1);
    doc.sys.set_cell_text("2, 1", Tzk46sys_table::paging_console_inputs, 0);
    ASSERT_TRUE(session(doc).start_simulation());
    session(doc).select_list_category(2);
    EXPECT_EQ(session(doc).list_items(), (std::vector<int>{1, 2, 33}));
    EXPECT_EQ(session(doc).list_item_label(2), "2.1");
}

TEST_F(ScriptRunSession, HandSetAlertAndEvacNeedArbitrationHereAndExcludeEachOther)
{
    Tzk46db& doc = add_panel(1, 2);
    // Zone 2 in group 1, which another panel arbitrates.
    doc.zone_mapping.set_cell_value(1, mapping::control_group, 1);
    doc.group_control.set_cell_value(0, groups::arbitrated_here, 1);
    ASSERT_TRUE(session(doc).start_simulation());
    Tscript_run_session& run = session(doc);
    Tzk46_simulator& sim = simulator(doc);
    ASSERT_TRUE(sim.zone_arbitration_here(1));
    ASSERT_FALSE(sim.zone_arbitration_here(2));

    run.select_list_category(3);
    std::size_t from = line_count(doc);
    run.toggle_item(2);
    EXPECT_FALSE(sim.state_vector(state::zone_alert)[2]);
    run.toggle_item(1);
    EXPECT_TRUE(sim.state_vector(state::zone_alert)[1]);
    EXPECT_EQ(lines(doc, from), Lines{"Alert Zone 1 ON"});

    run.select_list_category(4);
    from = line_count(doc);
    run.toggle_item(1);
    EXPECT_FALSE(sim.state_vector(state::zone_alert)[1]);
    EXPECT_TRUE(sim.state_vector(state::zone_evac)[1]);
    EXPECT_EQ(lines(doc, from), (Lines{"Alert Zone 1 OFF", "Evac  Zone 1 ON"}));

    // Scripts are held to the same rule.
    EXPECT_EQ(run.run_script_line("A2 = 1").label, "Done");
    EXPECT_FALSE(sim.state_vector(state::zone_alert)[2]);
}

TEST_F(ScriptRunSession, ControlGroupsOutsideTheTableAreInAutoAndNotArbitratedHere)
{
    Tzk46db& doc = add_panel(1);
    Tzk46_simulator& sim = simulator(doc);
    sim.auto_mode = false;
    for (const int group : {-1, 128, 32767}) {
        SCOPED_TRACE(group);
        EXPECT_TRUE(sim.group_in_auto(group));
        EXPECT_FALSE(sim.group_arbitration_here(group));
        EXPECT_FALSE(sim.group_arbitrated_by(1, group));
    }
}

TEST_F(ScriptRunSession, WithAutoOffAGroupFollowingTheManualButtonHoldsItsZonesAndVVariablesClear)
{
    Tzk46db& doc = add_panel(1, 6);
    doc.group_control.set_cell_value(0, groups::follow_manual, 0);
    doc.zone_mapping.set_cell_value(1, mapping::control_group, 5);
    doc.group_control.set_cell_value(1, groups::arbitrated_here, 1);
    doc.group_control.set_cell_value(1, groups::follow_manual, 1);
    ASSERT_TRUE(session(doc).start_simulation());
    Tzk46_simulator& sim = simulator(doc);
    EXPECT_TRUE(sim.ZoneMayProceed(6));
    session(doc).set_auto(false);
    EXPECT_FALSE(sim.ZoneMayProceed(6));
    EXPECT_TRUE(sim.ZoneMayProceed(1));
    EXPECT_FALSE(sim.zone_in_auto(6));
    sim.state_vector(state::v_vars)[5] = true;
    sim.state_vector(state::u_vars)[5] = true;
    sim.run_pass();
    EXPECT_FALSE(sim.state_vector(state::v_vars)[5]);
    EXPECT_TRUE(sim.state_vector(state::u_vars)[5]);
}

TEST_F(ScriptRunSession, TimeStepsMoveEveryPanelsClockAndPrintTheirLine)
{
    Tzk46db& first = add_panel(1);
    Tzk46db& second = add_panel(2);
    ASSERT_TRUE(session(first).start_simulation());
    const std::size_t from = line_count(first);
    session(first).one_sec();
    session(first).ten_secs();
    EXPECT_EQ(lines(first, from), (Lines{"    GP timers + 1 sec", "    GP timers + 10 secs"}));
    EXPECT_EQ(simulator(first).elapsed_seconds, 11);
    EXPECT_EQ(simulator(second).elapsed_seconds, 11);
    EXPECT_EQ(simulator(second).GetTimeMs(), 11'000U);

    // The scheduler's advance rounds up to whole seconds, so a short wait
    // still moves the clock.
    simulator(first).AdvanceTime(2500);
    simulator(first).AdvanceTime(1);
    EXPECT_EQ(simulator(second).elapsed_seconds, 15);
    EXPECT_EQ(lines(first, from + 2), (Lines{"    GP timers + 3 secs", "    GP timers + 1 secs"}));

    // Clear keeps the clock.
    session(first).clear();
    EXPECT_EQ(simulator(first).elapsed_seconds, 15);
}

// A phasing script that loads each stage of the matrix, then waits 10 s
// until its third stage.
constexpr std::string_view starting_main = "IF $AlarmZone > 0\n  StartPhasingOnZone($AlarmZone)\nENDIF\n";
constexpr std::string_view staged_phasing =
    "LoadPhasingData\nUpdateAlertEvac\nIF $Stage < 3\n  WAIT Elapsed 10\nENDIF\n";

TEST_F(ScriptRunSession, NextCascadeRunsAPhasingScriptStageByStageToItsEnd)
{
    Tzk46db& doc = add_panel(1, 4);
    set_scripts(doc, "", starting_main, "", staged_phasing);
    // An alarm on zone 1: zone 2 to alert at stage 1 and evac at stage 2,
    // zones 3 and 4 to alert at stage 2.
    doc.phasing_matrix.set_alert_stage(1, 2, 1);
    doc.phasing_matrix.set_evac_stage(1, 2, 2);
    doc.phasing_matrix.set_alert_stage(1, 3, 2);
    doc.phasing_matrix.set_alert_stage(1, 4, 2);
    Tscript_run_session& run = session(doc);
    ASSERT_TRUE(run.start_simulation());
    run.select_list_category(0);
    std::size_t from = line_count(doc);
    run.toggle_item(1);
    EXPECT_EQ(lines(doc, from), (Lines{"************* Alarm on Zone  1 ON", "Alert Zone 2 ON"}));

    from = line_count(doc);
    run.advance_one_stage();
    EXPECT_EQ(lines(doc, from), (Lines{"    GP timers + 10 secs", "    ********** Advance one stage ************",
                                       "Alert Zones 3, 4 ON", "Alert Zone 2 OFF", "Evac  Zone 2 ON"}));
    EXPECT_EQ(simulator(doc).elapsed_seconds, 10);

    from = line_count(doc);
    run.advance_one_stage();
    EXPECT_EQ(lines(doc, from), (Lines{"    GP timers + 10 secs", "    ********** Advance one stage ************"}));

    // Nothing waits any more: a press runs the network and moves no clock.
    from = line_count(doc);
    run.advance_one_stage();
    EXPECT_EQ(lines(doc, from), Lines{"    ********** Advance one stage ************"});
    EXPECT_EQ(simulator(doc).elapsed_seconds, 20);
    EXPECT_EQ(errors(), Lines{});
}

TEST_F(ScriptRunSession, ACascadeThatCanNeverFinishStopsWithItsLine)
{
    struct Case {
        std::string_view name;
        std::string_view phasing;
        std::string stop_line;
        int elapsed;
    };
    const Case cases[] = {
        {"a wait the clock cannot end", "WAIT A2", "    Next Cascade stopped: the waiting phasing cannot move on", 0},
        {"waits that pass a simulated day", "FOR $i 1 TO 30000\n  WAIT Elapsed 30000\n  WAIT Elapsed 30000\nNEXT\n",
         "    Next Cascade stopped: no stage within 24 simulated hours", 60000},
        {"a stage that outlasts the scheduler's steps", "FOR $i 1 TO 30000\n  WAIT Elapsed 1\n  WAIT Elapsed 1\nNEXT\n",
         "    Next Cascade stopped: no stage within 1000 clock steps", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db& doc = add_panel(static_cast<int>(docs.size()) + 1, 2);
        set_scripts(doc, "", starting_main, "", c.phasing);
        Tscript_run_session& run = session(doc);
        ASSERT_TRUE(run.start_simulation());
        run.toggle_item(1);
        const int clock = simulator(doc).elapsed_seconds;
        const std::size_t from = line_count(doc);
        run.advance_one_stage();
        const Lines printed = lines(doc, from);
        ASSERT_GE(printed.size(), 2U);
        EXPECT_EQ(printed[printed.size() - 2], c.stop_line);
        EXPECT_EQ(printed.back(), "    ********** Advance one stage ************");
        EXPECT_EQ(simulator(doc).elapsed_seconds - clock, c.elapsed);
        forget_open_document(&doc);
    }
}

TEST_F(ScriptRunSession, ClearResetsInputsAndOutputsRunsInitAgainAndNamesMissingSids)
{
    Tzk46db& doc = add_panel(1, 3);
    doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
    doc.sids.set_cell_value(7, Tzk46_sids_table::sid_number, 0);
    doc.sids.set_cell_text("1", Tzk46_sids_table::audio_segments, 0);
    set_scripts(doc, "Var(2) = Var(2) + 1", "", "", "");
    Tscript_run_session& run = session(doc);
    ASSERT_TRUE(run.start_simulation()) << testing::PrintToString(errors());
    EXPECT_EQ(lines(doc), (Lines{"DB : Panel 1. SID=1", "SID 7 Missing from simulation"}));
    Tzk46_simulator& sim = simulator(doc);
    EXPECT_TRUE(run.sid_fault[7]);

    run.toggle_item(2);
    run.select_list_category(3);
    run.toggle_item(3);
    sim.state_vector(state::u_vars)[9] = true;
    sim.state_vector(state::zone_c_bits)[1] = true;
    run.one_sec();
    ASSERT_TRUE(sim.state_vector(state::zone_alarm)[2]);

    run.clear();
    EXPECT_EQ(lines(doc), (Lines{"DB : Panel 1. SID=1", "SID 7 Missing from simulation"}));
    EXPECT_FALSE(sim.state_vector(state::zone_alarm)[2]);
    EXPECT_FALSE(sim.state_vector(state::zone_alarm_latch)[2]);
    EXPECT_FALSE(sim.state_vector(state::zone_alert)[3]);
    EXPECT_FALSE(sim.state_vector(state::u_vars)[9]);
    EXPECT_TRUE(sim.state_vector(state::zone_c_bits)[1]);
    EXPECT_EQ(sim.elapsed_seconds, 1);
    EXPECT_EQ(run.list_category_index(), 0);
    // Init ran at the start's Clear and again now, on fresh variables.
    EXPECT_EQ(sim.get_scheduler().Environment().numberedVariables[1], 1);
}

// Zone 5 of SID 1 is mapped into zone 9 of SID 2, whose group 1 SID 1
// arbitrates.
class TwoPanels : public ScriptRunSession {
protected:
    TwoPanels() : first(add_panel(1, 6)), second(add_panel(2, 9))
    {
        for (Tzk46db* doc : {&first, &second}) {
            doc->net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
            doc->sids.set_cell_value(doc == &first ? 2 : 1, Tzk46_sids_table::sid_number, 0);
            doc->sids.set_cell_text("1", Tzk46_sids_table::audio_segments, 0);
        }
        second.zone_mapping.set_cell_text("5", mapping::first_sid_column, 8);
        second.zone_mapping.set_cell_value(1, mapping::control_group, 8);
        second.group_control.set_cell_value(1, groups::arbitrating_sid, 1);
        second.update_all_links();
    }
    Tzk46db& first;
    Tzk46db& second;
};

TEST_F(TwoPanels, AnAlarmOnOnePanelReachesTheMappedZoneOfTheOther)
{
    ASSERT_TRUE(session(first).start_simulation()) << testing::PrintToString(errors());
    EXPECT_EQ(session(first).network_list(), (std::vector<Tzk46db*>{&first, &second}));
    EXPECT_EQ(lines(second), Lines{"DB : Panel 2. SID=2"});
    const std::size_t from = line_count(second);
    session(first).toggle_item(5);
    EXPECT_TRUE(simulator(second).state_vector(state::zone_alarm)[9]);
    EXPECT_EQ(lines(second, from), Lines{"************* Alarm on Zone  9 ON"});
    EXPECT_EQ(simulator(second).find_network_database(1), &first);
    EXPECT_EQ(simulator(second).find_network_database(3), nullptr);
}

TEST_F(TwoPanels, TheArbitratingPanelsAlertAndEvacAreFollowedInAuto)
{
    ASSERT_TRUE(session(first).start_simulation());
    Tscript_run_session& run = session(first);
    run.select_list_category(3);
    run.toggle_item(5);
    EXPECT_TRUE(simulator(second).state_vector(state::zone_alert)[9]);

    session(second).set_auto(false);
    run.select_list_category(4);
    run.toggle_item(5);
    EXPECT_TRUE(simulator(first).state_vector(state::zone_evac)[5]);
    EXPECT_TRUE(simulator(second).state_vector(state::zone_alert)[9]);
    EXPECT_FALSE(simulator(second).state_vector(state::zone_evac)[9]);
}

TEST_F(TwoPanels, PaChangedByAScriptIsCopiedToTheMappedZoneOnce)
{
    ASSERT_TRUE(session(first).start_simulation());
    Tzk46_simulator& remote = simulator(first);
    remote.state_vector(state::zone_pa)[5] = true;
    remote.state_vector(state::zone_pa_changed)[5] = true;
    session(first).update_network();
    EXPECT_TRUE(simulator(second).state_vector(state::zone_pa)[9]);
    EXPECT_FALSE(remote.state_vector(state::zone_pa_changed)[5]);
    // Unmarked, the remote bit is not followed.
    remote.state_vector(state::zone_pa)[5] = false;
    session(first).update_network();
    EXPECT_TRUE(simulator(second).state_vector(state::zone_pa)[9]);
}

TEST_F(ScriptRunSession, TypedLinesGiveTheirLabelColourAndNetworkUpdate)
{
    Tzk46db& doc = add_panel(1, 2);
    Tscript_run_session& run = session(doc);
    ASSERT_TRUE(run.start_simulation());
    struct Case {
        std::string_view line;
        std::string label;
        Tline_colour colour;
        bool updated;
    };
    const Case cases[] = {
        {"?1+2", "-> 3", Tline_colour::green, false},
        {"?32767+1", "-> -32768", Tline_colour::green, false},
        {"A1 = 1", "Done", Tline_colour::green, true},
        {"?A1", "-> 1", Tline_colour::green, false},
        {"IF", "Error: Unexpected end of line", Tline_colour::red, false},
        {"?Var(2000)", "Error: Out of range access", Tline_colour::red, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t from = line_count(doc);
        const Tscript_line_result result = run.run_script_line(c.line);
        EXPECT_EQ(result.label, c.label);
        EXPECT_EQ(result.colour, c.colour);
        EXPECT_EQ(result.network_updated, c.updated);
        EXPECT_EQ(run.script_line_result().label, result.label);
        if (c.line == "A1 = 1") {
            EXPECT_EQ(lines(doc, from), Lines{"Alert Zone 1 ON"});
        }
    }
    run.script_line_key();
    EXPECT_EQ(run.script_line_result().colour, Tline_colour::black);
}

TEST_F(ScriptRunSession, ARunTimeErrorStopsTheUpdateAndShowsTheFailingLine)
{
    Tzk46db& doc = add_panel(1, 2);
    test::memory_window window;
    doc.window = &window;
    set_scripts(doc, "", "Var(1) = 1\n$x = 2000\nVar($x) = 1\n", "", "");
    Tscript_run_session& run = session(doc);
    ASSERT_TRUE(run.start_simulation()) << testing::PrintToString(errors());
    // The start's Clear ran the network once: one pass failed, and no
    // further sweep ran into the same error.
    EXPECT_EQ(errors(), Lines{"Runtime Script Error\n\nOut of range access\n\nVar(2000) = 1"});
    ASSERT_EQ(window.shown.size(), 1U);
    EXPECT_EQ(window.shown[0].table, &doc.main_script);
    EXPECT_EQ(window.shown[0].selection_start, 21);
    EXPECT_EQ(window.shown[0].selection_length, 11);
    run.one_sec();
    EXPECT_EQ(errors().size(), 2U);
    doc.window = nullptr;
}

TEST_F(ScriptRunSession, ResultsKeepTheLastHundredThousandLines)
{
    Tzk46db& doc = add_panel(1);
    Tscript_run_session& run = session(doc);
    for (int i = 0; i < 100'005; ++i)
        run.add_result_line(std::to_string(i));
    ASSERT_EQ(run.result_lines().size(), Tscript_run_session::max_result_lines);
    EXPECT_EQ(run.result_lines().front(), "5");
    EXPECT_EQ(run.result_lines().back(), "100004");
}

TEST_F(ScriptRunSession, AChangeWhileShownClosesTheNetworksSimulation)
{
    Tzk46db& first = add_panel(1);
    Tzk46db& second = add_panel(2);
    ASSERT_TRUE(session(first).start_simulation());
    ASSERT_TRUE(session(second).shown());
    first.set_modified(true);
    EXPECT_EQ(errors(), Lines{"The simulator must close for modifications made after it is opened."});
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_FALSE(ui.messages[0].waits) << "no box takes the keys typed after the change";
    EXPECT_EQ(ui.messages[0].icon, icon_error);
    EXPECT_FALSE(session(first).shown());
    EXPECT_FALSE(session(second).shown());
    // Hidden, a change says nothing.
    first.set_modified(true);
    EXPECT_EQ(errors().size(), 1U);
}

TEST_F(ScriptRunSession, ADocumentClosedSinceTheLastStepLeavesTheNetwork)
{
    Tzk46db& first = add_panel(1);
    add_panel(2);
    ASSERT_TRUE(session(first).start_simulation());
    forget_open_document(docs.back().get());
    docs.pop_back();
    first.set_modified(true);
    EXPECT_FALSE(session(first).shown());
    session(first).one_sec();
    EXPECT_EQ(session(first).network_list(), std::vector<Tzk46db*>{&first});
    EXPECT_EQ(simulator(first).elapsed_seconds, 1);
}

TEST_F(ScriptRunSession, APanelOpenedAfterTheStartIsStartedAtTheNextActivation)
{
    Tzk46db& first = add_panel(1);
    ASSERT_TRUE(session(first).start_simulation());
    Tzk46db& second = add_panel(2, 3);
    ASSERT_TRUE(session(first).activate());
    EXPECT_EQ(session(first).network_list(), (std::vector<Tzk46db*>{&first, &second}));
    EXPECT_TRUE(simulator(second).started);
    EXPECT_EQ(simulator(second).zone_count, 3);
}

TEST_F(ScriptRunSession, ThePhasingRowReachesTheEngineAsStageWords)
{
    Tzk46db& doc = add_panel(1, 3);
    doc.phasing_matrix.set_alert_stage(2, 3, 7);
    doc.phasing_matrix.set_evac_stage(2, 3, 0x1234);
    Tzk46_simulator& sim = simulator(doc);
    const script::PhasingRow row = sim.GetPhasingData(2);
    ASSERT_EQ(row.size(), 600U);
    EXPECT_EQ(row.begin()[2], 0x1234'0007U);
    EXPECT_EQ(row.begin()[0], 0U);
    EXPECT_THROW((void)sim.GetPhasingData(0), RangeErrorException);
    EXPECT_THROW((void)sim.GetPhasingData(601), RangeErrorException);
}

TEST_F(ScriptRunSession, ZoneStatesOtherThanAlertEvacAndAlarmAreProgrammingErrors)
{
    Tzk46db& doc = add_panel(1, 2);
    Tzk46_simulator& sim = simulator(doc);
    const auto other = static_cast<script::ZoneStateKind>(3);
    EXPECT_THROW((void)sim.GetZoneState(1, other), std::logic_error);
    EXPECT_THROW(sim.SetZoneState(1, script::ZoneStateKind::Alarm, true), std::logic_error);
    sim.SetZoneState(1, other, true);
    sim.SetZoneState(1, script::ZoneStateKind::Evac, true);
    EXPECT_TRUE(sim.GetZoneState(1, script::ZoneStateKind::Evac));
    EXPECT_FALSE(sim.GetZoneState(1, script::ZoneStateKind::Alarm));
}

TEST(ScriptWindowTiling, WindowsGoLeftToRightThenANewRowThenCascade)
{
    struct Case {
        std::string_view name;
        int count;
        int monitor_width;
        int monitor_height;
        std::vector<Tsim_window_place> places;
    };
    // Windows of 500 × 400 and a caption of 20.
    const Case cases[] = {
        {"three side by side", 3, 1600, 1000, {{0, 0}, {500, 0}, {1000, 0}}},
        {"the fourth starts a row", 4, 1600, 1000, {{0, 0}, {500, 0}, {1000, 0}, {0, 400}}},
        {"no room for a row: the rest cascade", 5, 1600, 700,
         {{0, 0}, {500, 0}, {1000, 0}, {1020, 20}, {1040, 40}}},
        {"a window exactly at the edge does not fit", 2, 1000, 1000, {{0, 0}, {0, 400}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Tsim_window_place> places =
            tile_script_windows(c.count, 500, 400, 0, 0, c.monitor_width, c.monitor_height, 20);
        ASSERT_EQ(places.size(), c.places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].left, c.places[i].left) << i;
            EXPECT_EQ(places[i].top, c.places[i].top) << i;
        }
    }
}

}  // namespace
}  // namespace zk46
