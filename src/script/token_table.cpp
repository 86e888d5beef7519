/*
 * Looks up panel tokens by name or id and checks how a script may use them. Names go through a
 * hash table computed at compile time, whose slots hold positions in kNamedTokens; building and
 * searching must hash and probe alike. The TokenInfo found then judges a use by its signatures and
 * raises ScriptError to refuse it. The tables are constant data, so a lookup changes nothing.
 */
#include "script/token_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "script/config_binding.h"
#include "script/name_hash.h"

namespace zk46::script {

namespace {

constexpr TokenTable kInstance{};

// The named tokens by a hash of their names, built at compile time: open
// addressing in a table four times the size of the vocabulary, so that a
// lookup usually costs the hash of the name and one comparison.
constexpr std::size_t kHashSlots = 1024;
constexpr std::uint8_t kEmptySlot = 0xFF;
static_assert(token_rows::kNamedTokenCount < kEmptySlot, "token positions fit a byte beside the empty mark");

constexpr auto kSlots = [] {
    std::array<std::uint8_t, kHashSlots> slots{};
    slots.fill(kEmptySlot);
    for (std::size_t i = 0; i < token_rows::kNamedTokens.size(); ++i) {
        std::size_t at = NameHash(token_rows::kNamedTokens[i].name) % kHashSlots;
        // A collision moves on to the next slot, wrapping at the end. With 176 names in 1024 slots
        // a free one is always found.
        while (slots[at] != kEmptySlot)
            at = (at + 1) % kHashSlots;
        slots[at] = static_cast<std::uint8_t>(i);
    }
    return slots;
}();

}  // namespace

// One signature must allow both the capability and the count. For V, with R(2) and RA(1),
// assigning with two parameters skips the first and fails the second, so the count is reported; a
// token with no assigning signature gets the refusal text.
void TokenInfo::CheckUse(TokenCapability capability, int count, const char* refusal) const
{
    bool seen = false;
    for (const TokenSignature& signature : Signatures()) {
        if (!(signature.capabilities & capability).any())
            continue;
        seen = true;
        if (signature.Accepts(count))
            return;
    }
    throw ScriptError(seen ? "Invalid number of parameters" : refusal);
}

void TokenInfo::CheckRead(int count) const
{
    CheckUse(TokenCapability::Read, count, "Token doesn't return a value");
}

void TokenInfo::CheckAssign(int count) const
{
    CheckUse(TokenCapability::Assign, count, "Token can't be assigned to");
}

void TokenInfo::CheckCall(int count) const
{
    CheckUse(TokenCapability::Call, count, "Token can't be called");
}

std::int16_t TokenInfo::ResolveRowName(const ConfigBinding& binding, std::string_view rowName) const
{
    const auto signatures = Signatures();
    const bool takesRowName = std::any_of(signatures.begin(), signatures.end(), [](const TokenSignature& s) {
        return (s.capabilities & TokenCapability::RowName).any();
    });
    // Tested first, so the binding is not asked on behalf of a token that takes no row name.
    if (!takesRowName)
        throw ScriptError("Token doesn't accept table row name as a parameter");
    return binding.LookupSignal(rowName);
}

const TokenTable& TokenTable::Instance() noexcept
{
    return kInstance;
}

const TokenInfo* TokenTable::Find(std::string_view name) const noexcept
{
    using token_rows::kNamedTokens;
    // An empty slot proves the name absent: insertion would have filled it, and nothing is ever
    // removed.
    for (std::size_t at = NameHash(name) % kHashSlots; kSlots[at] != kEmptySlot; at = (at + 1) % kHashSlots) {
        const NamedToken& token = kNamedTokens[kSlots[at]];
        if (SameName(token.name, name))
            return &token.info;
    }
    return nullptr;
}

const TokenInfo& TokenTable::Get(std::string_view name) const
{
    const TokenInfo* info = Find(name);
    if (info == nullptr)
        throw ScriptError("Token not found");
    return *info;
}

std::string TokenTable::NameOf(std::int16_t id) const
{
    // Linear: only the printing of a failing instruction asks.
    for (const NamedToken& token : token_rows::kNamedTokens)
        if (token.info.id == id)
            return std::string(token.name);
    return {};
}

}  // namespace zk46::script
