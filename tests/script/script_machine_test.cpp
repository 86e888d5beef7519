/*
 * Runs hand-built instruction lists on a script machine and checks the results, errors and panel
 * calls they leave. Code, OnLine and the loop builders make the code, and the rig runs it and can
 * return the value left on the stack. Many cases run one operation both by itself and inside a
 * group that the machine executes as one step, since both must agree in result, instruction count
 * and failure. The rig's machine, panel and environment live through a whole test, so tests reset
 * counters, logs and variables between runs.
 */
#include "script/script_machine.h"

#include "script/code_buffer.h"
#include "script/instruction.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/token_table.h"
#include "support/recording_panel.h"
#include "support/script_error_message.h"
#include "support/script_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk46::script {
namespace {

using test::machine_rig;
using test::script_error_of;

// Ids come from the token table, so the tests follow it if its numbering changes.
constexpr std::int16_t kGlobal = token_rows::kNamedVariable.id;
constexpr std::int16_t kLocal = token_rows::kLocalNamedVariable.id;
constexpr std::int16_t kVar = NamedTokenId("Var");
constexpr std::int16_t kMark = NamedTokenId("TerminateCommandScript");  // a call the recording machine logs
// Lies above the last opcode, 35, so the machine passes over it.
constexpr std::uint8_t kSkipCode = 200;

Instruction I(Opcode op, int a = 0, int b = 0)
{
    // The casts narrow without a warning: a keeps 0 to 255 and b keeps -32768 to 32767, so cases
    // have to stay inside these ranges.
    return {static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(a), static_cast<std::int16_t>(b)};
}

Instruction Skip()
{
    // Counts as an instruction but does nothing. Between two instructions it keeps them from being
    // joined into one step.
    return {kSkipCode, 0, 0};
}

// The instructions after a SetLine of line, then Stop unless told otherwise.
CodeBuffer OnLine(std::uint32_t line, const std::vector<Instruction>& instructions, bool stop = true)
{
    CodeBuffer code;
    code.emit_set_line(line);
    for (const Instruction& instruction : instructions)
        code.append(instruction);
    // Without the Stop a test can let the machine run off the end of the code.
    if (stop)
        code.emit_stop();
    return code;
}

CodeBuffer Code(std::initializer_list<Instruction> instructions)
{
    // Adds nothing of its own, so jump distances can be counted from the list as written, and the
    // caller supplies the Stop.
    CodeBuffer code;
    for (const Instruction& instruction : instructions)
        code.append(instruction);
    return code;
}

// The values n (or the loop variable) took, from the marks the body called.
std::vector<std::string> Marks(const test::recording_panel& panel)
{
    return panel.calls({"token TerminateCommandScript"});
}

std::vector<std::string> MarksOf(std::initializer_list<int> values)
{
    // Builds the log entries Marks should return, in the order the loop body is expected to run.
    std::vector<std::string> marks;
    for (int value : values)
        marks.push_back("token TerminateCommandScript(" + std::to_string(value) + ")");
    return marks;
}

class ScriptMachineTest : public ::testing::Test {
protected:
    machine_rig rig;
};

// Every binary operator on two pushed values, run three ways: the operator
// alone (a skipped code keeps it apart), fused with the push of its right
// operand, and as the condition of a branch, alone and fused.
TEST_F(ScriptMachineTest, BinaryOperatorsKeepTheLow16BitsAndCompareSigned)
{
    struct Case {
        std::string_view name;
        Opcode op;
        int left;
        int right;
        int result;
    };
    // Results keep the low 16 bits: 300 * 300 is 90000, less 65536 gives 24464, and -32768 DIV -1
    // is 32768, which becomes -32768. Or and And treat their operands as truth values, so 2 & 3 is
    // 1 and not the bitwise 2.
    const Case cases[] = {
        {"32767 + 1 wraps", Opcode::Add, 32767, 1, -32768},
        {"-32768 - 1 wraps", Opcode::Sub, -32768, 1, 32767},
        {"300 * 300 keeps the low 16 bits", Opcode::Mul, 300, 300, 24464},
        {"-32768 * -1", Opcode::Mul, -32768, -1, -32768},
        {"-7 DIV 2 truncates toward zero", Opcode::Div, -7, 2, -3},
        {"7 DIV -2", Opcode::Div, 7, -2, -3},
        {"-32768 DIV -1 wraps", Opcode::Div, -32768, -1, -32768},
        {"5 | 0", Opcode::Or, 5, 0, 1},
        {"0 | 0", Opcode::Or, 0, 0, 0},
        {"2 & 3", Opcode::And, 2, 3, 1},
        {"2 & 0", Opcode::And, 2, 0, 0},
        {"4 = 4", Opcode::Eq, 4, 4, 1},
        {"-1 = 65535 is no wrap", Opcode::Eq, -1, 32767, 0},
        {"-1 < 1 is signed", Opcode::Lt, -1, 1, 1},
        {"1 < -1", Opcode::Lt, 1, -1, 0},
        {"4 <= 4", Opcode::Le, 4, 4, 1},
        {"5 <= 4", Opcode::Le, 5, 4, 0},
        {"-32768 > 32767", Opcode::Gt, -32768, 32767, 0},
        {"32767 > -32768", Opcode::Gt, 32767, -32768, 1},
        {"3 >= 4", Opcode::Ge, 3, 4, 0},
        {"4 >= 4", Opcode::Ge, 4, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.left), I(Opcode::Push, 0, c.right), Skip(), I(c.op),
                                     I(Opcode::Stop)})),
                  c.result);
        // Without the skipped code, the push of the right operand and the operator run as one
        // step.
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.left), I(Opcode::Push, 0, c.right), I(c.op),
                                     I(Opcode::Stop)})),
                  c.result);
        // Only comparisons join with a branch. The test relies on Eq, Lt, Le, Gt and Ge having
        // consecutive codes.
        if (c.op < Opcode::Eq || c.op > Opcode::Ge)
            continue;
        // condition, JumpIfFalse to "Push 0", Push 1, Jump over it.
        const int truth = c.result;
        // Jumps count from their own index. JumpIfFalse at 4 goes to 7, which pushes 0, and Jump
        // at 6 goes to 8, the Stop. Because distances are relative, the two shorter or shifted
        // lists below can use the same numbers.
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.left), I(Opcode::Push, 0, c.right), Skip(), I(c.op),
                                     I(Opcode::JumpIfFalse, 0, 3), I(Opcode::Push, 0, 1), I(Opcode::Jump, 0, 2),
                                     I(Opcode::Push, 0, 0), I(Opcode::Stop)})),
                  truth);
        // Here the push of the right operand, the comparison and the jump stand together and can
        // run as one step of three.
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.left), I(Opcode::Push, 0, c.right), I(c.op),
                                     I(Opcode::JumpIfFalse, 0, 3), I(Opcode::Push, 0, 1), I(Opcode::Jump, 0, 2),
                                     I(Opcode::Push, 0, 0), I(Opcode::Stop)})),
                  truth);
        // Sets only the left value apart, so the joined step has to find it on the stack.
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.left), Skip(), I(Opcode::Push, 0, c.right), I(c.op),
                                     I(Opcode::JumpIfFalse, 0, 3), I(Opcode::Push, 0, 1), I(Opcode::Jump, 0, 2),
                                     I(Opcode::Push, 0, 0), I(Opcode::Stop)})),
                  truth);
    }
}

