#include "script/token_table.h"

#include <algorithm>

#include "script/config_binding.h"

namespace zk46::script {

namespace {

constexpr TokenTable kInstance{};

// The same order as std::string_view's <, but most probes of the search
// differ in the first character and are decided without a call of memcmp.
constexpr bool NameLess(std::string_view left, std::string_view right) noexcept
{
    if (!left.empty() && !right.empty() && left[0] != right[0])
        return static_cast<unsigned char>(left[0]) < static_cast<unsigned char>(right[0]);
    return left < right;
}

}  // namespace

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
    const auto& order = token_rows::kNamedTokensByName;
    const auto found = std::lower_bound(order.begin(), order.end(), name,
                                        [](std::uint8_t i, std::string_view key) { return NameLess(kNamedTokens[i].name, key); });
    if (found == order.end() || kNamedTokens[*found].name != name)
        return nullptr;
    return &kNamedTokens[*found].info;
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
