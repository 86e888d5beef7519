#pragma once

#include "script/script_machine.h"
#include "script/script_panel.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::test {

class recording_panel;

// A machine for script tests: the zone token P keeps its values in the panel
// (zone_flags); every other token goes to the built-in handling. Each token
// access that reaches it is logged in the panel as "token " and the
// instruction's text ("token A(5) = 1", "token ?K(3)", "token ZonesTogether(1, 3)").
class recording_machine : public script::ScriptMachine {
public:
    recording_machine(script::ScriptEnvironment* environment, recording_panel& panel);

    void AssignToken(std::int16_t tokenId, script::ParamSpan params, std::int16_t value) override;
    void CallToken(std::int16_t tokenId, script::ParamSpan params) override;
    [[nodiscard]] std::int16_t ReadToken(std::int16_t tokenId, script::ParamSpan params) override;
    void OnInstructionBatch() override;

    // Helpers of derived machines, open for tests.
    using ScriptMachine::CardPointParams;
    using ScriptMachine::DecodePointParams;
    using ScriptMachine::FlatPointIndex;
    using ScriptMachine::Params;
    using ScriptMachine::Pop;
    using ScriptMachine::Push;
    using ScriptMachine::SplitParam;
    using ScriptMachine::Top;

    int batches = 0;
    // Any access to this token raises std::runtime_error("token failed").
    std::optional<std::int16_t> failing_token;
    // Called on every token access, after it is logged: to look at the
    // machine while it executes a token instruction.
    std::function<void(recording_machine&, std::int16_t tokenId)> on_token;

private:
    void arrive(std::int16_t tokenId);

    recording_panel& panel;
};

// A panel for script tests: zones 1 to the count with their alert, evac and
// alarm states, a clock in milliseconds, the phasing matrix, whether each zone
// may proceed and resume, and a log of every call the engine makes on it
// ("GetTimeMs", "SetZoneState 3 alert 1", "OnPhasingStarted 4", ...). A zone
// outside the panel fails the test: the engine checks zones before it calls.
class recording_panel : public script::ScriptPanel {
public:
    explicit recording_panel(std::int16_t zone_count);

    [[nodiscard]] std::uint32_t GetTimeMs() override;
    void AdvanceTime(std::uint32_t ms) override;
    [[nodiscard]] std::int16_t GetZoneCount() override;
    [[nodiscard]] bool GetZoneState(std::int32_t zone, script::ZoneStateKind kind) override;
    void SetZoneState(std::int32_t zone, script::ZoneStateKind kind, bool value) override;
    [[nodiscard]] bool ZoneMayProceed(std::int32_t zone) override;
    [[nodiscard]] bool ZoneMayResume(std::int32_t zone) override;
    void OnPhasingStarted(std::int32_t zone) override;
    [[nodiscard]] script::PhasingRow GetPhasingData(std::int32_t zone) override;
    [[nodiscard]] std::unique_ptr<script::ScriptMachine> CreateMachine(script::ScriptEnvironment* environment) override;

    // Test controls; none of them is logged.
    void set_state(std::int32_t zone, script::ZoneStateKind kind, bool value);
    [[nodiscard]] bool state(std::int32_t zone, script::ZoneStateKind kind) const;
    void set_alarm(std::int32_t zone, bool value) { set_state(zone, script::ZoneStateKind::Alarm, value); }
    void set_may_proceed(std::int32_t zone, bool value);
    void set_may_resume(std::int32_t zone, bool value);
    // The panel keeps the zone's alert and evac as they are when told to change them.
    void set_locked(std::int32_t zone, bool value);
    // In the row of phasing_zone: zone goes to alert at alert_stage and to evac at evac_stage.
    void set_phasing(std::int32_t phasing_zone, std::int32_t zone, std::uint16_t alert_stage,
                     std::uint16_t evac_stage);
    // Only the count changes; the stored zone states keep their size.
    void set_zone_count(std::int16_t count) { zone_count = count; }
    // The zones in alert (or evac), in order.
    [[nodiscard]] std::vector<std::int32_t> zones_in(script::ZoneStateKind kind) const;

    // The log entries that start with one of the prefixes, in order.
    [[nodiscard]] std::vector<std::string> calls(std::initializer_list<std::string_view> prefixes) const;
    // What the logged calls of a token had in their parentheses, in order:
    // "token RunCommandScript(301)" gives "301". The log is emptied after.
    std::vector<std::string> take_call_arguments(std::string_view token);
    void note(std::string entry) { log.push_back(std::move(entry)); }
    void clear_log() { log.clear(); }

    std::uint32_t now_ms = 0;
    // Each machine may start this many batches of 100 instructions, then its
    // next batch raises std::runtime_error("instruction budget spent"): a
    // bound on scripts that loop for ever. No bound when unset.
    std::optional<int> batch_limit;
    // When false, AdvanceTime is the base's: "Advance time not supported".
    bool advance_supported = true;
    std::map<std::int32_t, std::int16_t> zone_flags;
    std::vector<std::string> log;
    int machines_created = 0;
    recording_machine* last_machine = nullptr;

private:
    struct zone {
        bool alert = false;
        bool evac = false;
        bool alarm = false;
        bool may_proceed = true;
        bool may_resume = true;
        bool locked = false;
        std::vector<std::uint32_t> phasing;
    };

    zone* find(std::int32_t number, std::string_view call);
    // The zone's alert, evac or alarm state, writable through a non-const zone.
    template <typename Zone>
    static auto& flag(Zone& z, script::ZoneStateKind kind);

    std::int16_t zone_count;
    std::vector<zone> zones;  // index = zone number; 0 unused
};

// "alert", "evac", "alarm".
std::string_view kind_name(script::ZoneStateKind kind);

}  // namespace zk46::test
