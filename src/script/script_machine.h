#pragma once

#include "script/buffer_span.h"
#include "script/code_buffer.h"
#include "script/instruction.h"
#include "script/machine_steps.h"

#include <cstdint>
#include <vector>

namespace zk46::script {

class ScriptEnvironment;
class ScriptError;
class ScriptPanel;

// Runs one compiled script on a stack of signed 16-bit values. Every
// arithmetic result keeps its low 16 bits; a value is true when it is not 0.
//
// The panel tokens reach a derived machine through ReadToken, AssignToken and
// CallToken; it handles those it models and passes every other id to
// ReadBuiltinToken, AssignBuiltinToken and CallBuiltinToken, which implement
// the tokens that act on the engine's own state (timers, counters, zone
// alert and evac, the scheduler's flags, phasing). The two variable tokens
// ($name and LOCAL $name, ids 1 and 2) are the machine's own storage: the
// interpreter reads and writes them directly and never hands them to the
// three token operations, which keeps variable access out of virtual calls.
//
// A run ends at Stop or suspends at a WAIT whose condition is false; every
// failure during a run leaves as ScriptError with the script, the line and,
// for a token instruction, the instruction's text ("Internal error" for a
// failure that was not a ScriptError: an index out of range, a zone outside
// the panel, a zero divisor).
class ScriptMachine {
public:
    // With code, SetCode(code, resizeStageSets) follows.
    explicit ScriptMachine(ScriptEnvironment* environment, CodeSpan code = {}, bool resizeStageSets = false);
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;
    virtual ~ScriptMachine();

    // The panel tokens. params are valid only during the call.
    virtual void AssignToken(std::int16_t tokenId, ParamSpan params, std::int16_t value) = 0;
    virtual void CallToken(std::int16_t tokenId, ParamSpan params) = 0;
    [[nodiscard]] virtual std::int16_t ReadToken(std::int16_t tokenId, ParamSpan params) = 0;
    // Once per 100 instructions of each run or resume: before the first, and
    // again each time 100 more have run. Instructions that run as one step
    // all count before the hook runs, so it may come a few instructions late.
    virtual void OnInstructionBatch() {}

    // The code stays owned by the caller, alive and unchanged while it is set.
    // resizeStageSets (phasing machines): both stage zone sets get zone count
    // + 1 bits. Then Reset.
    void SetCode(CodeSpan code, bool resizeStageSets);
    // Idle: not running, not waiting, every LOCAL 0 (their number kept).
    void Reset();
    // From the first instruction, with an empty stack and cleared stage sets.
    // Without code only the stack is emptied.
    void Run();
    [[nodiscard]] bool Waiting() const noexcept { return waiting; }
    [[nodiscard]] bool Running() const noexcept { return running; }
    // Continues a waiting run at its WAIT's condition; the milliseconds that
    // the last "Elapsed" read found still missing (0 when due or none).
    std::uint32_t Resume();
    void SetLocal(std::int16_t i, std::int16_t value);
    // The one value a run of an expression leaves; ScriptError "One value
    // expected on stack" when the stack holds another number of values.
    [[nodiscard]] std::int16_t ExpressionResult();
    // Time held does not count toward a running "Elapsed".
    void Hold();
    void Release();

    // Element i of a variable vector, growing it to i + 1 entries (new ones 0)
    // when needed; a negative i is the standard out-of-range exception.
    static std::int16_t& VariableRef(std::vector<std::int16_t>& variables, std::int32_t i);

    // Built-in tokens: a derived machine passes every id it does not handle.
    [[nodiscard]] std::int16_t ReadBuiltinToken(std::int16_t tokenId, ParamSpan params);
    void AssignBuiltinToken(std::int16_t tokenId, ParamSpan params, std::int16_t value);
    void CallBuiltinToken(std::int16_t tokenId, ParamSpan params);

    // Zones, stage sets, phasing matrix and zone groups.
    bool CheckZone(std::int32_t zone) const;
    // In a phasing machine on only marks the zone for UpdateAlertEvac and off
    // does nothing; elsewhere the panel changes at once.
    void SetZoneAlert(std::int32_t zone, bool on);
    void SetZoneEvac(std::int32_t zone, bool on);
    // A zone in evac is not put into alert; putting a zone into evac clears its alert first.
    void ApplyZoneAlert(std::int32_t zone, bool on);
    void ApplyZoneEvac(std::int32_t zone, bool on);
    // Phasing scripts only: applies the marks of this stage, evac before alert.
    void UpdateAlertEvac();
    bool RequirePhasingContext() const;
    void LoadPhasingData();
    [[nodiscard]] std::int16_t AlertThisStage(ParamSpan zones);
    [[nodiscard]] std::int16_t EvacThisStage(ParamSpan zones);
    void ZonesTogether(std::int16_t first, std::int16_t last);

