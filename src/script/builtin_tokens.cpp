// The tokens that act only on state the engine keeps itself: variables,
// timers, counters, zone alert and evac, the scheduler's flags and phasing.
// A derived machine passes every token it does not model to these.

#include "script/script_machine.h"

#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/script_panel.h"
#include "script/script_scheduler.h"
#include "script/script_timers.h"
#include "script/token_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zk46::script {

namespace {

// Resolved at compile time because case labels must be constants; two tokens with one id in the
// same switch would not compile.
constexpr std::int16_t kNamedVariableId = token_rows::kNamedVariable.id;
constexpr std::int16_t kLocalNamedVariableId = token_rows::kLocalNamedVariable.id;
constexpr std::int16_t kGeneralTimerId = token_rows::kGeneralPurposeTimer.id;
constexpr std::int16_t kAmp = NamedTokenId("Amp");
constexpr std::int16_t kRom = NamedTokenId("Rom");
constexpr std::int16_t kWipBtn = NamedTokenId("WipBtn");
constexpr std::int16_t kWipInp = NamedTokenId("WipInp");
constexpr std::int16_t kVar = NamedTokenId("Var");
constexpr std::int16_t kClip = NamedTokenId("Clip");
constexpr std::int16_t kElapsed = NamedTokenId("Elapsed");
constexpr std::int16_t kZonesTogether = NamedTokenId("ZonesTogether");
constexpr std::int16_t kLoadPhasingData = NamedTokenId("LoadPhasingData");
constexpr std::int16_t kAlertThisStage = NamedTokenId("AlertThisStage");
constexpr std::int16_t kEvacThisStage = NamedTokenId("EvacThisStage");
constexpr std::int16_t kUpdateAlertEvac = NamedTokenId("UpdateAlertEvac");
constexpr std::int16_t kStartPhasingOnZone = NamedTokenId("StartPhasingOnZone");
constexpr std::int16_t kStartRm88PhasingOnZone = NamedTokenId("StartRm88PhasingOnZone");
constexpr std::int16_t kCascadeCleared = NamedTokenId("CC");
constexpr std::int16_t kCascadePaused = NamedTokenId("CP");
constexpr std::int16_t kAlert = NamedTokenId("A");
constexpr std::int16_t kEvac = NamedTokenId("E");
constexpr std::int16_t kZone = NamedTokenId("Z");
constexpr std::int16_t kCounter = NamedTokenId("K");
constexpr std::int16_t kTimer = NamedTokenId("T");

// Points per card of the point tokens.
constexpr std::uint32_t kAmpPoints = 4;
constexpr std::uint32_t kRomPoints = 16;
constexpr std::uint32_t kWipButtonPoints = 3;
constexpr std::uint32_t kWipInputPoints = 20;

constexpr std::int32_t kMsPerSecond = 1000;

constexpr std::int16_t Truth(bool value)
{
    return value ? 1 : 0;
}

// Entry number (from 1) of a fixed array; 0, negative and too high numbers are
// the standard out-of-range exception.
template <typename T, std::size_t N>
T& Numbered(std::array<T, N>& entries, std::int16_t number)
{
    // Going unsigned after the subtraction lets one comparison catch both ends: number 0 becomes
    // 4294967295 and number N + 1 becomes N, and both fail the test below.
    const auto i = static_cast<std::uint32_t>(static_cast<std::int32_t>(number) - 1);
    if (i >= N)
        throw std::out_of_range("");
    return entries[i];
}

// For tokens that cannot work without a scheduler: the check fails before a null pointer would be
// dereferenced.
ScriptScheduler& SchedulerOf(const ScriptEnvironment& environment)
{
    ScriptScheduler* scheduler = environment.Scheduler();
    if (scheduler == nullptr)
        FailEngineCheck("Cascade and phasing tokens need the panel's scheduler");
    return *scheduler;
}

std::uint32_t CheckedPointsPerCard(std::uint32_t pointsPerCard)
{
    // SplitParam divides by this number, so 0 has to be refused first.
    if (pointsPerCard == 0)
        FailEngineCheck("A card has at least one point");
    return pointsPerCard;
}

// With two parameters (card, point) the flat number (card - 1) * n + point,
// with one the number itself; then offset - 1 added. Unsigned arithmetic
// keeps out-of-range parameters defined; the result is what a panel computes.
std::int32_t FlatPointIndexOf(ParamSpan params, std::uint32_t pointsPerCard, std::int32_t offset)
{
    std::uint32_t flat = 0;
    if (params.size() >= 2)
        flat = (static_cast<std::uint32_t>(params[0]) - 1) * pointsPerCard + static_cast<std::uint32_t>(params[1]);
    else
        flat = static_cast<std::uint32_t>(params[0]);
    // Rom(2, 3) gives 1 * 16 + 3 = 19 with offset 1 and the zero-based 18 with offset 0. Card 0,
    // point 1 with 4 points per card and offset 1 wraps and comes back from the cast as -3.
    return static_cast<std::int32_t>(flat + static_cast<std::uint32_t>(offset) - 1);
}

std::int16_t PointToken(ParamSpan params, std::uint32_t pointsPerCard)
{
    // Offset 1 cancels the - 1, so the result counts from 1: WipInp(3, 5) is 2 * 20 + 5 = 45. The
    // cast keeps the low 16 bits.
    return static_cast<std::int16_t>(FlatPointIndexOf(params, pointsPerCard, 1));
}

}  // namespace

