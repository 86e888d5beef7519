#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "script/script_error.h"
#include "script/util/bitmask.h"

namespace zk46::script {

class ConfigBinding;

// What a script may do with a panel token.
enum class TokenCapability : std::uint8_t {
    Read = 0x01,     // yields a value in an expression
    Assign = 0x02,   // takes a value
    Call = 0x04,     // stands alone as a statement
    RowName = 0x08,  // takes a table-row name, written as a quoted name
};
using TokenCapabilities = bitmask<TokenCapability, 0x0F>;

// One accepted use: capabilities and the parameter counts they accept.
struct TokenSignature {
    static constexpr std::uint8_t kNoUpperLimit = 255;

    constexpr TokenSignature() noexcept = default;
    constexpr TokenSignature(TokenCapabilities caps, std::uint8_t count) noexcept
        : capabilities(caps), minParams(count), maxParams(count)
    {
    }
    constexpr TokenSignature(TokenCapabilities caps, std::uint8_t min, std::uint8_t max) noexcept
        : capabilities(caps), minParams(min), maxParams(max)
    {
    }

    [[nodiscard]] constexpr bool Accepts(int count) const noexcept
    {
        return count >= minParams && (maxParams == kNoUpperLimit || count <= maxParams);
    }

    TokenCapabilities capabilities;
    std::uint8_t minParams = 0;
    std::uint8_t maxParams = 0;
};

// A panel token's number and its accepted uses, in table order.
class TokenInfo {
public:
    static constexpr std::size_t kMaxSignatures = 2;

    constexpr TokenInfo(std::int16_t tokenId, std::initializer_list<TokenSignature> uses) : id(tokenId)
    {
        if (uses.size() == 0 || uses.size() > kMaxSignatures)
            FailEngineCheck("A token has one or two signatures");
        std::copy(uses.begin(), uses.end(), slots.begin());
        count = static_cast<std::uint8_t>(uses.size());
    }

    [[nodiscard]] constexpr std::span<const TokenSignature> Signatures() const noexcept
    {
        return {slots.data(), count};
    }

    // Each returns when a signature allows the use with count parameters and
    // raises ScriptError otherwise: "Invalid number of parameters" when some
    // signature has the capability, else the capability's own message.
    void CheckRead(int count) const;
    void CheckAssign(int count) const;
    void CheckCall(int count) const;

    // The number the binding gives a table-row name; "Token doesn't accept
    // table row name as a parameter" for a token without that capability.
    [[nodiscard]] std::int16_t ResolveRowName(const ConfigBinding& binding, std::string_view rowName) const;

    std::int16_t id;

private:
    void CheckUse(TokenCapability capability, int count, const char* refusal) const;