    // State, for owners and tests.
    [[nodiscard]] ScriptEnvironment& Environment() const noexcept { return *env; }
    [[nodiscard]] ScriptPanel& Panel() const noexcept;
    [[nodiscard]] CodeSpan Code() const noexcept { return code; }
    [[nodiscard]] std::int16_t N() const noexcept { return n; }
    [[nodiscard]] std::int16_t Line() const noexcept { return line; }
    [[nodiscard]] std::int32_t Context() const noexcept { return context; }
    [[nodiscard]] std::int16_t Index() const noexcept { return index; }
    [[nodiscard]] const std::vector<std::int16_t>& Locals() const noexcept { return locals; }
    [[nodiscard]] const std::vector<bool>& AlertStageZones() const noexcept { return alertStageZones; }
    [[nodiscard]] const std::vector<bool>& EvacStageZones() const noexcept { return evacStageZones; }
    [[nodiscard]] std::uint32_t StackDepth() const noexcept { return depth; }
    // The instruction a run continues at; kNoInstruction when idle.
    [[nodiscard]] std::uint32_t InstructionIndex() const noexcept { return ip; }
    [[nodiscard]] std::uint32_t WakeDelay() const noexcept { return wakeDelay; }

    // A point on a card, as the parameter helpers decode it.
    struct CardPoint {
        std::int32_t card;
        std::int32_t point;
    };
    struct PointParams {
        std::int32_t flatIndex;
        std::int32_t card;
        std::int32_t point;
    };

    static constexpr std::uint32_t kNoInstruction = 0xFFFF'FFFF;
    static constexpr int kInstructionBatch = 100;

protected:
    // The value stack; the top is the last value pushed.
    void Push(std::int16_t value);
    std::int16_t Pop();
    [[nodiscard]] std::int16_t& Top();

    // The token instruction being executed.
    [[nodiscard]] int CurrentParamCount() const;
    [[nodiscard]] std::int16_t CurrentTokenId() const;
    // Params = the top CurrentParamCount values, first parameter deepest.
    void BindParams();
    void DropParams();
    [[nodiscard]] ParamSpan Params() const noexcept { return params; }
    // The value below the parameters: what an assignment assigns.
    [[nodiscard]] std::int16_t AssignValue() const;
    std::int16_t ReadCurrent();
    // Assigns, then removes the parameters and the value below them.
    void AssignCurrent(std::int16_t value);

    // Parameters that name a point on a card, n points per card: either one
    // flat point number from 1, or a card and a point.
    [[nodiscard]] CardPoint SplitParam(std::uint32_t pointsPerCard, std::uint32_t i) const;
    [[nodiscard]] CardPoint CardPointParams(std::uint32_t pointsPerCard) const;
    // Offset 1 gives the flat number from 1, offset 0 the index from 0.
    [[nodiscard]] std::int32_t FlatPointIndex(std::uint32_t pointsPerCard, std::int32_t offset) const;
    [[nodiscard]] PointParams DecodePointParams(std::uint32_t pointsPerCard, std::int32_t offset) const;

private:
    void RunGuarded();
    void Execute();
    void PrepareSteps();
    void GrowStack();
    // One token instruction (Assign to Read) at ip, on the stack as it stands.
    void ExecuteToken(Opcode op);
    [[nodiscard]] std::int16_t ReadTokenOrVariable(std::int16_t tokenId, ParamSpan tokenParams);
    void AssignTokenOrVariable(std::int16_t tokenId, ParamSpan tokenParams, std::int16_t value);
    // The storage of a $name (global) or LOCAL $name variable, by its token id.
    [[nodiscard]] std::int16_t& NamedVariable(std::int16_t tokenId, std::int16_t id);
    [[noreturn]] void FailRun(std::uint32_t at, std::uint32_t stackDepth);
    void LocateFailure(ScriptError& error) const;
    [[nodiscard]] std::int16_t ReadElapsed(std::int16_t seconds);
    [[nodiscard]] std::int16_t StageMatches(ParamSpan zones, bool evac);
    void SetStageZone(std::vector<bool>& stageZones, std::int32_t zone, bool on, bool evac);
    [[nodiscard]] std::int16_t PhasingLocal(std::int16_t i) const;
    // What the phasing-matrix tokens work on, once RequirePhasingContext has
    // passed: the row of the phasing zone (LOCAL 1, checked as a zone) and the
    // stage (LOCAL 2).
    struct PhasingStage {
        BufferSpan<const std::uint32_t> row;
        std::int32_t stage;
    };
    [[nodiscard]] PhasingStage CurrentPhasingStage();

    // The stack's storage; depth values of it are in use.
    std::vector<std::int16_t> stack;
    std::uint32_t depth = 0;
    CodeSpan code;
    std::vector<MachineStep> steps;
    // The variable slots the steps reach; sized before they run.
    StepSlots stepSlots;
    bool stepsReady = false;
    std::uint32_t ip = kNoInstruction;
    std::int16_t n = 0;
    std::int16_t line = 0;
    std::int32_t context = 0;
    std::int16_t index = 0;
    ParamSpan params;
    std::vector<bool> alertStageZones;
    std::vector<bool> evacStageZones;
    bool running = false;
    bool waiting = false;
    std::uint32_t timingStart = 0;
    std::uint32_t timingInstruction = 0;
    std::uint32_t wakeDelay = 0;
    std::uint32_t holdStart = 0;
    ScriptEnvironment* env;
    std::vector<std::int16_t> locals;
};

}  // namespace zk46::script
