#pragma once

#include <cstdint>
#include <string_view>

namespace zk46::script {

// What the compiler needs to know of the configuration, asked while it
// compiles: the number of a signal named in a script, the number of zones (the
// default range of the loop variable n and the bound of the A and E zone-offset
// check) and the number of VIF modules (VIF commands accept 0 to count - 1).
// The configuration document supplies the one implementation.
class ConfigBinding {
public:
    // The 1-based number of the signal of that name, 0 or more. The base knows
    // no signals: an empty name gives 0, any other raises "Signal not found";
    // an implementation falls back on it for names it does not know.
    [[nodiscard]] virtual std::int16_t LookupSignal(std::string_view name) const;
    [[nodiscard]] virtual std::int16_t GetZoneCount() const = 0;
    [[nodiscard]] virtual std::int16_t GetVifModuleCount() const = 0;
    virtual ~ConfigBinding() = default;

protected:
    ConfigBinding() = default;
    ConfigBinding(const ConfigBinding&) = default;
    ConfigBinding& operator=(const ConfigBinding&) = default;
};

}  // namespace zk46::script
