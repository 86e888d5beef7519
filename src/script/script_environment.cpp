/*
 * Resets the script state that one panel's machines share, and checks zone numbers against the
 * panel's count, asked for anew on each call.
 */
#include "script/script_environment.h"

#include "script/script_panel.h"

#include <stdexcept>

namespace zk46::script {

ScriptEnvironment::ScriptEnvironment(ScriptPanel* panel, ScriptScheduler* scheduler) noexcept
    : panel(panel), scheduler(scheduler)
{
}

void ScriptEnvironment::Reset()
{
    // Drops the size to 0; a machine grows the vector again with zeros before its next access.
    variables.clear();
    for (GeneralTimer& timer : generalTimers)
        timer.Stop();
    for (ElapsedTimer& timer : timers)
        timer.Stop();
    counters.fill(0);
    numberedVariables.fill(0);
    zoneGroups.clear();
}

bool ScriptEnvironment::CheckZone(std::int32_t zone) const
{
    if (zone < 1 || zone > panel->GetZoneCount())
        throw std::out_of_range("");
    return true;
}

}  // namespace zk46::script
