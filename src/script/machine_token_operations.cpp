// What the built-in zone and phasing tokens are made of: the zone check, the
// alert and evac stage sets of phasing machines, the phasing matrix and the
// zone groups of "ZonesTogether".

#include "script/script_machine.h"

#include "script/script_context.h"
#include "script/script_environment.h"
#include "script/script_error.h"
#include "script/script_panel.h"
#include "script/script_scheduler.h"
#include "script/token_table.h"
#include "script/variable_dictionary.h"

#include <algorithm>
#include <stdexcept>

namespace zk46::script {

namespace {

constexpr auto kPhasingContext = static_cast<std::int32_t>(ScriptContext::Phasing);
constexpr std::int16_t kZoneFlagToken = NamedTokenId("P");

constexpr std::uint32_t kNoGroupState = 0;
constexpr std::uint32_t kAlertGroupState = 1;
constexpr std::uint32_t kEvacGroupState = 2;

std::uint32_t AlertStage(std::uint32_t word)
{
    return word & 0xFFFF;
}

std::uint32_t EvacStage(std::uint32_t word)
{
    return word >> 16;
}

}  // namespace

bool ScriptMachine::CheckZone(std::int32_t zone) const
{
    return env->CheckZone(zone);
}

void ScriptMachine::SetZoneAlert(std::int32_t zone, bool on)
{
    CheckZone(zone);
    SetStageZone(alertStageZones, zone, on, false);
}

void ScriptMachine::SetZoneEvac(std::int32_t zone, bool on)
{
    CheckZone(zone);
    SetStageZone(evacStageZones, zone, on, true);
}

// Outside phasing machines the panel changes at once; in one, a zone is only
// marked, and clearing does nothing.
void ScriptMachine::SetStageZone(std::vector<bool>& stageZones, std::int32_t zone, bool on, bool evac)
{
    if (stageZones.empty()) {
        if (evac)
            ApplyZoneEvac(zone, on);
        else
            ApplyZoneAlert(zone, on);
        return;
    }
    if (!on)
        return;
    // The sets were sized by the zone count at SetCode; a zone the panel has
    // gained since then has no mark.
    const auto bit = static_cast<std::size_t>(zone);
    if (bit >= stageZones.size())
        throw std::out_of_range("");
    stageZones[bit] = true;
}

void ScriptMachine::ApplyZoneAlert(std::int32_t zone, bool on)
{
    ScriptPanel& panel = Panel();
    if (on && panel.GetZoneState(zone, ZoneStateKind::Evac))
        return;
    panel.SetZoneState(zone, ZoneStateKind::Alert, on);
}

void ScriptMachine::ApplyZoneEvac(std::int32_t zone, bool on)
{
    ScriptPanel& panel = Panel();
    if (on && panel.GetZoneState(zone, ZoneStateKind::Alert))
        panel.SetZoneState(zone, ZoneStateKind::Alert, false);
    panel.SetZoneState(zone, ZoneStateKind::Evac, on);
}

void ScriptMachine::UpdateAlertEvac()
{
    if (context != kPhasingContext)
        return;
    // The sets were sized by the zone count at SetCode; a zone the panel has
    // lost since then is refused before the panel hears of it.
    const std::int32_t zones = Panel().GetZoneCount();
    const std::size_t size = alertStageZones.size();
    for (std::size_t bit = 1; bit < size; ++bit) {
        const bool evac = evacStageZones[bit];
        if (!evac && !alertStageZones[bit])
            continue;
        const auto zone = static_cast<std::int32_t>(bit);
        if (zone > zones)
            throw std::out_of_range("");
        if (evac)
            ApplyZoneEvac(zone, true);
        else
            ApplyZoneAlert(zone, true);
    }
}

bool ScriptMachine::RequirePhasingContext() const
{
    if (context != kPhasingContext)
        throw ScriptError("Must run from phasing script");
    const ScriptScheduler* scheduler = env->Scheduler();
    if (scheduler != nullptr && scheduler->Rm88Active())
        throw ScriptError("Cannot use with RM88 style phasing");
    return true;
}

// LOCAL 1 (the phasing zone) and 2 (the stage), which the scheduler sets
// before each stage; a machine without them fails.
std::int16_t ScriptMachine::PhasingLocal(std::int16_t i) const
{
    return locals.at(static_cast<std::size_t>(i));
}

ScriptMachine::PhasingStage ScriptMachine::CurrentPhasingStage()
{
    RequirePhasingContext();
    const std::int16_t phasingZone = PhasingLocal(static_cast<std::int16_t>(FixedLocal::PhasingZone));
    const std::int32_t stage = PhasingLocal(static_cast<std::int16_t>(FixedLocal::Stage));
    CheckZone(phasingZone);
    return {Panel().GetPhasingData(phasingZone), stage};
}

void ScriptMachine::LoadPhasingData()
{
    const auto [row, stage] = CurrentPhasingStage();
    const auto zones = static_cast<std::uint32_t>(std::max<std::int16_t>(Panel().GetZoneCount(), 0));
    const std::uint32_t count = std::min(zones, row.size());
    // Zones 1 to count lie inside the panel: marked without a check each.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t word = row.begin()[i];
        const auto zone = static_cast<std::int32_t>(i + 1);
        const std::uint32_t evacStage = EvacStage(word);
        if (evacStage != 0 && stage >= static_cast<std::int32_t>(evacStage))
            SetStageZone(evacStageZones, zone, true, true);
        const std::uint32_t alertStage = AlertStage(word);
        if (alertStage != 0 && stage >= static_cast<std::int32_t>(alertStage))
            SetStageZone(alertStageZones, zone, true, false);
    }
}

