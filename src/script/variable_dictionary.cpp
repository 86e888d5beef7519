#include "script/variable_dictionary.h"

#include "script/script_error.h"

namespace zk46::script {

std::optional<std::int16_t> NamedVariableIdDictionary::GetOrAdd(std::string_view name, bool add)
{
    if (const auto found = ids.find(name); found != ids.end())
        return found->second;
    if (!add)
        return std::nullopt;
    if (ids.size() >= kMaxNames)
        throw ScriptError("Too many variable names (limit is " + std::to_string(kMaxNames) + ")");
    const auto id = static_cast<std::int16_t>(ids.size());
    ids.emplace(name, id);
    return id;
}

void NamedVariableIdDictionary::Reset()
{
    ids.clear();
}

LocalNamedVariableIdDictionary::LocalNamedVariableIdDictionary()
{
    LocalNamedVariableIdDictionary::Reset();
}

void LocalNamedVariableIdDictionary::Reset()
{
    NamedVariableIdDictionary::Reset();
    for (std::string_view name : kFixedLocalNames)
        GetOrAdd(name, true);
}

}  // namespace zk46::script
