/*
 * Runs scripts against a recording panel and checks the token operations that set zone states. In
 * a phasing script, assignments to A and E and LoadPhasingData only mark zones, and
 * UpdateAlertEvac then sends the marks to the panel. ZonesTogether works without marks: it
 * compares a range of zones with the state its group had after the last run. The rig keeps panel
 * states and groups between the runs of a test, so the order of runs matters.
 */
#include "script/script_machine.h"

#include "script/script_context.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "support/recording_panel.h"
#include "support/script_compile.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

using test::script_error_of;
using Calls = std::vector<std::string>;
using Zones = std::vector<std::int32_t>;

class MachineTokenOperationsTest : public ::testing::Test {
protected:
    // The scheduler sets these two LOCALs before each stage; here the script does.
    static std::string Stage(int phasingZone, int stage)
    {
        // Ends with a line break so that the operation under test can be appended. It has to come
        // first in the script, because the phasing operations read both values when they run.
        return "$PhasingZone = " + std::to_string(phasingZone) + "\n$Stage = " + std::to_string(stage) + "\n";
    }

    void RunPhasing(const std::string& text)
    {
        // Empties the log only, so Changes() reports this run alone while the zone states of
        // earlier runs remain.
        rig.panel.clear_log();
        rig.run_text(text, ScriptContext::Phasing);
    }

    Calls Changes() const { return rig.panel.calls({"SetZoneState"}); }

    test::script_rig rig;
};

TEST_F(MachineTokenOperationsTest, OutsidePhasingZonesChangeAtOnce)
{
    rig.run_text("A5 = 1");
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), Zones{5});
    // An assignment that goes straight to the panel leaves no mark behind; the mark list isn't
    // even given a size.
    EXPECT_TRUE(rig.machine.AlertStageZones().empty());
}

TEST_F(MachineTokenOperationsTest, PhasingMarksZonesUntilUpdateAlertEvac)
{
    // Sets marks without UpdateAlertEvac, so nothing may reach the panel. Zone 7 gets both marks,
    // and the assignments of 0 must not cause a call either.
    RunPhasing("A5 = 1\nE6 = 1\nA7 = 1\nE7 = 1\nA8 = 0\nE9 = 0");
    EXPECT_EQ(Changes(), Calls{});
    // The marks are indexed by zone number: 12 zones and the unused entry 0 make 13.
    EXPECT_EQ(rig.machine.AlertStageZones().size(), 13U);
    EXPECT_TRUE(rig.machine.AlertStageZones()[5]);
    EXPECT_TRUE(rig.machine.EvacStageZones()[7]);

    // Evac wins over alert; the marks are applied in zone order.
    RunPhasing("A5 = 1\nE6 = 1\nA7 = 1\nE7 = 1\nUpdateAlertEvac");
    EXPECT_EQ(Changes(), (Calls{"SetZoneState 5 alert 1", "SetZoneState 6 evac 1", "SetZoneState 7 evac 1"}));
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Evac), (Zones{6, 7}));

    // The next run starts with no marks.
    RunPhasing("UpdateAlertEvac");
    EXPECT_EQ(Changes(), Calls{});
}

TEST_F(MachineTokenOperationsTest, UpdateAlertEvacActsOnlyInAPhasingScript)
{
    // The text is compiled without naming the phasing context but run with the flag set. The
    // assignment to A5 is therefore held back as a mark, and UpdateAlertEvac must leave it unsent.
    rig.run(test::compile_text("A5 = 1\nUpdateAlertEvac", rig.binding, rig.globals), true);
    EXPECT_EQ(Changes(), Calls{});
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), Zones{});
}

TEST_F(MachineTokenOperationsTest, AlertAndEvacKeepEvacOverAlert)
{
    // Zone 2 is already in evac, so A2 = 1 causes no call. Zone 3 is in alert, so its alert is
    // cleared before evac is set. Zone 4 has no state to clear and needs one call.
    rig.panel.set_state(2, ZoneStateKind::Evac, true);
    rig.panel.set_state(3, ZoneStateKind::Alert, true);
    rig.run_text("A2 = 1\nE3 = 1\nE4 = 1");
    EXPECT_EQ(Changes(), (Calls{"SetZoneState 3 alert 0", "SetZoneState 3 evac 1", "SetZoneState 4 evac 1"}));
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), Zones{});
}

