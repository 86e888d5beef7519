#pragma once

#include "script/buffer_span.h"

#include <cstdint>
#include <memory>

namespace zk46::script {

class ScriptEnvironment;
class ScriptMachine;

// The states of a zone that scripts see. Alarm is the zone's input, which the
// engine only reads; alert and evac are the outputs that scripts drive.
enum class ZoneStateKind : std::int32_t {
    Alert = 0,
    Evac = 1,
    Alarm = 2,
};

// One zone's row of the phasing matrix: word i belongs to zone i + 1; its low
// 16 bits are the stage at which that zone goes to alert, its high 16 bits the
// stage at which it goes to evac, 0 meaning never.
using PhasingRow = BufferSpan<const std::uint32_t>;

// The panel that a set of scripts runs on: its clock, its zones and the
// conditions under which their phasing may run. The engine knows nothing else
// of it; the configuration tool's simulator is one implementation, a panel's
// firmware would be another. Called from one thread only.
class ScriptPanel {
public:
    ScriptPanel() = default;
    ScriptPanel(const ScriptPanel&) = delete;
    ScriptPanel& operator=(const ScriptPanel&) = delete;
    virtual ~ScriptPanel() = default;

    // Milliseconds; never goes back between two calls except by wrapping at 2^32.
    [[nodiscard]] virtual std::uint32_t GetTimeMs() = 0;
    // Moves the clock on, for panels driven in simulated time. The default
    // raises ScriptError "Advance time not supported".
    virtual void AdvanceTime(std::uint32_t ms);
    // Zones are numbered 1 to the count; the count stays fixed between two
    // loads of the scheduler.
    [[nodiscard]] virtual std::int16_t GetZoneCount() = 0;
    [[nodiscard]] virtual bool GetZoneState(std::int32_t zone, ZoneStateKind kind) = 0;
    // The engine passes Alert and Evac only. The panel may leave the state as
    // it is; later reads show what the panel really has.
    virtual void SetZoneState(std::int32_t zone, ZoneStateKind kind, bool value) = 0;
    // Whether the zone's alarm may be acted on and its phasing may run now.
    [[nodiscard]] virtual bool ZoneMayProceed(std::int32_t zone) = 0;
    // The further condition for resuming a held phasing machine.
    [[nodiscard]] virtual bool ZoneMayResume(std::int32_t zone) = 0;
    virtual void OnPhasingStarted(std::int32_t zone) = 0;
    // The row stays valid until the engine call that asked for it returns.
    [[nodiscard]] virtual PhasingRow GetPhasingData(std::int32_t zone) = 0;
    // A machine of the panel's own kind bound to the environment, without code.
    [[nodiscard]] virtual std::unique_ptr<ScriptMachine> CreateMachine(ScriptEnvironment* environment) = 0;
};

}  // namespace zk46::script
