/*
 * Makes moving the clock an error unless a derived panel overrides it.
 */
#include "script/script_panel.h"

#include "script/script_error.h"

namespace zk46::script {

void ScriptPanel::AdvanceTime(std::uint32_t /*ms*/)
{
    throw ScriptError("Advance time not supported");
}

}  // namespace zk46::script