TEST_F(ScriptMachineTest, UnaryOperatorsAndStackInstructions)
{
    struct Case {
        std::string_view name;
        std::vector<Instruction> code;
        int result;
    };
    // Pick counts from the top, starting at 0. With 2 and 9 pushed, Pick 0 gives 2, 9, 9; then 9 -
    // 9 is 0 and 2 - 0 is 2. With 5, 1, 1, Pick 2 copies the 5, and the sum is 12. Negating -32768
    // gives 32768, which wraps back to -32768.
    const Case cases[] = {
        {"Not 7", {I(Opcode::Push, 0, 7), I(Opcode::Not)}, 0},
        {"Not 0", {I(Opcode::Push, 0, 0), I(Opcode::Not)}, 1},
        {"-(-32768) stays", {I(Opcode::Push, 0, -32768), I(Opcode::Neg)}, -32768},
        {"-5", {I(Opcode::Push, 0, 5), I(Opcode::Neg)}, -5},
        {"Dup", {I(Opcode::Push, 0, 6), I(Opcode::Dup), I(Opcode::Mul)}, 36},
        {"Drop", {I(Opcode::Push, 0, 6), I(Opcode::Push, 0, 9), I(Opcode::Drop)}, 6},
        {"Pick 0 copies the top",
         {I(Opcode::Push, 0, 2), I(Opcode::Push, 0, 9), I(Opcode::Pick, 0), I(Opcode::Sub), I(Opcode::Sub)},
         2},
        {"Pick 2",
         {I(Opcode::Push, 0, 5), I(Opcode::Push, 0, 1), I(Opcode::Push, 0, 1), I(Opcode::Pick, 2), I(Opcode::Add),
          I(Opcode::Add), I(Opcode::Add)},
         12},
        {"PushN after PopN", {I(Opcode::Push, 0, -4), I(Opcode::PopN), I(Opcode::PushN)}, -4},
        {"codes above 35 are passed over", {I(Opcode::Push, 0, 1), {36, 9, 9}, {255, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuffer code;
        for (const Instruction& instruction : c.code)
            code.append(instruction);
        code.emit_stop();
        EXPECT_EQ(rig.value_of(code), c.result);
    }
}

TEST_F(ScriptMachineTest, ZeroDivisorIsAnInternalErrorAtItsLine)
{
    const ScriptError division = script_error_of([&] {
        rig.run(Code({I(Opcode::SetScript, 1, 4), I(Opcode::SetLine, 0, 7), I(Opcode::Push, 0, 1),
                      I(Opcode::Push, 0, 0), I(Opcode::Div), I(Opcode::Stop)}));
    });
    EXPECT_EQ(division.Message(), "Internal error");
    EXPECT_EQ(division.Line(), 7U);
    EXPECT_EQ(division.Context(), 1);
    EXPECT_EQ(division.Index(), 4);
    // Div touches no token, so there is no instruction text to show.
    EXPECT_EQ(division.InstructionText(), "");
    EXPECT_EQ(std::string(division.what()), "Script error at line 7:\nInternal error\n");

    // Var numbers start at 1, so Var(12) is entry 11.
    rig.environment.numberedVariables[11] = 40;
    const ScriptError assignment = script_error_of([&] {
        // The value goes on the stack before the parameter: 0 is the divisor and 12 names the
        // variable.
        rig.run(Code({I(Opcode::SetLine, 0, 2), I(Opcode::Push, 0, 0), I(Opcode::Push, 0, 12),
                      I(Opcode::DivAssign, 1, kVar), I(Opcode::Stop)}));
    });
    EXPECT_EQ(assignment.Message(), "Internal error");
    EXPECT_EQ(assignment.Line(), 2U);
    EXPECT_EQ(assignment.InstructionText(), "Var(12) /= 0");
    // The division fails before the assignment, so the old value has to remain.
    EXPECT_EQ(rig.environment.numberedVariables[11], 40);
}

TEST_F(ScriptMachineTest, CompoundAssignmentsReadThenAssign)
{
    struct Case {
        std::string_view name;
        Opcode op;
        int current;
        int value;
        int result;
    };
    // The logical forms store 0 or 1, so 3 &= 9 gives 1. 32767 + 2 is 32769, which wraps to
    // -32767, and -9 / 2 drops its fraction toward zero to give -4.
    const Case cases[] = {
        {"=", Opcode::Assign, 3, 9, 9},          {"&= both true", Opcode::AndAssign, 3, 9, 1},
        {"&= one false", Opcode::AndAssign, 0, 9, 0}, {"|=", Opcode::OrAssign, 0, -2, 1},
        {"|= both false", Opcode::OrAssign, 0, 0, 0}, {"+= wraps", Opcode::AddAssign, 32767, 2, -32767},
        {"-=", Opcode::SubAssign, 3, 9, -6},     {"*= wraps", Opcode::MulAssign, 300, 300, 24464},
        {"/=", Opcode::DivAssign, -9, 2, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.environment.numberedVariables[4] = static_cast<std::int16_t>(c.current);
        rig.run(Code({I(Opcode::Push, 0, c.value), I(Opcode::Push, 0, 5), I(c.op, 1, kVar), I(Opcode::Stop)}));
        EXPECT_EQ(rig.environment.numberedVariables[4], c.result);
        // Both the value and the parameter have been taken off the stack.
        EXPECT_EQ(rig.machine.StackDepth(), 0U);
    }
}

TEST_F(ScriptMachineTest, BatchHookRunsBeforeTheFirstAndEveryHundredthInstruction)
{
    struct Case {
        std::string_view name;
        int skipped;  // instructions before the Stop
        int batches;
    };
    // The hook runs before instructions 1, 101 and 201, and the Stop counts as one. 99 skipped
    // codes and the Stop make 100 and need one call; one more code makes the Stop number 101 and
    // brings the second.
    const Case cases[] = {
        {"1 instruction", 0, 1},    {"100 instructions", 99, 1}, {"101 instructions", 100, 2},
        {"200 instructions", 199, 2}, {"201 instructions", 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuffer code;
        for (int i = 0; i < c.skipped; ++i)
            code.append(Skip());
        code.emit_stop();
        // The counter belongs to the rig's machine and isn't cleared by a run, so each case sets
        // it back.
        rig.machine.batches = 0;
        rig.run(code);
        EXPECT_EQ(rig.machine.batches, c.batches);
    }
}

// Groups of instructions run as one step count each instruction all the same,
// also when a group straddles a hundredth instruction.
TEST_F(ScriptMachineTest, BatchHookCountsEveryInstructionOfAFusedGroup)
{
    struct Case {
        std::string_view name;
        int skipped;  // before the lines
        int lines;    // SetLine, Push, Push id, Assign 1 2: four instructions each, two steps
        int batches;
    };
    // The total is skipped + 4 * lines + 1 for the Stop: 1 + 4 * 25 + 1 is 102. There the last
    // line takes instructions 98 to 101, so its closing pair, the push of the id and the Assign,
    // is 100 and 101 and spans the hook's place.
    const Case cases[] = {
        {"98 instructions", 1, 24, 1},
        {"100 instructions", 3, 24, 1},
        {"101 instructions, the Stop last", 0, 25, 2},
        {"102 instructions, a group across the 101st", 1, 25, 2},
        {"202 instructions", 1, 50, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuffer code;
        for (int i = 0; i < c.skipped; ++i)
            code.append(Skip());
        for (int i = 0; i < c.lines; ++i) {
            code.emit_set_line(static_cast<std::uint32_t>(i + 1));
            code.emit_push(static_cast<std::int16_t>(i));
            // Pushes the id of LOCAL 4, above the value to store.
            code.emit_push(4);
            code.emit_assign(1, kLocal);
        }
        code.emit_stop();
        rig.machine.batches = 0;
        rig.run(code);
        EXPECT_EQ(rig.machine.batches, c.batches);
        // The last line stores its own index, so 25 lines leave 24. A group dropped at a batch
        // boundary would leave an older value.
        EXPECT_EQ(rig.machine.Locals().at(4), c.lines - 1);
        EXPECT_EQ(rig.machine.Line(), c.lines);
    }
}

TEST_F(ScriptMachineTest, WaitSuspendsUntilItsConditionHolds)
{
    // 0 SetScript, 1 Push 4, 2 Read LOCAL, 3 Wait -2, 4 Push 9, 5 Push 5, 6 Assign LOCAL, 7 Stop
    rig.code = Code({I(Opcode::SetScript, 1, 0), I(Opcode::Push, 0, 4), I(Opcode::Read, 1, kLocal),
                     I(Opcode::Wait, 0, -2), I(Opcode::Push, 0, 9), I(Opcode::Push, 0, 5),
                     I(Opcode::Assign, 1, kLocal), I(Opcode::Stop)});
    // The machine gets only a view of the code and reads it again in Resume, so the buffer has to
    // be kept in the rig and not in a temporary.
    rig.machine.SetCode(rig.code.span(), false);
    rig.machine.Run();
    EXPECT_TRUE(rig.machine.Waiting());
    EXPECT_TRUE(rig.machine.Running());
    // The Wait at index 3 jumps back by 2, so the machine stands on the Push at 1 and evaluates
    // the whole condition again on Resume.
    EXPECT_EQ(rig.machine.InstructionIndex(), 1U);

    rig.machine.batches = 0;
    // LOCAL 4 is still 0, so the machine goes back to waiting. The condition depends on no time,
    // so the delay returned is 0 even though the wait goes on.
    EXPECT_EQ(rig.machine.Resume(), 0U);
    EXPECT_TRUE(rig.machine.Waiting());
    // Resume starts a new count, so the hook runs once even for these few instructions.
    EXPECT_EQ(rig.machine.batches, 1);

    // Makes the condition true from outside. The run then goes on after the Wait and stores 9 in
    // LOCAL 5.
    rig.machine.SetLocal(4, 1);
    rig.machine.Resume();
    EXPECT_FALSE(rig.machine.Waiting());
    EXPECT_FALSE(rig.machine.Running());
    EXPECT_EQ(rig.machine.Locals().at(5), 9);
    // Resuming a machine that isn't waiting is an error, not a silent return.
    EXPECT_EQ(test::script_error_message([&] { rig.machine.Resume(); }), "Waiting()");
}

TEST_F(ScriptMachineTest, RangeCheckReplacesAValueOutsideItsBoundsAndSkips)
{
    struct Case {
        std::string_view name;
        int low;
        int high;
        int value;
        int result;
    };
    // A value inside the bounds goes on to the Neg, so 10 gives -10; one outside becomes 0 and
    // jumps over it. The low bound is an unsigned byte: read as signed, 200 would be -56, and -1
    // would wrongly lie inside.
    const Case cases[] = {
        {"11 above 1..10", 1, 10, 11, 0},
        {"10 inside", 1, 10, 10, -10},
        {"1 inside", 1, 10, 1, -1},
        {"0 below", 1, 10, 0, 0},
        {"-1 below an unsigned 200", 200, 300, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The skipped instruction negates the value.
        EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, c.value), I(Opcode::RangeCheck, c.low, c.high), I(Opcode::Neg),
                                     I(Opcode::Stop)})),
                  c.result);
    }
}

using Ranges = std::initializer_list<std::pair<int, int>>;

// A loop frame: each range's start and end from the bottom, then the number
// of ranges; Pick 2 copies the last range's start.
CodeBuffer LoopFrame(Ranges ranges)
{
    // For {7, 9} and {1, 3} the stack is 7, 9, 1, 3, 2. Counted from the top, entry 2 is the 1,
    // the start of the range pushed last, which is why that range runs first.
    CodeBuffer code;
    for (const auto& [start, end] : ranges) {
        code.emit_push(static_cast<std::int16_t>(start));
        code.emit_push(static_cast<std::int16_t>(end));
    }
    code.emit_push(static_cast<std::int16_t>(ranges.size()));
    code.emit_pick(2);
    return code;
}

// An implicit loop over n whose body marks n.
CodeBuffer LoopOverN(Ranges ranges)
{
    CodeBuffer code = LoopFrame(ranges);
    // Moves the copied start into n. This happens once, before the body; later values of n are set
    // by the loop step.
    code.emit_pop_n();
    code.emit_push_n();
    code.emit_call(1, kMark);
    // Goes back two instructions to PushN. Going further back would repeat PopN and take a value
    // out of the frame.
    code.emit_loop_step(false, -2);
    code.emit_stop();
    return code;
}

// The same over LOCAL 6, as a FOR loop compiles.
CodeBuffer LoopOverLocal(Ranges ranges)
{
    CodeBuffer code = LoopFrame(ranges);
    // Assigns the copied start to LOCAL 6: the start is already on the stack, and the id goes on
    // top of it.
    code.emit_push(6);
    code.emit_assign(1, kLocal);
    code.emit_push(6);
    code.emit_read(1, kLocal);
    code.emit_call(1, kMark);
    // The step over a LOCAL expects the variable's id on top of the frame, so it has to be pushed
    // again in each round.
    code.emit_push(6);
    // From the step, four back is the push that begins the body: push, read, call, push, step.
    code.emit_loop_step(true, -4);
    code.emit_stop();
    return code;
}

TEST_F(ScriptMachineTest, LoopStepRunsEachRangeUpwardsTheLastPushedFirst)
{
    struct Case {
        std::string_view name;
        Ranges ranges;
        std::initializer_list<int> values;
    };
    // The body runs before the end is tested, so 5 to 3 still gives 5 once. After 32767 the
    // variable wraps to -32768, which lies below the end, so a test on the wrapped value would
    // never finish.
    const Case cases[] = {
        {"7..9 then 1..3 pushed", {{7, 9}, {1, 3}}, {1, 2, 3, 7, 8, 9}},
        {"one value", {{5, 5}}, {5}},
        {"start above end runs once", {{5, 3}}, {5}},
        {"negative range", {{-2, 0}}, {-2, -1, 0}},
        {"a range ending at 32767 ends", {{32765, 32767}}, {32765, 32766, 32767}},
        {"32767 alone", {{32767, 32767}, {1, 1}}, {1, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.panel.clear_log();
        rig.run(LoopOverN(c.ranges));
        EXPECT_EQ(Marks(rig.panel), MarksOf(c.values));
        // The step removes a range once it is done and the count with the last one, so nothing of
        // the frame may remain.
        EXPECT_EQ(rig.machine.StackDepth(), 0U);

        rig.panel.clear_log();
        rig.run(LoopOverLocal(c.ranges));
        EXPECT_EQ(Marks(rig.panel), MarksOf(c.values)) << "over a LOCAL";
        EXPECT_EQ(rig.machine.StackDepth(), 0U);
    }
}

TEST_F(ScriptMachineTest, LoopVariableEndsOnePastTheLastEnd)
{
    rig.run(LoopOverN({{1, 3}}));
    EXPECT_EQ(rig.machine.N(), 4);
    rig.run(LoopOverLocal({{32766, 32767}}));
    // One past 32767 wraps to -32768, and the loop has ended all the same.
    EXPECT_EQ(rig.machine.Locals().at(6), -32768);
}

TEST_F(ScriptMachineTest, ExpressionResultTakesExactlyOneValue)
{
    // No value and two values are both refused; the result is accepted only when exactly one is on
    // the stack.
    rig.run(Code({I(Opcode::Stop)}));
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(rig.machine.ExpressionResult()); }),
              "One value expected on stack");
    rig.run(Code({I(Opcode::Push, 0, 1), I(Opcode::Push, 0, 2), I(Opcode::Stop)}));
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(rig.machine.ExpressionResult()); }),
              "One value expected on stack");
    rig.run(Code({I(Opcode::Push, 0, 42), I(Opcode::Stop)}));
    EXPECT_EQ(rig.machine.ExpressionResult(), 42);
    // Reading the result also removes it, so it can be read only once for a run.
    EXPECT_EQ(rig.machine.StackDepth(), 0U);
}

