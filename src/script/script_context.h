#pragma once

#include <cstdint>

namespace zk46::script {

// The kind of script being compiled or run. Its number is written into the
// code (SetScript) and into every error, next to the script's index.
enum class ScriptContext : std::int32_t {
    Command = 1,        // a command script; index: the script's number
    Fixed = 2,          // index 0 init, 1 main, 2 alarm
    Phasing = 3,        // the phasing script; index 0
    SimulatorLine = 4,  // a line typed into the script run window; index 0
    Zone = 5,           // a zone script; index: the script's number
};

}  // namespace zk46::script
