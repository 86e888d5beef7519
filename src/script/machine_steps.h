#pragma once

#include "script/code_buffer.h"
#include "script/instruction.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk46::script {

// What the machine really dispatches on. Code is decoded once per SetCode into
// one step per instruction, so jumps keep their targets and a failure still
// names its instruction; a step may cover the instructions after it as well,
// for the shapes the compiler emits most (a variable read, a comparison with a
// constant followed by its branch, a FOR step). The steps of the later
// instructions stay in place, so a jump into the middle of a group still runs.
// Each kind covers a fixed number of instructions, so the machine moves on by
// a constant and never waits on a load to know where the next step is.
//
// Example: SetLine 4, Push 7, Read 1 2, Push 3, Add, Push 9, Add decodes to
// LineLocalAddConst (the SetLine), LocalAddConst 7 3 (four instructions),
// Read 1 2, AddConst 3 (two), Add, AddConst 9 (two) and Add.
//
#define ZK46_OPCODE_STEP_KINDS(X)                                                                 \
    /* The opcodes themselves, by their own numbers. */                                           \
    X(Stop) X(Push) X(Dup) X(Drop) X(Pick) X(Or) X(And) X(Eq) X(Lt) X(Le) X(Gt) X(Ge) X(Not)      \
    X(Neg) X(Add) X(Sub) X(Mul) X(Div) X(Jump) X(JumpIfFalse) X(Assign) X(AndAssign) X(OrAssign)  \
    X(AddAssign) X(SubAssign) X(MulAssign) X(DivAssign) X(Call) X(Read) X(RangeCheck)             \
    X(LoopStep) X(PushN) X(PopN) X(Wait) X(SetLine) X(SetScript)                                  \
    X(Skip)          /* a code the machine passes over */                                         \
    X(End)           /* one past the last instruction: the run fell off the code */

// The groups: one step for several instructions.
#define ZK46_GROUP_STEP_KINDS(X)                                                                  \
    X(ReadLocal)     /* Push id; Read 1 2 */                                                      \
    X(ReadGlobal)    /* Push id; Read 1 1 */                                                      \
    X(AssignLocal)   /* Push id; Assign 1 2 */                                                    \
    X(AssignGlobal)  /* Push id; Assign 1 1 */                                                    \
    X(AddAssignLocal) X(AddAssignGlobal) /* Push id; AddAssign 1 2|1 */                           \
    X(SubAssignLocal) X(SubAssignGlobal) /* Push id; SubAssign 1 2|1 */                           \
    X(IncreaseLocal) /* Push id; Read 1 2; Push c; Add; Push id; Assign 1 2: $x = $x + c */       \
    X(IncreaseGlobal)                                                                             \
    X(LoopStepLocal) /* Push id; LoopStep 1 */                                                    \
    X(AddConst) X(SubConst) X(MulConst)  /* Push c; Add|Sub|Mul */                                \
    X(AddLocal) X(SubLocal) X(MulLocal)  /* Push id; Read 1 2; Add|Sub|Mul */                     \
    X(AddLocalAssignLocal) X(SubLocalAssignLocal)                                                 \
    X(MulLocalAssignLocal) /* Push id; Read 1 2; Add|Sub|Mul; Push id2; Assign 1 2 */             \
    X(LocalAddConst) X(LocalSubConst) X(LocalMulConst) /* Push id; Read 1 2; Push c; Add|Sub|Mul */ \
    X(EqConst) X(LtConst) X(LeConst) X(GtConst) X(GeConst) /* Push c; Eq..Ge */                   \
    X(BranchEq) X(BranchLt) X(BranchLe) X(BranchGt) X(BranchGe) /* Eq..Ge; JumpIfFalse */         \
    X(BranchEqConst) X(BranchLtConst) X(BranchLeConst) X(BranchGtConst)                           \
    X(BranchGeConst) /* Push c; Eq..Ge; JumpIfFalse */                                            \
    X(BranchLocalEqConst) X(BranchLocalLtConst) X(BranchLocalLeConst) X(BranchLocalGtConst)       \
    X(BranchLocalGeConst) /* Push id; Read 1 2; Push c; Eq..Ge; JumpIfFalse */                   \
    /* Push id; Read 1 2; Push c; Add|Sub|Mul; Push id2; Read 1 2; Add|Sub|Mul; Push id3; Assign 1 2: */ \
    /* LOCAL $x = $a * 3 + $b, a line of arithmetic on LOCALs that never touches the stack */        \
    X(LocalAddConstAddLocalAssignLocal) X(LocalAddConstSubLocalAssignLocal)                       \
    X(LocalAddConstMulLocalAssignLocal) X(LocalSubConstAddLocalAssignLocal)                       \
    X(LocalSubConstSubLocalAssignLocal) X(LocalSubConstMulLocalAssignLocal)                       \
    X(LocalMulConstAddLocalAssignLocal) X(LocalMulConstSubLocalAssignLocal)                       \
    X(LocalMulConstMulLocalAssignLocal)

