/*
 * Decodes a script's instructions into steps for the machine, fusing common runs into one step.
 * DecodeSteps hands the caller's vector to a Decoder, whose Run picks a step for each instruction
 * by looking ahead in the code, then folds SetLines into the steps after them, then works out jump
 * distances. DecodeSteps goes over the result once more, turning variable groups with a negative
 * id back into a Push and counting the slots the others reach. That last pass has to come after
 * the folding, as it reads the number of folded lines out of the kind.
 */
#include "script/machine_steps.h"

#include <algorithm>

#include "script/token_table.h"

#include <limits>

namespace zk46::script {

namespace {

// The kinds of Add, Sub and Mul come in that order, the LOCAL lines by both operators.
static_assert(static_cast<int>(StepKind::LocalMulConst) == static_cast<int>(StepKind::LocalAddConst) + 2);
// The place in the run is 3 times the first operator plus the second: Sub is 1 and Mul is 2, so
// this kind comes 5 after the first. DecodeLocalWithConst computes kinds this way, so reordering
// the list in the header would pick wrong handlers.
static_assert(static_cast<int>(StepKind::LocalSubConstMulLocalAssignLocal) ==
              static_cast<int>(StepKind::LocalAddConstAddLocalAssignLocal) + 1 * 3 + 2);
static_assert(static_cast<int>(StepKind::LocalMulConstMulLocalAssignLocal) ==
              static_cast<int>(StepKind::LocalAddConstAddLocalAssignLocal) + 2 * 3 + 2);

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

// The kind as far past first as the comparison is past Eq: BranchEq with Gt, three past Eq, gives
// BranchGt. The instruction must have passed IsComparison, and first must be a kind without a
// line, whose number fits in eight bits.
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

// Each step is chosen from the code alone, never from neighbouring steps, so groups may overlap
// and every index has a step that can be entered by a jump.
class Decoder {
public:
    Decoder(CodeSpan code, std::vector<MachineStep>& steps) : code(code), steps(steps) {}

    // Folding a SetLine changes only its kind; the operands, target and jump of the group stay in
    // the step after it. With three SetLines in a row the last two become Line and Line2 kinds,
    // while the first stays a plain SetLine, as there is no kind for three.
    void Run()
    {
        const std::uint32_t size = code.size();
        // The extra step takes End. It also gives a SetLine in last place a step after it to look
        // at, and targets outside the code a place to lead to.
        steps.assign(static_cast<std::size_t>(size) + 1, MachineStep{});
        steps[size].kind = StepKind::End;
        for (std::uint32_t i = 0; i < size; ++i)
            steps[i] = Decode(i);
        // Backwards, so that a SetLine sees what the SetLine after it became.
        for (std::uint32_t i = size; i-- > 0;)
            if (Is(code[i], Opcode::SetLine) && static_cast<std::size_t>(steps[i + 1].kind) < 2 * kStepKindCount)
                steps[i].kind = WithLine(steps[i + 1].kind);
        // Subtracted in 64 bits, so that a backward jump comes out negative: step 10 with target 4
        // gives minus 6 steps. Steps that lead nowhere keep target 0, and their jump means
        // nothing.
        for (std::uint32_t i = 0; i <= size; ++i)
            steps[i].jump = static_cast<std::int32_t>((static_cast<std::int64_t>(steps[i].target) - i) *
                                                      static_cast<std::int64_t>(sizeof(MachineStep)));
    }

private:
    // The index i + offset when it lies in the code, else the End step.
    std::uint32_t Target(std::uint32_t i, std::int64_t offset) const
    {
        // With 10 instructions, offset -5 at index 3 gives -2, which is outside and becomes 10,
        // the End step.
        const std::int64_t target = static_cast<std::int64_t>(i) + offset;
        return target >= 0 && target < static_cast<std::int64_t>(code.size()) ? static_cast<std::uint32_t>(target)
                                                                               : code.size();
    }

    [[nodiscard]] const Instruction* At(std::uint32_t i) const { return i < code.size() ? &code[i] : nullptr; }

    MachineStep Plain(std::uint32_t i) const
    {
        const Instruction& in = code[i];
        MachineStep step;
        // Opcodes and the first step kinds share their numbers, so a known opcode is cast as it
        // is.
        step.kind = in.op < kOpcodeCount ? static_cast<StepKind>(in.op) : StepKind::Skip;
        step.a = in.a;
        step.b = in.b;
        switch (static_cast<Opcode>(in.op)) {
        case Opcode::Jump:
        case Opcode::JumpIfFalse:
        case Opcode::LoopStep:
        case Opcode::Wait:
            // The offset counts from the jumping instruction itself, so 1 is the next instruction.
            step.target = Target(i, in.b);
            break;
        case Opcode::RangeCheck:
            // Two further on, past the one instruction that follows the check.
            step.target = Target(i, 2);
            break;
        default:
            break;
        }
        return step;
    }

