/*
 * Forwards each of the three token accesses to the inherited built-in handler with its arguments
 * unchanged, so no state or checks are added here.
 */
#include "sim/builtin_script_machine.h"

namespace zk46 {

void Tbuiltin_script_machine::AssignToken(std::int16_t token_id, script::ParamSpan params, std::int16_t value)
{
    AssignBuiltinToken(token_id, params, value);
}

void Tbuiltin_script_machine::CallToken(std::int16_t token_id, script::ParamSpan params)
{
    CallBuiltinToken(token_id, params);
}

std::int16_t Tbuiltin_script_machine::ReadToken(std::int16_t token_id, script::ParamSpan params)
{
    return ReadBuiltinToken(token_id, params);
}

}  // namespace zk46