TEST_F(ScriptMachineTest, RunWithoutCodeOnlyEmptiesTheStack)
{
    // Leaves a value on the stack before Run, which has to clear it even with no code to execute.
    rig.machine.Push(3);
    rig.machine.Run();
    EXPECT_EQ(rig.machine.StackDepth(), 0U);
    EXPECT_FALSE(rig.machine.Running());
    EXPECT_EQ(rig.machine.batches, 0);
}

TEST_F(ScriptMachineTest, LocalsGrowOnFirstUseAndResetToZero)
{
    rig.machine.SetLocal(5, 9);
    // Setting LOCAL 5 first creates entries 0 to 5, and the five before it are 0.
    EXPECT_EQ(rig.machine.Locals(), (std::vector<std::int16_t>{0, 0, 0, 0, 0, 9}));
    rig.machine.Reset();
    // Reset clears the values but keeps the size, here 6.
    EXPECT_EQ(rig.machine.Locals(), (std::vector<std::int16_t>(6, 0)));
    EXPECT_EQ(rig.machine.InstructionIndex(), ScriptMachine::kNoInstruction);

    // A variable read or written for the first time grows its vector, fused or not.
    rig.run(Code({I(Opcode::Push, 0, 500), I(Opcode::Read, 1, kGlobal), I(Opcode::Push, 0, 7),
                  I(Opcode::Push, 0, 30), I(Opcode::Assign, 1, kLocal), I(Opcode::Stop)}));
    // Even a read makes room: variable 500 needs 501 entries, and the value read is 0.
    EXPECT_EQ(rig.environment.variables.size(), 501U);
    EXPECT_EQ(rig.machine.Locals().size(), 31U);
    EXPECT_EQ(rig.machine.Locals().at(30), 7);
    EXPECT_EQ(rig.machine.ExpressionResult(), 0);
}

