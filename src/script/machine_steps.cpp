#include "script/machine_steps.h"

#include "script/token_table.h"

#include <limits>

namespace zk46::script {

namespace {

constexpr int kMaxStepLength = std::numeric_limits<std::uint8_t>::max();

bool Is(const Instruction& instruction, Opcode op)
{
    return instruction.op == static_cast<std::uint8_t>(op);
}

// Eq to Ge give their group kinds by their distance from Eq.
bool IsComparison(const Instruction& instruction)
{
    return instruction.op >= static_cast<std::uint8_t>(Opcode::Eq) &&
           instruction.op <= static_cast<std::uint8_t>(Opcode::Ge);
}

StepKind Offset(StepKind first, const Instruction& comparison)
{
    return static_cast<StepKind>(static_cast<std::uint8_t>(first) + comparison.op -
                                 static_cast<std::uint8_t>(Opcode::Eq));
}

// A variable access with its id pushed just before: the token is one of the two variable tokens.
bool IsVariableAccess(const Instruction& instruction, Opcode op)
{
    return Is(instruction, op) && instruction.a == 1 &&
           (instruction.b == token_rows::kNamedVariable.id || instruction.b == token_rows::kLocalNamedVariable.id);
}

class Decoder {
public:
    Decoder(CodeSpan code, std::vector<MachineStep>& steps) : code(code), steps(steps) {}

    void Run()
    {
        const std::uint32_t size = code.size();
        steps.assign(static_cast<std::size_t>(size) + 1, MachineStep{});
        steps[size].kind = StepKind::End;
        // Backwards, so that a SetLine can fold in the finished step after it.
        for (std::uint32_t i = size; i-- > 0;)
            steps[i] = Decode(i);
    }

private:
    // The index i + offset when it lies in the code, else the End step.
    std::uint32_t Target(std::uint32_t i, std::int64_t offset) const
    {
        const std::int64_t target = static_cast<std::int64_t>(i) + offset;
        return target >= 0 && target < static_cast<std::int64_t>(code.size()) ? static_cast<std::uint32_t>(target)
                                                                               : code.size();
    }

    [[nodiscard]] const Instruction* At(std::uint32_t i) const { return i < code.size() ? &code[i] : nullptr; }

    MachineStep Plain(std::uint32_t i) const
    {
        const Instruction& in = code[i];
        MachineStep step;
        step.kind = in.op < kOpcodeCount ? static_cast<StepKind>(in.op) : StepKind::Skip;
        step.a = in.a;
        step.b = in.b;
        switch (static_cast<Opcode>(in.op)) {
        case Opcode::Jump:
        case Opcode::JumpIfFalse:
        case Opcode::LoopStep:
        case Opcode::Wait:
            step.target = Target(i, in.b);
            break;
        case Opcode::RangeCheck:
            step.target = Target(i, 2);
            break;
        default:
            break;
        }
        return step;
    }

    MachineStep Group(StepKind kind, std::uint8_t length, std::int16_t b, std::uint32_t target = 0) const
    {
        MachineStep step;
        step.kind = kind;
        step.length = length;
        step.b = b;
        step.target = target;
        return step;
    }

    MachineStep Decode(std::uint32_t i) const
    {
        const Instruction& in = code[i];
        const Instruction* next = At(i + 1);
        if (Is(in, Opcode::SetLine))
            return FoldLine(i);
        if (next == nullptr)
            return Plain(i);
        if (Is(in, Opcode::Push))
            return DecodePush(i, *next);
        if (IsComparison(in) && Is(*next, Opcode::JumpIfFalse))
            return Group(Offset(StepKind::BranchEq, in), 2, 0, Target(i + 1, next->b));
        return Plain(i);
    }

    // SetLine L followed by a step: that step with the line set first. A run of
    // SetLines keeps the last, which is the one in effect when the step runs.
    MachineStep FoldLine(std::uint32_t i) const
    {
        if (i + 1 >= code.size() || steps[i + 1].length >= kMaxStepLength)
            return Plain(i);
        MachineStep step = steps[i + 1];
        if (step.folded == 0)
            step.line = code[i].b;
        ++step.folded;
        ++step.length;
        return step;
    }

    MachineStep DecodePush(std::uint32_t i, const Instruction& next) const
    {
        const std::int16_t value = code[i].b;
        const bool local = next.b == token_rows::kLocalNamedVariable.id;
        if (IsVariableAccess(next, Opcode::Read))
            return Group(local ? StepKind::ReadLocal : StepKind::ReadGlobal, 2, value);
        if (IsVariableAccess(next, Opcode::Assign))
            return Group(local ? StepKind::AssignLocal : StepKind::AssignGlobal, 2, value);
        if (Is(next, Opcode::LoopStep) && next.a != 0)
            return Group(StepKind::LoopStepLocal, 2, value, Target(i + 1, next.b));
        if (Is(next, Opcode::Add))
            return Group(StepKind::AddConst, 2, value);
        if (Is(next, Opcode::Sub))
            return Group(StepKind::SubConst, 2, value);
        if (Is(next, Opcode::Mul))
            return Group(StepKind::MulConst, 2, value);
        if (IsComparison(next)) {
            const Instruction* branch = At(i + 2);
            if (branch != nullptr && Is(*branch, Opcode::JumpIfFalse))
                return Group(Offset(StepKind::BranchEqConst, next), 3, value, Target(i + 2, branch->b));
            return Group(Offset(StepKind::EqConst, next), 2, value);
        }
        return Plain(i);
    }

    CodeSpan code;
    std::vector<MachineStep>& steps;
};

}  // namespace

void DecodeSteps(CodeSpan code, std::vector<MachineStep>& steps)
{
    Decoder(code, steps).Run();
}

}  // namespace zk46::script
