#pragma once

#include "script/config_binding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk46::test {

// A configuration as the script compiler sees it: a zone count, a VIF module
// count and signal names, numbered from 1 in the order given. Unknown names
// fall back on the base (0 for an empty name, else "Signal not found").
class script_binding final : public script::ConfigBinding {
public:
    explicit script_binding(std::int16_t zones = 12, std::int16_t vif_modules = 1,
                            std::vector<std::string> signals = {"Alert tone", "Evac tone"})
        : zones(zones), vif_modules(vif_modules), signals(std::move(signals))
    {
    }

    std::int16_t LookupSignal(std::string_view name) const override
    {
        for (std::size_t i = 0; i < signals.size(); ++i)
            if (signals[i] == name)
                return static_cast<std::int16_t>(i + 1);
        return ConfigBinding::LookupSignal(name);
    }
    std::int16_t GetZoneCount() const override { return zones; }
    std::int16_t GetVifModuleCount() const override { return vif_modules; }

private:
    std::int16_t zones;
    std::int16_t vif_modules;
    std::vector<std::string> signals;
};

}  // namespace zk46::test