#define ZK46_STEP_KINDS(X) ZK46_OPCODE_STEP_KINDS(X) ZK46_GROUP_STEP_KINDS(X)

// Each kind also comes as Line + kind: a SetLine followed by a step of that
// kind. The machine sets the line and goes straight on with that step, so a
// new line costs no dispatch of its own. Line2 + kind is a SetLine followed
// by a Line step of the kind (the lines of ENDIF and NEXT, one after the
// other): the first line is passed over, as the second replaces it at once.
enum class StepKind : std::uint16_t {
#define ZK46_STEP_KIND(name) name,
#define ZK46_LINE_STEP_KIND(name) Line##name,
#define ZK46_LINE2_STEP_KIND(name) Line2##name,
    ZK46_STEP_KINDS(ZK46_STEP_KIND) ZK46_STEP_KINDS(ZK46_LINE_STEP_KIND) ZK46_STEP_KINDS(ZK46_LINE2_STEP_KIND)
#undef ZK46_STEP_KIND
#undef ZK46_LINE_STEP_KIND
#undef ZK46_LINE2_STEP_KIND
};

// The kinds without a line; the line kinds follow in the same order.
inline constexpr std::size_t kStepKindCount = static_cast<std::size_t>(StepKind::LocalMulConstMulLocalAssignLocal) + 1;
static_assert(static_cast<std::size_t>(StepKind::SetScript) + 1 == kOpcodeCount, "every opcode is a step kind");
static_assert(static_cast<std::size_t>(StepKind::Skip) == kOpcodeCount, "the machine's own kinds follow");
static_assert(static_cast<std::size_t>(StepKind::LineStop) == kStepKindCount, "line kinds follow in order");
static_assert(static_cast<std::size_t>(StepKind::Line2LocalMulConstMulLocalAssignLocal) + 1 == 3 * kStepKindCount);

// The Line kind of a kind, and the Line2 kind of a Line kind.
[[nodiscard]] constexpr StepKind WithLine(StepKind kind)
{
    return static_cast<StepKind>(static_cast<std::size_t>(kind) + kStepKindCount);
}

struct MachineStep {
    StepKind kind = StepKind::Skip;
    std::uint8_t a = 0;
    std::int16_t b = 0;        // operand b; the variable id or constant pushed first in a group
    std::int16_t c = 0;        // the constant of a group that has a variable too, or the variable it assigns
    std::int16_t d = 0;        // the second LOCAL read by a line of LOCAL arithmetic
    std::int16_t e = 0;        // the LOCAL that line assigns
    std::uint32_t target = 0;  // where a jump, skip or wait leads; the End step when outside the code
    // The same as a distance in bytes from this step: the machine jumps by it
    // without first finding the start of the steps.
    std::int32_t jump = 0;
};

// Whether a step of a kind (without a line) also reads the LOCAL in d and assigns the one in e.
[[nodiscard]] constexpr bool UsesLocalsInDE(StepKind kind)
{
    return kind >= StepKind::LocalAddConstAddLocalAssignLocal && kind <= StepKind::LocalMulConstMulLocalAssignLocal;
}

