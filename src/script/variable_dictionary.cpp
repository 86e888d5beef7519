#include "script/variable_dictionary.h"

#include "script/script_error.h"

namespace zk46::script {

std::optional<std::int16_t> NamedVariableIdDictionary::GetOrAdd(std::string_view name, bool add)
{
    for (std::size_t i = 0; i < fixed.size(); ++i)
        if (fixed[i] == name)
            return static_cast<std::int16_t>(i);
    // Most scripts declare no LOCAL: an empty dictionary answers without hashing.
    if (!ids.empty())
        if (const auto found = ids.find(name); found != ids.end())
            return found->second;
    if (!add)
        return std::nullopt;
    if (size() >= kMaxNames)
        throw ScriptError("Too many variable names (limit is " + std::to_string(kMaxNames) + ")");
    const auto id = static_cast<std::int16_t>(size());
    ids.emplace(name, id);
    return id;
}

void NamedVariableIdDictionary::Reset()
{
    ids.clear();
}

}  // namespace zk46::script
