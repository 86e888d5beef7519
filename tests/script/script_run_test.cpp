// The language as it runs: script text in, values and panel calls out.

#include "script/script_context.h"
#include "script/script_error.h"
#include "script/script_machine.h"
#include "support/recording_panel.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

using Calls = std::vector<std::string>;
using test::script_error_of;

// Runs short scripts against a recording panel and compares what they leave behind: global
// variables, the calls the panel received, or the message and line of the error raised. State in
// the rig carries over from one run to the next within a test, so a later script can read what an
// earlier one set. Tables whose rows reuse variable names build a new rig for each row instead.
// Marks() hands over the values logged since it was last called, so a loop over cases has to read
// it after each run.
class ScriptRunTest : public ::testing::Test {
protected:
    // The values a script marked, in order.
    Calls Marks() { return rig.panel.take_call_arguments("RunCommandScript"); }

    // GoogleTest builds a new fixture for each test, so nothing set here leaks from one test into
    // another.
    test::script_rig rig;
};

TEST_F(ScriptRunTest, ArithmeticWrapsAtSixteenBits)
{
    struct Case {
        std::string_view expression;
        int value;
    };
    // Each result is cut to a signed 16-bit value before the next operator sees it: 32767 * 2
    // becomes -2, so DIV 2 gives -1, and 300 * 300 is 90000 - 65536 = 24464. DIV truncates toward
    // zero. The operators |, & and ~ are logical, so 2 & 3 is 1 where a bitwise AND would give 2.
    // Comparisons group from the left: 1 < 2 = 1 is (1 < 2) = 1, while the other grouping would
    // give 0.
    const Case cases[] = {
        {"32767 + 1", -32768},      {"300 * 300", 24464},   {"-7 DIV 2", -3},
        {"(-32767 - 1) DIV -1", -32768}, {"-(-32767 - 1)", -32768}, {"5 | 0", 1},
        {"2 & 3", 1},               {"~7", 0},              {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},         {"8 - 2 - 1", 5},       {"-1 < 1", 1},
        {"3 ~= 3", 0},              {"1 < 2 = 1", 1},       {"-2 * -3", 6},
        {"100 * 100 * 100", 16960}, {"32767 * 2 DIV 2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(rig.evaluate(c.expression), c.value);
    }
}

TEST_F(ScriptRunTest, DivisionByZeroStopsTheScriptAtItsLine)
{
    const ScriptError failure = script_error_of([&] {
        rig.run_text("$a = 1\n\n$b = 0\n$c = $a DIV $b\n$d = 1", ScriptContext::Zone);
    });
    EXPECT_EQ(std::string(failure.what()), "Script error at line 4:\nInternal error\n");
    EXPECT_EQ(failure.Context(), 5);
    // Statements before the failure keep their effect, and $d, which comes after it, stays at 0.
    EXPECT_EQ(rig.global("a"), 1);
    EXPECT_EQ(rig.global("d"), 0);

    const ScriptError assignment = script_error_of([&] { rig.run_text("$a = 5\n$a *= 2\nK1 = 1\nVar7 = 9 DIV $zero"); });
    EXPECT_EQ(assignment.Message(), "Internal error");
    EXPECT_EQ(assignment.Line(), 4U);
    EXPECT_EQ(rig.global("a"), 10);
    // Var7 lives at index 6. The division fails before its result is stored, so the slot keeps its
    // 0.
    EXPECT_EQ(rig.environment.numberedVariables[6], 0);
}

TEST_F(ScriptRunTest, FailuresAroundLinesOfLocalArithmeticNameTheirOwnLine)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::uint32_t line;
    };
    const Case cases[] = {
        {"the line after", "LOCAL $a = 2\nLOCAL $b = $a * 4 + $a\n$c = 1 DIV ($b - 10)", 3},
        {"the line before", "LOCAL $a = 2\n$c = 1 DIV ($a - 2)\nLOCAL $b = $a * 4 + $a", 2},
        {"in a loop, after the IF that skipped it",
         "FOR $i 1 TO 3\n  IF $i = 2\n    LOCAL $x = $i * 3 + $i\n  ENDIF\n  $r = 8 DIV ($x - 11 + $i)\nNEXT", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::script_rig fresh;
        const ScriptError failure = script_error_of([&] { fresh.run_text(c.text); });
        EXPECT_EQ(failure.Message(), "Internal error");
        EXPECT_EQ(failure.Line(), c.line);
    }
}

