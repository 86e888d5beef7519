#pragma once

#include "script/code_buffer.h"
#include "script/script_environment.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zk46::script {

class ScriptMachine;
class ScriptPanel;

// How ScriptScheduler::RunUntilIdle ended.
enum class IdleResult {
    PhasingMoved,    // a waiting phasing machine finished waiting
    NothingWaiting,  // no phasing machine waits
    Stalled,         // machines wait, but no clock advance lets one go on
};

// Runs the scripts of one panel the way the panel does: the init script once
// at each reset; in every pass the main script (again for each zone newly in
// alarm), the alarm script while any zone is in alarm, and one stage of every
// started phasing. Owns the panel's environment and every machine it runs.
// Single-threaded: the owner calls it from one thread and scripts call back
// into it only from within its own runs.
class ScriptScheduler {
public:
    // RM88-style phasing keeps one bit per zone up to this zone.
    static constexpr std::size_t kRm88Zones = 600;
    // RunUntilIdle gives up after this many clock advances without a phasing
    // machine finishing its wait: the program must never hang on a script.
    static constexpr int kMaxIdleRounds = 1000;

    // One zone's phasing machine.
    struct ZoneMachine {
        std::unique_ptr<ScriptMachine> machine;
        std::int32_t stage = -1;  // -1 not started, 0 started, n the stage the last run began
        bool held = false;        // neither resumed nor advanced

        void Reset();
    };

    explicit ScriptScheduler(ScriptPanel* panel);
    ScriptScheduler(const ScriptScheduler&) = delete;
    ScriptScheduler& operator=(const ScriptScheduler&) = delete;
    ~ScriptScheduler();

    // The code stays owned by the caller, alive and unchanged until the next
    // Load. Builds one phasing machine per zone of the panel as it is now.
    void Load(CodeSpan init, CodeSpan main, CodeSpan alarm, CodeSpan phasing);
    // Script state back to new, cascade reset, then the init script once.
    void Reset();
    void ResetState(bool full);
    void RunPass();
    // Runs passes, moving the panel clock on to the earliest wake of the
    // waiting phasing machines, until one of them has finished waiting.
    IdleResult RunUntilIdle();
    // Started phasing machines that wait in a WAIT.
    [[nodiscard]] std::uint32_t RunningCount() const;
    // Resumes every waiting started phasing machine once; the smallest delay
    // they report, 0xFFFFFFFF when none waits.
    std::uint32_t EarliestWake();
    void UpdateHold(std::size_t i);
    void StartPhasingOnZone(std::int16_t zone);
    void StartRm88PhasingOnZone(std::int16_t zone);
    void SetCascadeCleared(bool cleared);
    void SetCascadePaused(bool paused);
    [[nodiscard]] bool Rm88Active() const noexcept { return rm88Zones.any(); }
    // The zone's RM88 stage counter: 0 none, else 1 to 255.
    [[nodiscard]] std::uint8_t Rm88Stage(std::int16_t zone) const;

    [[nodiscard]] ScriptEnvironment& Environment() noexcept { return environment; }
    [[nodiscard]] const ScriptEnvironment& Environment() const noexcept { return environment; }
    [[nodiscard]] ScriptMachine& MainMachine() const noexcept { return *mainMachine; }
    [[nodiscard]] ScriptMachine& AlarmMachine() const noexcept { return *alarmMachine; }
    [[nodiscard]] const std::vector<ZoneMachine>& ZoneMachines() const noexcept { return zoneMachines; }
    [[nodiscard]] const std::vector<bool>& AlarmLatches() const noexcept { return alarmLatches; }
    [[nodiscard]] bool CascadeCleared() const noexcept { return cascadeCleared; }
    [[nodiscard]] bool CascadePaused() const noexcept { return cascadePaused; }

private:
    struct Wake {
        bool anyWaiting = false;
        bool anyFinished = false;  // a resume let a machine go on past its WAIT
        std::uint32_t earliest = 0xFFFF'FFFF;  // smallest delay over 0 of those still waiting
        std::uint32_t smallest = 0xFFFF'FFFF;  // smallest delay of all
    };

    Wake ResumeWaiting();
    void HandleAlarms(bool rm88);
    void AdvancePhasing(bool rm88);
    void AdvanceRm88Stages();
    [[nodiscard]] bool AnyRm88ZoneMay(bool resume) const;
    [[nodiscard]] std::unique_ptr<ScriptMachine> NewMachine();

    ScriptPanel* panel;
    // Declared before the machines, so that they are destroyed first.
    ScriptEnvironment environment;
    CodeSpan initCode;
    std::unique_ptr<ScriptMachine> mainMachine;
    std::unique_ptr<ScriptMachine> alarmMachine;
    std::vector<bool> alarmLatches;
    std::vector<std::uint8_t> rm88Stages;
    std::vector<ZoneMachine> zoneMachines;
    std::bitset<kRm88Zones> rm88Zones;
    bool cascadeCleared = false;
    bool cascadePaused = false;
};

}  // namespace zk46::script