TEST_F(ScriptMachineTest, NegativeVariableIdsAreInternalErrorsWithTheirInstruction)
{
    struct Case {
        std::string_view name;
        std::vector<Instruction> code;
        std::string_view instruction;
    };
    // The ids come from the stack, so nothing but the machine's own check keeps a negative one
    // from being used as an index. The loop step isn't a token instruction and therefore has no
    // text.
    const Case cases[] = {
        {"read of a LOCAL", {I(Opcode::Push, 0, -1), I(Opcode::Read, 1, kLocal)}, "?(-1)"},
        {"assignment to a global",
         {I(Opcode::Push, 0, 5), I(Opcode::Push, 0, -3), I(Opcode::Assign, 1, kGlobal)},
         "(-3) = 5"},
        {"FOR step", {I(Opcode::Push, 0, 1), I(Opcode::Push, 0, 2), I(Opcode::Push, 0, 1), I(Opcode::Push, 0, -2),
                      I(Opcode::LoopStep, 1, -1)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptError failure = script_error_of([&] { rig.run(OnLine(3, c.code)); });
        EXPECT_EQ(failure.Message(), "Internal error");
        EXPECT_EQ(failure.Line(), 3U);
        EXPECT_EQ(failure.InstructionText(), c.instruction);
    }
}

TEST_F(ScriptMachineTest, AJumpIntoAGroupRunsFromItsTarget)
{
    // Push 7 and Read 1 1 would run as one step; the jump lands on the Read,
    // which reads the variable whose id is already on the stack.
    rig.environment.variables = {0, 0, 0, 0, 55, 0, 0, 77};
    // The Jump at 1 goes to the Read at 3 and passes the Push 7 at 2. The id is then the 4 from
    // the first push, giving 55; running the whole group would give 77.
    EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, 4), I(Opcode::Jump, 0, 2), I(Opcode::Push, 0, 7),
                                 I(Opcode::Read, 1, kGlobal), I(Opcode::Stop)})),
              55);
    // Lands on the push behind a SetLine that would otherwise run joined to it. 20 + 5 is 25.
    EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, 20), I(Opcode::Jump, 0, 2), I(Opcode::SetLine, 0, 9),
                                 I(Opcode::Push, 0, 5), I(Opcode::Add), I(Opcode::Stop)})),
              25);
    // The SetLine was jumped over, so the line is still the 0 a run starts with.
    EXPECT_EQ(rig.machine.Line(), 0);
}

