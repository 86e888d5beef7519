#include "script/script_machine.h"

#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/script_panel.h"
#include "script/token_table.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace zk46::script {

namespace {

constexpr std::size_t kInitialStack = 64;
// Compiled code keeps its stack shallow (a loop frame, an expression, a token's
// parameters); only broken code climbs this high, and it fails rather than
// taking all memory.
constexpr std::size_t kMaxStackDepth = std::size_t{1} << 20;

constexpr std::int16_t kNamedVariableId = token_rows::kNamedVariable.id;
constexpr std::int16_t kLocalNamedVariableId = token_rows::kLocalNamedVariable.id;

// The low 16 bits of an exact result.
constexpr std::int16_t Wrap(int value)
{
    return static_cast<std::int16_t>(value);
}

constexpr std::int16_t Truth(bool value)
{
    return value ? 1 : 0;
}

// Truncated toward zero; -32768 / -1 wraps to -32768. A zero divisor fails the run.
std::int16_t Divide(std::int16_t left, std::int16_t right)
{
    if (right == 0)
        throw std::domain_error("");
    return Wrap(left / right);
}

bool IsTokenInstruction(std::uint8_t op)
{
    return op >= static_cast<std::uint8_t>(Opcode::Assign) && op <= static_cast<std::uint8_t>(Opcode::Read);
}

bool AssignsValue(std::uint8_t op)
{
    return op >= static_cast<std::uint8_t>(Opcode::Assign) && op <= static_cast<std::uint8_t>(Opcode::DivAssign);
}

// The variable slot of a fused step, or null when the vector must grow first
// (or the id is negative): the step then runs its instructions one by one.
std::int16_t* SlotOf(std::vector<std::int16_t>& variables, std::int16_t id)
{
    const auto slot = static_cast<std::size_t>(id);
    return id >= 0 && slot < variables.size() ? variables.data() + slot : nullptr;
}

enum class LoopStepResult { Again, Done, Broken };

// One step of a FOR or implicit loop on its frame (top down: ranges left k,
// current end, current start, then the following ranges' ends and starts).
// The comparison is made before the variable wraps, so a range ending at
// 32767 ends.
inline LoopStepResult StepLoop(std::int16_t& variable, std::int16_t*& sp, const std::int16_t* base)
{
    if (sp - base < 2)
        return LoopStepResult::Broken;
    const int next = variable + 1;
    variable = Wrap(next);
    if (next <= sp[-2])
        return LoopStepResult::Again;
    if (sp - base < 3)
        return LoopStepResult::Broken;
    const int remaining = sp[-1] - 1;
    sp -= 3;
    if (remaining <= 0)
        return LoopStepResult::Done;
    if (sp - base < 2)
        return LoopStepResult::Broken;
    *sp++ = Wrap(remaining);
    variable = sp[-3];
    return LoopStepResult::Again;
}

}  // namespace

ScriptMachine::ScriptMachine(ScriptEnvironment* environment, CodeSpan code, bool resizeStageSets)
    : env(environment)
{
    if (!code.empty())
        SetCode(code, resizeStageSets);
}

ScriptMachine::~ScriptMachine() = default;

ScriptPanel& ScriptMachine::Panel() const noexcept
{
    return *env->Panel();
}

void ScriptMachine::SetCode(CodeSpan newCode, bool resizeStageSets)
{
    if (resizeStageSets) {
        const int zones = Panel().GetZoneCount();
        const auto bits = static_cast<std::size_t>(std::max(zones + 1, 0));
        alertStageZones.resize(bits, false);
        evacStageZones.resize(bits, false);
    }
    code = newCode;
    stepsReady = false;
    Reset();
}

void ScriptMachine::Reset()
{
    running = false;
    waiting = false;
    std::fill(locals.begin(), locals.end(), std::int16_t{0});
    ip = kNoInstruction;
}

void ScriptMachine::Run()
{
    depth = 0;
    if (code.empty())
        return;
    std::fill(alertStageZones.begin(), alertStageZones.end(), false);
    std::fill(evacStageZones.begin(), evacStageZones.end(), false);
    ip = 0;
    timingInstruction = code.size();
    running = true;
    RunGuarded();
}

std::uint32_t ScriptMachine::Resume()
{
    if (!waiting)
        FailEngineCheck("Waiting()");
    RunGuarded();
    return wakeDelay;
}

