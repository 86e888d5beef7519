#include "script/script_machine.h"

#include "script/machine_dispatch.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/script_panel.h"
#include "script/script_timers.h"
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

// The vector's slots, grown first to as many as the steps reach.
std::int16_t* SizedSlots(std::vector<std::int16_t>& variables, std::size_t reach)
{
    if (variables.size() < reach)
        variables.resize(reach, 0);
    return variables.data();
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
    timingStart += MsBetween(holdStart, Panel().GetTimeMs());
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

std::int16_t& ScriptMachine::NamedVariable(std::int16_t tokenId, std::int16_t id)
{
    return VariableRef(tokenId == kLocalNamedVariableId ? locals : env->variables, id);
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
    case kLocalNamedVariableId:
        return NamedVariable(tokenId, tokenParams[0]);
    default:
        return ReadToken(tokenId, tokenParams);
    }
}

void ScriptMachine::AssignTokenOrVariable(std::int16_t tokenId, ParamSpan tokenParams, std::int16_t value)
{
    switch (tokenId) {
    case kNamedVariableId:
    case kLocalNamedVariableId:
        NamedVariable(tokenId, tokenParams[0]) = value;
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
    stepSlots = DecodeSteps(code, steps);
    stepsReady = true;
}

// The interpreter's steps. The stack top, the step and the batch count live in
// Execute's locals while simple instructions run; every call out (a token, the
// batch hook, a failure) first stores them back, since the callee may look at
// the stack or at the current instruction, and reloads them after. Each step
// moves pc on by the constant number of instructions it covers.

// Stores the step and the stack top back into the machine.
#define ZK46_SAVE() (ip = static_cast<std::uint32_t>(pc - first), depth = static_cast<std::uint32_t>(sp - base))
// Reloads the stack and the variables' slots, which a call out may have moved.
#define ZK46_LOAD()                                                                  \
    (base = stack.data(), sp = base + depth, limit = base + stack.size(),            \
     localSlots = SizedSlots(locals, stepSlots.locals), globalSlots = SizedSlots(globals, stepSlots.globals))
// To the step a distance in bytes away from pc.
#define ZK46_JUMP_BY(bytes) (pc = reinterpret_cast<const MachineStep*>(reinterpret_cast<const char*>(pc) + (bytes)))
// Fails the run at the step at pc.
#define ZK46_FAIL() FailRun(static_cast<std::uint32_t>(pc - first), static_cast<std::uint32_t>(sp - base))
// Fails the run unless the stack holds count values.
#define ZK46_NEED(count)       \
    if (sp - base < (count)) { \
        ZK46_FAIL();           \
    }
// The batch hook is due before the step at pc when no instruction is left
// in the current batch. A step charges its instructions after it has run.
#define ZK46_BATCH_CHECK()                  \
    if (untilBatch < 0) {                   \
        ZK46_SAVE();                        \
        OnInstructionBatch();               \
        ZK46_LOAD();                        \
        untilBatch += kInstructionBatch;    \
    }
// On to the step at pc, through the batch hook when it is due.
#define ZK46_DISPATCH()        \
    do {                       \
        ZK46_BATCH_CHECK()     \
        ZK46_JUMP();           \
    } while (false)
// Charges the instructions a step covered, then on to the step at pc.
#define ZK46_NEXT(instructions)      \
    do {                             \
        untilBatch -= (instructions); \
        ZK46_DISPATCH();             \
    } while (false)
// How many instructions a step of the kind covers.
#define ZK46_LENGTH(name) StepLength(StepKind::name)
// A SetLine followed by a step of the kind: the line, then that step at once,
// as one group (the batch hook waits for the next dispatch).
#define ZK46_LINE_STEP(name)                    \
    ZK46_LINE_CASE(name) :                      \
        line = pc->b;                           \
        ++pc;                                   \
        untilBatch -= 1;                        \
        goto step_##name;
// A SetLine followed by a Line step of the kind: counted, then that step.
#define ZK46_LINE2_STEP(name)                   \
    ZK46_LINE2_CASE(name) :                     \
        ++pc;                                   \
        untilBatch -= 1;                        \
        goto line_step_##name;
// Pushes a value, growing the stack when it is full.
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
// An instruction that takes nothing from the stack: its statement, then the next.
#define ZK46_PLAIN_STEP(name, ...) \
    ZK46_CASE(name) :              \
        __VA_ARGS__;               \
        ++pc;                      \
        ZK46_NEXT(1);
// An instruction that needs count values on the stack: its statement, then the next.
#define ZK46_STACK_STEP(name, count, ...) \
    ZK46_CASE(name) : {                   \
        ZK46_NEED(count);                 \
        __VA_ARGS__;                      \
        ++pc;                             \
        ZK46_NEXT(1);                     \
    }
// The top two values l and r become the expression's value.
#define ZK46_BINARY(name, expression) \
    ZK46_CASE(name) : {               \
        ZK46_NEED(2);                 \
        const int l = sp[-2];         \
        const int r = sp[-1];         \
        sp[-2] = (expression);        \
        --sp;                         \
        ++pc;                         \
        ZK46_NEXT(1);                  \
    }
// The top two values become their quotient; stored first when the divisor is
// 0, as Divide then fails the run.
#define ZK46_DIVIDE()                         \
    do {                                      \
        if (sp[-1] == 0)                      \
            ZK46_SAVE();                      \
        sp[-2] = Divide(sp[-2], sp[-1]);      \
        --sp;                                 \
    } while (false)
// A token instruction runs stored, as the token may look at the machine.
#define ZK46_TOKEN_BODY()                          \
    ZK46_SAVE();                                   \
    ExecuteToken(static_cast<Opcode>(pc->kind));   \
    ZK46_LOAD();                                   \
    ++pc;                                          \
    ZK46_NEXT(1);
// RangeCheck a b: a value outside a..b becomes 0 and the step jumps.
#define ZK46_RANGE_CHECK_BODY()                    \
    {                                              \
        ZK46_NEED(1);                              \
        const std::int16_t value = sp[-1];         \
        if (value < pc->a || value > pc->b) {      \
            sp[-1] = 0;                            \
            ZK46_JUMP_BY(pc->jump);                \
        } else {                                   \
            ++pc;                                  \
        }                                          \
        ZK46_NEXT(1);                              \
    }
// LoopStep: one step of the FOR loop on n, or on the LOCAL whose id is on top.
#define ZK46_LOOP_STEP_BODY()                                  \
    {                                                          \
        std::int16_t* variable = &n;                           \
        if (pc->a != 0) {                                      \
            ZK46_NEED(1);                                      \
            const std::int16_t id = *--sp;                     \
            ZK46_SAVE();                                       \
            variable = &VariableRef(locals, id);               \
            localSlots = locals.data();                        \
        }                                                      \
        const LoopStepResult result = StepLoop(*variable, sp, base); \
        if (result == LoopStepResult::Broken)                  \
            ZK46_FAIL();                                       \
        if (result == LoopStepResult::Again) {                 \
            ZK46_JUMP_BY(pc->jump);                            \
            ZK46_NEXT(1);                                      \
        }                                                      \
        ++pc;                                                  \
        ZK46_NEXT(1);                                          \
    }
// Wait: on while the condition holds, else the run stops here to wait.
#define ZK46_WAIT_BODY()                 \
    {                                    \
        ZK46_NEED(1);                    \
        if (*--sp != 0) {                \
            waiting = false;             \
            ++pc;                        \
            ZK46_NEXT(1);                \
        }                                \
        waiting = true;                  \
        ZK46_JUMP_BY(pc->jump);          \
        ZK46_SAVE();                     \
        return;                          \
    }
// A group's step, and its Line step with a copy of the same body after the
// SetLine: the copy moves pc and counts the SetLine together with the group,
// where a jump into a shared body would pay for both on its own.
#define ZK46_GROUP(name, body, ...)                 \
    ZK46_CASE(name) : body(name __VA_OPT__(, ) __VA_ARGS__) \
    ZK46_LINE_CASE(name) :                          \
        line = pc->b;                               \
        ++pc;                                       \
        untilBatch -= 1;                            \
        body(name __VA_OPT__(, ) __VA_ARGS__)
// Push id; LoopStep 1: the FOR step on a LOCAL known when decoding.
#define ZK46_LOOP_STEP_LOCAL_BODY(name)                                    \
    {                                                                      \
        const LoopStepResult result = StepLoop(localSlots[pc->b], sp, base); \
        if (result == LoopStepResult::Broken)                              \
            ZK46_FAIL();                                                   \
        if (result == LoopStepResult::Again) {                             \
            ZK46_JUMP_BY(pc->jump);                                        \
            ZK46_NEXT(ZK46_LENGTH(name));                                  \
        }                                                                  \
        pc += ZK46_LENGTH(name);                                           \
        ZK46_NEXT(ZK46_LENGTH(name));                                      \
    }
// Push c; op: the pushed constant is the right operand.
#define ZK46_WITH_CONST_BODY(name, expression) \
    {                   \
        ZK46_NEED(1);                     \
        const int l = sp[-1];             \
        const int r = pc->b;              \
        sp[-1] = (expression);            \
        pc += ZK46_LENGTH(name);          \
        ZK46_NEXT(ZK46_LENGTH(name));     \
    }
#define ZK46_WITH_CONST(name, expression) ZK46_GROUP(name, ZK46_WITH_CONST_BODY, expression)
// A branch goes on through one of two jumps, each predicted on its own.
#define ZK46_BRANCH_TO(name, condition)        \
    if (condition) {                           \
        pc += ZK46_LENGTH(name);               \
        ZK46_NEXT(ZK46_LENGTH(name));          \
    }                                          \
    ZK46_JUMP_BY(pc->jump);                   \
    ZK46_NEXT(ZK46_LENGTH(name));
#define ZK46_BRANCH_BODY(name, condition)           \
    {                        \
        ZK46_NEED(2);                          \
        const int l = sp[-2];                  \
        const int r = sp[-1];                  \
        sp -= 2;                               \
        ZK46_BRANCH_TO(name, condition)        \
    }
#define ZK46_BRANCH(name, condition) ZK46_GROUP(name, ZK46_BRANCH_BODY, condition)
#define ZK46_BRANCH_CONST_BODY(name, condition)     \
    {                        \
        ZK46_NEED(1);                          \
        const int l = *--sp;                   \
        const int r = pc->b;                   \
        ZK46_BRANCH_TO(name, condition)        \
    }
#define ZK46_BRANCH_CONST(name, condition) ZK46_GROUP(name, ZK46_BRANCH_CONST_BODY, condition)
// A group that needs a value on the stack but finds it empty runs its instructions one by one
// from the Push, which is done here, so that the Assign fails as it would
// alone; the steps of the others follow. (Groups with a negative id were
// decoded as their Push.)
#define ZK46_UNFUSE()                      \
    {                                      \
        ZK46_PUSH(pc->b);                  \
        ++pc;                              \
        ZK46_NEXT(1);                      \
    }
#define ZK46_VARIABLE_READ_BODY(name, slots)       \
    {                       \
        ZK46_PUSH(slots[pc->b]);              \
        pc += ZK46_LENGTH(name);              \
        ZK46_NEXT(ZK46_LENGTH(name));         \
    }
#define ZK46_VARIABLE_READ(name, slots) ZK46_GROUP(name, ZK46_VARIABLE_READ_BODY, slots)
#define ZK46_VARIABLE_STORE_BODY(name, slots, expression) \
    {                              \
        if (sp > base) {                             \
            std::int16_t* slot = slots + pc->b;      \
            const int v = *slot;                     \
            const int r = *--sp;                     \
            *slot = (expression);                    \
            static_cast<void>(v);                    \
            pc += ZK46_LENGTH(name);                 \
            ZK46_NEXT(ZK46_LENGTH(name));            \
        }                                            \
        ZK46_UNFUSE()                                \
    }
#define ZK46_VARIABLE_STORE(name, slots, expression) ZK46_GROUP(name, ZK46_VARIABLE_STORE_BODY, slots, expression)
#define ZK46_INCREASE_BODY(name, slots)                \
    {                           \
        std::int16_t* slot = slots + pc->b;       \
        *slot = Wrap(*slot + pc->c);              \
        pc += ZK46_LENGTH(name);                  \
        ZK46_NEXT(ZK46_LENGTH(name));             \
    }
#define ZK46_INCREASE(name, slots) ZK46_GROUP(name, ZK46_INCREASE_BODY, slots)
// Push id; Read 1 2; op: the LOCAL is the right operand.
#define ZK46_WITH_LOCAL_BODY(name, expression)         \
    {                           \
        if (sp > base) {                          \
            const int l = sp[-1];                 \
            const int r = localSlots[pc->b];      \
            sp[-1] = (expression);                \
            pc += ZK46_LENGTH(name);              \
            ZK46_NEXT(ZK46_LENGTH(name));         \
        }                                         \
        ZK46_UNFUSE()                             \
    }
#define ZK46_WITH_LOCAL(name, expression) ZK46_GROUP(name, ZK46_WITH_LOCAL_BODY, expression)
// Push id; Read 1 2; op; Push id2; Assign 1 2: the LOCAL is the right
// operand and the result goes straight into the LOCAL id2.
#define ZK46_WITH_LOCAL_ASSIGN_BODY(name, expression)  \
    {                           \
        if (sp > base) {                          \
            const int l = *--sp;                  \
            const int r = localSlots[pc->b];      \
            localSlots[pc->c] = (expression);     \
            pc += ZK46_LENGTH(name);              \
            ZK46_NEXT(ZK46_LENGTH(name));         \
        }                                         \
        ZK46_UNFUSE()                             \
    }
#define ZK46_WITH_LOCAL_ASSIGN(name, expression) ZK46_GROUP(name, ZK46_WITH_LOCAL_ASSIGN_BODY, expression)
// Push id; Read 1 2; Push c; op: the LOCAL with the constant on its right.
#define ZK46_LOCAL_WITH_CONST_BODY(name, expression)   \
    {                           \
        const int l = localSlots[pc->b];          \
        const int r = pc->c;                      \
        ZK46_PUSH(expression);                    \
        pc += ZK46_LENGTH(name);                  \
        ZK46_NEXT(ZK46_LENGTH(name));             \
    }
#define ZK46_LOCAL_WITH_CONST(name, expression) ZK46_GROUP(name, ZK46_LOCAL_WITH_CONST_BODY, expression)
// Push id; Read 1 2; Push c; op1; Push id2; Read 1 2; op2; Push id3; Assign 1 2.
#define ZK46_LOCAL_LINE_BODY(name, op1, op2)                     \
    {                                     \
        const int l = Wrap(localSlots[pc->b] op1 pc->c);    \
        localSlots[pc->e] = Wrap(l op2 localSlots[pc->d]);  \
        pc += ZK46_LENGTH(name);                            \
        ZK46_NEXT(ZK46_LENGTH(name));                       \
    }
#define ZK46_LOCAL_LINE(name, op1, op2) ZK46_GROUP(name, ZK46_LOCAL_LINE_BODY, op1, op2)
#define ZK46_BRANCH_LOCAL_CONST_BODY(name, condition)  \
    {                           \
        const int l = localSlots[pc->b];          \
        const int r = pc->c;                      \
        ZK46_BRANCH_TO(name, condition)           \
    }
#define ZK46_BRANCH_LOCAL_CONST(name, condition) ZK46_GROUP(name, ZK46_BRANCH_LOCAL_CONST_BODY, condition)


// The interpreter: one handler per step kind (machine_steps.h), in the order
// of StepKind.
void ScriptMachine::Execute()
{
    PrepareSteps();
    const MachineStep* const first = steps.data();
    const MachineStep* pc = first + std::min<std::uint32_t>(ip, code.size());
    std::int16_t* base = stack.data();
    std::int16_t* sp = base + depth;
    std::int16_t* limit = base + stack.size();
    // Instructions that may run before the batch hook is due again, less
    // one: the hook is due once it is negative, which the subtraction that
    // counts a step tells by itself (no comparison with 0 of its own).
    int untilBatch = -1;
    std::vector<std::int16_t>& globals = env->variables;
    // The slots of the variables the steps reach, in place: they exist
    // before the steps run, and every call out that may grow (or empty) a
    // vector is followed by a load that sizes and finds them again.
    std::int16_t* localSlots = SizedSlots(locals, stepSlots.locals);
    std::int16_t* globalSlots = SizedSlots(globals, stepSlots.globals);
    ZK46_STEP_HANDLERS;

    ZK46_DISPATCH();
    ZK46_STEP_SWITCH {
    ZK46_CASE(Stop) :
        running = false;
        waiting = false;
        ZK46_SAVE();
        return;
    ZK46_PLAIN_STEP(Push, ZK46_PUSH(pc->b))
    ZK46_STACK_STEP(Dup, 1, ZK46_PUSH(sp[-1]))
    ZK46_STACK_STEP(Drop, 1, --sp)
    ZK46_STACK_STEP(Pick, pc->a + 1, ZK46_PUSH(sp[-1 - pc->a]))
    ZK46_BINARY(Or, Truth(l != 0 || r != 0))
    ZK46_BINARY(And, Truth(l != 0 && r != 0))
    ZK46_BINARY(Eq, Truth(l == r))
    ZK46_BINARY(Lt, Truth(l < r))
    ZK46_BINARY(Le, Truth(l <= r))
    ZK46_BINARY(Gt, Truth(l > r))
    ZK46_BINARY(Ge, Truth(l >= r))
    ZK46_STACK_STEP(Not, 1, sp[-1] = Truth(sp[-1] == 0))
    ZK46_STACK_STEP(Neg, 1, sp[-1] = Wrap(-sp[-1]))
    ZK46_BINARY(Add, Wrap(l + r))
    ZK46_BINARY(Sub, Wrap(l - r))
    ZK46_BINARY(Mul, Wrap(l * r))
    ZK46_STACK_STEP(Div, 2, ZK46_DIVIDE())
    ZK46_CASE(Jump) :
        ZK46_JUMP_BY(pc->jump);
        ZK46_NEXT(1);
    ZK46_CASE(JumpIfFalse) : {
        ZK46_NEED(1);
        ZK46_BRANCH_TO(JumpIfFalse, *--sp != 0)
    }
    ZK46_CASE(Assign) :
    ZK46_CASE(AndAssign) :
    ZK46_CASE(OrAssign) :
    ZK46_CASE(AddAssign) :
    ZK46_CASE(SubAssign) :
    ZK46_CASE(MulAssign) :
    ZK46_CASE(DivAssign) :
    ZK46_CASE(Call) :
    ZK46_CASE(Read) :
        ZK46_TOKEN_BODY()
    ZK46_CASE(RangeCheck) : ZK46_RANGE_CHECK_BODY()
    ZK46_CASE(LoopStep) : ZK46_LOOP_STEP_BODY()
    ZK46_PLAIN_STEP(PushN, ZK46_PUSH(n))
    ZK46_STACK_STEP(PopN, 1, n = *--sp)
    ZK46_CASE(Wait) : ZK46_WAIT_BODY()
    ZK46_PLAIN_STEP(SetLine, line = pc->b)
    ZK46_PLAIN_STEP(SetScript, context = pc->a, index = pc->b)
    ZK46_PLAIN_STEP(Skip)
    ZK46_CASE(End) :
        ZK46_FAIL();
    ZK46_VARIABLE_READ(ReadLocal, localSlots)
    ZK46_VARIABLE_READ(ReadGlobal, globalSlots)
    ZK46_VARIABLE_STORE(AssignLocal, localSlots, static_cast<std::int16_t>(r))
    ZK46_VARIABLE_STORE(AssignGlobal, globalSlots, static_cast<std::int16_t>(r))
    ZK46_VARIABLE_STORE(AddAssignLocal, localSlots, Wrap(v + r))
    ZK46_VARIABLE_STORE(AddAssignGlobal, globalSlots, Wrap(v + r))
    ZK46_VARIABLE_STORE(SubAssignLocal, localSlots, Wrap(v - r))
    ZK46_VARIABLE_STORE(SubAssignGlobal, globalSlots, Wrap(v - r))
    ZK46_INCREASE(IncreaseLocal, localSlots)
    ZK46_INCREASE(IncreaseGlobal, globalSlots)
    ZK46_GROUP(LoopStepLocal, ZK46_LOOP_STEP_LOCAL_BODY)
    ZK46_WITH_CONST(AddConst, Wrap(l + r))
    ZK46_WITH_CONST(SubConst, Wrap(l - r))
    ZK46_WITH_CONST(MulConst, Wrap(l * r))
    ZK46_WITH_LOCAL(AddLocal, Wrap(l + r))
    ZK46_WITH_LOCAL(SubLocal, Wrap(l - r))
    ZK46_WITH_LOCAL(MulLocal, Wrap(l * r))
    ZK46_WITH_LOCAL_ASSIGN(AddLocalAssignLocal, Wrap(l + r))
    ZK46_WITH_LOCAL_ASSIGN(SubLocalAssignLocal, Wrap(l - r))
    ZK46_WITH_LOCAL_ASSIGN(MulLocalAssignLocal, Wrap(l * r))
    ZK46_LOCAL_WITH_CONST(LocalAddConst, Wrap(l + r))
    ZK46_LOCAL_WITH_CONST(LocalSubConst, Wrap(l - r))
    ZK46_LOCAL_WITH_CONST(LocalMulConst, Wrap(l * r))
    ZK46_WITH_CONST(EqConst, Truth(l == r))
    ZK46_WITH_CONST(LtConst, Truth(l < r))
    ZK46_WITH_CONST(LeConst, Truth(l <= r))
    ZK46_WITH_CONST(GtConst, Truth(l > r))
    ZK46_WITH_CONST(GeConst, Truth(l >= r))
    ZK46_BRANCH(BranchEq, l == r)
    ZK46_BRANCH(BranchLt, l < r)
    ZK46_BRANCH(BranchLe, l <= r)
    ZK46_BRANCH(BranchGt, l > r)
    ZK46_BRANCH(BranchGe, l >= r)
    ZK46_BRANCH_CONST(BranchEqConst, l == r)
    ZK46_BRANCH_CONST(BranchLtConst, l < r)
    ZK46_BRANCH_CONST(BranchLeConst, l <= r)
    ZK46_BRANCH_CONST(BranchGtConst, l > r)
    ZK46_BRANCH_CONST(BranchGeConst, l >= r)
    ZK46_BRANCH_LOCAL_CONST(BranchLocalEqConst, l == r)
    ZK46_BRANCH_LOCAL_CONST(BranchLocalLtConst, l < r)
    ZK46_BRANCH_LOCAL_CONST(BranchLocalLeConst, l <= r)
    ZK46_BRANCH_LOCAL_CONST(BranchLocalGtConst, l > r)
    ZK46_BRANCH_LOCAL_CONST(BranchLocalGeConst, l >= r)
    ZK46_LOCAL_LINE(LocalAddConstAddLocalAssignLocal, +, +)
    ZK46_LOCAL_LINE(LocalAddConstSubLocalAssignLocal, +, -)
    ZK46_LOCAL_LINE(LocalAddConstMulLocalAssignLocal, +, *)
    ZK46_LOCAL_LINE(LocalSubConstAddLocalAssignLocal, -, +)
    ZK46_LOCAL_LINE(LocalSubConstSubLocalAssignLocal, -, -)
    ZK46_LOCAL_LINE(LocalSubConstMulLocalAssignLocal, -, *)
    ZK46_LOCAL_LINE(LocalMulConstAddLocalAssignLocal, *, +)
    ZK46_LOCAL_LINE(LocalMulConstSubLocalAssignLocal, *, -)
    ZK46_LOCAL_LINE(LocalMulConstMulLocalAssignLocal, *, *)
    ZK46_OPCODE_STEP_KINDS(ZK46_LINE_STEP)
    ZK46_STEP_KINDS(ZK46_LINE2_STEP)
    }
    ZK46_FAIL();
}

}  // namespace zk46::script