TEST_F(ScriptMachineTest, FailureInATokenCarriesTheLineAndTheInstruction)
{
    // Makes the test machine fail when it reaches this token, to stand for an exception that isn't
    // a script error.
    rig.machine.failing_token = kVar;
    const ScriptError failure = script_error_of([&] {
        rig.run(Code({I(Opcode::SetScript, 5, 3), I(Opcode::SetLine, 0, 4), I(Opcode::Push, 0, 5),
                      I(Opcode::Push, 0, 12), I(Opcode::Assign, 1, kVar), I(Opcode::Stop)}));
    });
    EXPECT_EQ(failure.Message(), "Internal error");
    EXPECT_EQ(failure.Line(), 4U);
    EXPECT_EQ(failure.Context(), 5);
    EXPECT_EQ(failure.Index(), 3);
    EXPECT_EQ(failure.InstructionText(), "Var(12) = 5");
    // The class is known because the cause is a standard exception; the message shown to the user
    // remains the general one.
    EXPECT_NE(failure.CauseClass(), "");
    EXPECT_TRUE(failure.Cause());
    // The state stays as the failure left it.
    EXPECT_TRUE(rig.machine.Running());
    // The value and the parameter are still on the stack, and the index points at the Assign, the
    // fifth instruction.
    EXPECT_EQ(rig.machine.StackDepth(), 2U);
    EXPECT_EQ(rig.machine.InstructionIndex(), 4U);

    // A script error of a token keeps its message and gains the place.
    rig.machine.failing_token.reset();
    const ScriptError phasing = script_error_of([&] {
        rig.run(Code({I(Opcode::SetLine, 0, 8), I(Opcode::Call, 0, NamedTokenId("LoadPhasingData")),
                      I(Opcode::Stop)}));
    });
    EXPECT_EQ(phasing.Message(), "Must run from phasing script");
    EXPECT_EQ(phasing.Line(), 8U);
    EXPECT_EQ(phasing.InstructionText(), "LoadPhasingData()");

    // The next run starts afresh.
    EXPECT_EQ(rig.value_of(Code({I(Opcode::Push, 0, 1), I(Opcode::Stop)})), 1);
}