TEST_F(ScriptRunTest, ForRunsItsRangesFromTheLastWrittenEachUpwards)
{
    struct Case {
        std::string_view head;
        Calls values;
    };
    // The body runs before the end of the range is tested, so 5 TO 3 still gives one pass with 5.
    // The range ending at 32767 must stop without stepping past it, because the next value would
    // wrap to -32768 and the loop would not end.
    const Case cases[] = {
        {"FOR $i 1 TO 3", {"1", "2", "3"}},
        {"FOR $i 1 TO 3, 7", {"7", "1", "2", "3"}},
        {"FOR $i 5", {"5"}},
        {"FOR $i 5 TO 3", {"5"}},
        {"FOR $i 1 TO 2, 10 TO 11, 20", {"20", "10", "11", "1", "2"}},
        {"FOR $i 2 * 3 TO 8 - 1", {"6", "7"}},
        {"FOR $i 32766 TO 32767", {"32766", "32767"}},
        {"FOR $i -2 TO 0", {"-2", "-1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        rig.run_text(std::string(c.head) + "\n  RunCommandScript($i)\nNEXT");
        EXPECT_EQ(Marks(), c.values);
        EXPECT_FALSE(rig.machine.Running());
        // Ranges still to be run must not leave anything on the stack once the loop is done, even
        // with three of them.
        EXPECT_EQ(rig.machine.StackDepth(), 0U);
    }
}

TEST_F(ScriptRunTest, NestedLoopsAndConditionsCount)
{
    // The three branches exclude each other, so each pair adds to exactly one counter and the
    // three totals must sum to 600.
    rig.run_text("LOCAL $n = 0\n"
                 "FOR $i 1 TO 20\n"
                 "  FOR $j 1 TO 30\n"
                 "    IF $i * $j > 100\n"
                 "      $n += 1\n"
                 "    ELSE IF $i = $j\n"
                 "      $same += 1\n"
                 "    ELSE\n"
                 "      $rest = $rest + 1\n"
                 "    ENDIF\n"
                 "  NEXT\n"
                 "NEXT\n"
                 "$count = $n");
    // Of the 600 pairs, 339 have a product above 100; 10 of the others are equal.
    EXPECT_EQ(rig.global("count"), 339);
    // These are the pairs 1,1 to 10,10; from 11 * 11 = 121 on, equal pairs are taken by the first
    // branch.
    EXPECT_EQ(rig.global("same"), 10);
    EXPECT_EQ(rig.global("rest"), 251);
    EXPECT_EQ(rig.global("n"), 0);  // $n is local
}

// The shapes the machine runs as one step give what their instructions give,
// also on a variable's first use, when its storage still has to grow.
TEST_F(ScriptRunTest, VariableShapesComputeLikeTheirInstructions)
{
    struct Expect {
        std::string_view name;
        int value;
    };
    struct Case {
        std::string_view name;
        std::string_view text;
        std::vector<Expect> expected;
    };
    // Wrapping is traced step by step: $y is 300 * 300 = 24464, then times 300 is 7339200, which
    // wraps to -832. Where a line assigns one of its own operands, both reads must see the old
    // value: 300 * 2 + 300 = 900. After LOCAL $y = 3 the name means the local, so $x becomes 9
    // while the globals keep 5 and 4.
    const Case cases[] = {
        {"increase a LOCAL not yet stored", "LOCAL $x = $x + 1\n$x = $x + 2\n$r = $x", {{"r", 3}}},
        {"increase wraps", "$big = 32767\n$big = $big + 1", {{"big", -32768}}},
        {"sum over a FOR", "FOR $k 1 TO 3\n  LOCAL $s = $s + $k\nNEXT\n$r = $s", {{"r", 6}}},
        {"compound assignments", "$g += 5\n$g -= 2\n$h = $g * $g\nLOCAL $q = 1\n$q += 4\n$q -= 10\n$rq = $q",
         {{"g", 3}, {"h", 9}, {"rq", -5}}},
        {"LOCAL operands", "LOCAL $a = 7\nLOCAL $b = 2\n$d = $a - $b\n$m = $a * $b\n$p = 1 + $b\n$w = 300 * $a * $a",
         {{"d", 5}, {"m", 14}, {"p", 3}, {"w", 14700}}},
        {"LOCAL results of LOCAL operands",
         "LOCAL $a = 7\nLOCAL $b = 300 * $a - $a\nLOCAL $c = $b * $b\nLOCAL $a = 2 - $a\n$rb = $b\n$rc = $c\n"
         "$ra = $a",
         {{"rb", 2093}, {"rc", -10263}, {"ra", -5}}},
        {"comparisons of a LOCAL with constants",
         "LOCAL $v = 5\nIF $v = 5\n$e = 1\nENDIF\nIF $v < 5\n$l = 1\nENDIF\nIF $v <= 5\n$le = 1\nENDIF\n"
         "IF $v > 4\n$gt = 1\nENDIF\nIF $v >= 6\n$ge = 1\nENDIF\n$ne = $v ~= 5",
         {{"e", 1}, {"l", 0}, {"le", 1}, {"gt", 1}, {"ge", 0}, {"ne", 0}}},
        {"comparison of a LOCAL never stored", "IF 0\n  LOCAL $u = 1\nENDIF\nIF $u >= 0\n  $uz = 1\nENDIF",
         {{"uz", 1}}},
        // LOCAL $x = $a op c op $b runs as one step with no stack: each
        // operation still wraps at 16 bits before the next.
        {"lines of LOCAL arithmetic",
         "LOCAL $a = 300\nLOCAL $b = 7\nLOCAL $x = $a * 300 + $b\nLOCAL $y = $a * 300 * $a\n"
         "LOCAL $z = $a - 1 - $b\nLOCAL $m = 32767\nLOCAL $w = $m + 1 - $b\nLOCAL $v = $b - 10 + $b\n"
         "$rx = $x\n$ry = $y\n$rz = $z\n$rw = $w\n$rv = $v",
         {{"rx", 24471}, {"ry", -832}, {"rz", 292}, {"rw", 32761}, {"rv", 4}}},
        {"a line of LOCAL arithmetic assigning one of its operands",
         "LOCAL $a = 300\nLOCAL $a = $a * 2 + $a\nLOCAL $b = 5\nLOCAL $b = $b * 3 - $b\n$ra = $a\n$rb = $b",
         {{"ra", 900}, {"rb", 10}}},
        {"a LOCAL line beside globals of the same names",
         "$x = 5\n$y = 4\nLOCAL $y = 3\nLOCAL $x = $y * 2 + $y\n$rx = $x\nLOCAL $z = $y * 2 + $g\n$rz = $z",
         {{"x", 5}, {"y", 4}, {"rx", 9}, {"rz", 6}}},
        {"comparisons of globals",
         "$gv = 3\nIF $gv >= 3\n$a = 1\nENDIF\nIF $gv < $a\n$b = 1\nENDIF\nIF $a = $a\n$c = 1\nENDIF\n"
         "$d = $gv > 2",
         {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share names such as $a and $b, and several expect 0 from a branch not taken, so
        // values left by an earlier row would spoil them.
        test::script_rig fresh;
        fresh.run_text(c.text);
        for (const Expect& e : c.expected)
            EXPECT_EQ(fresh.global(e.name), e.value) << "$" << e.name;
    }
}

TEST_F(ScriptRunTest, ImplicitLoopsCallThePanelInTheirOrder)
{
    struct Case {
        std::string_view text;
        Calls calls;
    };
    // A zone list runs its last entry first, as FOR does, so 1-2,7 starts with 7. In A3 n 5-6 = n
    // the zone is fixed and n is only the value: 5 and 6 each switch zone 3 on, giving two equal
    // calls.
    const Case cases[] = {
        {"A1-3 = 1", {"SetZoneState 1 alert 1", "SetZoneState 2 alert 1", "SetZoneState 3 alert 1"}},
        {"E1-2,7 = 1", {"SetZoneState 7 evac 1", "SetZoneState 1 evac 1", "SetZoneState 2 evac 1"}},
        {"E n 11 = 1", {"SetZoneState 11 evac 1"}},
        {"A3 n 5-6 = n", {"SetZoneState 3 alert 1", "SetZoneState 3 alert 1"}},
        {"A n = 0", {"SetZoneState 1 alert 0", "SetZoneState 2 alert 0", "SetZoneState 3 alert 0",
                     "SetZoneState 4 alert 0", "SetZoneState 5 alert 0", "SetZoneState 6 alert 0",
                     "SetZoneState 7 alert 0", "SetZoneState 8 alert 0", "SetZoneState 9 alert 0",
                     "SetZoneState 10 alert 0", "SetZoneState 11 alert 0", "SetZoneState 12 alert 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::script_rig fresh;
        fresh.run_text(c.text);
        EXPECT_EQ(fresh.panel.calls({"SetZoneState"}), c.calls);
    }
}

// Over all zones, A n-1 and A n+1 read 0 where the neighbour is no zone.
TEST_F(ScriptRunTest, ZoneLoopNeighboursOutsideThePanelReadZero)
{
    // With alerts on 4 and 6, zone 5 sees both neighbours: 1 + 2 * 1 = 3. Zone 3 sees only its
    // upper one and gets 2, and zone 7 only its lower one and gets 1.
    rig.panel.set_state(4, ZoneStateKind::Alert, true);
    rig.panel.set_state(6, ZoneStateKind::Alert, true);
    rig.run_text("ZA n = A n-1 + 2 * A n+1");
    const Calls marks = rig.panel.calls({"token ZA"});
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(marks.size(), 12U);
    EXPECT_EQ(marks[0], "token ZA(1) = 0");
    EXPECT_EQ(marks[2], "token ZA(3) = 2");
    EXPECT_EQ(marks[4], "token ZA(5) = 3");
    EXPECT_EQ(marks[6], "token ZA(7) = 1");
    EXPECT_EQ(marks[11], "token ZA(12) = 0");
    // The zeros for zones 0 and 13 come without asking the panel about them.
    EXPECT_EQ(rig.panel.calls({"GetZoneState 0", "GetZoneState 13"}), Calls{});
}

TEST_F(ScriptRunTest, WaitInACommandScriptSuspendsTheScript)
{
    rig.run_text("$a = 1\nWAIT A5 | Z5\n$b = 1", ScriptContext::Command);
    EXPECT_TRUE(rig.machine.Waiting());
    EXPECT_EQ(rig.global("b"), 0);
    // Resuming tests the condition again; with neither A5 nor Z5 on, the script stays at its WAIT
    // and $b is not reached.
    rig.machine.Resume();
    EXPECT_TRUE(rig.machine.Waiting());
    rig.panel.set_alarm(5, true);
    rig.machine.Resume();
    EXPECT_FALSE(rig.machine.Waiting());
    EXPECT_EQ(rig.global("b"), 1);
}

TEST_F(ScriptRunTest, EndscriptStopsTheRun)
{
    rig.run_text("$a = 1\nENDSCRIPT\n$a = 2");
    EXPECT_EQ(rig.global("a"), 1);
    EXPECT_FALSE(rig.machine.Running());
}

TEST_F(ScriptRunTest, TimerAndCounterScriptsReadLikeThePanel)
{
    rig.panel.now_ms = 0;
    // Assigning 1 to K3 adds to the counter instead of setting it, so the two assignments leave it
    // at 2, and += 0 adds nothing.
    rig.run_text("TA(10) = 1\nT7 = 1\nK3 += 0\nK3 = 1\nK3 = 1");
    // One millisecond before the ten seconds are up, TA still reads 1 and T7 reads 9, as it counts
    // whole seconds rounded down.
    rig.panel.now_ms = 9'999;
    rig.run_text("$ta = TA\n$t = T7\n$k = K3");
    EXPECT_EQ(rig.global("ta"), 1);
    EXPECT_EQ(rig.global("t"), 9);
    EXPECT_EQ(rig.global("k"), 2);
    rig.panel.now_ms = 10'000;
    // One expression checks both: TA has dropped to 0 and T7 has reached 10. If TA were still 1,
    // the sum would be 20.
    EXPECT_EQ(rig.evaluate("TA * 10 + T7"), 10);
}

}  // namespace
}  // namespace zk46::script
