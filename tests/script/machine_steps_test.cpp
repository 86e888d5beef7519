/*
 * Checks how DecodeSteps turns instructions into machine steps, where a frequent sequence becomes
 * one step covering several instructions. The fixture compiles script text, StepsOf decodes the
 * result and walks it from the start, and the test compares the names and lengths it met. A
 * separate test builds unusual code by hand and checks where its jumps lead.
 */
#include "script/machine_steps.h"

#include "script/code_buffer.h"
#include "script/script_context.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"
#include "support/script_compile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

// Names are looked up by the numeric value of the kind, so the three expansions must follow the
// order of StepKind: the plain kinds, then the same list with Line, then with Line2.
constexpr const char* kKindNames[] = {
#define ZK46_NAME(name) #name,
#define ZK46_LINE_NAME(name) "Line" #name,
#define ZK46_LINE2_NAME(name) "Line2" #name,
    ZK46_STEP_KINDS(ZK46_NAME) ZK46_STEP_KINDS(ZK46_LINE_NAME) ZK46_STEP_KINDS(ZK46_LINE2_NAME)
#undef ZK46_NAME
#undef ZK46_LINE_NAME
#undef ZK46_LINE2_NAME
};
// Catches a list of the wrong length, but not one in the wrong order.
static_assert(std::size(kKindNames) == 3 * kStepKindCount);

// The steps a run of the code goes through from its start, each followed by
// the instructions it covers when more than one: "LineReadLocal" is a SetLine
// joined to the ReadLocal step after it, which covers 2 instructions.
std::string StepsOf(const CodeBuffer& code)
{
    std::vector<MachineStep> steps;
    DecodeSteps(code.span(), steps);
    // There is one step for each instruction, also for those inside a group, plus End. That lets
    // the walk below use an instruction index as a step index.
    EXPECT_EQ(steps.size(), code.size() + 1);
    EXPECT_EQ(steps.back().kind, StepKind::End);
    std::string text;
    for (std::size_t i = 0; i < code.size();) {
        const StepKind kind = steps[i].kind;
        if (!text.empty())
            text += ", ";
        text += kKindNames[static_cast<std::size_t>(kind)];
        // A line step runs its SetLine and then goes on with the step after it.
        const bool line = static_cast<std::size_t>(kind) >= kStepKindCount;
        // A line step advances by 1 only, so the step joined to it is listed by itself next. For
        // "LineIncreaseLocal, IncreaseLocal 6" the walk moves on by 1 and then by 6.
        const int length = line ? 1 : StepLength(kind);
        if (length > 1)
            text += " " + std::to_string(length);
        i += static_cast<std::size_t>(length);
    }
    return text;
}

class MachineStepsTest : public ::testing::Test {
protected:
    std::string Steps(std::string_view text)
    {
        // Compiles as a command script. The expected strings hold step names and lengths but no
        // variable ids, so they don't depend on how ids are given out.
        return StepsOf(test::compile_text(text, binding, globals, {ScriptContext::Command, 0, false}));
    }

    test::script_binding binding;
    NamedVariableIdDictionary globals;
};