void ScriptMachine::SetLocal(std::int16_t i, std::int16_t value)
{
    VariableRef(locals, i) = value;
}

std::int16_t ScriptMachine::ExpressionResult()
{
    if (depth != 1)
        throw ScriptError("One value expected on stack");
    depth = 0;
    return stack[0];
}

void ScriptMachine::Hold()
{
    holdStart = Panel().GetTimeMs();
}

void ScriptMachine::Release()
{
    timingStart += Panel().GetTimeMs() - holdStart;
}

std::int16_t& ScriptMachine::VariableRef(std::vector<std::int16_t>& variables, std::int32_t i)
{
    if (i < 0)
        throw std::out_of_range("");
    const auto slot = static_cast<std::size_t>(i);
    if (slot >= variables.size())
        variables.resize(slot + 1, 0);
    return variables[slot];
}

void ScriptMachine::Push(std::int16_t value)
{
    if (depth == stack.size())
        GrowStack();
    stack[depth++] = value;
}

std::int16_t ScriptMachine::Pop()
{
    if (depth == 0)
        throw std::out_of_range("");
    return stack[--depth];
}

std::int16_t& ScriptMachine::Top()
{
    if (depth == 0)
        throw std::out_of_range("");
    return stack[depth - 1];
}

void ScriptMachine::GrowStack()
{
    if (stack.size() >= kMaxStackDepth)
        throw std::out_of_range("");
    stack.resize(std::max(kInitialStack, stack.size() * 2));
}

int ScriptMachine::CurrentParamCount() const
{
    return code[ip].a;
}

std::int16_t ScriptMachine::CurrentTokenId() const
{
    return code[ip].b;
}

void ScriptMachine::BindParams()
{
    const auto count = static_cast<std::uint32_t>(CurrentParamCount());
    if (depth < count)
        throw std::out_of_range("");
    params = count == 0 ? ParamSpan() : ParamSpan(stack.data() + (depth - count), count);
}

void ScriptMachine::DropParams()
{
    const auto count = static_cast<std::uint32_t>(CurrentParamCount());
    if (depth < count)
        throw std::out_of_range("");
    depth -= count;
}

std::int16_t ScriptMachine::AssignValue() const
{
    const auto count = static_cast<std::uint32_t>(CurrentParamCount());
    if (depth <= count)
        throw std::out_of_range("");
    return stack[depth - count - 1];
}

std::int16_t ScriptMachine::ReadCurrent()
{
    BindParams();
    return ReadTokenOrVariable(CurrentTokenId(), params);
}

void ScriptMachine::AssignCurrent(std::int16_t value)
{
    AssignTokenOrVariable(CurrentTokenId(), params, value);
    DropParams();
    Pop();
}

std::int16_t ScriptMachine::ReadTokenOrVariable(std::int16_t tokenId, ParamSpan tokenParams)
{
    switch (tokenId) {
    case kNamedVariableId:
        return VariableRef(env->variables, tokenParams[0]);
    case kLocalNamedVariableId:
        return VariableRef(locals, tokenParams[0]);
    default:
        return ReadToken(tokenId, tokenParams);
    }
}

void ScriptMachine::AssignTokenOrVariable(std::int16_t tokenId, ParamSpan tokenParams, std::int16_t value)
{
    switch (tokenId) {
    case kNamedVariableId:
        VariableRef(env->variables, tokenParams[0]) = value;
        break;
    case kLocalNamedVariableId:
        VariableRef(locals, tokenParams[0]) = value;
        break;
    default:
        AssignToken(tokenId, tokenParams, value);
        break;
    }
}

void ScriptMachine::ExecuteToken(Opcode op)
{
    switch (op) {
    case Opcode::Assign:
        BindParams();
        AssignCurrent(AssignValue());
        break;
    case Opcode::AndAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Truth(current != 0 && AssignValue() != 0));
        break;
    }
    case Opcode::OrAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Truth(current != 0 || AssignValue() != 0));
        break;
    }
    case Opcode::AddAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Wrap(current + AssignValue()));
        break;
    }
    case Opcode::SubAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Wrap(current - AssignValue()));
        break;
    }
    case Opcode::MulAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Wrap(current * AssignValue()));
        break;
    }
    case Opcode::DivAssign: {
        const std::int16_t current = ReadCurrent();
        AssignCurrent(Divide(current, AssignValue()));
        break;
    }
    case Opcode::Call:
        BindParams();
        CallToken(CurrentTokenId(), params);
        DropParams();
        break;
    case Opcode::Read: {
        const std::int16_t value = ReadCurrent();
        DropParams();
        Push(value);
        break;
    }
    default:
        FailEngineCheck("Not a token instruction: " + std::to_string(static_cast<int>(op)));
    }
}

