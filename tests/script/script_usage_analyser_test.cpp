/*
 * Runs the usage analyser over compiled scripts and over hand-built instructions, and compares the
 * parameter values it collects for the U and V tokens with expected lists. The fixture compiles a
 * text into its code buffer and hands that buffer's span to an analyser that lives for the whole
 * test. Results gather in four sets, read and written for U and for V, which grow from one call to
 * the next. The plain tests at the end append instructions directly, to reach loop shapes, split
 * sequences and failures that need exact control of the code.
 */
#include "script/script_usage_analyser.h"

#include "script/code_buffer.h"
#include "script/token_table.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"
#include "support/script_compile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zk46::script {
namespace {

using Values = std::vector<int>;

constexpr std::int16_t kU = NamedTokenId("U");
constexpr std::int16_t kV = NamedTokenId("V");

// Walks the bits upward, with kHighestValue included, so the list comes out ascending. Expected
// lists must be ascending too, because vectors compare element by element.
Values ValuesOf(const ScriptUsageAnalyser::ValueSet& set)
{
    Values values;
    for (int value = 0; value <= ScriptUsageAnalyser::kHighestValue; ++value)
        if (set.test(static_cast<std::size_t>(value)))
            values.push_back(value);
    return values;
}

class ScriptUsageAnalyserTest : public ::testing::Test {
protected:
    // Replaces the fixture's code with the newly compiled text but keeps the analyser, so a second
    // call in one test adds to the same sets.
    void Analyse(std::string_view text)
    {
        code = test::compile_text(text, binding, globals);
        analyser.Analyse(code.span());
    }

