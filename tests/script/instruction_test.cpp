/*
 * Checks the two ways an instruction is turned into text: TokenInstructionText for a token access
 * with its parameters and value, and the opcode table as seen through the listing helper. Two
 * tests walk a table indexed by opcode, and the middle one checks how the token id and the
 * parameters shape the name.
 */
#include "script/instruction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/script_listing.h"

namespace zk46::script {
namespace {

// Takes the opcode as an int so that codes beyond the last opcode can be passed too. The span only
// points into params, which lives until the call returns.
std::string Text(int op, std::int16_t tokenId, const std::vector<std::int16_t>& params, std::int16_t value)
{
    return TokenInstructionText(static_cast<Opcode>(op), tokenId,
                                ParamSpan(params.data(), static_cast<std::uint32_t>(params.size())), value);
}

TEST(TokenInstructionText, EveryOpcodeOnVarTwelveWithValueFive)
{
    // Only the token instructions print; every other opcode leaves the text empty.
    const std::string expected[] = {
        "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",  // 0-19
        "Var(12) = 5",   // 20 Assign
        "Var(12) &= 5",  // 21 AndAssign
        "Var(12) |= 5",  // 22 OrAssign
        "Var(12) += 5",  // 23 AddAssign
        "Var(12) -= 5",  // 24 SubAssign
        "Var(12) *= 5",  // 25 MulAssign
        "Var(12) /= 5",  // 26 DivAssign
        "Var(12)",       // 27 Call
        "?Var(12)",      // 28 Read
        "", "", "", "", "", "", "",  // 29-35
    };
    // The row number is the opcode, so an added opcode must get its row here before the test
    // compiles again.
    static_assert(std::size(expected) == kOpcodeCount);
    for (int op = 0; op < static_cast<int>(kOpcodeCount); ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Text(op, 8, {12}, 5), expected[op]);
    }
    // 36 is the first code past the table and 255 the largest a byte can hold; both must give an
    // empty text.
    EXPECT_EQ(Text(36, 8, {12}, 5), "");
    EXPECT_EQ(Text(255, 8, {12}, 5), "");
}

TEST(TokenInstructionText, NamesTimersVifCommandsAndVariables)
{
    struct Case {
        std::string_view name;
        int op;
        std::int16_t tokenId;
        std::vector<std::int16_t> params;
        std::int16_t value;
        std::string text;
    };
    // A first timer parameter from 1 to 26 picks the letter, and it leaves the list only when
    // another parameter follows: {1, 10} gives TA(10), but {1} gives TA(1). A VIF command puts its
    // first parameter after VC and its second after the command, so 102 with {1, 23} gives VC1P23;
    // with one parameter it falls back to name and list.
    const Case cases[] = {
        {"assign by name", 20, 8, {12}, 5, "Var(12) = 5"},
        {"read by name", 28, 8, {12}, 0, "?Var(12)"},
        {"call without parameters", 27, 12, {}, 0, "LoadPhasingData()"},
        {"call with several parameters", 27, 109, {1, -2, 300}, 0, "MapSignalAmp(1, -2, 300)"},
        {"timer assign leaves the letter out of the list", 20, 3, {1, 10}, 1, "TA(10) = 1"},
        {"timer read keeps a lone letter in the list", 28, 3, {1}, 0, "?TA(1)"},
        {"last timer", 28, 3, {26}, 0, "?TZ(26)"},
        {"timer parameter that names no letter stays in the list", 20, 3, {0, 10}, 1, "T(0, 10) = 1"},
        {"vif dial", 20, 102, {1, 23}, 4, "VC1P23 = 4"},
        {"vif first command", 20, 100, {0, 2}, 1, "VC0PA2 = 1"},
        {"vif last command", 20, 105, {3, 1}, -1, "VC3WC1 = -1"},
        {"vif without its two parameters", 20, 104, {7}, 1, "PC(7) = 1"},
        {"global variable has no name", 23, 1, {7}, 3, "(7) += 3"},
        {"local variable read", 28, 2, {4}, 0, "?(4)"},
        {"id no token has", 27, 999, {1}, 0, "(1)"},
        {"negative value", 25, 47, {5}, -32768, "A(5) *= -32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.op, c.tokenId, c.params, c.value), c.text);
    }
}

TEST(OpcodeInfo, ListingNamesEveryOpcodeAndItsOperands)
{
    // The operands are 1 and -2 throughout, so a row shows which of them the opcode uses: Pick
    // prints the first, Push the second, Assign both and PushN neither.
    const std::string expected[] = {
        "Stop",          "Push -2",        "Dup",          "Drop",         "Pick 1",       "Or",
        "And",           "Eq",             "Lt",           "Le",           "Gt",           "Ge",
        "Not",           "Neg",            "Add",          "Sub",          "Mul",          "Div",
        "Jump -2",       "JumpIfFalse -2", "Assign 1 -2",  "AndAssign 1 -2", "OrAssign 1 -2", "AddAssign 1 -2",
        "SubAssign 1 -2", "MulAssign 1 -2", "DivAssign 1 -2", "Call 1 -2",   "Read 1 -2",    "RangeCheck 1 -2",
        "LoopStep 1 -2", "PushN",          "PopN",         "Wait -2",      "SetLine -2",   "SetScript 1 -2",
    };
    static_assert(std::size(expected) == kOpcodeCount);
    for (int op = 0; op < static_cast<int>(kOpcodeCount); ++op) {
        SCOPED_TRACE(op);
        EXPECT_EQ(test::list_instruction({static_cast<std::uint8_t>(op), 1, -2}), expected[op]);
    }
    EXPECT_EQ(test::list_instruction({36, 1, -2}), "?36");
    // The lookup answers an unknown code with null, so a caller has to test the result before
    // using it.
    EXPECT_EQ(FindOpcodeInfo(36), nullptr);
}

}  // namespace
}  // namespace zk46::script