void ScriptMachine::FailRun(std::uint32_t at, std::uint32_t stackDepth)
{
    ip = at;
    depth = stackDepth;
    throw std::out_of_range("");
}

void ScriptMachine::RunGuarded()
{
    try {
        Execute();
    } catch (ScriptError& error) {
        LocateFailure(error);
        throw;
    } catch (...) {
        ScriptError error(std::current_exception());
        LocateFailure(error);
        throw error;
    }
}

void ScriptMachine::LocateFailure(ScriptError& error) const
{
    error.SetLocation(context, index, static_cast<std::uint32_t>(line));
    if (ip >= code.size() || !IsTokenInstruction(code[ip].op))
        return;
    // Bound afresh from the stack as the failure left it: the last bound view
    // may belong to an earlier instruction.
    const Instruction& instruction = code[ip];
    const std::uint32_t count = instruction.a;
    ParamSpan failedParams;
    if (depth >= count && count > 0)
        failedParams = ParamSpan(stack.data() + (depth - count), count);
    std::int16_t value = 0;
    if (AssignsValue(instruction.op) && depth > count)
        value = stack[depth - count - 1];
    error.SetInstruction(static_cast<Opcode>(instruction.op), instruction.b, failedParams, value);
}

void ScriptMachine::PrepareSteps()
{
    if (stepsReady)
        return;
    DecodeSteps(code, steps);
    stepsReady = true;
}

