/*
 * Exercises the built-in script tokens: points, counters, variables, timers, zone states and their
 * failures. Most tests run script text or evaluate an expression through the rig, then look at the
 * resulting value, the environment or the panel's call log. Others call the machine's token
 * methods directly with hand-made parameters. Time is the panel's now_ms, which tests set by hand,
 * so timer results are exact. Counters, variables and timers live in the rig's environment and
 * carry over from one run to the next within a test.
 */
#include "script/script_machine.h"

#include "script/buffer_span.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/token_table.h"
#include "support/recording_panel.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

using test::script_error_of;
using test::script_rig;

// The test framework builds a new fixture for each test, so no counter, timer or panel state leaks
// between tests.
class BuiltinTokensTest : public ::testing::Test {
protected:
    script_rig rig;
};

// The flat number is (card - 1) * points per card + point. Amp has 4 points per card, so 2.3 gives
// 4 + 3 = 7; Rom has 16, WipBtn 3 and WipInp 20, so WipInp 2.1 gives 21.
TEST_F(BuiltinTokensTest, PointTokensGiveTheFlatPointNumber)
{
    struct Case {
        std::string_view expression;
        int value;
    };
    const Case cases[] = {
        {"Amp 2.3", 7},        {"Amp1.1", 1},      {"Rom 2.1", 17},     {"WipBtn 3.3", 9},
        {"WipInp 1.20", 20},   {"WipInp 2.1", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(rig.evaluate(c.expression), c.value);
    }
    // One parameter, as a derived machine may pass after its own checks, is the flat number itself.
    const std::int16_t flat = 7;
    EXPECT_EQ(rig.machine.ReadBuiltinToken(NamedTokenId("Amp"), ParamSpan(&flat, 1)), 7);
    EXPECT_EQ(rig.machine.ReadBuiltinToken(NamedTokenId("Rom"), ParamSpan(&flat, 1)), 7);
}

// A derived machine splits the parameters of the token it is executing.
TEST_F(BuiltinTokensTest, ParameterHelpersSplitCardsAndPoints)
{
    struct Case {
        std::string_view name;
        std::string_view call;  // a call of a token with no built-in meaning
        std::uint32_t points;
        std::int32_t offset;
        ScriptMachine::PointParams expected;
    };
    // A flat 7 splits as (7 - 1) / 4 + 1 = card 2 and (7 - 1) % 4 + 1 = point 3. For 0 the
    // subtraction wraps to 4294967295, which gives card 1073741824 and point 4. With a card and a
    // point, the offset is added to a zero-based index: 1 * 4 + 2 is 6, or 7 with offset 1.
    const Case cases[] = {
        {"flat 7 of 4 per card", "RunCommandScript(7)", 4, 1, {7, 2, 3}},
        {"flat 8 of 4 per card", "RunCommandScript(8)", 4, 1, {8, 2, 4}},
        {"flat 0 divides as unsigned -1", "RunCommandScript(0)", 4, 1, {0, 1073741824, 4}},
        {"card and point, index from 0", "ClearAudioAmp(2, 3)", 4, 0, {6, 2, 3}},
        {"card and point, number from 1", "ClearAudioAmp(2, 3)", 4, 1, {7, 2, 3}},
        {"16 points per card", "ClearAudioAmp(3, 16)", 16, 1, {48, 3, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptMachine::PointParams> seen;
        // Decoding works on the token being executed, so it has to happen inside the hook. The
        // hook holds references to this round's locals and is therefore replaced before each run.
        rig.machine.on_token = [&](test::recording_machine& machine, std::int16_t) {
            seen.push_back(machine.DecodePointParams(c.points, c.offset));
        };
        rig.run_text(c.call);
        ASSERT_EQ(seen.size(), 1U);
        EXPECT_EQ(seen[0].flatIndex, c.expected.flatIndex);
        EXPECT_EQ(seen[0].card, c.expected.card);
        EXPECT_EQ(seen[0].point, c.expected.point);
    }
}

// Values are held between 1 and the zone count. With no zones at all the lower limit wins, so
// Clip(7) gives 1 and not 0.
TEST_F(BuiltinTokensTest, ClipLimitsANumberToTheZones)
{
    struct Case {
        std::int16_t zones;
        std::string_view expression;
        int value;
    };
    const Case cases[] = {
        {12, "Clip(0)", 1},   {12, "Clip(5)", 5},  {12, "Clip(12)", 12},
        {12, "Clip(13)", 12}, {12, "Clip(-5)", 1}, {0, "Clip(7)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        rig.panel.set_zone_count(c.zones);
        EXPECT_EQ(rig.evaluate(c.expression), c.value);
    }
}

// A nonzero assignment adds one whatever its value, so 1, 5 and -1 make 3; assigning 0 clears the
// counter. Numbers start at 1, which puts K200 at index 199. At 32767 the next count wraps to
// -32768.
TEST_F(BuiltinTokensTest, CountersCountNonzeroAssignmentsAndWrap)
{
    rig.run_text("K1 = 1\nK1 = 5\nK1 = -1\n$three = K1\nK1 = 0\n$zero = K1\nK200 = 1");
    EXPECT_EQ(rig.global("three"), 3);
    EXPECT_EQ(rig.global("zero"), 0);
    EXPECT_EQ(rig.environment.counters[199], 1);
    rig.environment.counters[0] = 32767;
    rig.run_text("K1 = 1");
    EXPECT_EQ(rig.evaluate("K1"), -32768);
}

TEST_F(BuiltinTokensTest, NumberedAndNamedVariablesStartAtZero)
{
    rig.run_text("Var1000 = 7\n$v = Var1000 + Var1\n$w = $never");
    EXPECT_EQ(rig.global("v"), 7);
    EXPECT_EQ(rig.global("w"), 0);
    // A separate environment shows the initial state, untouched by the script run above.
    const ScriptEnvironment fresh(&rig.panel, nullptr);
    EXPECT_EQ(fresh.variables.size(), 0U);
    EXPECT_EQ(fresh.numberedVariables, decltype(fresh.numberedVariables){});
    EXPECT_EQ(fresh.counters, decltype(fresh.counters){});
    auto stopped = [](const auto& timer) { return timer.Word() == 0; };
    EXPECT_TRUE(std::all_of(fresh.timers.begin(), fresh.timers.end(), stopped));
    EXPECT_TRUE(std::all_of(fresh.generalTimers.begin(), fresh.generalTimers.end(), stopped));

    // Named variable 500 reads 0 and grows the vector to 501 entries.
    test::recording_machine machine(&rig.environment, rig.panel);
    const std::int16_t id = 500;
    EXPECT_EQ(machine.ReadBuiltinToken(token_rows::kNamedVariable.id, ParamSpan(&id, 1)), 0);
    EXPECT_EQ(rig.environment.variables.size(), 501U);
}

// The second start at 15,000 changes nothing, so at 30,000 the timer reads 20 and not 15. Part
// seconds are cut: 20,999 ms is still 20. Assigning 0 stops the timer, and one that was never
// started reads 0.
TEST_F(BuiltinTokensTest, TTimersCountWholeSecondsFromTheirFirstStart)
{
    rig.panel.now_ms = 10'000;
    rig.run_text("T1 = 1");
    rig.panel.now_ms = 15'000;
    rig.run_text("T1 = 1");
    rig.panel.now_ms = 30'000;
    EXPECT_EQ(rig.evaluate("T1"), 20);
    rig.panel.now_ms = 30'999;
    EXPECT_EQ(rig.evaluate("T1"), 20);
    rig.run_text("T1 = 0");
    EXPECT_EQ(rig.evaluate("T1"), 0);
    EXPECT_EQ(rig.evaluate("T200"), 0);
}

TEST_F(BuiltinTokensTest, GeneralTimersReadOneUntilTheyRunOut)
{
    rig.run_text("TA(30) = 1\nTB(5) = 1");
    // One millisecond before TA runs out; TB ended at 5,000.
    rig.panel.now_ms = 29'999;
    EXPECT_EQ(rig.evaluate("TA"), 1);
    EXPECT_EQ(rig.evaluate("TB"), 0);
    // Assigning 0 keeps a running timer running.
    rig.run_text("TA(0) = 0\nTA(1) = 0");
    EXPECT_EQ(rig.evaluate("TA"), 1);
    rig.panel.now_ms = 30'000;
    EXPECT_EQ(rig.evaluate("TA"), 0);
    // After the read that finds the time up, the timer is no longer running, and reading it again
    // still gives 0.
    EXPECT_FALSE(rig.environment.generalTimers[0].Running());
    EXPECT_EQ(rig.evaluate("TA"), 0);
    // A start for 0 or fewer seconds stops the timer.
    rig.run_text("TC(9) = 1\nTC(0) = 1\nTD(8) = 1\nTD(-1) = 1");
    // The OR is 0 only if both timers have stopped.
    EXPECT_EQ(rig.evaluate("TC | TD"), 0);
    rig.run_text("TZ(1) = 1");
    EXPECT_EQ(rig.evaluate("TZ"), 1);
}

TEST_F(BuiltinTokensTest, ElapsedTimesOnePlaceAtATime)
{
    rig.panel.now_ms = 0;
    rig.run_text("WAIT Elapsed 5");
    EXPECT_TRUE(rig.machine.Waiting());
    EXPECT_EQ(rig.machine.WakeDelay(), 5000U);
    rig.panel.now_ms = 4'000;
    // Resume returns the milliseconds still to wait, and 0 once the script has nothing left to
    // wait for.
    EXPECT_EQ(rig.machine.Resume(), 1000U);
    rig.panel.now_ms = 5'000;
    EXPECT_EQ(rig.machine.Resume(), 0U);
    EXPECT_FALSE(rig.machine.Waiting());

    // A second Elapsed starts its own timing; the first, read again, starts afresh.
    rig.panel.now_ms = 100'000;
    rig.run_text("WAIT Elapsed 2\nWAIT Elapsed 3");
    rig.panel.now_ms = 102'000;
    // The first wait ends here and the second begins, so its 3 seconds count from 102,000. Had it
    // shared the first one's start, only 1,000 would be left.
    EXPECT_EQ(rig.machine.Resume(), 3000U);
    rig.panel.now_ms = 105'000;
    EXPECT_EQ(rig.machine.Resume(), 0U);
    EXPECT_FALSE(rig.machine.Waiting());

    // Each run starts the timing again.
    rig.panel.now_ms = 200'000;
    // Zero or negative seconds have passed at once, so both read 1 and the sum is 1 + 1 * 2.
    rig.run_text("$e = Elapsed 0 + Elapsed(-1) * 2");
    EXPECT_EQ(rig.global("e"), 3);
}

// The clock may wrap at 2^31 or at 2^32: either way 5 s are 5 s.
TEST_F(BuiltinTokensTest, ElapsedCountsRightAcrossTheClocksWrap)
{
    struct Case {
        std::string_view name;
        std::uint32_t start;
        std::uint32_t early;  // 4,999 ms after the start
        std::uint32_t due;    // 5,000 ms after
    };
    // The start lies 4,096 ms before the wrap, and 0x388 is 904, which makes 5,000 in total. In
    // each row the low 31 bits of due minus start are 5,000. A full 32-bit difference would be
    // wrong for the clock that wraps at 2^31.
    const Case cases[] = {
        {"clock wrapping at 2^31", 0x7FFF'F000U, 0x0000'0387U, 0x0000'0388U},
        {"clock passing 2^31", 0x7FFF'F000U, 0x8000'0387U, 0x8000'0388U},
        {"clock wrapping at 2^32", 0xFFFF'F000U, 0x0000'0387U, 0x0000'0388U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.panel.now_ms = c.start;
        rig.run_text("WAIT Elapsed 5");
        rig.panel.now_ms = c.early;
        EXPECT_EQ(rig.machine.Resume(), 1U);
        rig.panel.now_ms = c.due;
        EXPECT_EQ(rig.machine.Resume(), 0U);
        EXPECT_FALSE(rig.machine.Waiting());
    }
}

TEST_F(BuiltinTokensTest, ZoneStatesReadAndChangeThroughThePanel)
{
    rig.panel.set_state(3, ZoneStateKind::Alert, true);
    rig.panel.set_alarm(4, true);
    // The weights keep the four reads apart: A3 gives 1 and Z4 gives 4, while E3 and Z3 add
    // nothing. An alert alone does not make a zone read as in alarm.
    EXPECT_EQ(rig.evaluate("A3 + 2 * E3 + 4 * Z4 + 8 * Z3"), 5);

    rig.panel.clear_log();
    rig.run_text("E5 = 1");
    EXPECT_EQ(rig.panel.calls({"SetZoneState"}), (std::vector<std::string>{"SetZoneState 5 evac 1"}));
    rig.panel.clear_log();
    // Zone 5 is in evac from the run above, so its alert makes no call. The final A3 = 0 is still
    // passed to the panel although alert was already cleared.
    rig.run_text("A5 = 1\nE3 = 1\nA3 = 0");
    // A zone in evac stays out of alert; going to evac clears alert first.
    EXPECT_EQ(rig.panel.calls({"SetZoneState"}),
              (std::vector<std::string>{"SetZoneState 3 alert 0", "SetZoneState 3 evac 1", "SetZoneState 3 alert 0"}));
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Evac), (std::vector<std::int32_t>{3, 5}));
    EXPECT_EQ(rig.panel.zones_in(ZoneStateKind::Alert), (std::vector<std::int32_t>{}));
}

TEST_F(BuiltinTokensTest, NumbersOutsideTheirArraysEndTheRunWithAnInternalError)
{
    struct Case {
        std::string_view text;
        std::string_view instruction;
    };
    // The values lie just outside the ranges: Var 1 to 1000, K and T 1 to 200, and zones 1 to 12.
    // Reads are listed with a leading question mark and assignments with their value; even
    // assigning 0 needs a valid zone.
    const Case cases[] = {
        {"$x = Var0", "?Var(0)"},         {"Var1001 = 1", "Var(1001) = 1"}, {"$x = K201", "?K(201)"},
        {"K0 = 1", "K(0) = 1"},           {"T201 = 1", "T(201) = 1"},       {"$x = T(-1)", "?T(-1)"},
        {"$x = A0", "?A(0)"},             {"$x = A13", "?A(13)"},           {"E13 = 1", "E(13) = 1"},
        {"$x = Z0", "?Z(0)"},             {"A(-2) = 0", "A(-2) = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScriptError failure = script_error_of([&] { rig.run_text(std::string("\n") + std::string(c.text)); });
        EXPECT_EQ(failure.Message(), "Internal error");
        EXPECT_EQ(failure.Line(), 2U);
        EXPECT_EQ(failure.InstructionText(), c.instruction);
    }
}

// Timers TA to TZ are numbered 1 to 26 in the code; number 27 only hand-built code reaches.
TEST_F(BuiltinTokensTest, GeneralTimerNumberOutsideTheTwentySixFails)
{
    // Reading takes the timer number alone, while assigning also takes the seconds, hence the two
    // span lengths. Called directly, both throw std::out_of_range and not a ScriptError.
    const std::int16_t params[] = {27, 5};
    EXPECT_THROW(static_cast<void>(rig.machine.ReadBuiltinToken(token_rows::kGeneralPurposeTimer.id, ParamSpan(params, 1))),
                 std::out_of_range);
    EXPECT_THROW(rig.machine.AssignBuiltinToken(token_rows::kGeneralPurposeTimer.id, ParamSpan(params, 2), 1),
                 std::out_of_range);
}

TEST_F(BuiltinTokensTest, IdsWithoutABuiltinMeaningReadZeroAndDoNothing)
{
    const std::int16_t params[] = {1, 2, 3};
    for (const std::int16_t id : {std::int16_t{0}, std::int16_t{18}, std::int16_t{97}, std::int16_t{150},
                                  std::int16_t{185}, std::int16_t{-1}, std::int16_t{1000}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rig.machine.ReadBuiltinToken(id, ParamSpan(params, 3)), 0);
        rig.machine.AssignBuiltinToken(id, ParamSpan(params, 3), 9);
        rig.machine.CallBuiltinToken(id, ParamSpan(params, 3));
    }
    EXPECT_EQ(rig.panel.calls({"SetZoneState", "OnPhasingStarted"}), (std::vector<std::string>{}));
    // An unknown id must not be taken for a named variable, whose mere reading would grow this
    // vector.
    EXPECT_EQ(rig.environment.variables.size(), 0U);
}

// Both an assignment and a call are refused when no scheduler is present; neither is silently
// ignored.
TEST_F(BuiltinTokensTest, SchedulerTokensNeedAScheduler)
{
    EXPECT_EQ(test::script_error_message([&] { rig.run_text("CC = 1"); }),
              "Cascade and phasing tokens need the panel's scheduler");
    EXPECT_EQ(test::script_error_message([&] { rig.run_text("StartPhasingOnZone 1"); }),
              "Cascade and phasing tokens need the panel's scheduler");
}

}  // namespace
}  // namespace zk46::script
