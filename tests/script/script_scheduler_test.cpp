#include "script/script_scheduler.h"

#include "script/script_error.h"
#include "script/script_machine.h"
#include "script/script_panel.h"
#include "support/recording_panel.h"
#include "support/script_error_message.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

using Calls = std::vector<std::string>;

// The main script counts its runs in K1 and its runs for an alarmed zone in
// K2, and marks that zone in Var; the alarm script counts its runs in K3.
constexpr std::string_view kCountingMain =
    "K1 = 1\n"
    "IF $AlarmZone > 0\n"
    "  K2 = 1\n"
    "  Var($AlarmZone) = Var($AlarmZone) + 1\n"
    "ENDIF\n";
constexpr std::string_view kCountingAlarm = "K3 = 1";
// Each stage of a phasing machine logs zone * 100 + stage.
constexpr std::string_view kLoggingPhasing = "TerminateCommandScript($PhasingZone * 100 + $Stage)";
// The main script starts phasing on each newly alarmed zone.
constexpr std::string_view kStartingMain =
    "IF $AlarmZone > 0\n"
    "  StartPhasingOnZone($AlarmZone)\n"
    "ENDIF\n";

class ScriptSchedulerTest : public ::testing::Test {
protected:
    [[nodiscard]] int Counter(int k) const
    {
        return rig.scheduler.Environment().counters.at(static_cast<std::size_t>(k - 1));
    }
    [[nodiscard]] int Numbered(int v) const
    {
        return rig.scheduler.Environment().numberedVariables.at(static_cast<std::size_t>(v - 1));
    }
    // The stages logged by the phasing script since the last call.
    Calls Stages() { return rig.panel.take_call_arguments("TerminateCommandScript"); }

    test::scheduler_rig rig;
};

TEST_F(ScriptSchedulerTest, LoadBuildsOneIdlePhasingMachinePerZoneAndResetRunsTheInitScript)
{
    rig.load("$ready = 7\nK5 = 1", "", "", "");
    EXPECT_EQ(rig.scheduler.ZoneMachines().size(), 12U);
    for (const auto& zone : rig.scheduler.ZoneMachines()) {
        EXPECT_EQ(zone.stage, -1);
        EXPECT_FALSE(zone.held);
        EXPECT_EQ(zone.machine->EvacStageZones().size(), 13U);
    }
    EXPECT_EQ(rig.global("ready"), 7);
    EXPECT_EQ(Counter(5), 1);
    // Main, alarm, 12 phasing machines and the init script's own.
    EXPECT_EQ(rig.panel.machines_created, 15);

    // A reset starts the script state afresh before the init script runs again.
    rig.scheduler.Environment().counters[5] = 4;
    rig.scheduler.Environment().numberedVariables[0] = 4;
    rig.scheduler.Reset();
    EXPECT_EQ(Counter(5), 1);
    EXPECT_EQ(Counter(6), 0);
    EXPECT_EQ(Numbered(1), 0);
    EXPECT_EQ(rig.panel.machines_created, 16);
}

