/*
 * Checks the token table against a hand-written vocabulary of names, ids and permitted uses. The
 * rows are expanded into single tokens, which serve two tests: one compares the table's own
 * signatures, written out in the same notation, and the other calls the check methods with many
 * parameter counts. Further tests cover failed lookups, tokens that have an id but no name, tokens
 * with two signatures and row names resolved through a binding. The table is a shared instance
 * that the tests only read, so their order doesn't matter.
 */
#include "script/token_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "script/config_binding.h"
#include "support/script_error_message.h"

namespace zk46::script {
namespace {

// The vocabulary as the panel documents it: consecutive ids with like uses in
// one row. Uses: capability letters (R read, A assign, C call, N row name)
// and a count: "2" exactly, "1-2" a range, "3+" no upper limit; ';' between.
struct Row {
    // Id of the first name in the row; the names after it count up by one.
    int firstId;
    std::string_view names;
    std::string_view uses;
};
// Ids 1 to 3 and 100 to 105 are left out because those tokens have no name; they are checked
// separately. The order of signatures within a row matters, since the uses are compared as text:
// "R2;RA1" and "RA1;R2" would differ.
const Row kRows[] = {
    {0, "Sig", "N1"},
    {4, "Amp Rom WipBtn WipInp", "R2"},
    {8, "Var", "RA1"},
    {9, "Clip Elapsed", "R1"},
    {11, "ZonesTogether", "C2"},
    {12, "LoadPhasingData", "C0"},
    {13, "AlertThisStage EvacThisStage", "R1+"},
    {15, "UpdateAlertEvac", "C0"},
    {16, "StartPhasingOnZone StartRm88PhasingOnZone", "C1"},
    {18, "AudioFinished", "R0-1"},
    {19, "TerminateCommandScript RunCommandScript", "C1"},
    {21, "BA", "R0"},
    {22, "CC", "A0"},
    {23, "CF", "R0"},
    {24, "CHGDIS CP DR", "A0"},
    {27, "FA FL", "R0"},
    {29, "FT", "A0"},
    {30, "JP JW LF MF", "R0"},
    {34, "PBF PBU PHC PHR", "RA0"},
    {38, "PJ PX", "A0"},
    {40, "RES", "RA0"},
    {41, "SI", "A0"},
    {42, "SWB", "RA0"},
    {43, "SWF", "A0"},
    {44, "WBF WBU", "RA0"},
    {46, "WF", "R0"},
    {47, "A", "R2;RA1"},
    {48, "BZL BZ", "R1"},
    {50, "C D", "RA1"},
    {52, "E", "R2;RA1"},
    {53, "FZL FZ", "R1"},
    {55, "G", "RA1"},
    {56, "H", "R1-2"},
    {57, "M", "RA1"},
    {58, "P", "R2;RA1"},
    {59, "SFZ", "R1"},
    {60, "Z", "R1-2"},
    {61, "ZA", "RA1;R0"},
    {62, "ZBF ZB", "A1"},
    {64, "ZC", "RA1"},
    {65, "ZFF ZF", "A1"},
    {67, "ZFLT", "R1"},
    {68, "ZL", "A1"},
    {69, "ZM", "RA1"},
    {70, "ZS ZT ZU ZV ZW ZX ZY", "A1"},
    {77, "AU", "R0-1"},
    {78, "CL", "R1-2"},
    {79, "MA", "RA1;R0"},
    {80, "MG", "RA2"},
    {81, "WE", "A1"},
    {82, "U V", "R2;RA1"},
    {84, "IC I", "R2"},
    {86, "NF", "R1"},
    {87, "PT", "R0-1"},
    {88, "WC WMR", "R1"},
    {90, "W WR", "R1-2"},
    {92, "WA", "R1-2;RA0"},
    {93, "K", "RA1"},
    {94, "PC RG", "A1"},
    {96, "T", "RA1"},
    {97, "RM RMA RME", "A1-2"},
    {106, "MapAmpAudioInput MapAudioInputToZone MapAudioInputToAmp MapSignalAmp MapSignalZone", "C3+"},
    {111, "MapSignalAmpCallerId MapSignalZoneCallerId", "C4+"},
    {113, "ClearAudioAmp ClearAudioZone", "C1+"},
    {115, "ClearAudioAmpCallerId ClearAudioZoneCallerId", "C2+"},
    {117, "EmZoneAlarm EmZoneInAuto", "R1"},
    {119, "CTFRLY CTGPRLY CTLEDA CTLEDB CTLEDC CTLEDF", "A0"},
    {125, "WBO WBR WBA WBT WBH WBI WBC WCO WCR WCT WCH WCI WCC WIMCP WIAI WIOC WISC WIMA WIFA WINM WIAL", "R1-2"},
    {146, "AMPEXT AMPSTB AMPOP", "A1-2"},
    {149, "NCOP", "A2"},
    {150, "CTOP UIOP", "A1"},
    {152, "CTIPOC CTIPNM CTIPAL CTIPSC UIIPOC UIIPNM UIIPAL UIIPSC", "R1"},
    {160, "NCIPOC NCIPNM NCIPAL NCIPSC", "R2"},
    {164, "CommonZoneAlarm CommonZoneFault CommonZoneDisable CommonZoneAlert CommonZoneEvac CommonZoneTest "
          "CommonGeneralFault CommonSystemFault CommonNetworkFault CommonPowerFault CommonWIPFault",
     "R0"},
    {175, "DelayOn DelayOff SilenceWarningOn SilenceWarningOff", "C1"},
    {179, "ResetGroup", "C1+"},
    {180, "IsAmpFailed", "R1-2"},
    {181, "IsDelayOn IsDelayRunning IsSilenceWarningOn IsGroupResetActive", "R1"},
};

struct Named {
    std::string name;
    int id;
    std::string uses;
};

// Turns each row into one entry per name, all with the row's uses. The row {48, "BZL BZ", "R1"}
// gives BZL with id 48 and BZ with id 49, so a name put in the middle of a row shifts the ids of
// those after it.
std::vector<Named> ExpandRows()
{
    std::vector<Named> tokens;
    for (const Row& row : kRows) {
        std::istringstream names{std::string(row.names)};
        int id = row.firstId;
        for (std::string name; names >> name; ++id)
            tokens.push_back({name, id, std::string(row.uses)});
    }
    return tokens;
}

// The table's uses written the same way, to compare with the rows.
std::string DescribeUses(const TokenInfo& info)
{
    // Letters are added in the fixed order R, A, C, N, so the rows must write them in that order
    // as well.
    std::string text;
    for (const TokenSignature& s : info.Signatures()) {
        if (!text.empty())
            text += ';';
        const auto has = [&s](TokenCapability c) { return (s.capabilities & c).any(); };
        if (has(TokenCapability::Read))
            text += 'R';
        if (has(TokenCapability::Assign))
            text += 'A';
        if (has(TokenCapability::Call))
            text += 'C';
        if (has(TokenCapability::RowName))
            text += 'N';
        text += std::to_string(s.minParams);
        // The unlimited case has to be tested first; otherwise the marker value would be printed
        // as the upper end of a range.
        if (s.maxParams == TokenSignature::kNoUpperLimit)
            text += '+';
        else if (s.maxParams != s.minParams)
            text += '-' + std::to_string(s.maxParams);
    }
    return text;
}

TEST(TokenTable, EveryNamedTokenHasItsIdAndUses)
{
    const std::vector<Named> expected = ExpandRows();
    // Ids 0 to 184 make 185, less the nine unnamed ones gives 176. The count catches a name lost
    // from or added to the rows before the single tokens are compared.
    ASSERT_EQ(expected.size(), 176u);
    const TokenTable& table = TokenTable::Instance();
    for (const Named& token : expected) {
        SCOPED_TRACE(token.name);
        const TokenInfo* info = table.Find(token.name);
        // Must stop the test here, because the next lines dereference the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, token.id);
        EXPECT_EQ(DescribeUses(*info), token.uses);
        // Get has to return the very entry that Find points to, not an equal copy.
        EXPECT_EQ(&table.Get(token.name), info);
        EXPECT_EQ(table.NameOf(static_cast<std::int16_t>(token.id)), token.name);
    }
}

// Works out from the row's text which counts each use should accept, then calls the real check
// with counts on both sides of those limits. The expected outcome is no message, a wrong-count
// message or the use's own refusal.
TEST(TokenTable, EveryNamedTokenAcceptsItsUsesAndRefusesTheOthers)
{
    // Per row: which counts each use accepts, and the refusal otherwise.
    struct Use {
        void (TokenInfo::*check)(int) const;
        // Message expected when no signature of the token carries the use's letter, whatever the
        // count is.
        const char* refusal;
    };
    const Use uses[] = {
        {&TokenInfo::CheckRead, "Token doesn't return a value"},
        {&TokenInfo::CheckAssign, "Token can't be assigned to"},
        {&TokenInfo::CheckCall, "Token can't be called"},
    };
    // Runs parallel to the array of uses: the same index must mean the same use in both.
    const char letters[] = {'R', 'A', 'C'};
    for (const Named& token : ExpandRows()) {
        SCOPED_TRACE(token.name);
        const TokenInfo& info = TokenTable::Instance().Get(token.name);
        for (std::size_t u = 0; u < std::size(uses); ++u) {
            SCOPED_TRACE(letters[u]);
            // Bound first: GCC 12's bounds sanitizer misreads (obj.*array[i].member)() inside a lambda.
            const Use& use = uses[u];
            // Counts accepted by the row's signatures that carry this letter.
            std::set<int> accepted;
            // Kept apart from the accepted counts because it selects the message: a token that has
            // the use reports a wrong number of parameters, one that lacks it reports the refusal.
            bool hasLetter = false;
            std::istringstream signatures(token.uses);
            for (std::string sig; std::getline(signatures, sig, ';');) {
                // The letters stand before the first digit, so the search for a use looks at that
                // part alone. For Sig, with "N1", none of the three letters is found and all three
                // uses are refused.
                const std::size_t digits = sig.find_first_of("0123456789");
                if (sig.substr(0, digits).find(letters[u]) == std::string::npos)
                    continue;
                hasLetter = true;
                // Conversion stops at the first character that isn't a digit, so "1-2" gives 1 and
                // "3+" gives 3.
                const int min = std::stoi(sig.substr(digits));
                int max = min;
                // 300 is the largest count tried below, so filling the set up to it stands for no
                // upper limit.
                if (sig.back() == '+')
                    max = 300;
                else if (const std::size_t dash = sig.find('-'); dash != std::string::npos)
                    max = std::stoi(sig.substr(dash + 1));
                // Signatures add up: for "R2;RA1" a read accepts 1 and 2, while an assignment
                // accepts only 1.
                for (int n = min; n <= max; ++n)
                    accepted.insert(n);
            }
            // Small counts lie around the limits used in the rows; the large ones should pass only
            // where a signature has no upper limit, as in "R1+".
            for (int count : {0, 1, 2, 3, 4, 5, 254, 255, 300}) {
                SCOPED_TRACE(count);
                const std::string expected =
                    accepted.count(count) ? "" : (hasLetter ? "Invalid number of parameters" : use.refusal);
                EXPECT_EQ(test::script_error_message([&] { (info.*use.check)(count); }), expected);
            }
        }
    }
}

// Tries wrong case, a trailing space, a shortened and a lengthened name, and the empty name. For
// an unknown name Find returns null, whereas Get raises a script error.
TEST(TokenTable, FindIsExactAndCaseSensitive)
{
    const TokenTable& table = TokenTable::Instance();
    for (std::string_view name : {"amp", "AMP", "", "Amp ", "Am", "Ampx", "delayon", "TA", "VC", "n", "PA"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table.Find(name), nullptr);
        EXPECT_EQ(test::script_error_message([&] { static_cast<void>(table.Get(name)); }), "Token not found");
    }
    ASSERT_NE(table.Find("Amp"), nullptr);
    EXPECT_EQ(table.Find("Amp")->id, 4);
}

// Ids 1 to 3 and 100 to 105 belong to tokens without a name, 185 is one past the last token, and
// 1000 and -1 are far outside. All give an empty name rather than an error.
TEST(TokenTable, NameOfIsEmptyForUnnamedAndUnknownIds)
{
    const TokenTable& table = TokenTable::Instance();
    EXPECT_EQ(table.NameOf(47), "A");
    EXPECT_EQ(table.NameOf(17), "StartRm88PhasingOnZone");
    for (std::int16_t id : {1, 2, 3, 100, 101, 102, 103, 104, 105, 185, 1000, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(table.NameOf(id), "");
    }
}

// These tokens can't be found by name, so they are reached through the table's members. The
// timer's signatures differ by use: two parameters to assign, one to read.
TEST(TokenTable, UnnamedTokensHaveTheirIdsAndUses)
{
    const TokenTable& table = TokenTable::Instance();
    EXPECT_EQ(table.NamedVariable.id, 1);
    EXPECT_EQ(DescribeUses(table.NamedVariable), "RA1");
    EXPECT_EQ(table.LocalNamedVariable.id, 2);
    EXPECT_EQ(DescribeUses(table.LocalNamedVariable), "RA1");
    EXPECT_EQ(table.GeneralPurposeTimer.id, 3);
    EXPECT_EQ(DescribeUses(table.GeneralPurposeTimer), "A2;R1");
    ASSERT_EQ(table.VifCommands.size(), 6u);
    for (std::size_t i = 0; i < table.VifCommands.size(); ++i) {
        SCOPED_TRACE(i);
        // The position in the array fixes the id: index 0 has id 100 and index 5 has id 105.
        EXPECT_EQ(table.VifCommands[i].id, 100 + static_cast<int>(i));
        EXPECT_EQ(DescribeUses(table.VifCommands[i]), "A2");
    }
}

TEST(TokenTable, UsesOfTokensWithTwoSignatures)
{
    const TokenTable& table = TokenTable::Instance();
    struct Case {
        std::string_view name;
        // Refers to the table's own entry, which outlives the cases because the table is a shared
        // instance.
        const TokenInfo& info;
        char use;  // R, A or C
        int count;
        // Expected error message; empty means the use is accepted.
        std::string outcome;
    };
    // With "R2;RA1", A can be read with 1 or 2 parameters but assigned with 1 only. Assigning with
    // 2 is therefore a wrong count, while calling it fails for the use itself, even though 1 would
    // be a valid count elsewhere.
    const Case cases[] = {
        {"A read with 2", table.Get("A"), 'R', 2, ""},
        {"A read with 1", table.Get("A"), 'R', 1, ""},
        {"A read with 0", table.Get("A"), 'R', 0, "Invalid number of parameters"},
        {"A assigned with 1", table.Get("A"), 'A', 1, ""},
        {"A assigned with 2", table.Get("A"), 'A', 2, "Invalid number of parameters"},
        {"A called", table.Get("A"), 'C', 1, "Token can't be called"},
        {"ZA read with 0", table.Get("ZA"), 'R', 0, ""},
        {"ZA read with 1", table.Get("ZA"), 'R', 1, ""},
        {"ZA assigned with 0", table.Get("ZA"), 'A', 0, "Invalid number of parameters"},
        {"WA read with 0", table.Get("WA"), 'R', 0, ""},
        {"WA read with 2", table.Get("WA"), 'R', 2, ""},
        {"WA assigned with 0", table.Get("WA"), 'A', 0, ""},
        {"CC read", table.Get("CC"), 'R', 0, "Token doesn't return a value"},
        {"CC assigned with 0", table.Get("CC"), 'A', 0, ""},
        {"CC assigned with 1", table.Get("CC"), 'A', 1, "Invalid number of parameters"},
        {"ResetGroup called with 1", table.Get("ResetGroup"), 'C', 1, ""},
        {"ResetGroup called with 200", table.Get("ResetGroup"), 'C', 200, ""},
        {"ResetGroup called with 0", table.Get("ResetGroup"), 'C', 0, "Invalid number of parameters"},
        {"Sig read", table.Get("Sig"), 'R', 1, "Token doesn't return a value"},
        {"timer assigned with 2", table.GeneralPurposeTimer, 'A', 2, ""},
        {"timer read with 1", table.GeneralPurposeTimer, 'R', 1, ""},
        {"timer read with 2", table.GeneralPurposeTimer, 'R', 2, "Invalid number of parameters"},
        {"timer called", table.GeneralPurposeTimer, 'C', 2, "Token can't be called"},
        {"vif assigned with 2", table.VifCommands[2], 'A', 2, ""},
        {"vif assigned with 1", table.VifCommands[2], 'A', 1, "Invalid number of parameters"},
        {"vif read", table.VifCommands[2], 'R', 2, "Token doesn't return a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any letter other than R or A ends up in the call check, so a mistyped use in a case
        // would be tested as a call.
        EXPECT_EQ(test::script_error_message([&] {
                      if (c.use == 'R')
                          c.info.CheckRead(c.count);
                      else if (c.use == 'A')
                          c.info.CheckAssign(c.count);
                      else
                          c.info.CheckCall(c.count);
                  }),
                  c.outcome);
    }
}

// Knows a single signal name and leaves the others to the base class, whose answers for an empty
// and an unknown name are part of what the test below checks. The zone and module counts play no
// part there.
class SignalBinding final : public ConfigBinding {
public:
    std::int16_t LookupSignal(std::string_view name) const override
    {
        return name == "Alert tone" ? 7 : ConfigBinding::LookupSignal(name);
    }
    std::int16_t GetZoneCount() const override { return 0; }
    std::int16_t GetVifModuleCount() const override { return 0; }
};

// The empty name resolves to 0, while an unknown one is an error. Amp is refused even with a name
// the binding knows, because its signature has no row name use.
TEST(TokenTable, RowNameResolvesOnlyForTokensThatTakeOne)
{
    const SignalBinding binding;
    const TokenTable& table = TokenTable::Instance();
    EXPECT_EQ(table.Get("Sig").ResolveRowName(binding, "Alert tone"), 7);
    EXPECT_EQ(table.Get("Sig").ResolveRowName(binding, ""), 0);
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(table.Get("Sig").ResolveRowName(binding, "Evac tone")); }),
              "Signal not found");
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(table.Get("Amp").ResolveRowName(binding, "Alert tone")); }),
              "Token doesn't accept table row name as a parameter");
}

// The assertions make the build fail if an id changes or can no longer be computed at compile
// time. IsGroupResetActive is the fourth name in the row that starts at 181, hence 184.
TEST(TokenTable, NamedTokenIdIsFixedAtCompileTime)
{
    static_assert(NamedTokenId("A") == 47);
    static_assert(NamedTokenId("E") == 52);
    static_assert(NamedTokenId("IsGroupResetActive") == 184);
    SUCCEED();
}

}  // namespace
}  // namespace zk46::script
