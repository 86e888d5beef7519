/*
 * Checks how compiled script instructions are appended, patched and joined. An emit method adds
 * one instruction at the end; forward jumps return a JumpPatch that fills in the distance once the
 * target is known. Distances count from the jump's own index, not from the instruction after it.
 * Operands are narrow, so values that do not fit are refused while compiling. Results are compared
 * as text listings or as raw instructions.
 */
#include "script/code_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/script_error_message.h"
#include "support/script_listing.h"

namespace zk46::script {
namespace {

using test::list_code;
using Lines = std::vector<std::string>;

TEST(CodeBuffer, EachEmitAppendsOneInstructionWithItsOperands)
{
    struct Case {
        std::string_view name;
        std::function<void(CodeBuffer&)> emit;
        std::string listing;
    };
    // A jump that has not been patched holds 0, which is what the discarded patches show. The
    // script index is cut to 16 bits instead of being refused: 70000 - 65536 is 4464. Line numbers
    // and distances are range checked, as a later test shows.
    const Case cases[] = {
        {"stop", [](CodeBuffer& c) { c.emit_stop(); }, "Stop"},
        {"push", [](CodeBuffer& c) { c.emit_push(-7); }, "Push -7"},
        {"dup", [](CodeBuffer& c) { c.emit_dup(); }, "Dup"},
        {"pick", [](CodeBuffer& c) { c.emit_pick(2); }, "Pick 2"},
        {"or", [](CodeBuffer& c) { c.emit_or(); }, "Or"},
        {"and", [](CodeBuffer& c) { c.emit_and(); }, "And"},
        {"eq", [](CodeBuffer& c) { c.emit_eq(); }, "Eq"},
        {"lt", [](CodeBuffer& c) { c.emit_lt(); }, "Lt"},
        {"le", [](CodeBuffer& c) { c.emit_le(); }, "Le"},
        {"gt", [](CodeBuffer& c) { c.emit_gt(); }, "Gt"},
        {"ge", [](CodeBuffer& c) { c.emit_ge(); }, "Ge"},
        {"not", [](CodeBuffer& c) { c.emit_not(); }, "Not"},
        {"neg", [](CodeBuffer& c) { c.emit_neg(); }, "Neg"},
        {"add", [](CodeBuffer& c) { c.emit_add(); }, "Add"},
        {"sub", [](CodeBuffer& c) { c.emit_sub(); }, "Sub"},
        {"mul", [](CodeBuffer& c) { c.emit_mul(); }, "Mul"},
        {"div", [](CodeBuffer& c) { c.emit_div(); }, "Div"},
        {"jump", [](CodeBuffer& c) { static_cast<void>(c.emit_jump()); }, "Jump 0"},
        {"jump if false", [](CodeBuffer& c) { static_cast<void>(c.emit_jump_if_false()); }, "JumpIfFalse 0"},
        {"assign", [](CodeBuffer& c) { c.emit_assign(1, 47); }, "Assign 1 47"},
        {"and assign", [](CodeBuffer& c) { c.emit_and_assign(1, 47); }, "AndAssign 1 47"},
        {"or assign", [](CodeBuffer& c) { c.emit_or_assign(1, 47); }, "OrAssign 1 47"},
        {"add assign", [](CodeBuffer& c) { c.emit_add_assign(2, 3); }, "AddAssign 2 3"},
        {"sub assign", [](CodeBuffer& c) { c.emit_sub_assign(1, 8); }, "SubAssign 1 8"},
        {"mul assign", [](CodeBuffer& c) { c.emit_mul_assign(0, 40); }, "MulAssign 0 40"},
        {"call", [](CodeBuffer& c) { c.emit_call(255, 179); }, "Call 255 179"},
        {"read", [](CodeBuffer& c) { c.emit_read(0, 21); }, "Read 0 21"},
        {"range check", [](CodeBuffer& c) { c.emit_range_check(1, 600); }, "RangeCheck 1 600"},
        {"loop step over n", [](CodeBuffer& c) { c.emit_loop_step(false, -3); }, "LoopStep 0 -3"},
        {"loop step over a local", [](CodeBuffer& c) { c.emit_loop_step(true, -5); }, "LoopStep 1 -5"},
        {"push n", [](CodeBuffer& c) { c.emit_push_n(); }, "PushN"},
        {"pop n", [](CodeBuffer& c) { c.emit_pop_n(); }, "PopN"},
        {"wait", [](CodeBuffer& c) { c.emit_wait(-2); }, "Wait -2"},
        {"set line", [](CodeBuffer& c) { c.emit_set_line(32767); }, "SetLine 32767"},
        {"set script", [](CodeBuffer& c) { c.emit_set_script(2, 1); }, "SetScript 2 1"},
        {"set script keeps the index's low 16 bits", [](CodeBuffer& c) { c.emit_set_script(1, 70000); },
         "SetScript 1 4464"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuffer code;
        // An instruction already in the buffer shows that the emit appends and leaves earlier code
        // alone.
        code.emit_push(1);
        c.emit(code);
        EXPECT_EQ(list_code(code), (Lines{"Push 1", c.listing}));
    }
}

// Pins the raw form: the operation number first, then the two operands. Pick puts its 2 in the
// first operand and Push its 9 in the last, with the other left at 0. Renumbering an operation
// breaks this test even where the listings stay the same.
TEST(CodeBuffer, UnusedOperandsAreZero)
{
    CodeBuffer code;
    code.emit_push_n();
    code.emit_pick(2);
    code.emit_push(9);
    EXPECT_EQ(code.instructions()[0], (Instruction{31, 0, 0}));
    EXPECT_EQ(code.instructions()[1], (Instruction{4, 2, 0}));
    EXPECT_EQ(code.instructions()[2], (Instruction{1, 0, 9}));
}

// Compilers of blocks rely on this to note a jump's position before emitting it.
TEST(CodeBuffer, SizeBeforeAnEmitIsTheIndexOfTheEmittedInstruction)
{
    CodeBuffer code;
    code.emit_push(1);
    code.emit_push(2);
    const std::size_t at = code.size();
    const CodeBuffer::JumpPatch jump = code.emit_jump_if_false();
    EXPECT_EQ(jump.index(), at);
    EXPECT_EQ(at, 2u);
}

// A distance of 0 would be the jump itself, so 1 is the instruction right after it.
TEST(CodeBuffer, PatchOfOneLandsOnTheNextInstruction)
{
    CodeBuffer code;
    CodeBuffer::JumpPatch jump = code.emit_jump();
    code.emit_stop();
    jump.patch(1);
    EXPECT_EQ(list_code(code), (Lines{"Jump 1", "Stop"}));
}

TEST(CodeBuffer, PatchWithTargetMinusJumpLandsOnTheTarget)
{
    // IF shape: condition, JumpIfFalse, body, then the target.
    CodeBuffer code;
    code.emit_push(0);
    const std::size_t jumpAt = code.size();
    CodeBuffer::JumpPatch jump = code.emit_jump_if_false();
    code.emit_push(5);
    code.emit_push(3);
    code.emit_assign(1, 8);
    const std::size_t target = code.size();
    code.emit_stop();
    // The jump sits at index 1 and the target at 5, so the distance is 4. The target is taken
    // before the Stop is emitted and is therefore the Stop's index.
    jump.patch(static_cast<std::ptrdiff_t>(target - jumpAt));
    EXPECT_EQ(list_code(code), (Lines{"Push 0", "JumpIfFalse 4", "Push 5", "Push 3", "Assign 1 8", "Stop"}));
    EXPECT_EQ(jumpAt + static_cast<std::size_t>(code.instructions()[jumpAt].b), target);
}

// Growing the buffer may move its instructions in memory, so a patch has to find its jump by
// position in the buffer and not by an old address. The distance 20001 from index 1 reaches 20002,
// the end of the code.
TEST(CodeBuffer, PatchTakenBeforeTheBufferGrowsStillHitsItsJump)
{
    CodeBuffer code;
    code.emit_push(1);
    CodeBuffer::JumpPatch jump = code.emit_jump();
    for (int i = 0; i < 20000; ++i)
        code.emit_dup();
    jump.patch(20001);
    EXPECT_EQ(code.instructions()[1], (Instruction{18, 0, 20001}));
    EXPECT_EQ(code.instructions()[0], (Instruction{1, 0, 1}));
}

TEST(CodeBuffer, OperandsThatDoNotFitAreCompileErrors)
{
    struct Case {
        std::string_view name;
        std::function<void(CodeBuffer&)> emit;
        std::string message;
    };
    const Case cases[] = {
        {"forward jump past 16 bits",
         [](CodeBuffer& c) { c.emit_jump().patch(32768); },
         "Jump of 32768 instructions is too long (limit is 32767 forward, 32768 back): split the block"},
        {"loop step back past 16 bits", [](CodeBuffer& c) { c.emit_loop_step(true, -32769); },
         "Jump of -32769 instructions is too long (limit is 32767 forward, 32768 back): split the block"},
        {"wait back past 16 bits", [](CodeBuffer& c) { c.emit_wait(-40000); },
         "Jump of -40000 instructions is too long (limit is 32767 forward, 32768 back): split the block"},
        {"line past 16 bits", [](CodeBuffer& c) { c.emit_set_line(32768); },
         "Line 32768 is past the last line a script may have (32767)"},
        {"too many parameters", [](CodeBuffer& c) { c.emit_call(256, 179); },
         "Too many parameters: 256 (limit is 255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuffer code;
        EXPECT_EQ(test::script_error_message([&] { c.emit(code); }), c.message);
    }
}

// The patch remembers index 0, but the cleared buffer holds nothing there. Patching must fail
// instead of writing outside the code or into an instruction emitted later.
TEST(CodeBuffer, PatchOfAClearedInstructionIsRefused)
{
    CodeBuffer scratch;
    CodeBuffer::JumpPatch jump = scratch.emit_jump();
    scratch.clear();
    EXPECT_EQ(test::script_error_message([&] { jump.patch(1); }),
              "Jump patch at 0 outlived its instruction (code holds 0)");
}

// The limits differ by one because a signed 16-bit value runs from -32768 to 32767.
TEST(CodeBuffer, JumpsAtTheLimitsAreAccepted)
{
    CodeBuffer code;
    code.emit_jump().patch(32767);
    code.emit_loop_step(false, -32768);
    EXPECT_EQ(list_code(code), (Lines{"Jump 32767", "LoopStep 0 -32768"}));
}

TEST(CodeBuffer, AppendAddsAllInstructionsAndLeavesTheSourceUnchanged)
{
    CodeBuffer main;
    main.emit_set_line(1);
    CodeBuffer expr;
    expr.emit_push(2);
    expr.emit_push(3);
    expr.emit_add();
    main.append(expr);
    // Appending a second time shows that the first append copied the instructions and did not move
    // them out of the source.
    main.append(expr);
    EXPECT_EQ(list_code(main), (Lines{"SetLine 1", "Push 2", "Push 3", "Add", "Push 2", "Push 3", "Add"}));
    EXPECT_EQ(list_code(expr), (Lines{"Push 2", "Push 3", "Add"}));
    expr.clear();
    EXPECT_TRUE(expr.empty());
}

TEST(CodeBuffer, SpanViewsTheInstructionsInPlace)
{
    CodeBuffer code;
    code.emit_push(4);
    code.emit_stop();
    const CodeSpan span = code.span();
    ASSERT_EQ(span.size(), 2u);
    // The same address proves that no copy is made, so the span is usable only while the buffer
    // keeps its instructions where they are.
    EXPECT_EQ(span.begin(), code.instructions().data());
    // Stop is operation 0 without operands, so its instruction is all zeros.
    EXPECT_EQ(span[1], (Instruction{0, 0, 0}));
}

}  // namespace
}  // namespace zk46::script
