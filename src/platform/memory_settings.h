#pragma once

#include "platform/settings.h"

#include <map>
#include <string>
#include <variant>

namespace zk46 {

// Settings held in memory: the store of tests and of runs that must not touch
// the user's own settings.
class memory_settings final : public settings_store {
public:
    [[nodiscard]] int read_int(std::string_view key, int default_value) const override;
    [[nodiscard]] std::string read_string(std::string_view key, std::string_view default_value) const override;
    void write_int(std::string_view key, int value) override;
    void write_string(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    [[nodiscard]] bool contains(std::string_view key) const { return values.find(key) != values.end(); }

private:
    std::map<std::string, std::variant<int, std::string>, std::less<>> values;
};

}  // namespace zk46