    static MachineStep Group(StepKind kind, std::int16_t b, std::uint32_t target = 0, std::int16_t c = 0)
    {
        MachineStep step;
        step.kind = kind;
        step.b = b;
        step.c = c;
        step.target = target;
        return step;
    }

    MachineStep Decode(std::uint32_t i) const
    {
        const Instruction& in = code[i];
        const Instruction* next = At(i + 1);
        if (next == nullptr)
            return Plain(i);
        if (Is(in, Opcode::Push))
            return DecodePush(i, *next);
        // The branch offset counts from the JumpIfFalse at i + 1, not from the comparison where
        // the group starts.
        if (IsComparison(in) && Is(*next, Opcode::JumpIfFalse))
            return Group(Offset(StepKind::BranchEq, in), 0, Target(i + 1, next->b));
        return Plain(i);
    }

    bool IsAt(std::uint32_t i, Opcode op) const
    {
        const Instruction* in = At(i);
        return in != nullptr && Is(*in, op);
    }

    MachineStep DecodePush(std::uint32_t i, const Instruction& next) const
    {
        const std::int16_t value = code[i].b;
        // Means something only once IsVariableAccess has shown that next.b is a variable token.
        const bool local = next.b == token_rows::kLocalNamedVariable.id;
        if (IsVariableAccess(next, Opcode::Read))
            return DecodeVariableRead(i, local);
        if (IsVariableAccess(next, Opcode::Assign))
            return Group(local ? StepKind::AssignLocal : StepKind::AssignGlobal, value);
        if (IsVariableAccess(next, Opcode::AddAssign))
            return Group(local ? StepKind::AddAssignLocal : StepKind::AddAssignGlobal, value);
        if (IsVariableAccess(next, Opcode::SubAssign))
            return Group(local ? StepKind::SubAssignLocal : StepKind::SubAssignGlobal, value);
        // A LoopStep with a equal to 0 is not fused: its Push and the LoopStep run as two steps.
        if (Is(next, Opcode::LoopStep) && next.a != 0)
            return Group(StepKind::LoopStepLocal, value, Target(i + 1, next.b));
        if (Is(next, Opcode::Add))
            return Group(StepKind::AddConst, value);
        if (Is(next, Opcode::Sub))
            return Group(StepKind::SubConst, value);
        if (Is(next, Opcode::Mul))
            return Group(StepKind::MulConst, value);
        if (IsComparison(next)) {
            // Push 5, Lt, JumpIfFalse 4 from index 20 on becomes BranchLtConst with b 5 and target
            // 26, counted from the JumpIfFalse at 22.
            if (IsAt(i + 2, Opcode::JumpIfFalse))
                return Group(Offset(StepKind::BranchEqConst, next), value, Target(i + 2, code[i + 2].b));
            return Group(Offset(StepKind::EqConst, next), value);
        }
        return Plain(i);
    }

    // $x = $x + c: Push id; Read 1 t; Push c; Add; Push id; Assign 1 t.
    bool IsIncrease(std::uint32_t i) const
    {
        // The caller has already matched the Push and Read at i and i + 1; this bound covers the
        // four instructions still to be looked at.
        if (i + 5 >= code.size())
            return false;
        return Is(code[i + 2], Opcode::Push) && Is(code[i + 3], Opcode::Add) && Is(code[i + 4], Opcode::Push) &&
               code[i + 4].b == code[i].b && IsVariableAccess(code[i + 5], Opcode::Assign) &&
               code[i + 5].b == code[i + 1].b;
    }

    // Push id; Assign 1 2 at i, with an id the fused step can index.
    bool AssignedLocal(std::uint32_t i) const
    {
        // DecodeSteps tests only the id in b for being negative. This one ends up in c or e, so it
        // has to be refused here, before it is used as a slot number.
        return IsAt(i, Opcode::Push) && code[i].b >= 0 && i + 1 < code.size() &&
               IsVariableAccess(code[i + 1], Opcode::Assign) && code[i + 1].b == token_rows::kLocalNamedVariable.id;
    }
    std::int16_t AssignedLocalId(std::uint32_t i) const { return AssignedLocal(i) ? code[i].b : 0; }

    // Add, Sub or Mul at i: its place in that order, else -1.
    int ArithmeticAt(std::uint32_t i) const
    {
        if (IsAt(i, Opcode::Add))
            return 0;
        if (IsAt(i, Opcode::Sub))
            return 1;
        if (IsAt(i, Opcode::Mul))
            return 2;
        return -1;
    }

    // Push id; Read 1 2 at i, with an id the fused step can index.
    bool ReadLocal(std::uint32_t i) const
    {
        // The id goes into d, which DecodeSteps does not test for being negative either.
        return IsAt(i, Opcode::Push) && code[i].b >= 0 && i + 1 < code.size() &&
               IsVariableAccess(code[i + 1], Opcode::Read) && code[i + 1].b == token_rows::kLocalNamedVariable.id;
    }

