#include "script/script_scheduler.h"

#include "script/script_error.h"
#include "script/script_machine.h"
#include "script/script_panel.h"
#include "script/variable_dictionary.h"

#include <algorithm>
#include <stdexcept>

namespace zk46::script {

namespace {

constexpr auto kAlarmZoneLocal = static_cast<std::int16_t>(FixedLocal::AlarmZone);
constexpr auto kPhasingZoneLocal = static_cast<std::int16_t>(FixedLocal::PhasingZone);
constexpr auto kStageLocal = static_cast<std::int16_t>(FixedLocal::Stage);
constexpr std::uint8_t kLastRm88Stage = 255;
constexpr std::uint32_t kNoWake = 0xFFFF'FFFF;

}  // namespace

void ScriptScheduler::ZoneMachine::Reset()
{
    stage = -1;
    held = false;
    machine->Reset();
}

ScriptScheduler::ScriptScheduler(ScriptPanel* panel) : panel(panel), environment(panel, this)
{
    mainMachine = NewMachine();
    alarmMachine = NewMachine();
}

ScriptScheduler::~ScriptScheduler() = default;

std::unique_ptr<ScriptMachine> ScriptScheduler::NewMachine()
{
    std::unique_ptr<ScriptMachine> machine = panel->CreateMachine(&environment);
    if (!machine)
        FailEngineCheck("The panel made no script machine");
    return machine;
}

void ScriptScheduler::Load(CodeSpan init, CodeSpan main, CodeSpan alarm, CodeSpan phasing)
{
    initCode = init;
    mainMachine->SetCode(main, false);
    alarmMachine->SetCode(alarm, false);
    const auto zones = static_cast<std::size_t>(std::max<std::int16_t>(panel->GetZoneCount(), 0));
    zoneMachines.clear();
    zoneMachines.reserve(zones);
    for (std::size_t i = 0; i < zones; ++i) {
        ZoneMachine& zone = zoneMachines.emplace_back();
        zone.machine = NewMachine();
        zone.machine->SetCode(phasing, true);
    }
    alarmLatches.assign(zones, false);
    rm88Stages.assign(zones, 0);
    rm88Zones.reset();
}

void ScriptScheduler::Reset()
{
    environment.Reset();
    ResetState(true);
    // WAIT is refused in the init script, so it runs to its end in one call.
    const std::unique_ptr<ScriptMachine> init = NewMachine();
    init->SetCode(initCode, false);
    init->Run();
}

// The RM88 stage counters stay: only Load clears them.
void ScriptScheduler::ResetState(bool full)
{
    if (full) {
        cascadeCleared = false;
        cascadePaused = false;
    }
    rm88Zones.reset();
    std::fill(alarmLatches.begin(), alarmLatches.end(), false);
    for (ZoneMachine& zone : zoneMachines)
        if (full || zone.stage >= 0)
            zone.Reset();
}

void ScriptScheduler::RunPass()
{
    mainMachine->Reset();
    mainMachine->SetLocal(kAlarmZoneLocal, 0);
    mainMachine->Run();
    if (cascadeCleared)
        return;
    // After the general main run, so that a start made by it counts.
    const bool rm88 = Rm88Active();
    if (!cascadePaused)
        HandleAlarms(rm88);
    AdvancePhasing(rm88);
}

// The main script runs once for each zone newly in alarm that may proceed; the
// alarm script runs once while any zone is in alarm. Zones beyond those the
// scheduler was loaded with are not looked at.
void ScriptScheduler::HandleAlarms(bool rm88)
{
    bool anyAlarm = false;
    for (std::int32_t zone = 1; zone <= panel->GetZoneCount(); ++zone) {
        const auto i = static_cast<std::size_t>(zone - 1);
        if (i >= alarmLatches.size())
            break;
        if (!panel->GetZoneState(zone, ZoneStateKind::Alarm)) {
            alarmLatches[i] = false;
            continue;
        }
        anyAlarm = true;
        // A run for an earlier zone may have paused the cascade.
        if (cascadePaused || !panel->ZoneMayProceed(zone) || alarmLatches[i])
            continue;
        mainMachine->Reset();
        mainMachine->SetLocal(kAlarmZoneLocal, static_cast<std::int16_t>(zone));
        mainMachine->Run();
        alarmLatches[i] = true;
        if (rm88 && rm88Stages[i] == 0)
            rm88Stages[i] = 1;
    }
    if (anyAlarm) {
        alarmMachine->Reset();
        alarmMachine->Run();
    }
}

// Each released phasing machine resumes its WAIT or runs its next stage. The
// machines are not reset between stages: their other LOCALs carry over.
void ScriptScheduler::AdvancePhasing(bool rm88)
{
    for (std::size_t i = 0; i < zoneMachines.size(); ++i) {
        ZoneMachine& zone = zoneMachines[i];
        if (zone.stage < 0)
            continue;
        UpdateHold(i);
        if (zone.held)
            continue;
        if (zone.machine->Waiting()) {
            static_cast<void>(zone.machine->Resume());
            continue;
        }
        ++zone.stage;
        if (rm88 && i == 0) {
            AdvanceRm88Stages();
        } else {
            zone.machine->SetLocal(kPhasingZoneLocal, static_cast<std::int16_t>(i + 1));
            zone.machine->SetLocal(kStageLocal, static_cast<std::int16_t>(zone.stage));
        }
        zone.machine->Run();
    }
}

void ScriptScheduler::AdvanceRm88Stages()
{
    const auto zones = static_cast<std::size_t>(std::max<std::int16_t>(panel->GetZoneCount(), 0));
    const std::size_t count = std::min(zones, rm88Stages.size());
    for (std::size_t i = 0; i < count; ++i)
        if (rm88Stages[i] != 0 && rm88Stages[i] != kLastRm88Stage)
            ++rm88Stages[i];
}

bool ScriptScheduler::AnyRm88ZoneMay(bool resume) const
{
    for (std::size_t bit = 0; bit < kRm88Zones; ++bit) {
        if (!rm88Zones.test(bit))
            continue;
        const auto zone = static_cast<std::int32_t>(bit + 1);
        if (panel->ZoneMayProceed(zone) && (!resume || panel->ZoneMayResume(zone)))
            return true;
    }
    return false;
}

void ScriptScheduler::UpdateHold(std::size_t i)
{
    ZoneMachine& zone = zoneMachines.at(i);
    const auto zoneNumber = static_cast<std::int32_t>(i + 1);
    bool release = false;
    bool hold = false;
    if (!Rm88Active()) {
        if (zone.held)
            release = !cascadePaused && panel->ZoneMayProceed(zoneNumber) && panel->ZoneMayResume(zoneNumber);
        else
            hold = cascadePaused || !panel->ZoneMayProceed(zoneNumber);
    } else {
        // One machine drives every RM88 zone: it runs while any of them may.
        if (zone.held)
            release = !cascadePaused && AnyRm88ZoneMay(true);
        else
            hold = cascadePaused || !AnyRm88ZoneMay(false);
    }
    if (release) {
        zone.machine->Release();
        zone.held = false;
    } else if (hold) {
        zone.machine->Hold();
        zone.held = true;
    }
}

std::uint32_t ScriptScheduler::RunningCount() const
{
    std::uint32_t count = 0;
    for (const ZoneMachine& zone : zoneMachines)
        if (zone.stage >= 1 && zone.machine->Waiting())
            ++count;
    return count;
}

std::uint32_t ScriptScheduler::EarliestWake()
{
    return ResumeWaiting().smallest;
}

// A held machine is neither resumed nor advanced, here as in a pass: its wait
// counts, but it is left as it is.
ScriptScheduler::Wake ScriptScheduler::ResumeWaiting()
{
    Wake wake;
    for (ZoneMachine& zone : zoneMachines) {
        if (zone.stage < 1 || !zone.machine->Waiting())
            continue;
        wake.anyWaiting = true;
        if (zone.held)
            continue;
        const std::uint32_t delay = zone.machine->Resume();
        wake.smallest = std::min(wake.smallest, delay);
        if (!zone.machine->Waiting())
            wake.anyFinished = true;
        else if (delay > 0)
            wake.earliest = std::min(wake.earliest, delay);
    }
    return wake;
}

// A machine still waiting after its resume with a delay of 0 waits on
// something other than the clock (a zone input, a variable): moving the clock
// cannot help it, so the clock moves to the earliest real delay of the others.
// When none has one, or after kMaxIdleRounds rounds, the scheduler stops and
// says so rather than loop without end.
IdleResult ScriptScheduler::RunUntilIdle()
{
    RunPass();
    for (int round = 0; round < kMaxIdleRounds; ++round) {
        const std::uint32_t count = RunningCount();
        const Wake wake = ResumeWaiting();
        if (!wake.anyWaiting)
            return IdleResult::NothingWaiting;
        if (!wake.anyFinished) {
            if (wake.earliest == kNoWake)
                return IdleResult::Stalled;
            panel->AdvanceTime(wake.earliest);
        }
        RunPass();
        if (RunningCount() < count)
            return IdleResult::PhasingMoved;
    }
    return IdleResult::Stalled;
}

void ScriptScheduler::StartPhasingOnZone(std::int16_t zone)
{
    environment.CheckZone(zone);
    if (Rm88Active())
        throw ScriptError("RM88 style phasing already running");
    ZoneMachine& machine = zoneMachines.at(static_cast<std::size_t>(zone - 1));
    if (machine.stage >= 0)
        return;
    machine.stage = 0;
    machine.held = true;
    panel->OnPhasingStarted(zone);
}

void ScriptScheduler::StartRm88PhasingOnZone(std::int16_t zone)
{
    environment.CheckZone(zone);
    const auto bit = static_cast<std::size_t>(zone - 1);
    if (bit >= kRm88Zones)
        throw std::out_of_range("");
    rm88Zones.set(bit);
    // Zone 1's machine drives RM88-style phasing for every zone.
    ZoneMachine& driver = zoneMachines.at(0);
    if (driver.stage < 0)
        driver.stage = 0;
}

void ScriptScheduler::SetCascadeCleared(bool cleared)
{
    if (cleared && !cascadeCleared)
        ResetState(false);
    cascadeCleared = cleared;
}

void ScriptScheduler::SetCascadePaused(bool paused)
{
    cascadePaused = paused;
}

std::uint8_t ScriptScheduler::Rm88Stage(std::int16_t zone) const
{
    return rm88Stages.at(static_cast<std::size_t>(static_cast<std::int32_t>(zone) - 1));
}

}  // namespace zk46::script