    test::script_binding binding;
    NamedVariableIdDictionary globals;
    CodeBuffer code;
    ScriptUsageAnalyser analyser;
};

TEST_F(ScriptUsageAnalyserTest, ScriptsShowWhatTheyReadAndWrite)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        Values uRead;
        Values uWritten;
        Values vRead;
        Values vWritten;
    };
    // Expected values follow the loop's ranges: with 3-5,10 and n-1, the values 3, 4, 5, 10 become
    // 2, 3, 4, 9. With 10 - n over 3-4 the results are 7 and 6, listed as 6, 7. Loop values past
    // 1018 are dropped, so 1018-1020 leaves just 1018.
    const Case cases[] = {
        {"constant written", "U5 = 1", {}, {5}, {}, {}},
        {"compound assignment reads and writes", "U5 += 1", {5}, {5}, {}, {}},
        {"read", "$x = V7 + U(8)", {8}, {}, {7}, {}},
        {"values outside 1..1018 are ignored", "$x = V0 + V1019 + V1018\nU1 = 1", {}, {1}, {1018}, {}},
        {"loop over ranges", "ZA n 3-5,10 = U n", {3, 4, 5, 10}, {}, {}, {}},
        {"n plus a constant", "ZA n 3-5,10 = U n+1", {4, 5, 6, 11}, {}, {}, {}},
        {"n minus a constant", "ZA n 3-5,10 = U n-1", {2, 3, 4, 9}, {}, {}, {}},
        {"a constant plus n", "ZA n 3-4 = V(100 + n)", {}, {}, {103, 104}, {}},
        {"a constant minus n gives its own values", "ZA n 3-4 = V(10 - n)", {}, {}, {6, 7}, {}},
        {"loop writes", "V n 1-2, 1018-1020 = 1", {}, {}, {}, {1, 2, 1018}},
        {"all zones", "U n = V n", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
        {"n as the constant parameter", "U4 = V n", {}, {4}, {4}, {}},
        {"a computed parameter", "$y = 3\n$x = U($y)\n$z = U(2 * 3)", {}, {}, {}, {}},
        {"other tokens", "A5 = 1\n$x = K3 + Var(9)\nZA n 1-3 = E n", {}, {}, {}, {}},
        {"FOR loops mark only constants", "FOR $i 1 TO 3\n  U($i) = U7\nNEXT", {7}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sets accumulate, so without a new analyser each case would also show the values of
        // the cases before it.
        analyser = ScriptUsageAnalyser();
        Analyse(c.text);
        EXPECT_EQ(ValuesOf(analyser.uRead), c.uRead);
        EXPECT_EQ(ValuesOf(analyser.uWritten), c.uWritten);
        EXPECT_EQ(ValuesOf(analyser.vRead), c.vRead);
        EXPECT_EQ(ValuesOf(analyser.vWritten), c.vWritten);
    }
}

TEST_F(ScriptUsageAnalyserTest, SetsAccumulateOverScripts)
{
    Analyse("U1 = 1");
    Analyse("$x = U2");
    Analyse("V3 = U1");
    // 2 comes from the second script and 1 from the third, which reads U1 while writing V3.
    EXPECT_EQ(ValuesOf(analyser.uRead), (Values{1, 2}));
    EXPECT_EQ(ValuesOf(analyser.uWritten), Values{1});
    EXPECT_EQ(ValuesOf(analyser.vWritten), Values{3});
    EXPECT_EQ(ValuesOf(analyser.vRead), Values{});
}

CodeBuffer Code(std::initializer_list<Instruction> instructions)
{
    CodeBuffer code;
    for (const Instruction& instruction : instructions)
        code.append(instruction);
    return code;
}

// Takes plain ints and narrows them to the instruction's field widths, so callers can write
// literals without casts. In the code below b carries a pushed value or a token id, and a the
// parameter count of Read and Assign.
Instruction I(Opcode op, int a = 0, int b = 0)
{
    return {static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(a), static_cast<std::int16_t>(b)};
}

// Shapes only hand-built code has.
TEST(ScriptUsageAnalyser, LoopStepsEndTheRangesOfTheLoopAroundThem)
{
    // Ranges 3-5 and 10: U(n) read, U(n+1) assigned (not followed), a FOR
    // step inside the loop's body, then V(n) read.
    const CodeBuffer code = Code({I(Opcode::Push, 0, 3), I(Opcode::Push, 0, 5), I(Opcode::Push, 0, 10),
                                  I(Opcode::Push, 0, 10), I(Opcode::Push, 0, 2), I(Opcode::Pick, 2), I(Opcode::PopN),
                                  I(Opcode::PushN), I(Opcode::Read, 1, kU), I(Opcode::Push, 0, 1), I(Opcode::PushN),
                                  I(Opcode::Push, 0, 1), I(Opcode::Add), I(Opcode::Assign, 1, kU),
                                  I(Opcode::Push, 0, 4), I(Opcode::LoopStep, 1, -1), I(Opcode::PushN),
                                  I(Opcode::Read, 1, kV)});
    ScriptUsageAnalyser analyser;
    analyser.Analyse(code.span());
    EXPECT_EQ(ValuesOf(analyser.uRead), (Values{3, 4, 5, 10}));
    // The loop step of the inner FOR has already closed the ranges, so the later V(n) has no
    // values of n to mark.
    EXPECT_EQ(ValuesOf(analyser.vRead), Values{});
    EXPECT_EQ(ValuesOf(analyser.uWritten), Values{});
}

TEST(ScriptUsageAnalyser, RangesLeftOpenCarryIntoTheNextSequence)
{
    // The header opens one range and has no loop step, so the range is still open when its
    // sequence ends. Its bounds are pushed as 8 then 6 and still give 6, 7, 8.
    ScriptUsageAnalyser analyser;
    const CodeBuffer header = Code({I(Opcode::Push, 0, 8), I(Opcode::Push, 0, 6), I(Opcode::Push, 0, 1),
                                    I(Opcode::Pick, 2), I(Opcode::PopN)});
    const CodeBuffer body = Code({I(Opcode::PushN), I(Opcode::Read, 1, kV)});
    analyser.Analyse(header.span());
    analyser.Analyse(body.span());
    EXPECT_EQ(ValuesOf(analyser.vRead), (Values{6, 7, 8}));
}

TEST(ScriptUsageAnalyser, ShapesReachingBeforeTheCodeAreOutOfRange)
{
    // A read with one parameter needs an instruction before it, and a header needs two bounds for
    // each range it counts. The second code counts 1 range with no bounds, and the third counts 2
    // with a single push where four are needed.
    ScriptUsageAnalyser analyser;
    EXPECT_THROW(analyser.Analyse(Code({I(Opcode::Read, 1, kU)}).span()), std::out_of_range);
    EXPECT_THROW(analyser.Analyse(Code({I(Opcode::Push, 0, 1), I(Opcode::Pick, 2), I(Opcode::PopN)}).span()),
                 std::out_of_range);
    EXPECT_THROW(analyser.Analyse(Code({I(Opcode::Push, 0, 5), I(Opcode::Push, 0, 2), I(Opcode::Pick, 2),
                                        I(Opcode::PopN)})
                                      .span()),
                 std::out_of_range);
    // Tokens other than U and V are not looked at, whatever stands before them.
    EXPECT_NO_THROW(analyser.Analyse(Code({I(Opcode::Read, 1, 47)}).span()));
}

}  // namespace
}  // namespace zk46::script
