/*
 * Checks the rules that guard the parameters of script token accesses, without compiling or
 * running a script. Each table row becomes a rule lookup by access kind, token id and parameter
 * count, and the rule found is run against a panel document filled as the script site. The outcome
 * is reduced to one short text and compared with the row's. The three tables each use one access
 * kind, and a last test covers splitting a flat point number into card and point. No simulation is
 * started here.
 */
#include "sim/token_rules.h"

#include "sim/check_outcome.h"
#include "support/script_site.h"
#include "zk46db/zk46db.h"

#include "script/token_table.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zk46 {
namespace {

using access = Ttoken_access;

// VIF takes the id of the first row of its own command table; every other name goes through the
// token table. The id does not depend on the access kind, so A has one id for assignments and
// reads alike.
std::int16_t token_id(std::string_view name)
{
    if (name == "VIF")
        return script::token_rows::kVifCommands[0].id;
    return script::TokenTable::Instance().Get(name).id;
}

// A token access against the script site (12 zones): "" passes, "built-in"
// has no rule, "range" is a table's range error, else the check's message.
struct access_case {
    std::string_view name;
    // Part of the lookup key: A has no rule as an assignment, but has one as a read with two
    // parameters.
    access how;
    std::string_view token;
    std::vector<std::int16_t> params;
    std::string_view outcome;
};

class TokenRules : public ::testing::Test {
protected:
    void SetUp() override { test::make_script_site(doc); }

    void run(const access_case& c)
    {
        SCOPED_TRACE(c.name);
        // Built over the row's own vector, which outlives the call. An empty list gives a count of
        // 0, and that count is itself part of the lookup, as for ZA without parameters.
        const script::ParamSpan params(c.params.data(), static_cast<std::uint32_t>(c.params.size()));
        const Ttoken_rule* rule = find_token_rule(c.how, token_id(c.token), params.size());
        // Finding no rule is a valid answer, so the row has to say "built-in" for it. The return
        // keeps the null rule from being dereferenced below.
        if (rule == nullptr) {
            EXPECT_EQ(c.outcome, "built-in");
            return;
        }
        // The checks run inside the lambda so that check_outcome can turn a refusal into text;
        // their own result is not compared.
        EXPECT_EQ(test::check_outcome([&] { (void)run_token_checks(*rule, doc, test::script_site_zones, params); }),
                  c.outcome);
    }