TEST_F(ScriptSchedulerTest, MainScriptRunsAgainForEachNewlyAlarmedZone)
{
    rig.load("", kCountingMain, kCountingAlarm, "");
    rig.panel.set_alarm(3, true);
    struct Step {
        std::string_view name;
        bool alarm;
        int mainRuns;
        int zoneRuns;
        int alarmRuns;
    };
    const Step steps[] = {
        {"first pass in alarm", true, 2, 1, 1},
        {"second pass", true, 3, 1, 2},
        {"third pass", true, 4, 1, 3},
        {"alarm gone", false, 5, 1, 3},
        {"alarm back", true, 7, 2, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        rig.panel.set_alarm(3, step.alarm);
        rig.scheduler.RunPass();
        EXPECT_EQ(Counter(1), step.mainRuns);
        EXPECT_EQ(Counter(2), step.zoneRuns);
        EXPECT_EQ(Counter(3), step.alarmRuns);
    }
    EXPECT_EQ(Numbered(3), 2);
    EXPECT_EQ(Numbered(4), 0);
}

TEST_F(ScriptSchedulerTest, AZoneThatMayNotProceedWaitsForItsRunAndKeepsItsLatchClear)
{
    rig.load("", kCountingMain, kCountingAlarm, "");
    rig.panel.set_alarm(5, true);
    rig.panel.set_may_proceed(5, false);
    rig.scheduler.RunPass();
    rig.scheduler.RunPass();
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(Counter(3), 2);
    EXPECT_FALSE(rig.scheduler.AlarmLatches()[4]);

    rig.panel.set_may_proceed(5, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(Counter(2), 1);
    EXPECT_TRUE(rig.scheduler.AlarmLatches()[4]);
}

TEST_F(ScriptSchedulerTest, PausingInTheRunForOneZoneSkipsTheLaterZones)
{
    rig.load("",
             std::string(kCountingMain) +
                 "IF $AlarmZone = 2\n"
                 "  CP = 1\n"
                 "ENDIF\n",
             kCountingAlarm, "");
    rig.panel.set_alarm(2, true);
    rig.panel.set_alarm(5, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(Numbered(2), 1);
    EXPECT_EQ(Numbered(5), 0);
    EXPECT_EQ(Counter(3), 1);
    EXPECT_TRUE(rig.scheduler.CascadePaused());

    // While paused no alarm is acted on, and latches stay as they are.
    rig.panel.set_alarm(2, false);
    rig.scheduler.RunPass();
    EXPECT_EQ(Counter(3), 1);
    EXPECT_TRUE(rig.scheduler.AlarmLatches()[1]);
}

TEST_F(ScriptSchedulerTest, PhasingStartedByTheMainScriptRunsItsFirstStageInTheSamePass)
{
    rig.load("", kStartingMain, "", kLoggingPhasing);
    rig.panel.set_alarm(4, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(rig.panel.calls({"OnPhasingStarted"}), Calls{"OnPhasingStarted 4"});
    EXPECT_EQ(Stages(), Calls{"401"});
    EXPECT_EQ(rig.zone_machine(4).stage, 1);
    rig.scheduler.RunPass();
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), (Calls{"402", "403"}));
}

TEST_F(ScriptSchedulerTest, PhasingStartedByALaterPhasingMachineBeginsInTheNextPass)
{
    // Zone 3's phasing starts zone 1's at its first stage; zone 1's machine
    // has had its turn in that pass.
    rig.load("", kStartingMain, "",
             std::string(kLoggingPhasing) +
                 "\nIF $PhasingZone = 3\n"
                 "  StartPhasingOnZone 1\n"
                 "  StartPhasingOnZone 1\n"
                 "ENDIF\n");
    rig.panel.set_alarm(3, true);
    rig.scheduler.RunPass();
    // Started once, however often asked.
    EXPECT_EQ(rig.panel.calls({"OnPhasingStarted"}), (Calls{"OnPhasingStarted 3", "OnPhasingStarted 1"}));
    EXPECT_EQ(Stages(), Calls{"301"});
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), (Calls{"101", "302"}));
}

TEST_F(ScriptSchedulerTest, StartingPhasingTwiceTellsThePanelOnce)
{
    rig.load("", "StartPhasingOnZone 6\nStartPhasingOnZone 6", "", "");
    rig.scheduler.RunPass();
    rig.scheduler.RunPass();
    EXPECT_EQ(rig.panel.calls({"OnPhasingStarted"}), Calls{"OnPhasingStarted 6"});
}

TEST_F(ScriptSchedulerTest, HeldPhasingWaitsForTheZoneToProceedAndResume)
{
    rig.load("", kStartingMain, "", kLoggingPhasing);
    rig.panel.set_alarm(2, true);
    rig.panel.set_may_resume(2, false);
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), Calls{});
    EXPECT_TRUE(rig.zone_machine(2).held);

    rig.panel.set_may_resume(2, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), Calls{"201"});

    // A zone that may not proceed is held again; resuming then needs both.
    rig.panel.set_may_proceed(2, false);
    rig.scheduler.RunPass();
    EXPECT_TRUE(rig.zone_machine(2).held);
    EXPECT_EQ(Stages(), Calls{});
    rig.panel.set_may_proceed(2, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), Calls{"202"});
}

