#pragma once

#include "script/code_buffer.h"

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
//
// A SetLine folds into the step after it: the machine sets the line and goes
// on with the step that follows the folded SetLines, which is the same step
// without them. Example: SetLine 5, Push 7, Read 1 2 decodes to ReadLocal 7
// with line 5, one SetLine folded and length 3, followed by ReadLocal 7 of
// length 2 and Read 1 2 of their own.
enum class StepKind : std::uint8_t {
    // The opcodes themselves, by their own numbers.
    Stop = static_cast<std::uint8_t>(Opcode::Stop),
    Push = static_cast<std::uint8_t>(Opcode::Push),
    Dup = static_cast<std::uint8_t>(Opcode::Dup),
    Drop = static_cast<std::uint8_t>(Opcode::Drop),
    Pick = static_cast<std::uint8_t>(Opcode::Pick),
    Or = static_cast<std::uint8_t>(Opcode::Or),
    And = static_cast<std::uint8_t>(Opcode::And),
    Eq = static_cast<std::uint8_t>(Opcode::Eq),
    Lt = static_cast<std::uint8_t>(Opcode::Lt),
    Le = static_cast<std::uint8_t>(Opcode::Le),
    Gt = static_cast<std::uint8_t>(Opcode::Gt),
    Ge = static_cast<std::uint8_t>(Opcode::Ge),
    Not = static_cast<std::uint8_t>(Opcode::Not),
    Neg = static_cast<std::uint8_t>(Opcode::Neg),
    Add = static_cast<std::uint8_t>(Opcode::Add),
    Sub = static_cast<std::uint8_t>(Opcode::Sub),
    Mul = static_cast<std::uint8_t>(Opcode::Mul),
    Div = static_cast<std::uint8_t>(Opcode::Div),
    Jump = static_cast<std::uint8_t>(Opcode::Jump),
    JumpIfFalse = static_cast<std::uint8_t>(Opcode::JumpIfFalse),
    Assign = static_cast<std::uint8_t>(Opcode::Assign),
    AndAssign = static_cast<std::uint8_t>(Opcode::AndAssign),
    OrAssign = static_cast<std::uint8_t>(Opcode::OrAssign),
    AddAssign = static_cast<std::uint8_t>(Opcode::AddAssign),
    SubAssign = static_cast<std::uint8_t>(Opcode::SubAssign),
    MulAssign = static_cast<std::uint8_t>(Opcode::MulAssign),
    DivAssign = static_cast<std::uint8_t>(Opcode::DivAssign),
    Call = static_cast<std::uint8_t>(Opcode::Call),
    Read = static_cast<std::uint8_t>(Opcode::Read),
    RangeCheck = static_cast<std::uint8_t>(Opcode::RangeCheck),
    LoopStep = static_cast<std::uint8_t>(Opcode::LoopStep),
    PushN = static_cast<std::uint8_t>(Opcode::PushN),
    PopN = static_cast<std::uint8_t>(Opcode::PopN),
    Wait = static_cast<std::uint8_t>(Opcode::Wait),
    SetLine = static_cast<std::uint8_t>(Opcode::SetLine),
    SetScript = static_cast<std::uint8_t>(Opcode::SetScript),
    Skip = kOpcodeCount,  // a code the machine passes over
    End,        // one past the last instruction: the run fell off the code
    ReadLocal,  // Push id; Read 1 (LOCAL variable)
    ReadGlobal,
    AssignLocal,  // Push id; Assign 1 (LOCAL variable)
    AssignGlobal,
    LoopStepLocal,  // Push id; LoopStep 1
    AddConst,       // Push c; Add
    SubConst,
    MulConst,
    EqConst,  // Push c; Eq
    LtConst,
    LeConst,
    GtConst,
    GeConst,
    BranchEq,  // Eq; JumpIfFalse
    BranchLt,
    BranchLe,
    BranchGt,
    BranchGe,
    BranchEqConst,  // Push c; Eq; JumpIfFalse
    BranchLtConst,
    BranchLeConst,
    BranchGtConst,
    BranchGeConst,
};

static_assert(static_cast<std::size_t>(StepKind::SetScript) + 1 == kOpcodeCount, "every opcode is a step kind");

struct MachineStep {
    StepKind kind = StepKind::Skip;
    std::uint8_t length = 1;  // instructions covered, folded SetLines included
    std::uint8_t a = 0;
    std::uint8_t folded = 0;  // SetLines folded in before the step's own instructions
    std::int16_t line = 0;    // the line the last folded SetLine sets
    std::int16_t b = 0;        // operand b; the pushed constant or variable id of a group
    std::uint32_t target = 0;  // where a jump, skip or wait leads; the End step when outside the code
};

// One step per instruction of code, then the End step.
void DecodeSteps(CodeSpan code, std::vector<MachineStep>& steps);

}  // namespace zk46::script