// Code the compiler never emits fails through the failure route without
// reading or writing outside the stack or the code.
TEST_F(ScriptMachineTest, BrokenCodeFailsWithinItsBounds)
{
    struct Case {
        std::string_view name;
        std::vector<Instruction> code;
        // Defaults to true, so only the cases that run off the end have to name it.
        bool stop = true;  // ends with Stop
    };
    // A skipped code in a case keeps its instructions apart, so the same lack is met both singly
    // and in a joined step. In the last case PopN sets n to 9 and leaves 1 as the end and 5 as the
    // count: the range is over, and the count promises further ranges that the stack doesn't hold.
    const Case cases[] = {
        {"Drop on an empty stack", {I(Opcode::Drop)}},
        {"Add with one value", {I(Opcode::Push, 0, 1), Skip(), I(Opcode::Add)}},
        {"Add fused on an empty stack", {I(Opcode::Push, 0, 1), I(Opcode::Add)}},
        {"comparison fused on an empty stack", {I(Opcode::Push, 0, 1), I(Opcode::Ge)}},
        {"branch fused on an empty stack", {I(Opcode::Push, 0, 1), I(Opcode::Lt), I(Opcode::JumpIfFalse, 0, 1)}},
        {"branch with one value", {I(Opcode::Push, 0, 1), Skip(), I(Opcode::Eq), I(Opcode::JumpIfFalse, 0, 1)}},
        {"Pick deeper than the stack", {I(Opcode::Push, 0, 1), I(Opcode::Pick, 3)}},
        {"Dup on an empty stack", {I(Opcode::Dup)}},
        {"Neg on an empty stack", {I(Opcode::Neg)}},
        {"PopN on an empty stack", {I(Opcode::PopN)}},
        {"JumpIfFalse on an empty stack", {I(Opcode::JumpIfFalse, 0, 2)}},
        {"Wait on an empty stack", {I(Opcode::Wait, 0, 0)}},
        {"RangeCheck on an empty stack", {I(Opcode::RangeCheck, 1, 2)}},
        {"jump past the end", {I(Opcode::Jump, 0, 100)}},
        {"jump before the start", {I(Opcode::Jump, 0, -5)}},
        {"branch past the end", {I(Opcode::Push, 0, 0), I(Opcode::JumpIfFalse, 0, 9)}},
        {"no Stop at the end", {I(Opcode::Push, 0, 1)}, false},
        {"RangeCheck skips past the end", {I(Opcode::Push, 0, 9), I(Opcode::RangeCheck, 1, 2)}, false},
        {"assignment without its value", {I(Opcode::Push, 0, 3), I(Opcode::Assign, 1, kVar)}},
        {"fused assignment without its value", {I(Opcode::Push, 0, 3), I(Opcode::Assign, 1, kLocal)}},
        {"fused sum into a LOCAL without its left operand",
         {I(Opcode::Push, 0, 1), I(Opcode::Read, 1, kLocal), I(Opcode::Add), I(Opcode::Push, 0, 2),
          I(Opcode::Assign, 1, kLocal)}},
        {"read without its parameters", {I(Opcode::Read, 2, kVar)}},
        {"loop step without a frame", {I(Opcode::Push, 0, 1), I(Opcode::LoopStep, 0, -1)}},
        {"LOCAL loop step without a frame", {I(Opcode::Push, 0, 1), I(Opcode::LoopStep, 1, -1)}},
        {"loop frame without further ranges",
         {I(Opcode::Push, 0, 1), I(Opcode::Push, 0, 5), I(Opcode::Push, 0, 9), I(Opcode::PopN),
          I(Opcode::LoopStep, 0, -1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptError failure = script_error_of([&] { rig.run(OnLine(2, c.code, c.stop)); });
        EXPECT_EQ(failure.Message(), "Internal error");
        EXPECT_EQ(failure.Line(), 2U);
    }
}

TEST_F(ScriptMachineTest, StackGrowsPastItsFirstRoom)
{
    CodeBuffer code;
    for (int i = 1; i <= 1000; ++i)
        code.emit_push(static_cast<std::int16_t>(i));
    // 1000 values need 999 additions, hence the start at 1 and the strict comparison.
    for (int i = 1; i < 1000; ++i)
        code.emit_add();
    code.emit_stop();
    // The sum of 1 to 1000 is 500500, and its low 16 bits read as signed are -23788. A value lost
    // while the stack grows would change the sum.
    EXPECT_EQ(rig.value_of(code), static_cast<std::int16_t>(500500));
}

TEST_F(ScriptMachineTest, HeldTimeDoesNotCountTowardElapsed)
{
    // WAIT Elapsed 5, as a command script compiles it.
    rig.code = Code({I(Opcode::Push, 0, 5), I(Opcode::Read, 1, NamedTokenId("Elapsed")), I(Opcode::Wait, 0, -2),
                     I(Opcode::Stop)});
    rig.machine.SetCode(rig.code.span(), false);
    rig.panel.now_ms = 1000;
    rig.machine.Run();
    // The parameter counts seconds and the delay is in milliseconds, so 5 gives 5000.
    EXPECT_EQ(rig.machine.WakeDelay(), 5000U);
    rig.panel.now_ms = 3000;
    // Held from 3000 to 10000, so 7000 ms don't count. The wait that began at 1000 ends at 1000 +
    // 5000 + 7000 = 13000.
    rig.machine.Hold();
    rig.panel.now_ms = 10000;
    rig.machine.Release();
    // 2 s ran before the hold; 3 s remain.
    EXPECT_EQ(rig.machine.Resume(), 3000U);
    EXPECT_TRUE(rig.machine.Waiting());
    rig.panel.now_ms = 12999;
    // One millisecond early the machine must still wait, and it reports just that remainder.
    EXPECT_EQ(rig.machine.Resume(), 1U);
    EXPECT_TRUE(rig.machine.Waiting());
    rig.panel.now_ms = 13000;
    EXPECT_EQ(rig.machine.Resume(), 0U);
    // Checked besides the delay, because a delay of 0 is also returned while a condition without a
    // time is still waiting.
    EXPECT_FALSE(rig.machine.Waiting());
}

}  // namespace
}  // namespace zk46::script
