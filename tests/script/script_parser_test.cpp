/*
 * Compiles short texts with ScriptParser and compares the resulting instructions, written out as
 * one line of text, with an expected listing, or checks the message and line of the ScriptError
 * thrown. The early tests go through fixture helpers that share one globals dictionary, so texts
 * compiled in sequence within a test see the variable ids of the earlier ones until it is reset.
 * Later tests drive the parser directly: construct it, call Compile once, then read Code(). The
 * replaced allocation functions serve one of those, making large requests fail on the current
 * thread while small ones still succeed.
 */
#include "script/script_parser.h"

#include "script/config_binding.h"
#include "script/script_error.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"
#include "support/script_compile.h"
#include "support/script_listing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Allocations of at least this many bytes fail on this thread, so a test can
// make one step of a compiler's set-up run out of memory.
thread_local std::size_t failing_allocation_bytes = std::numeric_limits<std::size_t>::max();

}  // namespace

// The program's allocation functions, over malloc, with the failure above.
// Every form that pairs with the plain delete is replaced, so that all of them
// keep meeting their own kind of release.
void* operator new(std::size_t size)
{
    if (size >= failing_allocation_bytes)
        throw std::bad_alloc();
    // malloc may answer a request for zero bytes with null, which would look like exhaustion here,
    // so such a request asks for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

// Goes through the throwing form so that the failure threshold applies here too; the exception has
// to be turned into null before it reaches the noexcept boundary, where it would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Blocks come from malloc, so free is the matching release. The library's default array forms of
// new and delete forward to these single-object forms, which brings arrays under the same pairing.
void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

// Runs when a constructor throws inside a new (std::nothrow) expression, so it has to release the
// same way as the plain form.
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace zk46::script {
namespace {

// Context, index and the expression flag, in that order. Command with index 0 is what gives the
// "SetScript 1 0" at the start of the expression listings below.
constexpr test::compile_options kExpression{ScriptContext::Command, 0, true};

using ScriptParserTest = test::script_compile_test;

TEST_F(ScriptParserTest, ExpressionsCompileWithPrecedenceAndLeftAssociativity)
{
    // Operands are emitted before their operator, so the order of the listing shows the grouping:
    // in "1 | 2 & 3" And comes out before Or, hence 2 & 3 is taken first. In a Read the first
    // number counts the values pushed for it and the second selects what is read: one token gives
    // "Read 0 61" bare and "Read 1 61" with one argument. There is no separate not-equal
    // instruction; ~= becomes Eq followed by Not.
    const test::code_case cases[] = {
        {"mul before add", "1 + 2 * 3", "Push 1, Push 2, Push 3, Mul, Add"},
        {"parentheses first", "(1 + 2) * 3", "Push 1, Push 2, Add, Push 3, Mul"},
        {"sub is left-associative", "8 - 2 - 1", "Push 8, Push 2, Sub, Push 1, Sub"},
        {"and before or", "1 | 2 & 3", "Push 1, Push 2, Push 3, And, Or"},
        {"or after and", "1 & 2 | 3", "Push 1, Push 2, And, Push 3, Or"},
        {"relational before equality", "1 < 2 = 1", "Push 1, Push 2, Lt, Push 1, Eq"},
        {"equality chains left", "1 = 2 = 3", "Push 1, Push 2, Eq, Push 3, Eq"},
        {"not equal", "4 ~= 3", "Push 4, Push 3, Eq, Not"},
        {"relational operators", "1 <= 2 >= 3 > 4 < 5",
         "Push 1, Push 2, Le, Push 3, Ge, Push 4, Gt, Push 5, Lt"},
        {"DIV divides", "7 DIV 2", "Push 7, Push 2, Div"},
        {"DIV and * share a level", "6 DIV 3 * 2", "Push 6, Push 3, Div, Push 2, Mul"},
        {"every level", "1 + 2 < 3 * 4 & 5 = 5 | 0",
         "Push 1, Push 2, Add, Push 3, Push 4, Mul, Lt, Push 5, Push 5, Eq, And, Push 0, Or"},
        {"negative literal", "-5", "Push 5, Neg"},
        {"prefix on a parenthesis", "-(-5)", "Push 5, Neg, Neg"},
        {"plus prefix emits nothing", "+4", "Push 4"},
        {"prefix binds tighter than *", "-2 * 3", "Push 2, Neg, Push 3, Mul"},
        {"not binds tighter than =", "~1 = 0", "Push 1, Not, Push 0, Eq"},
        {"largest literal", "32767", "Push 32767"},
        {"timer TA", "TA", "Push 1, Read 1 3"},
        {"timer TZ", "TZ", "Push 26, Read 1 3"},
        {"T with a number is the token T", "T1", "Push 1, Read 1 96"},
        {"short parameter", "A5", "Push 5, Read 1 47"},
        {"two short parameters with .", "Amp1.2", "Push 1, Push 2, Read 2 4"},
        {"two short parameters with /", "Amp1/2", "Push 1, Push 2, Read 2 4"},
        {"two short parameters with ,", "Amp1,2", "Push 1, Push 2, Read 2 4"},
        {"offset applies to the value read", "A5+1", "Push 5, Read 1 47, Push 1, Add"},
        {"one or two parameters", "Z3.2 + H4", "Push 3, Push 2, Read 2 60, Push 4, Read 1 56, Add"},
        {"no parameters", "BA", "Read 0 21"},
        {"second signature without parameters", "ZA", "Read 0 61"},
        {"parameter list", "ZA(3)", "Push 3, Read 1 61"},
        {"optional and trailing commas", "AlertThisStage(1, 2 3,)", "Push 1, Push 2, Push 3, Read 3 13"},
        {"empty parameter list", "CommonZoneAlarm()", "Read 0 164"},
        {"expression argument", "Elapsed(A5 + 1)", "Push 5, Read 1 47, Push 1, Add, Read 1 10"},
        {"token reads in logic", "~A5 & E5", "Push 5, Read 1 47, Not, Push 5, Read 1 52, And"},
        {"signal name", "Sig(\"Evac tone\")", "Push 2"},
        {"empty signal name", "Sig(\"\")", "Push 0"},
        {"global variable", "$x", "Push 0, Read 1 1"},
        {"fixed local", "$Stage", "Push 2, Read 1 2"},
        {"fixed locals need no declaration", "$AlarmZone + $PhasingZone + $Zone",
         "Push 0, Read 1 2, Push 1, Read 1 2, Add, Push 3, Read 1 2, Add"},
    };
    for (const test::code_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Global ids are given out from 0, so a row that expects "Push 0" for its variable must
        // not inherit names from an earlier row.
        globals.Reset();
        // The expected texts leave out the SetScript, SetLine and Stop around an expression; the
        // frame has its own tests below.
        EXPECT_EQ(one_line_body(c.text, true), c.code) << c.text;
    }
}

TEST_F(ScriptParserTest, ExpressionFaultsNameTheirMessageAndLine)
{
    const test::fault_case cases[] = {
        {"empty text", "", "Expression cannot be empty", 0},
        {"only a comment", "; nothing here\n", "Expression cannot be empty", 1},
        {"two operands", "1 2", "Unexpected character type", 1},
        {"a second line", "1\n2", "Expression can only be one line", 2},
        {"a second line after blanks", "1\n\n; note\nA5", "Expression can only be one line", 4},
        {"n outside a loop", "n", "'n' can only be used inside an implicit loop", 1},
        {"n as a short parameter", "A n", "'n' can only be used inside an implicit loop", 1},
        {"ends with an operator", "1 +", "Unexpected end of line", 1},
        {"unclosed parenthesis", "(1", "Expected: )", 1},
        {"two values in a parenthesis", "(1 2)", "Expected: )", 1},
        {"two prefixes", "--5", "Unexpected characters", 1},
        {"two not prefixes", "~~1", "Unexpected characters", 1},
        {"slash is no operator", "7 / 2", "Unexpected character type", 1},
        {"no == operator", "1 == 2", "Unexpected characters", 1},
        {"no <> operator", "1 <> 2", "Unexpected characters", 1},
        {"operand is a closing parenthesis", "1 + )", "Unexpected characters", 1},
        {"operand is a quoted name", "\"Alert tone\"", "Unexpected characters", 1},
        {"argument list runs off the line", "ZA(", "Unexpected end of line", 1},
        {"argument list after a comma", "ZA(1,", "Unexpected end of line", 1},
        {"lower-case timer is a token name", "Ta", "Token not found", 1},
        {"keywords are token names here", "IF 1", "Token not found", 1},
        {"LOCAL is a token name here", "LOCAL", "Token not found", 1},
        {"unknown signal", "Sig(\"Nothing\")", "Signal not found", 1},
        {"row name on a token without one", "A(\"Alert tone\")",
         "Token doesn't accept table row name as a parameter", 1},
        {"write-only token", "CC", "Token doesn't return a value", 1},
        {"call-only token", "DelayOn(1)", "Token doesn't return a value", 1},
        {"too few parameters", "A", "Invalid number of parameters", 1},
        {"too few short parameters", "Amp1", "Invalid number of parameters", 1},
        {"too many parameters", "BA(1)", "Invalid number of parameters", 1},
        {"third short parameter", "A5.1.2", "Unexpected character type", 1},
        {"second short parameter is a variable", "Amp1.$x", "Unexpected character type", 1},
        {"a variable is no short parameter", "A$x", "Invalid number of parameters", 1},
        {"lexer: bad character", "A5 + #", "Unexpected character", 1},
        {"lexer: overflow", "32768", "Numeric overflow", 1},
        {"lexer: unclosed quote", "Sig(\"Alert", "Quoted name has no closing \"", 1},
        {"fault on the third line", "\n; note\nA5 +", "Unexpected end of line", 3},
    };
    expect_faults(cases, kExpression);
}

TEST_F(ScriptParserTest, EmptyAndCommentOnlyTextsCompileToTheirFrame)
{
    EXPECT_EQ(listing(""), "SetScript 1 0, SetLine 0, Stop");
    // The break that ends the third line does not open a fourth, so the closing SetLine says 3.
    EXPECT_EQ(listing("; alarm script\n\n   ; to be written\n"), "SetScript 1 0, SetLine 3, Stop");
}

TEST_F(ScriptParserTest, ExpressionEndsWithTheLastLineRead)
{
    // Blank and comment lines after the expression move the closing SetLine.
    EXPECT_EQ(listing("A5\n; note\n\n", kExpression), "SetScript 1 0, SetLine 1, Push 5, Read 1 47, SetLine 3, Stop");
}

TEST_F(ScriptParserTest, SetScriptCarriesTheContextAndTheIndexLow16Bits)
{
    struct Case {
        std::string_view name;
        ScriptContext context;
        std::int32_t index;
        std::string_view code;
    };
    // The index is stored as a signed 16-bit value: 70000 - 65536 leaves 4464, and 65535 has all
    // 16 bits set, which reads as -1.
    const Case cases[] = {
        {"zone script 7", ScriptContext::Zone, 7, "SetScript 5 7, SetLine 0, Stop"},
        {"alarm script", ScriptContext::Fixed, 2, "SetScript 2 2, SetLine 0, Stop"},
        {"index past 16 bits", ScriptContext::Command, 70000, "SetScript 1 4464, SetLine 0, Stop"},
        {"index 65535", ScriptContext::Command, 65535, "SetScript 1 -1, SetLine 0, Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listing("", {c.context, c.index, false}), c.code);
    }
}

TEST_F(ScriptParserTest, ErrorCarriesTheScriptAndTheFailingLinesExtent)
{
    // Line 3 starts after two CR LF breaks: offset 10 with each break as two
    // bytes, position 8 with each as one; its length keeps the comment.
    const ScriptError failure = error("C1 = 1\r\n\r\n  Foo = 2 ; x\r\nC1 = 0", {ScriptContext::Zone, 9, false});
    EXPECT_EQ(failure.Message(), "Token not found");
    EXPECT_EQ(failure.Context(), 5);
    EXPECT_EQ(failure.Index(), 9);
    EXPECT_EQ(failure.Line(), 3u);
    // "C1 = 1" is 6 characters. Two breaks of two bytes bring the offset to 6 + 2 + 2 = 10;
    // counted as one each they bring the position to 6 + 1 + 1 = 8.
    EXPECT_EQ(failure.LineOffset(), 10u);
    EXPECT_EQ(failure.LinePosition(), 8u);
    // The length counts the two leading blanks and runs to the end of the comment, but leaves out
    // the CR LF.
    EXPECT_EQ(failure.LineLength(), 13u);
    EXPECT_STREQ(failure.what(), "Script error at line 3:\nToken not found\n");
}

TEST_F(ScriptParserTest, EmptyExpressionErrorNamesLineZero)
{
    const ScriptError failure = error("", {ScriptContext::SimulatorLine, 0, true});
    EXPECT_EQ(failure.Context(), 4);
    EXPECT_STREQ(failure.what(), "Script error at line 0:\nExpression cannot be empty\n");
}

TEST_F(ScriptParserTest, ExceptionsOtherThanScriptErrorsPassUnchanged)
{
    // "An = 1" loops over the zones, so compiling it asks the binding for the zone count, and the
    // exception is raised from deep inside the compile.
    class FailingBinding final : public ConfigBinding {
    public:
        std::int16_t GetZoneCount() const override { throw std::logic_error("zone table not loaded"); }
        std::int16_t GetVifModuleCount() const override { return 0; }
    };
    const FailingBinding failing;
    // Calls compile_text directly because this test needs its own binding in place of the
    // fixture's.
    EXPECT_THROW(test::compile_text("An = 1", failing, globals), std::logic_error);
}

TEST_F(ScriptParserTest, CompilesItsTextOnlyOnce)
{
    ScriptParser parser(binding, globals, "A5", ScriptContext::Command, 0);
    parser.Compile(true);
    // The refused call must throw and also leave the result of the first compile in place, which
    // the listing after the handler checks.
    try {
        parser.Compile(true);
        ADD_FAILURE() << "second compile accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.Message(), "A script compiler compiles its text once");
    }
    EXPECT_EQ(test::listing_text(parser.Code()), "SetScript 1 0, SetLine 1, Push 5, Read 1 47, SetLine 1, Stop");
}

TEST_F(ScriptParserTest, OneLineExpressionReservesLittleCode)
{
    // Each script run window line and table cell builds a compiler: it must
    // not cost a 16384-instruction reserve.
    ScriptParser parser(binding, globals, "A5 + Amp1.2", ScriptContext::SimulatorLine, 0);
    parser.Compile(true);
    // Capacity is checked, not size, because an oversized reserve would not show in the
    // instruction count: this expression needs just ten, the frame included.
    EXPECT_LT(parser.Code().instructions().capacity(), 64u);
}

// Ids follow the order in which names appear in the text, not the order of the pushes: in "$y =
// $x" the name $y comes first and gets 0, $x gets 1, yet the value of $x is pushed before the
// index of $y. Locals are numbered separately; the four fixed ones hold 0 to 3, so the first
// declared local is 4.
TEST_F(ScriptParserTest, VariablesAreGlobalUntilDeclaredLocal)
{
    // Line 1 reads the global $x; LOCAL makes it local from line 2 on.
    EXPECT_EQ(listing("$y = $x\nLOCAL $x = 1\n$y = $x"),
              "SetScript 1 0, "
              "SetLine 1, Push 1, Read 1 1, Push 0, Assign 1 1, "
              "SetLine 2, Push 1, Push 4, Assign 1 2, "
              "SetLine 3, Push 4, Read 1 2, Push 0, Assign 1 1, "
              "SetLine 3, Stop");
    // The global keeps its id; the local was never added to the dictionary.
    EXPECT_EQ(globals.size(), 2u);
    EXPECT_EQ(globals.GetOrAdd("x", false), 1);
}

// The dictionary is deliberately not reset between the compiles. In the second text $a is local 4
// while the global $a keeps id 0, and the new global $c gets 2, the next free id. The last
// expression finds the global $a again.
TEST_F(ScriptParserTest, ScriptsCompiledTogetherShareGlobalIds)
{
    EXPECT_EQ(listing("$a = 1\n$b = 2"),
              "SetScript 1 0, SetLine 1, Push 1, Push 0, Assign 1 1, SetLine 2, Push 2, Push 1, Assign 1 1, "
              "SetLine 2, Stop");
    // Another script: $b and $a keep their ids; a LOCAL of the first script
    // would not have carried over, nor does this one's.
    EXPECT_EQ(listing("LOCAL $a = $b\n$c = $a", {ScriptContext::Zone, 3, false}),
              "SetScript 5 3, SetLine 1, Push 1, Read 1 1, Push 4, Assign 1 2, "
              "SetLine 2, Push 4, Read 1 2, Push 2, Assign 1 1, SetLine 2, Stop");
    EXPECT_EQ(listing("$a", kExpression), "SetScript 1 0, SetLine 1, Push 0, Read 1 1, SetLine 1, Stop");
}

TEST_F(ScriptParserTest, VariableNamesAreCaseSensitive)
{
    // The lower-case name is a new global and takes id 0, while the other spelling is the fixed
    // local 2.
    EXPECT_EQ(one_line_body("$stage + $Stage", true), "Push 0, Read 1 1, Push 2, Read 1 2, Add");
}

TEST_F(ScriptParserTest, DeepParenthesesAreRefusedPastTheLimit)
{
    // A depth of 2 gives "((1))", so the text is balanced and the depth is the sole reason it can
    // be refused.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "1" + std::string(static_cast<std::size_t>(depth), ')');
    };
    // The helper returns this placeholder message when nothing was thrown, so a text at exactly
    // the limit must compile.
    EXPECT_EQ(error(nested(ScriptParser::kMaxParenthesisDepth), kExpression).Message(), "(compiled without error)");
    const ScriptError failure = error(nested(ScriptParser::kMaxParenthesisDepth + 1), kExpression);
    EXPECT_EQ(failure.Message(), "Too many nested parentheses (limit is 255)");
    EXPECT_EQ(failure.Line(), 1u);
    // Argument lists nest as parentheses too.
    std::string calls;
    // Builds one call more than the limit, each the argument of the one before, with no plain
    // parenthesis in the text.
    for (int i = 0; i < ScriptParser::kMaxParenthesisDepth + 1; ++i)
        calls += "Elapsed(";
    calls += "1" + std::string(ScriptParser::kMaxParenthesisDepth + 1, ')');
    EXPECT_EQ(error(calls, kExpression).Message(), "Too many nested parentheses (limit is 255)");
}

TEST_F(ScriptParserTest, TooManyArgumentsAreRefused)
{
    std::string text = "ResetGroup(1";
    // The text starts with one argument and the loop adds 255, which makes 256, one past the
    // limit.
    for (int i = 1; i < 256; ++i)
        text += ",1";
    EXPECT_EQ(error(text + ")").Message(), "Too many parameters: 256 (limit is 255)");
    // Dropping the last two characters removes one ",1" and leaves 255 arguments, which must be
    // accepted.
    EXPECT_EQ(error(text.substr(0, text.size() - 2) + ")").Message(), "(compiled without error)");
}

// Compilers on one thread share spare buffers: one alive beside another, or
// one after a compiler that failed, still compiles only its own text.
TEST_F(ScriptParserTest, CompilersAliveTogetherOrAfterAFailureKeepTheirOwnCode)
{
    // The reference listing, made before a failed or second live compiler could have disturbed the
    // shared buffers.
    const std::string fresh = test::listing_text(test::compile_text("A5 + 1", binding, globals, kExpression));
    {
        // The inner scope destroys the failed compiler before the next is built, so whatever it
        // gives back is available for reuse.
        ScriptParser failing(binding, globals, "1 +", ScriptContext::Command, 0);
        EXPECT_THROW(failing.Compile(true), ScriptError);
    }
    ScriptParser first(binding, globals, "A5 + 1", ScriptContext::Command, 0);
    first.Compile(true);
    {
        ScriptParser second(binding, globals, "Z3.2 * 7 - 1", ScriptContext::Command, 0);
        second.Compile(true);
        EXPECT_EQ(test::listing_text(second.Code()),
                  test::listing_text(test::compile_text("Z3.2 * 7 - 1", binding, globals, kExpression)));
    }
    // Read after the second compiler has come and gone: had both used one buffer, this listing
    // would show the other text's code.
    EXPECT_EQ(test::listing_text(first.Code()), fresh);
    ScriptParser third(binding, globals, "A5 + 1", ScriptContext::Command, 0);
    third.Compile(true);
    EXPECT_EQ(test::listing_text(third.Code()), fresh);
}

// A compiler whose set-up runs out of memory hands the thread's spare buffers
// back: the next one-line compilers still reuse the same code buffer.
TEST_F(ScriptParserTest, ACompilerThatFailsToStartLeavesTheThreadItsBuffers)
{
    // Returns the address of the code buffer after its parser is destroyed. The pointer serves for
    // comparison and must not be dereferenced.
    const auto one_line_code = [this] {
        ScriptParser parser(binding, globals, "C1 = 4", ScriptContext::Command, 0);
        parser.Compile(false);
        return parser.Code().instructions().data();
    };
    const Instruction* const kept = one_line_code();
    // Establishes that the buffer is reused when nothing fails; without that, the final comparison
    // would say nothing about the failed set-up.
    ASSERT_EQ(one_line_code(), kept);

    // Room for 2056 instructions of 4 bytes: the only allocation that large.
    const std::string long_text(4096, ' ');
    bool ran_out = false;
    // Lowered after the long text is built and just before the constructor runs. The 2056
    // instructions take 8224 bytes, which is over the threshold, while the smaller allocations on
    // the way still succeed.
    failing_allocation_bytes = 8000;
    try {
        // The exception leaves the constructor, so the parser's own destructor does not run and
        // cannot be what returns the buffers.
        const ScriptParser parser(binding, globals, long_text, ScriptContext::Command, 0);
    } catch (const std::bad_alloc&) {
        ran_out = true;
    }
    // Restored before the assertion, because a failing ASSERT returns from the test and would
    // otherwise leave large allocations failing for the tests after it.
    failing_allocation_bytes = std::numeric_limits<std::size_t>::max();
    ASSERT_TRUE(ran_out);
    EXPECT_EQ(one_line_code(), kept);
}

// A compile that runs inside another on the same thread (a binding that
// compiles while it is asked) leaves the outer compile's line, loop set-up
// and open IF chain as they were.
TEST_F(ScriptParserTest, ACompileWithinACompileLeavesTheOuterOneItsBuffers)
{
    // Compiles another script whenever it is asked for the zone count. The overrides are const,
    // hence the mutable members in which they record what happened.
    class compiling_binding final : public ConfigBinding {
    public:
        std::int16_t GetZoneCount() const override
        {
            // A dictionary of its own keeps the inner script's $i out of the outer globals and
            // makes its ids the same on each call.
            NamedVariableIdDictionary inner_globals;
            ++compiles;
            // The inner text loops over zones too, so it is compiled against plain; passing this
            // binding instead would recurse without end.
            inner = test::listing_text(test::compile_text(
                "IF A1 = 2\nFOR $i 1 TO 3\nAn = A n-1 + $i\nNEXT\nELSE\nC1 = 0\nENDIF", plain, inner_globals));
            // This count and the module count below must agree with plain's wherever the generated
            // code depends on them, since the outer listing is compared with one compiled against
            // plain.
            return 12;
        }
        std::int16_t GetVifModuleCount() const override { return 1; }

        test::script_binding plain;
        mutable int compiles = 0;
        mutable std::string inner;
    };
    // The zone loops sit inside an IF branch and inside an IF nested in the ELSE, so the inner
    // compile starts while one or two IFs are open. The inner text has its own IF, ELSE and FOR,
    // which would disturb that state if it were shared.
    const std::string_view text = "IF A1 = 1\nAn = A n+1\nELSE\nIF A2\nE n = A n+1 | E n-1\nENDIF\nENDIF\nC1 = 4";
    compiling_binding nesting;
    NamedVariableIdDictionary nesting_globals;
    const std::string nested = test::listing_text(test::compile_text(text, nesting, nesting_globals));
    // Without a nested compile the comparison below would pass and prove nothing.
    EXPECT_GT(nesting.compiles, 0);
    NamedVariableIdDictionary plain_globals;
    EXPECT_EQ(nested, test::listing_text(test::compile_text(text, nesting.plain, plain_globals)));
    NamedVariableIdDictionary inner_globals;
    // The inner compile must be unaffected as well: its last listing has to equal that of the same
    // text compiled with no other compile in progress.
    EXPECT_EQ(nesting.inner,
              test::listing_text(test::compile_text(
                  "IF A1 = 2\nFOR $i 1 TO 3\nAn = A n-1 + $i\nNEXT\nELSE\nC1 = 0\nENDIF", nesting.plain,
                  inner_globals)));
}

}  // namespace
}  // namespace zk46::script