// Zone 4 goes to alert at stage 2 and to evac at stage 3 of zone 1's phasing.
TEST_F(MachineTokenOperationsTest, PhasingDataMarksZonesFromTheirStages)
{
    rig.panel.set_phasing(1, 4, 2, 3);
    // Zone 3 goes to evac at stage 1 and is marked again at the later stages too.
    rig.panel.set_phasing(1, 3, 0, 1);
    struct Case {
        int stage;
        Calls changes;
        int alertThisStage;
        int evacThisStage;
    };
    // Marks hold from their stage onwards, while AlertThisStage and EvacThisStage are true at the
    // exact stage only. At stage 7 zone 4 is still marked for evac, yet both answers are 0.
    const Case cases[] = {
        {1, {"SetZoneState 3 evac 1"}, 0, 0},
        {2, {"SetZoneState 3 evac 1", "SetZoneState 4 alert 1"}, 1, 0},
        {3, {"SetZoneState 3 evac 1", "SetZoneState 4 evac 1"}, 0, 1},
        {7, {"SetZoneState 3 evac 1", "SetZoneState 4 evac 1"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The stage 2 case leaves zone 4 in alert. Clearing it keeps the calls of a case
        // independent of the case before.
        rig.panel.set_state(4, ZoneStateKind::Alert, false);
        // Covers a list in parentheses and a bare parameter. For (9, 4, 4) the answer is 1 if one
        // of the zones matches; naming zone 4 twice doesn't make it 2.
        RunPhasing(Stage(1, c.stage) +
                   "LoadPhasingData\nUpdateAlertEvac\n$a = AlertThisStage(4)\n$e = EvacThisStage 4\n"
                   "$any = AlertThisStage(9, 4, 4)");
        EXPECT_EQ(Changes(), c.changes);
        EXPECT_EQ(rig.global("a"), c.alertThisStage);
        EXPECT_EQ(rig.global("e"), c.evacThisStage);
        EXPECT_EQ(rig.global("any"), c.alertThisStage);
    }
}

TEST_F(MachineTokenOperationsTest, PhasingOperationsNeedTheirContextAndLocals)
{
    struct Case {
        std::string_view name;
        std::string text;
        ScriptContext context;
        std::string_view message;
    };
    // The first two scripts lack the LOCALs as well as the context, and the context message wins,
    // so that check comes first.
    const Case cases[] = {
        {"LoadPhasingData in a command script", "LoadPhasingData", ScriptContext::Command,
         "Must run from phasing script"},
        {"AlertThisStage in a zone script", "$x = AlertThisStage(1)", ScriptContext::Zone,
         "Must run from phasing script"},
        {"no stage", "$PhasingZone = 1\nLoadPhasingData", ScriptContext::Phasing, "Internal error"},
        {"no locals", "$x = EvacThisStage(1)", ScriptContext::Phasing, "Internal error"},
        {"listed zone outside the row", Stage(1, 1) + "$x = AlertThisStage(13)", ScriptContext::Phasing,
         "Internal error"},
        {"listed zone 0", Stage(1, 1) + "$x = EvacThisStage(0)", ScriptContext::Phasing, "Internal error"},
        {"phasing zone outside the panel", Stage(13, 1) + "LoadPhasingData", ScriptContext::Phasing,
         "Internal error"},
        {"ZonesTogether in a phasing machine", "ZonesTogether(1, 2)", ScriptContext::Phasing,
         "Cannot run from phasing script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptError failure = script_error_of([&] { rig.run_text(c.text, c.context); });
        EXPECT_EQ(failure.Message(), c.message);
    }
    // The phasing zone is checked before the panel is asked for its data.
    EXPECT_EQ(rig.panel.calls({"GetPhasingData 13"}), Calls{});
}

class ZonesTogetherTest : public MachineTokenOperationsTest {
protected:
    void Together(std::string_view range = "1, 3")
    {
        // The log is emptied but the groups in the environment stay, which is what makes a second
        // call differ from the first.
        rig.panel.clear_log();
        rig.run_text("ZonesTogether(" + std::string(range) + ")");
    }
};

TEST_F(ZonesTogetherTest, OneZoneInAlertPutsTheRangeInAlertAndOneDroppingOutClearsIt)
{
    rig.panel.set_state(2, ZoneStateKind::Alert, true);
    Together();
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), (Zones{1, 2, 3}));
    EXPECT_EQ(rig.environment.zoneGroups.size(), 1U);
    // The state is 1 for alert, 2 for evac and 0 for neither.
    EXPECT_EQ(rig.environment.zoneGroups[0].state, 1U);

    Together();
    // Zones and group already agree, so a repeated run sends nothing.
    EXPECT_EQ(Changes(), Calls{});

    // The group remembers alert, so zone 2 without it counts as dropping out and clears zones 1
    // and 3. With no remembered state, those two would have put zone 2 back in alert.
    rig.panel.set_state(2, ZoneStateKind::Alert, false);
    Together();
    EXPECT_EQ(Changes(), (Calls{"SetZoneState 1 alert 0", "SetZoneState 1 evac 0", "SetZoneState 2 alert 0",
                                "SetZoneState 2 evac 0", "SetZoneState 3 alert 0", "SetZoneState 3 evac 0"}));
    EXPECT_EQ(rig.environment.zoneGroups[0].state, 0U);
}

TEST_F(ZonesTogetherTest, OneZoneInEvacPutsTheRangeInEvac)
{
    // With both states in the range evac wins, and the alert of zone 1 must be gone afterwards.
    rig.panel.set_state(1, ZoneStateKind::Alert, true);
    rig.panel.set_state(3, ZoneStateKind::Evac, true);
    Together();
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Evac), (Zones{1, 2, 3}));
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), Zones{});
    EXPECT_EQ(rig.environment.zoneGroups[0].state, 2U);
}