    std::array<TokenSignature, kMaxSignatures> slots{};
    std::uint8_t count = 0;
};

struct NamedToken {
    std::string_view name;
    TokenInfo info;
};

namespace token_rows {

using enum TokenCapability;
inline constexpr std::uint8_t kMore = TokenSignature::kNoUpperLimit;

constexpr TokenSignature R(std::uint8_t n) { return {Read, n}; }
constexpr TokenSignature R(std::uint8_t min, std::uint8_t max) { return {Read, min, max}; }
constexpr TokenSignature RA(std::uint8_t n) { return {{Read, Assign}, n}; }
constexpr TokenSignature A(std::uint8_t n) { return {Assign, n}; }
constexpr TokenSignature A(std::uint8_t min, std::uint8_t max) { return {Assign, min, max}; }
constexpr TokenSignature C(std::uint8_t n) { return {Call, n}; }
constexpr TokenSignature C(std::uint8_t min, std::uint8_t max) { return {Call, min, max}; }
constexpr TokenSignature N(std::uint8_t n) { return {RowName, n}; }

// The vocabulary of the panel: every named token with its id and uses. What a
// token does is the machine's business; the compiler checks uses against this.
inline constexpr auto kNamedTokens = std::to_array<NamedToken>({
    {"Sig", {0, {N(1)}}},
    {"Amp", {4, {R(2)}}},
    {"Rom", {5, {R(2)}}},
    {"WipBtn", {6, {R(2)}}},
    {"WipInp", {7, {R(2)}}},
    {"Var", {8, {RA(1)}}},
    {"Clip", {9, {R(1)}}},
    {"Elapsed", {10, {R(1)}}},
    {"ZonesTogether", {11, {C(2)}}},
    {"LoadPhasingData", {12, {C(0)}}},
    {"AlertThisStage", {13, {R(1, kMore)}}},
    {"EvacThisStage", {14, {R(1, kMore)}}},
    {"UpdateAlertEvac", {15, {C(0)}}},
    {"StartPhasingOnZone", {16, {C(1)}}},
    {"StartRm88PhasingOnZone", {17, {C(1)}}},
    {"AudioFinished", {18, {R(0, 1)}}},
    {"TerminateCommandScript", {19, {C(1)}}},
    {"RunCommandScript", {20, {C(1)}}},
    {"BA", {21, {R(0)}}},
    {"CC", {22, {A(0)}}},
    {"CF", {23, {R(0)}}},
    {"CHGDIS", {24, {A(0)}}},
    {"CP", {25, {A(0)}}},
    {"DR", {26, {A(0)}}},
    {"FA", {27, {R(0)}}},
    {"FL", {28, {R(0)}}},
    {"FT", {29, {A(0)}}},
    {"JP", {30, {R(0)}}},
    {"JW", {31, {R(0)}}},
    {"LF", {32, {R(0)}}},
    {"MF", {33, {R(0)}}},
    {"PBF", {34, {RA(0)}}},
    {"PBU", {35, {RA(0)}}},
    {"PHC", {36, {RA(0)}}},
    {"PHR", {37, {RA(0)}}},
    {"PJ", {38, {A(0)}}},
    {"PX", {39, {A(0)}}},
    {"RES", {40, {RA(0)}}},
    {"SI", {41, {A(0)}}},
    {"SWB", {42, {RA(0)}}},
    {"SWF", {43, {A(0)}}},
    {"WBF", {44, {RA(0)}}},
    {"WBU", {45, {RA(0)}}},
    {"WF", {46, {R(0)}}},
    {"A", {47, {R(2), RA(1)}}},
    {"BZL", {48, {R(1)}}},
    {"BZ", {49, {R(1)}}},
    {"C", {50, {RA(1)}}},
    {"D", {51, {RA(1)}}},
    {"E", {52, {R(2), RA(1)}}},
    {"FZL", {53, {R(1)}}},
    {"FZ", {54, {R(1)}}},
    {"G", {55, {RA(1)}}},
    {"H", {56, {R(1, 2)}}},
    {"M", {57, {RA(1)}}},
    {"P", {58, {R(2), RA(1)}}},
    {"SFZ", {59, {R(1)}}},
    {"Z", {60, {R(1, 2)}}},
    {"ZA", {61, {RA(1), R(0)}}},
    {"ZBF", {62, {A(1)}}},
    {"ZB", {63, {A(1)}}},
    {"ZC", {64, {RA(1)}}},
    {"ZFF", {65, {A(1)}}},
    {"ZF", {66, {A(1)}}},
    {"ZFLT", {67, {R(1)}}},
    {"ZL", {68, {A(1)}}},
    {"ZM", {69, {RA(1)}}},
    {"ZS", {70, {A(1)}}},
    {"ZT", {71, {A(1)}}},
    {"ZU", {72, {A(1)}}},
    {"ZV", {73, {A(1)}}},
    {"ZW", {74, {A(1)}}},
    {"ZX", {75, {A(1)}}},
    {"ZY", {76, {A(1)}}},
    {"AU", {77, {R(0, 1)}}},
    {"CL", {78, {R(1, 2)}}},
    {"MA", {79, {RA(1), R(0)}}},
    {"MG", {80, {RA(2)}}},
    {"WE", {81, {A(1)}}},
    {"U", {82, {R(2), RA(1)}}},
    {"V", {83, {R(2), RA(1)}}},
    {"IC", {84, {R(2)}}},
    {"I", {85, {R(2)}}},
    {"NF", {86, {R(1)}}},
    {"PT", {87, {R(0, 1)}}},
    {"WC", {88, {R(1)}}},
    {"WMR", {89, {R(1)}}},
    {"W", {90, {R(1, 2)}}},
    {"WR", {91, {R(1, 2)}}},
    {"WA", {92, {R(1, 2), RA(0)}}},
    {"K", {93, {RA(1)}}},
    {"PC", {94, {A(1)}}},
    {"RG", {95, {A(1)}}},
    {"T", {96, {RA(1)}}},
    {"RM", {97, {A(1, 2)}}},
    {"RMA", {98, {A(1, 2)}}},
    {"RME", {99, {A(1, 2)}}},
    {"MapAmpAudioInput", {106, {C(3, kMore)}}},
    {"MapAudioInputToZone", {107, {C(3, kMore)}}},
    {"MapAudioInputToAmp", {108, {C(3, kMore)}}},
    {"MapSignalAmp", {109, {C(3, kMore)}}},
    {"MapSignalZone", {110, {C(3, kMore)}}},
    {"MapSignalAmpCallerId", {111, {C(4, kMore)}}},
    {"MapSignalZoneCallerId", {112, {C(4, kMore)}}},
    {"ClearAudioAmp", {113, {C(1, kMore)}}},
    {"ClearAudioZone", {114, {C(1, kMore)}}},
    {"ClearAudioAmpCallerId", {115, {C(2, kMore)}}},
    {"ClearAudioZoneCallerId", {116, {C(2, kMore)}}},
    {"EmZoneAlarm", {117, {R(1)}}},
    {"EmZoneInAuto", {118, {R(1)}}},
    {"CTFRLY", {119, {A(0)}}},
    {"CTGPRLY", {120, {A(0)}}},
    {"CTLEDA", {121, {A(0)}}},
    {"CTLEDB", {122, {A(0)}}},
    {"CTLEDC", {123, {A(0)}}},
    {"CTLEDF", {124, {A(0)}}},
    {"WBO", {125, {R(1, 2)}}},
    {"WBR", {126, {R(1, 2)}}},
    {"WBA", {127, {R(1, 2)}}},
    {"WBT", {128, {R(1, 2)}}},
    {"WBH", {129, {R(1, 2)}}},
    {"WBI", {130, {R(1, 2)}}},
    {"WBC", {131, {R(1, 2)}}},
    {"WCO", {132, {R(1, 2)}}},
    {"WCR", {133, {R(1, 2)}}},
    {"WCT", {134, {R(1, 2)}}},
    {"WCH", {135, {R(1, 2)}}},
    {"WCI", {136, {R(1, 2)}}},
    {"WCC", {137, {R(1, 2)}}},
    {"WIMCP", {138, {R(1, 2)}}},
    {"WIAI", {139, {R(1, 2)}}},
    {"WIOC", {140, {R(1, 2)}}},
    {"WISC", {141, {R(1, 2)}}},
    {"WIMA", {142, {R(1, 2)}}},
    {"WIFA", {143, {R(1, 2)}}},
    {"WINM", {144, {R(1, 2)}}},
    {"WIAL", {145, {R(1, 2)}}},
    {"AMPEXT", {146, {A(1, 2)}}},
    {"AMPSTB", {147, {A(1, 2)}}},
    {"AMPOP", {148, {A(1, 2)}}},
    {"NCOP", {149, {A(2)}}},
    {"CTOP", {150, {A(1)}}},
    {"UIOP", {151, {A(1)}}},
    {"CTIPOC", {152, {R(1)}}},
    {"CTIPNM", {153, {R(1)}}},
    {"CTIPAL", {154, {R(1)}}},
    {"CTIPSC", {155, {R(1)}}},
    {"UIIPOC", {156, {R(1)}}},
    {"UIIPNM", {157, {R(1)}}},
    {"UIIPAL", {158, {R(1)}}},
    {"UIIPSC", {159, {R(1)}}},
    {"NCIPOC", {160, {R(2)}}},
    {"NCIPNM", {161, {R(2)}}},
    {"NCIPAL", {162, {R(2)}}},
    {"NCIPSC", {163, {R(2)}}},
    {"CommonZoneAlarm", {164, {R(0)}}},
    {"CommonZoneFault", {165, {R(0)}}},
    {"CommonZoneDisable", {166, {R(0)}}},
    {"CommonZoneAlert", {167, {R(0)}}},
    {"CommonZoneEvac", {168, {R(0)}}},
    {"CommonZoneTest", {169, {R(0)}}},
    {"CommonGeneralFault", {170, {R(0)}}},
    {"CommonSystemFault", {171, {R(0)}}},
    {"CommonNetworkFault", {172, {R(0)}}},
    {"CommonPowerFault", {173, {R(0)}}},
    {"CommonWIPFault", {174, {R(0)}}},
    {"DelayOn", {175, {C(1)}}},
    {"DelayOff", {176, {C(1)}}},
    {"SilenceWarningOn", {177, {C(1)}}},
    {"SilenceWarningOff", {178, {C(1)}}},
    {"ResetGroup", {179, {C(1, kMore)}}},
    {"IsAmpFailed", {180, {R(1, 2)}}},
    {"IsDelayOn", {181, {R(1)}}},
    {"IsDelayRunning", {182, {R(1)}}},
    {"IsSilenceWarningOn", {183, {R(1)}}},
    {"IsGroupResetActive", {184, {R(1)}}},
});

// Tokens that no name reaches: the compiler picks them by what it is compiling.
inline constexpr TokenInfo kNamedVariable{1, {RA(1)}};          // a global $ variable; parameter: its id
inline constexpr TokenInfo kLocalNamedVariable{2, {RA(1)}};     // a LOCAL variable; parameter: its id
inline constexpr TokenInfo kGeneralPurposeTimer{3, {A(2), R(1)}};  // TA to TZ; first parameter: the letter
// VC module command number: PA, WA, P, W, PC, WC in that order.
inline constexpr std::array<TokenInfo, 6> kVifCommands{{
    {100, {A(2)}}, {101, {A(2)}}, {102, {A(2)}}, {103, {A(2)}}, {104, {A(2)}}, {105, {A(2)}},
}};
// Their names after the module number, in the same order.
inline constexpr std::array<std::string_view, kVifCommands.size()> kVifCommandNames{"PA", "WA", "P", "W", "PC", "WC"};

inline constexpr std::size_t kNamedTokenCount = 176;
inline constexpr std::int16_t kHighestTokenId = 184;
static_assert(kNamedTokens.size() == kNamedTokenCount, "the panel vocabulary has 176 named tokens");

// Every id from 0 to the highest belongs to exactly one token, named or not,
// and no name is used twice.
constexpr bool TokenIdsAndNamesAreUnique()
{
    std::array<int, kHighestTokenId + 1> owners{};
    auto own = [&owners](std::int16_t id) {
        if (id < 0 || id > kHighestTokenId)
            return false;
        return ++owners[static_cast<std::size_t>(id)] == 1;
    };
    for (const NamedToken& token : kNamedTokens)
        if (token.name.empty() || !own(token.info.id))
            return false;
    for (const TokenInfo* info : {&kNamedVariable, &kLocalNamedVariable, &kGeneralPurposeTimer})
        if (!own(info->id))
            return false;
    for (const TokenInfo& info : kVifCommands)
        if (!own(info.id))
            return false;
    for (int owned : owners)
        if (owned != 1)
            return false;
    for (std::size_t i = 0; i < kNamedTokens.size(); ++i)
        for (std::size_t j = i + 1; j < kNamedTokens.size(); ++j)
            if (kNamedTokens[i].name == kNamedTokens[j].name)
                return false;
    return true;
}
static_assert(TokenIdsAndNamesAreUnique(), "token ids 0..184 each belong to one token; names are unique");

}  // namespace token_rows

// The id of a named token, fixed at compile time: a name not in the table does
// not compile. For code that switches on ids: constexpr auto kA = NamedTokenId("A").
consteval std::int16_t NamedTokenId(std::string_view name)
{
    for (const NamedToken& token : token_rows::kNamedTokens)
        if (token.name == name)
            return token.info.id;
    throw "not a panel token name";
}

// The panel token table: built at compile time, read-only, shared by every
// compiler, tokenizer and instruction printer.
class TokenTable {
public:
    [[nodiscard]] static const TokenTable& Instance() noexcept;

    // Exact, case-sensitive lookup; null when the name is not a token.
    [[nodiscard]] const TokenInfo* Find(std::string_view name) const noexcept;
    // As Find, but an unknown name raises ScriptError "Token not found".
    [[nodiscard]] const TokenInfo& Get(std::string_view name) const;
    // The name of the named token with this id; empty for the unnamed tokens
    // and for ids no token has.
    [[nodiscard]] std::string NameOf(std::int16_t id) const;

    const TokenInfo& NamedVariable = token_rows::kNamedVariable;
    const TokenInfo& LocalNamedVariable = token_rows::kLocalNamedVariable;
    const TokenInfo& GeneralPurposeTimer = token_rows::kGeneralPurposeTimer;
    const std::array<TokenInfo, 6>& VifCommands = token_rows::kVifCommands;
};

}  // namespace zk46::script
