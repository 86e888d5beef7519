/*
 * Stands in for the panel and the machine that the script engine drives, and writes down what the
 * engine asks of them. Each panel call appends its line to log before it looks at a zone, and the
 * machine adds its token accesses to the same log through note, so one list shows the order of
 * both. Zone values lie in a vector indexed by zone number. The engine's calls look a zone up with
 * find, which turns a bad number into a test failure, while the test controls index with at, which
 * throws.
 */
#include "support/recording_panel.h"

#include "script/instruction.h"
#include "script/token_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zk46::test {

namespace {

constexpr std::int16_t kZoneFlagToken = script::NamedTokenId("P");

}  // namespace

std::string_view kind_name(script::ZoneStateKind kind)
{
    switch (kind) {
    case script::ZoneStateKind::Alert:
        return "alert";
    case script::ZoneStateKind::Evac:
        return "evac";
    case script::ZoneStateKind::Alarm:
        return "alarm";
    }
    // Reached by a kind other than the three above, so the log still gets a readable entry.
    return "kind?";
}

recording_machine::recording_machine(script::ScriptEnvironment* environment, recording_panel& panel)
    : ScriptMachine(environment), panel(panel)
{
}

// Runs after the access is logged and before it takes effect. A hook on an assignment therefore
// sees the old value, and a throw leaves the entry in the log but the value unchanged.
void recording_machine::arrive(std::int16_t tokenId)
{
    if (on_token)
        on_token(*this, tokenId);
    // An unset optional equals no token id, so nothing throws by default.
    if (failing_token == tokenId)
        throw std::runtime_error("token failed");
}

void recording_machine::OnInstructionBatch()
{
    // Counted before the test: with a limit of 3, batches 1 to 3 pass and the fourth throws. A
    // limit of 0 stops the first batch.
    ++batches;
    if (panel.batch_limit && batches > *panel.batch_limit)
        throw std::runtime_error("instruction budget spent");
}

void recording_machine::AssignToken(std::int16_t tokenId, script::ParamSpan params, std::int16_t value)
{
    panel.note("token " + script::TokenInstructionText(script::Opcode::Assign, tokenId, params, value));
    arrive(tokenId);
    if (tokenId == kZoneFlagToken) {
        // The first parameter is the key, so params must not be empty here. A first write creates
        // the entry and a later one replaces it.
        panel.zone_flags[params[0]] = value;
        return;
    }
    AssignBuiltinToken(tokenId, params, value);
}

void recording_machine::CallToken(std::int16_t tokenId, script::ParamSpan params)
{
    panel.note("token " + script::TokenInstructionText(script::Opcode::Call, tokenId, params, 0));
    arrive(tokenId);
    CallBuiltinToken(tokenId, params);
}

std::int16_t recording_machine::ReadToken(std::int16_t tokenId, script::ParamSpan params)
{
    panel.note("token " + script::TokenInstructionText(script::Opcode::Read, tokenId, params, 0));
    arrive(tokenId);
    if (tokenId == kZoneFlagToken) {
        // Looked up with find because indexing the map would add an entry. A zone never written
        // reads 0 and stays absent from zone_flags.
        const auto found = panel.zone_flags.find(params[0]);
        return found == panel.zone_flags.end() ? std::int16_t{0} : found->second;
    }
    return ReadBuiltinToken(tokenId, params);
}

// One entry more than there are zones lets a zone number serve as the index: 12 zones give indices
// 0 to 12.
recording_panel::recording_panel(std::int16_t zone_count)
    : zone_count(zone_count), zones(static_cast<std::size_t>(zone_count) + 1)
{
}

// Checks against both the reported count and the stored entries, since set_zone_count changes only
// the first. On a panel built with 4 zones and then set to 10, zone 7 passes the count but not the
// 5 entries. ADD_FAILURE does not stop the test, so callers must handle the null pointer.
recording_panel::zone* recording_panel::find(std::int32_t number, std::string_view call)
{
    if (number < 1 || number > zone_count || static_cast<std::size_t>(number) >= zones.size()) {
        ADD_FAILURE() << call << " was handed zone " << number << " of a panel with " << zone_count << " zones";
        return nullptr;
    }
    return &zones[static_cast<std::size_t>(number)];
}

// Zone is deduced as const or not, so state can read through the same function that the setters
// write through. The return type comes from the body, which is why the definition has to precede
// its callers.
template <typename Zone>
auto& recording_panel::flag(Zone& z, script::ZoneStateKind kind)
{
    switch (kind) {
    case script::ZoneStateKind::Alert:
        return z.alert;
    case script::ZoneStateKind::Evac:
        return z.evac;
    case script::ZoneStateKind::Alarm:
        break;
    }
    return z.alarm;
}

std::uint32_t recording_panel::GetTimeMs()
{
    log.emplace_back("GetTimeMs");
    return now_ms;
}

void recording_panel::AdvanceTime(std::uint32_t ms)
{
    log.push_back("AdvanceTime " + std::to_string(ms));
    if (!advance_supported)
        ScriptPanel::AdvanceTime(ms);
    // An exception from the base call above leaves the clock where it was.
    now_ms += ms;
}

std::int16_t recording_panel::GetZoneCount()
{
    log.emplace_back("GetZoneCount");
    return zone_count;
}

bool recording_panel::GetZoneState(std::int32_t number, script::ZoneStateKind kind)
{
    log.push_back("GetZoneState " + std::to_string(number) + " " + std::string(kind_name(kind)));
    zone* z = find(number, "GetZoneState");
    return z != nullptr && flag(*z, kind);
}