TEST_F(ScriptSchedulerTest, PauseHoldsPhasingAndStopsItsElapsedTiming)
{
    rig.load("", std::string(kStartingMain) + "CP = $pause", "", "WAIT Elapsed 10\n" + std::string(kLoggingPhasing));
    rig.panel.set_alarm(1, true);
    rig.scheduler.RunPass();
    EXPECT_TRUE(rig.zone_machine(1).machine->Waiting());
    EXPECT_EQ(rig.zone_machine(1).machine->WakeDelay(), 10'000U);

    // Paused from 4 s to 104 s: 6 s of the 10 remain after the release.
    rig.set_global("pause", 1);
    rig.panel.now_ms = 4'000;
    rig.scheduler.RunPass();
    EXPECT_TRUE(rig.scheduler.CascadePaused());
    EXPECT_TRUE(rig.zone_machine(1).held);
    rig.set_global("pause", 0);
    rig.panel.now_ms = 104'000;
    rig.scheduler.RunPass();
    EXPECT_FALSE(rig.zone_machine(1).held);
    EXPECT_EQ(rig.zone_machine(1).machine->WakeDelay(), 6'000U);
    EXPECT_EQ(Stages(), Calls{});
}

TEST_F(ScriptSchedulerTest, RunUntilIdleWithNothingWaitingRunsOnePass)
{
    rig.load("", kCountingMain, "", "");
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::NothingWaiting);
    EXPECT_EQ(Counter(1), 1);
    EXPECT_EQ(rig.panel.calls({"AdvanceTime"}), Calls{});
}

TEST_F(ScriptSchedulerTest, RunUntilIdleAdvancesTheClockToTheEndOfAnElapsedWait)
{
    rig.load("", kStartingMain, "", "WAIT Elapsed 10\n" + std::string(kLoggingPhasing));
    rig.panel.set_alarm(7, true);
    rig.panel.now_ms = 1'000;
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::PhasingMoved);
    EXPECT_EQ(rig.panel.calls({"AdvanceTime"}), Calls{"AdvanceTime 10000"});
    EXPECT_EQ(rig.panel.now_ms, 11'000U);
    EXPECT_EQ(Stages(), Calls{"701"});
    EXPECT_EQ(rig.scheduler.RunningCount(), 0U);
}

TEST_F(ScriptSchedulerTest, RunUntilIdleNeedsAPanelThatMovesItsClock)
{
    rig.load("", kStartingMain, "", "WAIT Elapsed 10");
    rig.panel.set_alarm(7, true);
    rig.panel.advance_supported = false;
    EXPECT_EQ(test::script_error_message([&] { rig.scheduler.RunUntilIdle(); }), "Advance time not supported");
}

// A WAIT on a zone input cannot be helped by the clock: the scheduler moves
// the clock for the machines that wait on it, and stops when none does.
TEST_F(ScriptSchedulerTest, RunUntilIdleSkipsWaitsTheClockCannotEnd)
{
    rig.load("", kStartingMain, "",
             "IF $PhasingZone = 1\n"
             "  WAIT A12\n"
             "ELSE\n"
             "  WAIT Elapsed 3\n"
             "ENDIF\n" +
                 std::string(kLoggingPhasing));
    rig.panel.set_alarm(1, true);
    rig.panel.set_alarm(2, true);
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::PhasingMoved);
    EXPECT_EQ(rig.panel.calls({"AdvanceTime"}), Calls{"AdvanceTime 3000"});
    EXPECT_EQ(Stages(), Calls{"201"});

    // Zone 2's next stage waits 3 s again.
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::PhasingMoved);
    EXPECT_EQ(Stages(), Calls{"202"});

    // Only zone 1 waits, on its input: the clock cannot help.
    rig.panel.set_alarm(2, false);
    rig.scheduler.ResetState(false);
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::Stalled);
    EXPECT_TRUE(rig.zone_machine(1).machine->Waiting());
    EXPECT_EQ(rig.panel.calls({"AdvanceTime"}), Calls{});
}

TEST_F(ScriptSchedulerTest, RunUntilIdleGivesUpAfterItsBound)
{
    // Each WAIT is another Elapsed, so each waits its own second; the stage
    // never ends in any bounded number of advances.
    rig.load("", kStartingMain, "",
             "FOR $i 1 TO 30000\n"
             "  WAIT Elapsed 1\n"
             "  WAIT Elapsed 1\n"
             "NEXT\n");
    rig.panel.set_alarm(1, true);
    EXPECT_EQ(rig.scheduler.RunUntilIdle(), IdleResult::Stalled);
    EXPECT_EQ(rig.panel.calls({"AdvanceTime"}).size(), static_cast<std::size_t>(ScriptScheduler::kMaxIdleRounds));
    EXPECT_EQ(rig.panel.now_ms, 1000U * ScriptScheduler::kMaxIdleRounds);
}