TEST_F(ZonesTogetherTest, TheZoneFlagSpreadsTheSameWay)
{
    rig.panel.zone_flags[3] = 1;
    Together();
    // The flag goes through the P token, and zone 3 is written too although it already has the
    // value.
    EXPECT_EQ(rig.panel.calls({"token P("}), (Calls{"token P(1) = 1", "token P(2) = 1", "token P(3) = 1"}));
    EXPECT_TRUE(rig.environment.zoneGroups[0].flag);

    // The group's flag is set by now, so one zone at 0 clears the whole range.
    rig.panel.zone_flags[1] = 0;
    Together();
    EXPECT_EQ(rig.panel.calls({"token P("}), (Calls{"token P(1) = 0", "token P(2) = 0", "token P(3) = 0"}));
    EXPECT_FALSE(rig.environment.zoneGroups[0].flag);
}

TEST_F(ZonesTogetherTest, EachRangeKeepsItsOwnGroup)
{
    // The ranges overlap in zone 5, which carries the alert from the first group into the second.
    // The third call must find the group of "4, 5" again; a new one would make the size 3.
    rig.panel.set_state(5, ZoneStateKind::Alert, true);
    Together("4, 5");
    Together("5, 6");
    Together("4, 5");
    ASSERT_EQ(rig.environment.zoneGroups.size(), 2U);
    EXPECT_EQ(rig.environment.zoneGroups[0].first, 4);
    EXPECT_EQ(rig.environment.zoneGroups[1].first, 5);
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), (Zones{4, 5, 6}));
}

TEST_F(ZonesTogetherTest, ARangeRunningBackwardsIsRecordedAndChangesNothing)
{
    rig.panel.set_state(2, ZoneStateKind::Alert, true);
    Together("3, 1");
    EXPECT_EQ(rig.environment.zoneGroups.size(), 1U);
    // The only entry is the call of the token itself: 3 to 1 holds no zone, so no state is read or
    // set.
    EXPECT_EQ(rig.panel.calls({"SetZoneState", "GetZoneState", "token"}), Calls{"token ZonesTogether(3, 1)"});
}

// Zones outside the panel are refused before the panel or the P token hears of them.
TEST_F(ZonesTogetherTest, ZonesOutsideThePanelAreRefusedFirst)
{
    // "10, 13" starts inside the panel, so the whole range has to be checked before its first zone
    // is touched.
    for (std::string_view range : {"0, 3", "10, 13", "-1, -1"}) {
        SCOPED_TRACE(range);
        const ScriptError failure = script_error_of([&] { Together(range); });
        EXPECT_EQ(failure.Message(), "Internal error");
        EXPECT_EQ(rig.panel.calls({"SetZoneState", "GetZoneState", "token P"}), Calls{});
    }
    // A refused range leaves no group, unlike a backwards one.
    EXPECT_EQ(rig.environment.zoneGroups.size(), 0U);
}

}  // namespace
}  // namespace zk46::script
