#pragma once

#include "script/code_buffer.h"
#include "script/config_binding.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zk46 {

class Tzk46db;

// The compiler's view of a document: signal numbers by name, the zone count
// and the VIF modules, read from the tables at the moment the compiler asks.
class Tcompiler_zk_cfg_binding final : public script::ConfigBinding {
public:
    explicit Tcompiler_zk_cfg_binding(Tzk46db* db) : db(db) {}

    std::int16_t LookupSignal(std::string_view name) const override;
    std::int16_t GetZoneCount() const override;
    std::int16_t GetVifModuleCount() const override;

private:
    Tzk46db* db;
};

// The code of every script of a document as the last check pass compiled it;
// the simulator runs it. The lists hold one entry per non-empty cell, in row
// order; each entry starts with SetScript naming its own script.
struct Tzk46_compiled_scripts {
    script::CodeBuffer init;
    script::CodeBuffer main;
    script::CodeBuffer alarm;
    script::CodeBuffer phasing;
    std::vector<script::CodeBuffer> command_scripts;
    std::vector<script::CodeBuffer> command_status;
    std::vector<script::CodeBuffer> zone_scripts;
    std::vector<script::CodeBuffer> zone_status;
};

}  // namespace zk46
