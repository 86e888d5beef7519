/*
 * Gives script variable names their ids, searching the fixed names first and then a hash table of
 * added ones. The slots hold positions among the added names, and the id is that position plus the
 * number of fixed names. The texts, starts and slots describe the same names, so they must change
 * together.
 */
#include "script/variable_dictionary.h"

#include "script/name_hash.h"
#include "script/script_error.h"

#include <algorithm>

namespace zk46::script {

std::string_view NamedVariableIdDictionary::AddedName(std::size_t added) const noexcept
{
    const std::size_t begin = starts[added];
    // A name ends where the next starts, the last at the end of texts. Adding ab, then c, gives
    // texts abc and starts 0 and 2.
    const std::size_t end = added + 1 < starts.size() ? starts[added + 1] : texts.size();
    return std::string_view(texts).substr(begin, end - begin);
}

void NamedVariableIdDictionary::Index(std::size_t added, std::size_t hash) noexcept
{
    const std::size_t mask = slots.size() - 1;
    std::size_t at = hash & mask;
    while (slots[at] >= 0)
        at = (at + 1) & mask;
    slots[at] = static_cast<std::int16_t>(added);
}

namespace {

[[noreturn]] void RefuseMoreNames()
{
    throw ScriptError("Too many variable names (limit is " +
                      std::to_string(NamedVariableIdDictionary::kMaxNames) + ")");
}

}  // namespace

std::optional<std::int16_t> NamedVariableIdDictionary::GetOrAdd(std::string_view name, bool add)
{
    return GetOrAdd(name, add, NameHash(name));
}

// The hash must be NameHash of the name, because growing the table computes it afresh from the
// text.
std::optional<std::int16_t> NamedVariableIdDictionary::GetOrAdd(std::string_view name, bool add,
                                                                 std::uint32_t hash)
{
    for (std::size_t i = 0; i < fixed.size(); ++i)
        if (SameName(fixed[i], name))
            return static_cast<std::int16_t>(i);
    // Most scripts declare no LOCAL: an empty dictionary answers at once.
    if (starts.empty() && !add)
        return std::nullopt;
    if (!slots.empty()) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = hash & mask; slots[at] >= 0; at = (at + 1) & mask) {
            const auto added = static_cast<std::size_t>(slots[at]);
            if (SameName(AddedName(added), name))
                return static_cast<std::int16_t>(fixed.size() + added);
        }
    }
    if (!add)
        return std::nullopt;
    if (size() >= kMaxNames)
        RefuseMoreNames();
    const std::size_t added = starts.size();
    starts.push_back(static_cast<std::uint32_t>(texts.size()));
    texts.append(name);
    // Staying at most half full leaves empty slots to end each probe. The ninth added name makes
    // 18 exceed 16, so the table doubles to 32 and earlier names are placed again under the new
    // mask.
    if ((added + 1) * 2 > slots.size()) {
        slots.assign(std::max<std::size_t>(16, slots.size() * 2), -1);
        for (std::size_t i = 0; i < added; ++i)
            Index(i, NameHash(AddedName(i)));
    }
    Index(added, hash);
    return static_cast<std::int16_t>(fixed.size() + added);
}

void NamedVariableIdDictionary::Reset()
{
    texts.clear();
    starts.clear();
    // Slots left set would point at names that starts no longer holds.
    std::fill(slots.begin(), slots.end(), std::int16_t{-1});
}

}  // namespace zk46::script