// How many instructions a step of each kind covers.
[[nodiscard]] constexpr int StepLength(StepKind kind)
{
    if (static_cast<std::size_t>(kind) >= kStepKindCount)
        return 1 + StepLength(static_cast<StepKind>(static_cast<std::size_t>(kind) - kStepKindCount));
    if (UsesLocalsInDE(kind))
        return 9;
    switch (kind) {
    case StepKind::ReadLocal:
    case StepKind::ReadGlobal:
    case StepKind::AssignLocal:
    case StepKind::AssignGlobal:
    case StepKind::AddAssignLocal:
    case StepKind::AddAssignGlobal:
    case StepKind::SubAssignLocal:
    case StepKind::SubAssignGlobal:
    case StepKind::LoopStepLocal:
    case StepKind::AddConst:
    case StepKind::SubConst:
    case StepKind::MulConst:
    case StepKind::EqConst:
    case StepKind::LtConst:
    case StepKind::LeConst:
    case StepKind::GtConst:
    case StepKind::GeConst:
    case StepKind::BranchEq:
    case StepKind::BranchLt:
    case StepKind::BranchLe:
    case StepKind::BranchGt:
    case StepKind::BranchGe:
        return 2;
    case StepKind::AddLocal:
    case StepKind::SubLocal:
    case StepKind::MulLocal:
    case StepKind::BranchEqConst:
    case StepKind::BranchLtConst:
    case StepKind::BranchLeConst:
    case StepKind::BranchGtConst:
    case StepKind::BranchGeConst:
        return 3;
    case StepKind::LocalAddConst:
    case StepKind::LocalSubConst:
    case StepKind::LocalMulConst:
        return 4;
    case StepKind::BranchLocalEqConst:
    case StepKind::BranchLocalLtConst:
    case StepKind::BranchLocalLeConst:
    case StepKind::BranchLocalGtConst:
    case StepKind::BranchLocalGeConst:
    case StepKind::AddLocalAssignLocal:
    case StepKind::SubLocalAssignLocal:
    case StepKind::MulLocalAssignLocal:
        return 5;
    case StepKind::IncreaseLocal:
    case StepKind::IncreaseGlobal:
        return 6;
    default:
        return 1;
    }
}

// Which variables a step of a kind (without a line) reads or writes by the id in b.
enum class StepVariables : std::uint8_t { None, Local, Global };

[[nodiscard]] constexpr StepVariables VariablesOf(StepKind kind)
{
    if (UsesLocalsInDE(kind))
        return StepVariables::Local;
    switch (kind) {
    case StepKind::ReadLocal:
    case StepKind::AssignLocal:
    case StepKind::AddAssignLocal:
    case StepKind::SubAssignLocal:
    case StepKind::IncreaseLocal:
    case StepKind::LoopStepLocal:
    case StepKind::AddLocal:
    case StepKind::SubLocal:
    case StepKind::MulLocal:
    case StepKind::AddLocalAssignLocal:
    case StepKind::SubLocalAssignLocal:
    case StepKind::MulLocalAssignLocal:
    case StepKind::LocalAddConst:
    case StepKind::LocalSubConst:
    case StepKind::LocalMulConst:
    case StepKind::BranchLocalEqConst:
    case StepKind::BranchLocalLtConst:
    case StepKind::BranchLocalLeConst:
    case StepKind::BranchLocalGtConst:
    case StepKind::BranchLocalGeConst:
        return StepVariables::Local;
    case StepKind::ReadGlobal:
    case StepKind::AssignGlobal:
    case StepKind::AddAssignGlobal:
    case StepKind::SubAssignGlobal:
    case StepKind::IncreaseGlobal:
        return StepVariables::Global;
    default:
        return StepVariables::None;
    }
}

// Whether a step of a kind (without a line) also assigns the LOCAL whose id is in c.
[[nodiscard]] constexpr bool AssignsLocalInC(StepKind kind)
{
    return kind == StepKind::AddLocalAssignLocal || kind == StepKind::SubLocalAssignLocal ||
           kind == StepKind::MulLocalAssignLocal;
}


// How many slots of each vector the steps reach: one past their highest id.
struct StepSlots {
    std::size_t locals = 0;
    std::size_t globals = 0;
};

// One step per instruction of code, then the End step. A group whose
// variable id is negative is decoded as its Push alone, so that it runs
// instruction by instruction and fails where the variable is used; the
// groups left reach only the slots counted in the answer.
StepSlots DecodeSteps(CodeSpan code, std::vector<MachineStep>& steps);

}  // namespace zk46::script