    Tzk46db doc;
};

// Rows with two bad values pin the order of the checks: MG {128, 48} breaks both the group and the
// bit limit and must report the group. U {1019} passes because its limit is not a rule of this
// table; running that assignment is refused by the access itself.
TEST_F(TokenRules, AssignmentsCheckTheirParametersInOrder)
{
    // A single number counts outputs across modules of 16, so RME {17} is output 1 of module 2 and
    // passes, while RM {1, 17} asks module 1 for an output it does not have. AMPOP accepts output
    // 3 of card 1 although it is not enabled, whereas AMPSTB refuses flat 3.
    const access_case cases[] = {
        {"zone bit", access::assign, "C", {12}, ""},
        {"zone bit past the zones", access::assign, "M", {13}, "Zone out of range"},
        {"PA", access::assign, "P", {0}, "Zone out of range"},
        {"break-glass alarm", access::assign, "ZB", {13}, "Zone out of range"},
        {"checked-only zone token", access::assign, "ZS", {-1}, "Zone out of range"},
        {"button column 1 has a circuit on row 1", access::assign, "ZT", {1},
         "Cannot have a WIP circuit configured for the button"},
        {"button column 1 on row 2", access::assign, "ZW", {2}, ""},
        {"button column 2 on row 1", access::assign, "ZU", {1}, ""},
        {"button column 3 past the rows", access::assign, "ZY", {225}, "WIP button rows are 1-224"},
        {"U has no check of its own", access::assign, "U", {1019}, ""},
        {"group", access::assign, "WE", {128}, "Groups are in range 0-127"},
        {"MG group before bit", access::assign, "MG", {128, 48}, "Groups are in range 0-127"},
        {"MG bit", access::assign, "MG", {1, 48}, "Bits are 0-47"},
        {"PC 0 with inputs", access::assign, "PC", {0}, ""},
        {"PC past the inputs", access::assign, "PC", {13}, "Paging console input not configured"},
        {"RG 7 is console 3", access::assign, "RG", {7}, "Paging console not configured"},
        {"RG 3 is console 1", access::assign, "RG", {3}, ""},
        {"RM on a logic output", access::assign, "RM", {1, 3}, ""},
        {"RME 17 is output 2.1", access::assign, "RME", {17}, ""},
        {"RMA on Zone Active", access::assign, "RMA", {1, 2}, "ROM card output must be in logic mode"},
        {"RM flat 2 on Zone Active", access::assign, "RM", {2}, "ROM card output must be in logic mode"},
        {"RM on a module not enabled", access::assign, "RM", {3, 1}, "ROM card output not configured"},
        {"RM flat 0", access::assign, "RM", {0}, "ROM card output not configured"},
        {"RM output 17 of two", access::assign, "RM", {1, 17}, "range"},
        {"VIF module 1 of two", access::assign, "VIF", {1, 5}, ""},
        {"VIF module 2 of two", access::assign, "VIF", {2, 5}, "VIF not configured"},
        {"AMPEXT", access::assign, "AMPEXT", {1, 2}, ""},
        {"AMPSTB flat 3", access::assign, "AMPSTB", {3}, "Amplifier output not configured"},
        {"AMPOP on a card not fitted", access::assign, "AMPOP", {5}, "Amplifier not configured"},
        {"AMPOP output 5", access::assign, "AMPOP", {1, 5}, "Amplifier has outputs 1-4"},
        {"AMPOP output 3 not enabled", access::assign, "AMPOP", {1, 3}, ""},
        {"NCOP card", access::assign, "NCOP", {2, 1}, "Network card not configured"},
        {"NCOP output", access::assign, "NCOP", {1, 3}, "Network card has outputs 1-2"},
        {"CTOP", access::assign, "CTOP", {5}, "Controller has outputs 1-4"},
        {"UIOP", access::assign, "UIOP", {0}, "MUI has outputs 1-4"},
        {"A is the engine's", access::assign, "A", {99}, "built-in"},
        {"K is the engine's", access::assign, "K", {1}, "built-in"},
        {"CHGDIS has no effect", access::assign, "CHGDIS", {}, "built-in"},
    };
    for (const access_case& c : cases)
        run(c);
}

TEST_F(TokenRules, CallsCheckEveryParameterOfTheirLists)
{
    // Parameters are checked from left to right: signal, priority, caller, then the list of
    // targets to its end. In {1, 50, 3, 1, 2, 99} zones 1 and 2 pass and the 99 is still caught.
    // Amplifier targets are flat numbers, not pairs, so {1, 50, 1, 2} maps outputs 1 and 2. Signal
    // 0 lies outside the table, while signal 2 is inside it but not defined.
    const access_case cases[] = {
        {"zones of a signal with a caller", access::call, "MapSignalZoneCallerId", {1, 50, 3, 1, 2, 12}, ""},
        {"last zone past the zones", access::call, "MapSignalZoneCallerId", {1, 50, 3, 1, 2, 99},
         "Zone out of range"},
        {"caller before zones", access::call, "MapSignalZoneCallerId", {1, 50, 10, 99}, "Caller IDs 1-9 allowed"},
        {"priority before caller", access::call, "MapSignalAmpCallerId", {1, 0, 10, 1}, "Priority out of range"},
        {"signal first", access::call, "MapSignalAmp", {2, 0, 1}, "No signal defined"},
        {"signal outside the table", access::call, "MapSignalZone", {0, 50, 1}, "range"},
        {"amplifier outputs as flat numbers", access::call, "MapAmpAudioInput", {1, 50, 1, 2}, ""},
        {"flat amplifier output 3", access::call, "MapAudioInputToAmp", {1, 50, 1, 3},
         "Amplifier output not configured"},
        {"audio input", access::call, "MapAudioInputToZone", {5, 50, 1}, "Audio input is 1-4"},
        {"clear amplifier 0", access::call, "ClearAudioAmp", {1, 0}, "Amplifier output not configured"},
        {"clear zones", access::call, "ClearAudioZone", {1, 12}, ""},
        {"clear caller", access::call, "ClearAudioZoneCallerId", {10, 1}, "Caller IDs 1-9 allowed"},
        {"clear amplifier with caller", access::call, "ClearAudioAmpCallerId", {9, 5},
         "Amplifier output not configured"},
        {"every group", access::call, "ResetGroup", {0, 127, 128}, "Groups are in range 0-127"},
        {"delay group", access::call, "DelayOn", {-1}, "Groups are in range 0-127"},
        {"defined command script", access::call, "RunCommandScript", {1}, ""},
        {"empty command script", access::call, "TerminateCommandScript", {2}, "Command script not defined"},
        {"phasing call is the engine's", access::call, "UpdateAlertEvac", {}, "built-in"},
    };
    for (const access_case& c : cases)
        run(c);
}

TEST_F(TokenRules, ReadsCheckWhatTheyAreGiven)
{
    // The parameter count selects the rule: A {1} has none, while A {9, 1} has its SID looked up.
    // Z {7, 601} passes because the rule is satisfied by a listed SID; the zone limit is applied
    // when the read runs. Buttons have 224 rows of 3 columns, so flat 672 is the last one and 673
    // would be on row 225. The bit message for reading MG is worded differently from the one for
    // assigning it.
    const access_case cases[] = {
        {"Amp pair", access::read, "Amp", {1, 1}, ""},
        {"Amp not enabled", access::read, "Amp", {1, 4}, "Amplifier output not configured"},
        {"Rom", access::read, "Rom", {1, 4}, "ROM card output not configured"},
        {"WipBtn", access::read, "WipBtn", {1, 4}, "WIP button columns are 1-3"},
        {"WipInp", access::read, "WipInp", {2, 1}, "WIP input not configured"},
        {"remote A of an unknown SID", access::read, "A", {9, 1}, "SID not present in database"},
        {"remote Z of a listed SID", access::read, "Z", {7, 601}, ""},
        {"A with one parameter is the engine's", access::read, "A", {1}, "built-in"},
        {"P with one parameter", access::read, "P", {13}, "Zone out of range"},
        {"ZM", access::read, "ZM", {0}, "Zone out of range"},
        {"ZA of every zone", access::read, "ZA", {}, ""},
        {"ZA of one zone", access::read, "ZA", {13}, "Zone out of range"},
        {"BZL is checked only", access::read, "BZL", {13}, "Zone out of range"},
        {"AU without a group", access::read, "AU", {}, ""},
        {"MA group", access::read, "MA", {128}, "Groups are in range 0-127"},
        {"CL has no check", access::read, "CL", {9, 300}, ""},
        {"I", access::read, "I", {2, 5}, "Paging console input not configured"},
        {"IC", access::read, "IC", {1, 8}, ""},
        {"NF", access::read, "NF", {9}, "SID not configured"},
        {"U remote SID", access::read, "U", {9, 1}, "SID not present in database"},
        {"MG bit read", access::read, "MG", {0, 48}, "Bits can be 0-47"},
        {"H point", access::read, "H", {2, 40}, ""},
        {"H point not mapped", access::read, "H", {2, 41}, "HLI point must be mapped to a zone"},
        {"H single", access::read, "H", {601}, "Out of range"},
        {"PT", access::read, "PT", {128}, "Groups are in range 0-127"},
        {"IsGroupResetActive", access::read, "IsGroupResetActive", {128}, "Groups are in range 0-127"},
        {"IsAmpFailed flat", access::read, "IsAmpFailed", {3}, "Amplifier output not configured"},
        {"WC only 0", access::read, "WC", {1}, "Only 0"},
        {"W without parameters", access::read, "W", {}, ""},
        {"WA flat button 673", access::read, "WA", {673}, "WIP button rows are 1-224"},
        {"WBI", access::read, "WBI", {1, 4}, "WIP button columns are 1-3"},
        {"WCI flat 21", access::read, "WCI", {21}, "WIP input not configured"},
        {"WIMCP", access::read, "WIMCP", {1, 6}, "WIP input not configured"},
        {"CTIPOC 3", access::read, "CTIPOC", {3}, ""},
        {"UIIPSC 5", access::read, "UIIPSC", {5}, "Inputs are 1-4"},
        {"NCIPOC input of the one card", access::read, "NCIPOC", {1, 3}, "Inputs are 1-2"},
        {"NCIPOC second card", access::read, "NCIPOC", {2, 1}, "Network card not configured"},
        {"AudioFinished without a caller", access::read, "AudioFinished", {}, ""},
        {"AudioFinished caller 10", access::read, "AudioFinished", {10}, "Caller IDs 1-9 allowed"},
        {"Elapsed is the engine's", access::read, "Elapsed", {5}, "built-in"},
        {"CommonZoneFault reads 0 unchecked", access::read, "CommonZoneFault", {}, "built-in"},
    };
    for (const access_case& c : cases)
        run(c);
}

TEST(TokenRulePoints, FlatNumbersSplitIntoCardAndPoint)
{
    struct point_case {
        int flat;
        int per_card;
        int card;
        int point;
    };
    // Cards and points both count from 1: for 19 at 16 per card, 18 / 16 gives card 2 and 18 % 16
    // gives point 3. The values 16 and 17 sit on either side of a card boundary. Zero and negative
    // numbers must give 0, 0, which the bare formula would not do: for 0, -1 / 16 is 0 and would
    // name card 1.
    const point_case cases[] = {
        {1, 16, 1, 1}, {16, 16, 1, 16}, {17, 16, 2, 1}, {19, 16, 2, 3}, {5, 4, 2, 1}, {21, 20, 2, 1},
        {0, 16, 0, 0}, {-5, 4, 0, 0},
    };
    for (const point_case& c : cases) {
        // Each flat number occurs once in the table, so it is enough to identify the row.
        SCOPED_TRACE(c.flat);
        const Tcard_point cp = split_flat_point(c.flat, c.per_card);
        EXPECT_EQ(cp.card, c.card);
        EXPECT_EQ(cp.point, c.point);
    }
}

}  // namespace
}  // namespace zk46
