#pragma once

namespace zk46 {

class Tzk46db;

// Check > Show Circuit Usage: checks the document (warnings ignored) and
// lists in the Results window what every amplifier output, relay output,
// WIP module input and high-level interface input serves, and the panel
// variables the scripts read or write. Nothing when the check fails.
void show_circuit_usage(Tzk46db& doc);

}  // namespace zk46