std::int16_t ScriptMachine::AlertThisStage(ParamSpan zones)
{
    return StageMatches(zones, false);
}

std::int16_t ScriptMachine::EvacThisStage(ParamSpan zones)
{
    return StageMatches(zones, true);
}

// 1 when one of the zones goes to alert (or evac) exactly at the current stage.
std::int16_t ScriptMachine::StageMatches(ParamSpan zones, bool evac)
{
    const auto [row, stage] = CurrentPhasingStage();
    for (const std::int16_t zone : zones) {
        const std::uint32_t word = row.at(static_cast<std::uint32_t>(static_cast<std::int32_t>(zone) - 1));
        const std::uint32_t zoneStage = evac ? EvacStage(word) : AlertStage(word);
        if (static_cast<std::int32_t>(zoneStage) == stage)
            return 1;
    }
    return 0;
}

// One zone of the range going into evac puts the whole range into evac, one
// going into alert puts it into alert, and one dropping out of the common
// state clears alert and evac on all of them; the zone token P is spread the
// same way.
void ScriptMachine::ZonesTogether(std::int16_t first, std::int16_t last)
{
    if (!evacStageZones.empty())
        throw ScriptError("Cannot run from phasing script");
    // Zone numbers reach the panel and the P token only once known to be zones.
    if (first <= last) {
        CheckZone(first);
        CheckZone(last);
    }
    auto& groups = env->zoneGroups;
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const ZoneGroup& group) { return group.first == first && group.last == last; });
    // By position: the P token's handlers may add groups of their own meanwhile.
    std::size_t at = static_cast<std::size_t>(found - groups.begin());
    if (found == groups.end())
        groups.push_back({first, last, kNoGroupState, false});

    ScriptPanel& panel = Panel();
    bool anyAlert = false, allAlert = true, anyEvac = false, allEvac = true, anyFlag = false, allFlag = true;
    for (std::int32_t zone = first; zone <= last; ++zone) {
        const bool alert = panel.GetZoneState(zone, ZoneStateKind::Alert);
        const bool evac = panel.GetZoneState(zone, ZoneStateKind::Evac);
        const auto param = static_cast<std::int16_t>(zone);
        const bool flag = ReadToken(kZoneFlagToken, ParamSpan(&param, 1)) != 0;
        anyAlert |= alert;
        allAlert &= alert;
        anyEvac |= evac;
        allEvac &= evac;
        anyFlag |= flag;
        allFlag &= flag;
    }

    const std::uint32_t state = groups[at].state;
    std::uint32_t newState = state;
    if (anyEvac && state != kEvacGroupState)
        newState = kEvacGroupState;
    else if (anyAlert && state != kAlertGroupState)
        newState = kAlertGroupState;
    else if ((state == kEvacGroupState && !allEvac) || (state == kAlertGroupState && !allAlert))
        newState = kNoGroupState;
    if (newState != state) {
        for (std::int32_t zone = first; zone <= last; ++zone) {
            panel.SetZoneState(zone, ZoneStateKind::Alert, newState == kAlertGroupState);
            panel.SetZoneState(zone, ZoneStateKind::Evac, newState == kEvacGroupState);
        }
        groups[at].state = newState;
    }

    const bool flag = groups[at].flag;
    bool newFlag = flag;
    if (anyFlag && !flag)
        newFlag = true;
    else if (!allFlag && flag)
        newFlag = false;
    if (newFlag != flag) {
        for (std::int32_t zone = first; zone <= last; ++zone) {
            const auto param = static_cast<std::int16_t>(zone);
            AssignToken(kZoneFlagToken, ParamSpan(&param, 1), newFlag ? 1 : 0);
        }
        groups[at].flag = newFlag;
    }
}

}  // namespace zk46::script
