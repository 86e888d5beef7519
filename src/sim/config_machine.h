#pragma once

#include "script/code_buffer.h"

#include <memory>

namespace zk46 {

namespace script {
class ScriptEnvironment;
class ScriptMachine;
}  // namespace script

// The machine that runs a simulated panel's scripts and the lines typed into
// its run window: every machine the panel's scheduler asks for (with no
// code) and each typed line's (with its code). The environment's panel is
// the panel's Tzk46_simulator. The stage zone sets are never resized here.
[[nodiscard]] std::unique_ptr<script::ScriptMachine> create_config_machine(script::ScriptEnvironment* environment,
                                                                           script::CodeSpan code);

}  // namespace zk46