// Picks the source of the value by token id. A parameter the token lacks raises ScriptError
// through the span's checked [], whereas an entry number outside its array raises
// std::out_of_range from Numbered.
std::int16_t ScriptMachine::ReadBuiltinToken(std::int16_t tokenId, ParamSpan tokenParams)
{
    switch (tokenId) {
    case kNamedVariableId:
    case kLocalNamedVariableId:
        return NamedVariable(tokenId, tokenParams[0]);
    case kGeneralTimerId:
        return Numbered(env->generalTimers, tokenParams[0]).Read(Panel());
    case kAmp:
        return PointToken(tokenParams, kAmpPoints);
    case kRom:
        return PointToken(tokenParams, kRomPoints);
    case kWipBtn:
        return PointToken(tokenParams, kWipButtonPoints);
    case kWipInp:
        return PointToken(tokenParams, kWipInputPoints);
    case kVar:
        return Numbered(env->numberedVariables, tokenParams[0]);
    case kClip:
        // The lower bound is applied last and so wins: with 8 zones 12 becomes 8 and -3 becomes 1,
        // and a zone count of 0 still gives 1.
        return std::max<std::int16_t>(1, std::min(Panel().GetZoneCount(), tokenParams[0]));
    case kElapsed:
        return ReadElapsed(tokenParams[0]);
    case kAlertThisStage:
        return AlertThisStage(tokenParams);
    case kEvacThisStage:
        return EvacThisStage(tokenParams);
    case kAlert:
        CheckZone(tokenParams[0]);
        return Truth(Panel().GetZoneState(tokenParams[0], ZoneStateKind::Alert));
    case kEvac:
        CheckZone(tokenParams[0]);
        return Truth(Panel().GetZoneState(tokenParams[0], ZoneStateKind::Evac));
    case kZone: {
        CheckZone(tokenParams[0]);
        // A null scheduler is accepted here, unlike in SchedulerOf: the panel's alarm state then
        // answers with 0 or 1. While Rm88 is active the scheduler's stage takes its place.
        const ScriptScheduler* scheduler = env->Scheduler();
        if (scheduler != nullptr && scheduler->Rm88Active())
            return scheduler->Rm88Stage(tokenParams[0]);
        return Truth(Panel().GetZoneState(tokenParams[0], ZoneStateKind::Alarm));
    }
    case kCounter:
        return Numbered(env->counters, tokenParams[0]);
    case kTimer:
        return Numbered(env->timers, tokenParams[0]).Read(Panel());
    default:
        // Tokens without a case read as 0, among them CC and CP, which this class handles only in
        // AssignBuiltinToken.
        return 0;
    }
}

// Variables store the value as it is; for flags, counters and timers only zero or nonzero counts,
// so assigning 5 to a timer does the same as assigning 1. A token without a case, such as Z,
// ignores the assignment.
void ScriptMachine::AssignBuiltinToken(std::int16_t tokenId, ParamSpan tokenParams, std::int16_t value)
{
    switch (tokenId) {
    case kNamedVariableId:
    case kLocalNamedVariableId:
        NamedVariable(tokenId, tokenParams[0]) = value;
        break;
    case kGeneralTimerId:
        // 0 leaves a running timer running.
        if (value != 0)
            Numbered(env->generalTimers, tokenParams[0]).Start(Panel(), tokenParams[1]);
        break;
    case kVar:
        Numbered(env->numberedVariables, tokenParams[0]) = value;
        break;
    case kCascadeCleared:
        SchedulerOf(*env).SetCascadeCleared(value != 0);
        break;
    case kCascadePaused:
        SchedulerOf(*env).SetCascadePaused(value != 0);
        break;
    case kAlert:
        SetZoneAlert(tokenParams[0], value != 0);
        break;
    case kEvac:
        SetZoneEvac(tokenParams[0], value != 0);
        break;
    case kCounter: {
        std::int16_t& counter = Numbered(env->counters, tokenParams[0]);
        // A nonzero value adds one, whatever its size, and 0 resets. The sum is formed as int and
        // cut back to 16 bits, so 32767 steps to -32768.
        counter = value != 0 ? static_cast<std::int16_t>(counter + 1) : std::int16_t{0};
        break;
    }
    case kTimer: {
        // A running timer keeps its start when set again.
        ElapsedTimer& timer = Numbered(env->timers, tokenParams[0]);
        if (value == 0)
            timer.Stop();
        else if (!timer.Running())
            timer.Start(Panel());
        break;
    }
    default:
        break;
    }
}

