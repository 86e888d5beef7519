/*
 * Keeps settings in one map whose values are either an int or a string, so a key has one type at a
 * time. A write replaces both value and type, while reads leave the map unchanged.
 */
#include "platform/memory_settings.h"

namespace zk46 {

int memory_settings::read_int(std::string_view key, int default_value) const
{
    const auto it = values.find(key);
    if (it == values.end())
        return default_value;
    // A key holding the other type reads as the default: a stored string "5" is not converted to
    // 5.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : default_value;
}

std::string memory_settings::read_string(std::string_view key, std::string_view default_value) const
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::string(default_value);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(default_value);
}

void memory_settings::write_int(std::string_view key, int value)
{
    values.insert_or_assign(std::string(key), value);
}

void memory_settings::write_string(std::string_view key, std::string_view value)
{
    values.insert_or_assign(std::string(key), std::string(value));
}

void memory_settings::remove(std::string_view key)
{
    const auto it = values.find(key);
    if (it != values.end())
        values.erase(it);
}

}  // namespace zk46
