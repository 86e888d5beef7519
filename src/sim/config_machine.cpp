/*
 * Makes the machine with a fixed false as third argument and hands its ownership to the caller.
 */
#include "sim/config_machine.h"

#include "sim/zk_cfg_script_machine.h"

namespace zk46 {

std::unique_ptr<script::ScriptMachine> create_config_machine(script::ScriptEnvironment* environment,
                                                             script::CodeSpan code)
{
    return std::make_unique<Tzk_cfg_script_machine>(environment, code, false);
}

}  // namespace zk46