TEST_F(MachineStepsTest, CompiledShapesBecomeSteps)
{
    struct Case {
        std::string_view text;
        std::string_view steps;
    };
    // The lengths count instructions. "$x = $x + 5" is Push id, Read, Push 5, Add, Push id,
    // Assign: IncreaseLocal 6. "$a * 3 + $a" into a LOCAL is 4 for the product, 3 for adding $a
    // and 2 for the assignment, together 9. When the target or the second operand is a global, the
    // parts stay separate steps.
    const Case cases[] = {
        {"LOCAL $x = $y + 1",
         "SetScript, LineReadGlobal, ReadGlobal 2, AddConst 2, AssignLocal 2, LineStop, Stop"},
        {"LOCAL $x = 1\n$x = $x + 5", "SetScript, LinePush, Push, AssignLocal 2, LineIncreaseLocal, "
                                      "IncreaseLocal 6, LineStop, Stop"},
        {"$g = $g + 2\n$g += 3\n$g -= $g",
         "SetScript, LineIncreaseGlobal, IncreaseGlobal 6, LinePush, Push, AddAssignGlobal 2, LineReadGlobal, "
         "ReadGlobal 2, SubAssignGlobal 2, LineStop, Stop"},
        {"LOCAL $a = 2\n$b = $a * 3 - $a",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalMulConst, LocalMulConst 4, SubLocal 3, "
         "AssignGlobal 2, LineStop, Stop"},
        {"LOCAL $a = 2\n$b = $a + 1 - $a - 2",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalAddConst, LocalAddConst 4, SubLocal 3, SubConst 2, "
         "AssignGlobal 2, LineStop, Stop"},
        {"LOCAL $a = 2\nLOCAL $b = $a * 3 + $a",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalMulConstAddLocalAssignLocal, "
         "LocalMulConstAddLocalAssignLocal 9, LineStop, Stop"},
        {"LOCAL $a = 2\nLOCAL $b = $a + 1 - $a",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalAddConstSubLocalAssignLocal, "
         "LocalAddConstSubLocalAssignLocal 9, LineStop, Stop"},
        // The second operand global: no line of LOCALs.
        {"LOCAL $a = 2\nLOCAL $b = $a - 1 + $g",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalSubConst, LocalSubConst 4, ReadGlobal 2, Add, "
         "AssignLocal 2, LineStop, Stop"},
        {"LOCAL $a = 2\n$b = $a * 3 + $a",
         "SetScript, LinePush, Push, AssignLocal 2, LineLocalMulConst, LocalMulConst 4, AddLocal 3, AssignGlobal 2, "
         "LineStop, Stop"},
        // The SetLines of ENDIF and of the end, then Stop.
        {"IF A5 = 1\nENDIF", "SetScript, LinePush, Push, Read, BranchEqConst 3, Line2Stop, LineStop, Stop"},
        {"LOCAL $a = 1\nIF $a > 2\nENDIF",
         "SetScript, LinePush, Push, AssignLocal 2, LineBranchLocalGtConst, BranchLocalGtConst 5, Line2Stop, "
         "LineStop, Stop"},
        {"IF $a <= $b\nENDIF",
         "SetScript, LineReadGlobal, ReadGlobal 2, ReadGlobal 2, BranchLe 2, Line2Stop, LineStop, Stop"},
        // Three SetLines in a row: the first is left as it is.
        {"FOR $i 1 TO 2\nIF 1\nIF 1\nENDIF\nENDIF\nNEXT",
         "SetScript, LinePush, Push, Push, Push, Pick, AssignLocal 2, LinePush, Push, JumpIfFalse, LinePush, Push, "
         "JumpIfFalse, SetLine, Line2LoopStepLocal, LineLoopStepLocal, LoopStepLocal 2, LineStop, Stop"},
        {"$r = 4 >= 3", "SetScript, LinePush, Push, GeConst 2, AssignGlobal 2, LineStop, Stop"},
        {"FOR $i 1 TO 2\nNEXT",
         "SetScript, LinePush, Push, Push, Push, Pick, AssignLocal 2, LineLoopStepLocal, LoopStepLocal 2, "
         "LineStop, Stop"},
        {"A n = 1", "SetScript, LinePush, Push, Push, Push, Pick, PopN, Push, PushN, Assign, LoopStep, LineStop, "
                    "Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Steps(c.text), c.steps);
    }
}

TEST(MachineSteps, CodesTheMachineSkipsAndJumpsOutsideTheCodeLeadToTheirSteps)
{
    CodeBuffer code;
    // 200 is no opcode. It still takes up index 0, so the jumps below sit at 1 and 2 and the range
    // check at 3.
    code.append({200, 0, 0});
    CodeBuffer::JumpPatch far = code.emit_jump();
    // Both patched distances lead outside the four instructions, one past the end and one before
    // the start.
    far.patch(50);
    CodeBuffer::JumpPatch back = code.emit_jump_if_false();
    back.patch(-9);
    code.emit_range_check(1, 2);
    std::vector<MachineStep> steps;
    DecodeSteps(code.span(), steps);
    // Stops the test here on a wrong size, because the checks below index up to 4.
    ASSERT_EQ(steps.size(), 5U);
    EXPECT_EQ(steps[0].kind, StepKind::Skip);
    EXPECT_EQ(steps[1].target, 4U);  // the End step
    EXPECT_EQ(steps[2].target, 4U);
    // A range check skips one instruction, so from index 3 it would go to 5; the target is held at
    // End, index 4.
    EXPECT_EQ(steps[3].target, 4U);  // skipping past the last instruction
    EXPECT_EQ(steps[4].kind, StepKind::End);
}

}  // namespace
}  // namespace zk46::script
