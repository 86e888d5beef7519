#pragma once

#include "script/script_timers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zk46::script {

class ScriptPanel;
class ScriptScheduler;

// A zone range that "ZonesTogether" keeps in one state. Found by its
// (first, last) pair; the list of them only grows until the next reset.
struct ZoneGroup {
    std::int16_t first = 0;
    std::int16_t last = 0;
    std::uint32_t state = 0;  // 0 none, 1 alert, 2 evac
    bool flag = false;        // the common value of the zone token P
};

// The script state of one panel, shared by all machines that run its scripts:
// a variable set by the main script is seen again by the alarm script and by
// every phasing machine. The scheduler holds it; every machine points to it.
class ScriptEnvironment {
public:
    static constexpr std::size_t kGeneralTimers = 26;  // TA to TZ
    static constexpr std::size_t kTimers = 200;        // T(1) to T(200)
    static constexpr std::size_t kCounters = 200;      // K(1) to K(200)
    static constexpr std::size_t kNumberedVariables = 1000;  // Var(1) to Var(1000)

    // scheduler may be null for machines that run without one; the tokens that
    // reach the scheduler then fail.
    ScriptEnvironment(ScriptPanel* panel, ScriptScheduler* scheduler) noexcept;
    ScriptEnvironment(const ScriptEnvironment&) = delete;
    ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;

    [[nodiscard]] ScriptPanel* Panel() const noexcept { return panel; }
    [[nodiscard]] ScriptScheduler* Scheduler() const noexcept { return scheduler; }

    // Back to the state of a new environment: no variables or zone groups,
    // every timer stopped, every counter and numbered variable 0.
    void Reset();
    // True for 1 <= zone <= the panel's zone count; otherwise the standard
    // out-of-range exception, which a run reports as "Internal error".
    bool CheckZone(std::int32_t zone) const;

    // Indexed by the ids of the global variable dictionary; grows on first use.
    std::vector<std::int16_t> variables;
    std::array<GeneralTimer, kGeneralTimers> generalTimers{};
    std::array<ElapsedTimer, kTimers> timers{};
    std::array<std::int16_t, kCounters> counters{};
    std::array<std::int16_t, kNumberedVariables> numberedVariables{};
    std::vector<ZoneGroup> zoneGroups;

private:
    ScriptPanel* panel;
    ScriptScheduler* scheduler;
};

}  // namespace zk46::script