void recording_panel::SetZoneState(std::int32_t number, script::ZoneStateKind kind, bool value)
{
    log.push_back("SetZoneState " + std::to_string(number) + " " + std::string(kind_name(kind)) + " " +
                  (value ? "1" : "0"));
    // Alarm is an input that tests set through set_state; an attempt by the engine is logged and
    // reported, and the stored value stays.
    if (kind == script::ZoneStateKind::Alarm)
        ADD_FAILURE() << "the engine set the alarm input of zone " << number;
    zone* z = find(number, "SetZoneState");
    if (z != nullptr && !z->locked && kind != script::ZoneStateKind::Alarm)
        flag(*z, kind) = value;
}

bool recording_panel::ZoneMayProceed(std::int32_t number)
{
    log.push_back("ZoneMayProceed " + std::to_string(number));
    zone* z = find(number, "ZoneMayProceed");
    return z != nullptr && z->may_proceed;
}

bool recording_panel::ZoneMayResume(std::int32_t number)
{
    log.push_back("ZoneMayResume " + std::to_string(number));
    zone* z = find(number, "ZoneMayResume");
    return z != nullptr && z->may_resume;
}

void recording_panel::OnPhasingStarted(std::int32_t number)
{
    log.push_back("OnPhasingStarted " + std::to_string(number));
    // Called for its range check alone; the result is not needed.
    find(number, "OnPhasingStarted");
}

script::PhasingRow recording_panel::GetPhasingData(std::int32_t number)
{
    log.push_back("GetPhasingData " + std::to_string(number));
    zone* z = find(number, "GetPhasingData");
    if (z == nullptr)
        return {};
    // Brings the row to one entry per stored zone, with 0 for those never set. Later calls resize
    // to the same length, so the pointer handed out below stays good while the panel lives.
    z->phasing.resize(zones.size() - 1, 0);
    return {z->phasing.data(), static_cast<std::uint32_t>(z->phasing.size())};
}

std::unique_ptr<script::ScriptMachine> recording_panel::CreateMachine(script::ScriptEnvironment* environment)
{
    log.emplace_back("CreateMachine");
    ++machines_created;
    auto machine = std::make_unique<recording_machine>(environment, *this);
    // Taken before the return gives ownership away. The pointer does not keep the machine alive,
    // so it must not be used once the caller has destroyed it.
    last_machine = machine.get();
    return machine;
}

void recording_panel::set_state(std::int32_t number, script::ZoneStateKind kind, bool value)
{
    flag(zones.at(static_cast<std::size_t>(number)), kind) = value;
}

bool recording_panel::state(std::int32_t number, script::ZoneStateKind kind) const
{
    return flag(zones.at(static_cast<std::size_t>(number)), kind);
}

void recording_panel::set_may_proceed(std::int32_t number, bool value)
{
    zones.at(static_cast<std::size_t>(number)).may_proceed = value;
}

void recording_panel::set_may_resume(std::int32_t number, bool value)
{
    zones.at(static_cast<std::size_t>(number)).may_resume = value;
}

void recording_panel::set_locked(std::int32_t number, bool value)
{
    zones.at(static_cast<std::size_t>(number)).locked = value;
}

void recording_panel::set_phasing(std::int32_t phasing_zone, std::int32_t number, std::uint16_t alert_stage,
                                  std::uint16_t evac_stage)
{
    std::vector<std::uint32_t>& row = zones.at(static_cast<std::size_t>(phasing_zone)).phasing;
    row.resize(zones.size() - 1, 0);
    // Zone 1 is entry 0. The evac stage fills the upper 16 bits and the alert stage the lower:
    // alert 2 and evac 3 give 0x00030002. Widening before the shift keeps large stages out of
    // signed arithmetic.
    row.at(static_cast<std::size_t>(number - 1)) = (std::uint32_t{evac_stage} << 16) | alert_stage;
}

std::vector<std::int32_t> recording_panel::zones_in(script::ZoneStateKind kind) const
{
    std::vector<std::int32_t> found;
    // Goes by the stored entries, so zones beyond a count lowered by set_zone_count are still
    // listed.
    for (std::int32_t number = 1; number < static_cast<std::int32_t>(zones.size()); ++number)
        if (state(number, kind))
            found.push_back(number);
    return found;
}

std::vector<std::string> recording_panel::calls(std::initializer_list<std::string_view> prefixes) const
{
    std::vector<std::string> found;
    for (const std::string& entry : log)
        for (std::string_view prefix : prefixes)
            if (std::string_view(entry).starts_with(prefix)) {
                found.push_back(entry);
                // An entry that matches several prefixes is listed once.
                break;
            }
    return found;
}

std::vector<std::string> recording_panel::take_call_arguments(std::string_view token)
{
    // The parenthesis keeps a token from matching longer names that begin with it. Reads have a
    // "?" before the name and assignments end in a value, so neither is taken. For "token
    // RunCommandScript(301)" the head has 23 characters of 27, and 27 - 23 - 1 leaves the 3 of
    // "301".
    const std::string head = "token " + std::string(token) + "(";
    std::vector<std::string> arguments;
    for (const std::string& entry : log)
        if (entry.starts_with(head) && entry.ends_with(")"))
            arguments.push_back(entry.substr(head.size(), entry.size() - head.size() - 1));
    log.clear();
    return arguments;
}

}  // namespace zk46::test