TEST_F(ScriptSchedulerTest, ClearingTheCascadeResetsStartedPhasingOnce)
{
    rig.load("",
             "IF $clear = 1\n"
             "  CC = 1\n"
             "  StartPhasingOnZone 2\n"
             "  CC = 1\n"
             "ELSE\n"
             "  CC = 0\n"
             "  StartPhasingOnZone 3\n"
             "ENDIF\n" +
                 std::string(kCountingMain),
             kCountingAlarm, kLoggingPhasing);
    rig.panel.set_alarm(5, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), Calls{"301"});
    EXPECT_EQ(Counter(3), 1);

    rig.set_global("clear", 1);
    rig.scheduler.RunPass();
    // Only the general main run; zone 3's phasing was reset, zone 2's start
    // after the first CC survives the second.
    EXPECT_EQ(Counter(1), 3);
    EXPECT_EQ(Counter(3), 1);
    EXPECT_EQ(rig.zone_machine(3).stage, -1);
    EXPECT_EQ(rig.zone_machine(2).stage, 0);
    EXPECT_EQ(Stages(), Calls{});
    EXPECT_FALSE(rig.scheduler.AlarmLatches()[4]);

    // Back to 0: zone 2's phasing and a new start of zone 3's run from stage 1;
    // zone 5's alarm is acted on again.
    rig.set_global("clear", 0);
    rig.scheduler.RunPass();
    EXPECT_EQ(Stages(), (Calls{"201", "301"}));
    EXPECT_EQ(Counter(2), 2);
}

TEST_F(ScriptSchedulerTest, Rm88PhasingDrivesOneMachineAndCountsStagesPerZone)
{
    rig.load("",
             "$z7 = Z7\n"
             "$z8 = Z8\n"
             "IF $AlarmZone = 7 | $AlarmZone = 9\n"
             "  StartRm88PhasingOnZone($AlarmZone)\n"
             "ENDIF\n",
             "", kLoggingPhasing);
    rig.panel.set_alarm(7, true);
    rig.panel.set_alarm(9, true);
    rig.scheduler.RunPass();
    EXPECT_TRUE(rig.scheduler.Rm88Active());
    EXPECT_EQ(rig.zone_machine(1).stage, 1);
    EXPECT_EQ(rig.zone_machine(7).stage, -1);
    EXPECT_EQ(rig.zone_machine(9).stage, -1);
    EXPECT_EQ(rig.panel.calls({"OnPhasingStarted"}), Calls{});
    EXPECT_EQ(test::script_error_message([&] { rig.scheduler.StartPhasingOnZone(5); }),
              "RM88 style phasing already running");

    // Zone 8's alarm comes while RM88 runs: its counter starts at 1 and each
    // stage of the RM88 machine adds one, up to 255.
    rig.panel.set_alarm(8, true);
    rig.scheduler.RunPass();
    EXPECT_EQ(rig.scheduler.Rm88Stage(8), 2);
    EXPECT_EQ(rig.scheduler.Rm88Stage(7), 0);
    rig.scheduler.RunPass();
    EXPECT_EQ(rig.global("z8"), 2);
    for (int pass = 0; pass < 260; ++pass)
        rig.scheduler.RunPass();
    EXPECT_EQ(rig.scheduler.Rm88Stage(8), 255);
    EXPECT_EQ(rig.global("z8"), 255);

    // Z reads the alarm again once RM88 ends; the counters stay until the next load.
    rig.scheduler.ResetState(false);
    rig.panel.set_alarm(8, false);
    rig.panel.set_alarm(9, false);
    rig.scheduler.RunPass();
    EXPECT_EQ(rig.global("z7"), 1);
    EXPECT_EQ(rig.scheduler.Rm88Stage(8), 255);
    rig.scheduler.Load(rig.init_code.span(), rig.main_code.span(), rig.alarm_code.span(), rig.phasing_code.span());
    EXPECT_EQ(rig.scheduler.Rm88Stage(8), 0);
}

}  // namespace
}  // namespace zk46::script