void ScriptMachine::CallBuiltinToken(std::int16_t tokenId, ParamSpan tokenParams)
{
    switch (tokenId) {
    case kZonesTogether:
        ZonesTogether(tokenParams[0], tokenParams[1]);
        break;
    case kLoadPhasingData:
        LoadPhasingData();
        break;
    case kUpdateAlertEvac:
        UpdateAlertEvac();
        break;
    case kStartPhasingOnZone:
        SchedulerOf(*env).StartPhasingOnZone(tokenParams[0]);
        break;
    case kStartRm88PhasingOnZone:
        SchedulerOf(*env).StartRm88PhasingOnZone(tokenParams[0]);
        break;
    default:
        break;
    }
}

// One Elapsed is timed at a time: reading it at another instruction starts a
// new timing, reading the same one again (a WAIT being resumed) goes on.
std::int16_t ScriptMachine::ReadElapsed(std::int16_t seconds)
{
    const std::uint32_t now = Panel().GetTimeMs();
    // ip tells one Elapsed from another. Start time and instruction must change together, or a new
    // timing would run from the old one's start.
    if (timingInstruction != ip) {
        timingStart = now;
        timingInstruction = ip;
    }
    // Elapsed(5) first read at 10000 ms leaves 5000 and gives 0; read again at 12000 ms it leaves
    // 3000, and at 15000 ms nothing, which gives 1. The signed 64-bit result lets a late reading
    // go below zero instead of wrapping.
    const std::int64_t remaining = std::int64_t{seconds} * kMsPerSecond - MsBetween(timingStart, now);
    if (remaining <= 0) {
        wakeDelay = 0;
        return 1;
    }
    wakeDelay = static_cast<std::uint32_t>(remaining);
    return 0;
}

// Undoes the flat numbering of FlatPointIndexOf: with 4 points per card, 7 becomes 6 counted from
// zero, then card 6 / 4 + 1 = 2 and point 6 % 4 + 1 = 3. It works on the machine's current params,
// not on an argument.
ScriptMachine::CardPoint ScriptMachine::SplitParam(std::uint32_t pointsPerCard, std::uint32_t i) const
{
    const std::uint32_t n = CheckedPointsPerCard(pointsPerCard);
    // Flat number 0 splits as the unsigned -1 does: card 1,073,741,824 with 4 points per card.
    const auto zeroBased = static_cast<std::uint32_t>(static_cast<std::int32_t>(params[i]) - 1);
    return {static_cast<std::int32_t>(zeroBased / n + 1), static_cast<std::int32_t>(zeroBased % n + 1)};
}

// Two parameters are taken as card and point just as they stand; a single one is split. With none,
// params[0] in SplitParam raises ScriptError.
ScriptMachine::CardPoint ScriptMachine::CardPointParams(std::uint32_t pointsPerCard) const
{
    if (params.size() < 2)
        return SplitParam(pointsPerCard, 0);
    return {params[0], params[1]};
}

std::int32_t ScriptMachine::FlatPointIndex(std::uint32_t pointsPerCard, std::int32_t offset) const
{
    return FlatPointIndexOf(params, pointsPerCard, offset);
}

// Both ways of writing a point agree: with 4 points per card and offset 1, (2, 3) and the single 7
// each yield index 7, card 2, point 3. The offset shifts only the index.
ScriptMachine::PointParams ScriptMachine::DecodePointParams(std::uint32_t pointsPerCard, std::int32_t offset) const
{
    const CardPoint cardPoint = CardPointParams(pointsPerCard);
    return {FlatPointIndex(pointsPerCard, offset), cardPoint.card, cardPoint.point};
}

}  // namespace zk46::script