    // Push id; Read 1 2; Push c; op: alone, or as the left operand of a LOCAL
    // whose result goes into a LOCAL (op2; Push id3; Assign 1 2 follow).
    MachineStep DecodeLocalWithConst(std::uint32_t i, int op) const
    {
        const std::int16_t id = code[i].b;
        const std::int16_t constant = code[i + 2].b;
        const int op2 = ArithmeticAt(i + 6);
        if (op2 >= 0 && ReadLocal(i + 4) && AssignedLocal(i + 7)) {
            // Push 7, Read 1 2, Push 3, Mul, Push 8, Read 1 2, Add, Push 9, Assign 1 2 has op 2
            // and op2 0, so it is 6 past the first kind: LocalMulConstAddLocalAssignLocal with b
            // 7, c 3, d 8 and e 9.
            MachineStep step = Group(
                static_cast<StepKind>(static_cast<int>(StepKind::LocalAddConstAddLocalAssignLocal) + op * 3 + op2), id,
                0, constant);
            step.d = code[i + 4].b;
            step.e = code[i + 7].b;
            return step;
        }
        return Group(static_cast<StepKind>(static_cast<int>(StepKind::LocalAddConst) + op), id, 0, constant);
    }

    // Push id; Read: alone, or followed by what the read value goes into.
    MachineStep DecodeVariableRead(std::uint32_t i, bool local) const
    {
        const std::int16_t id = code[i].b;
        // Tested first, because an increase of a LOCAL also begins like LocalAddConst, which would
        // cover only four of its six instructions.
        if (IsIncrease(i))
            return Group(local ? StepKind::IncreaseLocal : StepKind::IncreaseGlobal, id, 0, code[i + 2].b);
        if (!local)
            return Group(StepKind::ReadGlobal, id);
        if (const int op = ArithmeticAt(i + 3); IsAt(i + 2, Opcode::Push) && op >= 0)
            return DecodeLocalWithConst(i, op);
        // Here the LOCAL is the right operand and the left one is already on the stack. Without an
        // assignment after it, c is 0 and the kind does not use it.
        if (IsAt(i + 2, Opcode::Add))
            return Group(AssignedLocal(i + 3) ? StepKind::AddLocalAssignLocal : StepKind::AddLocal, id, 0,
                         AssignedLocalId(i + 3));
        if (IsAt(i + 2, Opcode::Sub))
            return Group(AssignedLocal(i + 3) ? StepKind::SubLocalAssignLocal : StepKind::SubLocal, id, 0,
                         AssignedLocalId(i + 3));
        if (IsAt(i + 2, Opcode::Mul))
            return Group(AssignedLocal(i + 3) ? StepKind::MulLocalAssignLocal : StepKind::MulLocal, id, 0,
                         AssignedLocalId(i + 3));
        if (IsAt(i + 2, Opcode::Push) && i + 3 < code.size() && IsComparison(code[i + 3]) &&
            IsAt(i + 4, Opcode::JumpIfFalse))
            return Group(Offset(StepKind::BranchLocalEqConst, code[i + 3]), id, Target(i + 4, code[i + 4].b),
                         code[i + 2].b);
        // What follows the read is then decoded at its own index, so a comparison with a constant
        // can still become a group there.
        return Group(StepKind::ReadLocal, id);
    }

    CodeSpan code;
    std::vector<MachineStep>& steps;
};

}  // namespace

StepSlots DecodeSteps(CodeSpan code, std::vector<MachineStep>& steps)
{
    Decoder(code, steps).Run();
    StepSlots slots;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A line kind goes on with the group one or two steps further.
        const auto kind = static_cast<std::size_t>(steps[i].kind);
        // Line2ReadLocal gives 2 lines and the group ReadLocal, whose id is then in b of the step
        // two further on.
        const std::size_t lines = kind / kStepKindCount;
        const auto group = static_cast<StepKind>(kind % kStepKindCount);
        const StepVariables variables = VariablesOf(group);
        if (variables == StepVariables::None || i + lines >= steps.size())
            continue;
        const std::int16_t id = steps[i + lines].b;
        if (id < 0) {
            // Every group with a variable starts with a Push, and b already holds the value to
            // push. The folded lines are kept: LineReadLocal becomes LinePush, and the Read after
            // it runs as its own step.
            steps[i].kind = static_cast<StepKind>(static_cast<std::size_t>(StepKind::Push) + lines * kStepKindCount);
            continue;
        }
        std::size_t& reach = variables == StepVariables::Local ? slots.locals : slots.globals;
        // Id 7 needs 8 slots. The kinds that also use c, d or e are all LOCAL ones, so reach is
        // the count of locals in the tests below.
        reach = std::max(reach, static_cast<std::size_t>(id) + 1);
        if (AssignsLocalInC(group))
            reach = std::max(reach, static_cast<std::size_t>(steps[i + lines].c) + 1);
        if (UsesLocalsInDE(group))
            reach = std::max({reach, static_cast<std::size_t>(steps[i + lines].d) + 1,
                              static_cast<std::size_t>(steps[i + lines].e) + 1});
    }
    // Plain Read and Assign steps are not counted here, including those left behind when a group
    // was turned back into its Push.
    return slots;
}

}  // namespace zk46::script