// The interpreter. The stack top, the step and the batch count live in locals
// while simple instructions run; every call out (a token, the batch hook, a
// failure) first stores them back, since the callee may look at the stack or
// at the current instruction, and reloads them after.
void ScriptMachine::Execute()
{
    PrepareSteps();
    const MachineStep* const first = steps.data();
    const MachineStep* pc = first + std::min<std::uint32_t>(ip, code.size());
    std::int16_t* base = stack.data();
    std::int16_t* sp = base + depth;
    std::int16_t* limit = base + stack.size();
    int untilBatch = 0;

#define ZK46_SAVE() (ip = static_cast<std::uint32_t>(pc - first), depth = static_cast<std::uint32_t>(sp - base))
#define ZK46_LOAD() (base = stack.data(), sp = base + depth, limit = base + stack.size())
#define ZK46_FAIL() FailRun(static_cast<std::uint32_t>(pc - first), static_cast<std::uint32_t>(sp - base))
#define ZK46_NEED(count)       \
    if (sp - base < (count)) { \
        ZK46_FAIL();           \
    }
#define ZK46_PUSH(value)                            \
    do {                                            \
        const std::int16_t pushed = (value);        \
        if (sp == limit) {                          \
            ZK46_SAVE();                            \
            GrowStack();                            \
            ZK46_LOAD();                            \
        }                                           \
        *sp++ = pushed;                             \
    } while (false)
#define ZK46_BINARY(expression)          \
    {                                    \
        ZK46_NEED(2);                    \
        const int l = sp[-2];            \
        const int r = sp[-1];            \
        sp[-2] = (expression);           \
        --sp;                            \
        ++pc;                            \
        break;                           \
    }
#define ZK46_WITH_CONST(expression)      \
    {                                    \
        ZK46_NEED(1);                    \
        const int l = sp[-1];            \
        const int r = pc->b;             \
        sp[-1] = (expression);           \
        pc += pc->length;                \
        break;                           \
    }
#define ZK46_BRANCH(condition)                                       \
    {                                                                \
        ZK46_NEED(2);                                                \
        const int l = sp[-2];                                        \
        const int r = sp[-1];                                        \
        sp -= 2;                                                     \
        pc = (condition) ? pc + pc->length : first + pc->target;     \
        break;                                                       \
    }
#define ZK46_BRANCH_CONST(condition)                                 \
    {                                                                \
        ZK46_NEED(1);                                                \
        const int l = *--sp;                                         \
        const int r = pc->b;                                         \
        pc = (condition) ? pc + pc->length : first + pc->target;     \
        break;                                                       \
    }
// A fused variable step whose vector must grow, or whose id is negative:
// push the id as its Push would and go on with the group's last instruction.
#define ZK46_UNFUSE()                \
    {                                \
        ZK46_PUSH(pc->b);            \
        pc += pc->length - 1;        \
        goto dispatch;               \
    }

    for (;;) {
        if (untilBatch < pc->length) {
            ZK46_SAVE();
            OnInstructionBatch();
            ZK46_LOAD();
            untilBatch += kInstructionBatch;
        }
        untilBatch -= pc->length;
        if (pc->folded != 0) {
            line = pc->line;
            pc += pc->folded;
        }
    dispatch:
        switch (pc->kind) {
        case StepKind::Stop:
            running = false;
            waiting = false;
            ZK46_SAVE();
            return;
        case StepKind::Push:
            ZK46_PUSH(pc->b);
            ++pc;
            break;
        case StepKind::Dup:
            ZK46_NEED(1);
            ZK46_PUSH(sp[-1]);
            ++pc;
            break;
        case StepKind::Drop:
            ZK46_NEED(1);
            --sp;
            ++pc;
            break;
        case StepKind::Pick:
            ZK46_NEED(pc->a + 1);
            ZK46_PUSH(sp[-1 - pc->a]);
            ++pc;
            break;
        case StepKind::Or:
            ZK46_BINARY(Truth(l != 0 || r != 0))
        case StepKind::And:
            ZK46_BINARY(Truth(l != 0 && r != 0))
        case StepKind::Eq:
            ZK46_BINARY(Truth(l == r))
        case StepKind::Lt:
            ZK46_BINARY(Truth(l < r))
        case StepKind::Le:
            ZK46_BINARY(Truth(l <= r))
        case StepKind::Gt:
            ZK46_BINARY(Truth(l > r))
        case StepKind::Ge:
            ZK46_BINARY(Truth(l >= r))
        case StepKind::Not:
            ZK46_NEED(1);
            sp[-1] = Truth(sp[-1] == 0);
            ++pc;
            break;
        case StepKind::Neg:
            ZK46_NEED(1);
            sp[-1] = Wrap(-sp[-1]);
            ++pc;
            break;
        case StepKind::Add:
            ZK46_BINARY(Wrap(l + r))
        case StepKind::Sub:
            ZK46_BINARY(Wrap(l - r))
        case StepKind::Mul:
            ZK46_BINARY(Wrap(l * r))
        case StepKind::Div:
            ZK46_NEED(2);
            if (sp[-1] == 0)
                ZK46_SAVE();  // Divide fails the run on it
            sp[-2] = Divide(sp[-2], sp[-1]);
            --sp;
            ++pc;
            break;
        case StepKind::Jump:
            pc = first + pc->target;
            break;
        case StepKind::JumpIfFalse:
            ZK46_NEED(1);
            pc = *--sp == 0 ? first + pc->target : pc + 1;
            break;
        case StepKind::Assign:
        case StepKind::AndAssign:
        case StepKind::OrAssign:
        case StepKind::AddAssign:
        case StepKind::SubAssign:
        case StepKind::MulAssign:
        case StepKind::DivAssign:
        case StepKind::Call:
        case StepKind::Read:
            ZK46_SAVE();
            ExecuteToken(static_cast<Opcode>(pc->kind));
            ZK46_LOAD();
            ++pc;
            break;
        case StepKind::RangeCheck: {
            ZK46_NEED(1);
            const std::int16_t value = sp[-1];
            if (value < pc->a || value > pc->b) {
                sp[-1] = 0;
                pc = first + pc->target;
            } else {
                ++pc;
            }
            break;
        }
        case StepKind::LoopStep: {
            std::int16_t* variable = &n;
            if (pc->a != 0) {
                ZK46_NEED(1);
                const std::int16_t id = *--sp;
                ZK46_SAVE();
                variable = &VariableRef(locals, id);
            }
            const LoopStepResult result = StepLoop(*variable, sp, base);
            if (result == LoopStepResult::Broken)
                ZK46_FAIL();
            pc = result == LoopStepResult::Again ? first + pc->target : pc + 1;
            break;
        }
        case StepKind::PushN:
            ZK46_PUSH(n);
            ++pc;
            break;
        case StepKind::PopN:
            ZK46_NEED(1);
            n = *--sp;
            ++pc;
            break;
        case StepKind::Wait:
            ZK46_NEED(1);
            if (*--sp != 0) {
                waiting = false;
                ++pc;
                break;
            }
            waiting = true;
            pc = first + pc->target;
            ZK46_SAVE();
            return;
        case StepKind::SetLine:
            line = pc->b;
            ++pc;
            break;
        case StepKind::SetScript:
            context = pc->a;
            index = pc->b;
            ++pc;
            break;
        case StepKind::Skip:
            ++pc;
            break;
        case StepKind::End:
            ZK46_FAIL();
        case StepKind::ReadLocal:
            if (const std::int16_t* slot = SlotOf(locals, pc->b)) {
                ZK46_PUSH(*slot);
                pc += pc->length;
                break;
            }
            ZK46_UNFUSE()
        case StepKind::ReadGlobal:
            if (const std::int16_t* slot = SlotOf(env->variables, pc->b)) {
                ZK46_PUSH(*slot);
                pc += pc->length;
                break;
            }
            ZK46_UNFUSE()
        case StepKind::AssignLocal:
            if (std::int16_t* slot = SlotOf(locals, pc->b); slot != nullptr && sp > base) {
                *slot = *--sp;
                pc += pc->length;
                break;
            }
            ZK46_UNFUSE()
        case StepKind::AssignGlobal:
            if (std::int16_t* slot = SlotOf(env->variables, pc->b); slot != nullptr && sp > base) {
                *slot = *--sp;
                pc += pc->length;
                break;
            }
            ZK46_UNFUSE()
        case StepKind::LoopStepLocal:
            if (std::int16_t* slot = SlotOf(locals, pc->b)) {
                const LoopStepResult result = StepLoop(*slot, sp, base);
                if (result == LoopStepResult::Broken)
                    ZK46_FAIL();
                pc = result == LoopStepResult::Again ? first + pc->target : pc + pc->length;
                break;
            }
            ZK46_UNFUSE()
        case StepKind::AddConst:
            ZK46_WITH_CONST(Wrap(l + r))
        case StepKind::SubConst:
            ZK46_WITH_CONST(Wrap(l - r))
        case StepKind::MulConst:
            ZK46_WITH_CONST(Wrap(l * r))
        case StepKind::EqConst:
            ZK46_WITH_CONST(Truth(l == r))
        case StepKind::LtConst:
            ZK46_WITH_CONST(Truth(l < r))
        case StepKind::LeConst:
            ZK46_WITH_CONST(Truth(l <= r))
        case StepKind::GtConst:
            ZK46_WITH_CONST(Truth(l > r))
        case StepKind::GeConst:
            ZK46_WITH_CONST(Truth(l >= r))
        case StepKind::BranchEq:
            ZK46_BRANCH(l == r)
        case StepKind::BranchLt:
            ZK46_BRANCH(l < r)
        case StepKind::BranchLe:
            ZK46_BRANCH(l <= r)
        case StepKind::BranchGt:
            ZK46_BRANCH(l > r)
        case StepKind::BranchGe:
            ZK46_BRANCH(l >= r)
        case StepKind::BranchEqConst:
            ZK46_BRANCH_CONST(l == r)
        case StepKind::BranchLtConst:
            ZK46_BRANCH_CONST(l < r)
        case StepKind::BranchLeConst:
            ZK46_BRANCH_CONST(l <= r)
        case StepKind::BranchGtConst:
            ZK46_BRANCH_CONST(l > r)
        case StepKind::BranchGeConst:
            ZK46_BRANCH_CONST(l >= r)
        }
    }

#undef ZK46_SAVE
#undef ZK46_LOAD
#undef ZK46_FAIL
#undef ZK46_NEED
#undef ZK46_PUSH
#undef ZK46_BINARY
#undef ZK46_WITH_CONST
#undef ZK46_BRANCH
#undef ZK46_BRANCH_CONST
#undef ZK46_UNFUSE
}

}  // namespace zk46::script
