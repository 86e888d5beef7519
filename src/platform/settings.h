#pragma once

#include "platform/installed.h"

#include <string>
#include <string_view>

namespace zk46 {

// The user's settings. Numbers and strings are kept apart: reading a key that
// holds a value of the other kind gives the default. Keys may contain '/' to
// name a group ("TermForm/Left").
class settings_store {
public:
    virtual ~settings_store() = default;

    [[nodiscard]] virtual int read_int(std::string_view key, int default_value) const = 0;
    [[nodiscard]] virtual std::string read_string(std::string_view key, std::string_view default_value) const = 0;
    virtual void write_int(std::string_view key, int value) = 0;
    virtual void write_string(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
};

// The installed store; raises zk46::Exception when none is installed.
extern constinit Tinstalled<settings_store> settings;

}  // namespace zk46
