/*
 * Base fallback of the signal lookup: 0 for an empty name, otherwise ScriptError.
 */
#include "script/config_binding.h"

#include "script/script_error.h"

namespace zk46::script {

std::int16_t ConfigBinding::LookupSignal(std::string_view name) const
{
    if (name.empty())
        return 0;
    throw ScriptError("Signal not found");
}

}  // namespace zk46::script
