/*
 * Compiles short script texts through the shared fixture and compares the outcome as text: the
 * instruction listing where a text compiles, the message and line number where it is refused.
 * Tables cover single statements, blocks and faults; the later tests pin what depends on the
 * script's context or on the binding, then the limits on nesting, branch length, line numbers and
 * ranges. Global ids come from the fixture's dictionary, which outlives one compile, so the loops
 * over listings reset it before a case. The expected texts hold instruction names, token numbers
 * and relative jumps, so a change to these in the compiler shows up here.
 */
#include "script/script_parser.h"

#include "script/instruction.h"
#include "script/script_error.h"
#include "script/variable_dictionary.h"
#include "support/script_binding.h"
#include "support/script_compile.h"
#include "support/script_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zk46::script {
namespace {

using ScriptStatementsTest = test::script_compile_test;

// Only the statement's own instructions are compared: one_line_body leaves out the SetScript,
// SetLine and Stop that frame the whole listings in the next test.
TEST_F(ScriptStatementsTest, OneLineStatementsCompileToTheirCode)
{
    // The value is pushed first, then the target's parameters from left to right. Read, Assign and
    // Call carry the number of parameters and the token's number: MG1.2 = 3 gives Push 3, Push 1,
    // Push 2, Assign 2 80. A timer's letter is its first parameter, counted from A = 1, so TB
    // pushes 2 and TZ 26. An implicit loop pushes a low and a high bound for each range, then the
    // number of ranges: E1-3,7 gives 1, 3, 7, 7 and 2. LoopStep and Wait count from their own
    // index: in An = 1 the LoopStep at 8 leads to 5, just after PopN.
    const test::code_case cases[] = {
        // Variables: the value, then the variable's id, then the assignment.
        {"global variable", "$x = 1", "Push 1, Push 0, Assign 1 1"},
        {"LOCAL declaration", "LOCAL $x = 1", "Push 1, Push 4, Assign 1 2"},
        {"fixed local", "$Stage = 1", "Push 1, Push 2, Assign 1 2"},
        {"increment", "$x = $x + 1", "Push 0, Read 1 1, Push 1, Add, Push 0, Assign 1 1"},
        // Panel tokens with constant parameters; n stands for the one parameter.
        {"assign", "A5 = 1", "Push 1, Push 5, Assign 1 47"},
        {"or-assign", "A5 |= 1", "Push 1, Push 5, OrAssign 1 47"},
        {"and-assign", "A5 &= 1", "Push 1, Push 5, AndAssign 1 47"},
        {"add-assign", "A5 += 1", "Push 1, Push 5, AddAssign 1 47"},
        {"sub-assign", "A5 -= 1", "Push 1, Push 5, SubAssign 1 47"},
        {"mul-assign", "A5 *= 2", "Push 2, Push 5, MulAssign 1 47"},
        {"n is the constant parameter", "A5 = n", "Push 5, Push 5, Assign 1 47"},
        {"n with an offset", "A5 = A n+1", "Push 5, Push 1, Add, Read 1 47, Push 5, Assign 1 47"},
        {"two constant parameters", "MG1.2 = 3", "Push 3, Push 1, Push 2, Assign 2 80"},
        {"blank before the parameter", "Var 3 = 4", "Push 4, Push 3, Assign 1 8"},
        {"parameter list", "Var(3) = 4", "Push 4, Push 3, Assign 1 8"},
        {"expression parameter", "Var(A5 + 1) = 4", "Push 4, Push 5, Read 1 47, Push 1, Add, Assign 1 8"},
        {"no parameters", "CC = 1", "Push 1, Assign 0 22"},
        {"second signature without parameters", "WA = 1", "Push 1, Assign 0 92"},
        // General-purpose timers: the letter, then a literal or a parenthesised value.
        {"timer with a literal", "TA5 = 10", "Push 10, Push 1, Push 5, Assign 2 3"},
        {"timer with an expression", "TB(A5 + 1) = 10", "Push 10, Push 2, Push 5, Read 1 47, Push 1, Add, Assign 2 3"},
        {"timer read in its own parameter", "TZ(TA) = TA", "Push 1, Read 1 3, Push 26, Push 1, Read 1 3, Assign 2 3"},
        // VIF commands: module, number.
        {"VIF dial", "VC0P23 = 1", "Push 1, Push 0, Push 23, Assign 2 102"},
        {"VIF page line", "VC0PA1 = 1", "Push 1, Push 0, Push 1, Assign 2 100"},
        {"VIF wait line", "VC0WA2 = 0", "Push 0, Push 0, Push 2, Assign 2 101"},
        {"VIF wait dial", "VC0W99 = 1", "Push 1, Push 0, Push 99, Assign 2 103"},
        {"VIF page clear", "VC0PC1 = 1", "Push 1, Push 0, Push 1, Assign 2 104"},
        {"VIF wait clear", "VC0WC2 = 1", "Push 1, Push 0, Push 2, Assign 2 105"},
        // Calls.
        {"call with a constant", "DelayOn 5", "Push 5, Call 1 175"},
        {"call without parameters", "LoadPhasingData", "Call 0 12"},
        {"call with a list", "ZonesTogether(1, 2)", "Push 1, Push 2, Call 2 11"},
        {"call with a signal name", "MapSignalZone(Sig(\"Alert tone\"), 4, 3)", "Push 1, Push 4, Push 3, Call 3 110"},
        // Implicit loops: set-up (ranges, K, Pick 2, PopN), then the body and LoopStep.
        {"all zones", "An = 1", "Push 1, Push 12, Push 1, Pick 2, PopN, Push 1, PushN, Assign 1 47, LoopStep 0 -3"},
        {"range list", "E1-3,7 = 0",
         "Push 1, Push 3, Push 7, Push 7, Push 2, Pick 2, PopN, Push 0, PushN, Assign 1 52, LoopStep 0 -3"},
        {"list starting with a lone literal", "A5,9 = 1",
         "Push 5, Push 5, Push 9, Push 9, Push 2, Pick 2, PopN, Push 1, PushN, Assign 1 47, LoopStep 0 -3"},
        {"n in the value too", "A 5-7, 9 = n",
         "Push 5, Push 7, Push 9, Push 9, Push 2, Pick 2, PopN, PushN, PushN, Assign 1 47, LoopStep 0 -3"},
        {"n before the ranges", "M n 2-4 = 1",
         "Push 2, Push 4, Push 1, Pick 2, PopN, Push 1, PushN, Assign 1 57, LoopStep 0 -3"},
        {"zone offsets checked in an all-zones loop", "An = A n-1",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, Push 1, Sub, RangeCheck 1 12, Read 1 47, PushN, Assign 1 47, "
         "LoopStep 0 -7"},
        {"both A and E are checked", "E n = A n+1 | E n-1",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, Push 1, Add, RangeCheck 1 12, Read 1 47, PushN, Push 1, Sub, "
         "RangeCheck 1 12, Read 1 52, Or, PushN, Assign 1 52, LoopStep 0 -13"},
        {"no check in a range list", "E n 1-3 = A n+1",
         "Push 1, Push 3, Push 1, Pick 2, PopN, PushN, Push 1, Add, Read 1 47, PushN, Assign 1 52, LoopStep 0 -6"},
        {"no check without an offset", "An = A n",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, Read 1 47, PushN, Assign 1 47, LoopStep 0 -4"},
        {"no check for other tokens", "Cn = Z n+1",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, Push 1, Add, Read 1 60, PushN, Assign 1 50, LoopStep 0 -6"},
        {"compound assignment in a loop", "An += n",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, PushN, AddAssign 1 47, LoopStep 0 -3"},
        {"call in a loop", "StartPhasingOnZone n 1-3",
         "Push 1, Push 3, Push 1, Pick 2, PopN, PushN, Call 1 16, LoopStep 0 -2"},
        {"call over all zones", "StartPhasingOnZone n",
         "Push 1, Push 12, Push 1, Pick 2, PopN, PushN, Call 1 16, LoopStep 0 -2"},
        {"literal then n repeats over ranges", "K12n3 = 1",
         "Push 3, Push 3, Push 1, Pick 2, PopN, Push 1, Push 12, Assign 1 93, LoopStep 0 -3"},
        {"literal then n repeats over all zones", "A5n = 1",
         "Push 1, Push 12, Push 1, Pick 2, PopN, Push 1, Push 5, Assign 1 47, LoopStep 0 -3"},
        // WAIT jumps back to its condition; ENDSCRIPT stops.
        {"wait", "WAIT A5", "Push 5, Read 1 47, Wait -2"},
        {"wait on an expression", "WAIT TA > 10 | BA", "Push 1, Read 1 3, Push 10, Gt, Read 0 21, Or, Wait -6"},
        {"endscript", "ENDSCRIPT", "Stop"},
    };
    for (const test::code_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected Push 0 for $x relies on an empty dictionary, where the first global a text
        // names gets id 0. Names left over from an earlier case would shift the ids.
        globals.Reset();
        EXPECT_EQ(one_line_body(c.text), c.code) << c.text;
    }
}

// Whole listings, so the frame counts too: SetScript first, a SetLine before each line's code,
// then one more SetLine and Stop. Jump distances count from the jump itself. In the nested IF the
// outer JumpIfFalse at 3 lands at 12, just past the outer ELSE's Jump, while the inner one at 6
// lands at 9. FOR pushes its ranges as an implicit loop does, but doubles a lone value with Dup,
// as it may be an expression. Its LoopStep needs the variable's id, pushed just before it.
TEST_F(ScriptStatementsTest, BlocksCompileToTheirJumpsAndLoops)
{
    // Indexes in the comments count from SetScript at 0.
    const test::code_case cases[] = {
        // JumpIfFalse at 4 lands at 10, after the ENDIF line's SetLine.
        {"IF", "IF A5\nC1 = 1\nENDIF",
         "SetScript 1 0, SetLine 1, Push 5, Read 1 47, JumpIfFalse 6, "
         "SetLine 2, Push 1, Push 1, Assign 1 50, SetLine 3, SetLine 3, Stop"},
        // JumpIfFalse at 4 lands at 11, after the ELSE line's Jump; the Jump at 10 lands at 16.
        {"IF ELSE", "IF A5\nC1 = 1\nELSE\nC1 = 0\nENDIF",
         "SetScript 1 0, SetLine 1, Push 5, Read 1 47, JumpIfFalse 7, "
         "SetLine 2, Push 1, Push 1, Assign 1 50, SetLine 3, Jump 6, "
         "SetLine 4, Push 0, Push 1, Assign 1 50, SetLine 5, SetLine 5, Stop"},
        // Both ELSE jumps (at 10 and 19) land at 25, after the one ENDIF's SetLine.
        {"ELSE IF chain", "IF $a\nC1 = 1\nELSE IF $b\nC1 = 2\nELSE\nC1 = 3\nENDIF",
         "SetScript 1 0, SetLine 1, Push 0, Read 1 1, JumpIfFalse 7, "
         "SetLine 2, Push 1, Push 1, Assign 1 50, SetLine 3, Jump 15, Push 1, Read 1 1, JumpIfFalse 7, "
         "SetLine 4, Push 2, Push 1, Assign 1 50, SetLine 5, Jump 6, "
         "SetLine 6, Push 3, Push 1, Assign 1 50, SetLine 7, SetLine 7, Stop"},
        {"ELSE IF without ELSE", "IF 1\nELSE IF 2\nENDIF",
         "SetScript 1 0, SetLine 1, Push 1, JumpIfFalse 3, SetLine 2, Jump 4, Push 2, JumpIfFalse 2, "
         "SetLine 3, SetLine 3, Stop"},
        // The inner chain's jumps close at the inner ENDIF (line 4), the outer ones at line 6.
        {"nested IF", "IF 1\nIF 2\nELSE\nENDIF\nELSE\nENDIF",
         "SetScript 1 0, SetLine 1, Push 1, JumpIfFalse 9, SetLine 2, Push 2, JumpIfFalse 3, SetLine 3, Jump 2, "
         "SetLine 4, SetLine 5, Jump 2, SetLine 6, SetLine 6, Stop"},
        {"WAIT inside IF", "IF 1\nWAIT BA\nENDIF",
         "SetScript 1 0, SetLine 1, Push 1, JumpIfFalse 5, SetLine 2, Read 0 21, Wait -1, SetLine 3, SetLine 3, Stop"},
        // The body starts at 8 (line 2's SetLine); the LoopStep at 15 leads back there.
        {"FOR TO", "FOR $i 1 TO 3\nC($i) = 1\nNEXT",
         "SetScript 1 0, SetLine 1, Push 1, Push 3, Push 1, Pick 2, Push 4, Assign 1 2, "
         "SetLine 2, Push 1, Push 4, Read 1 2, Assign 1 50, SetLine 3, Push 4, LoopStep 1 -7, SetLine 3, Stop"},
        {"FOR one value", "FOR $i 5\nNEXT",
         "SetScript 1 0, SetLine 1, Push 5, Dup, Push 1, Pick 2, Push 4, Assign 1 2, "
         "SetLine 2, Push 4, LoopStep 1 -2, SetLine 2, Stop"},
        {"FOR range list", "FOR $i 1 TO 3, 7, A5 TO 9\nNEXT",
         "SetScript 1 0, SetLine 1, Push 1, Push 3, Push 7, Dup, Push 5, Read 1 47, Push 9, "
         "Push 3, Pick 2, Push 4, Assign 1 2, SetLine 2, Push 4, LoopStep 1 -2, SetLine 2, Stop"},
        // $i is global before the FOR and local from the FOR line on.
        {"FOR makes its variable local", "$i = 1\nFOR $i 1\nNEXT\n$i = 2",
         "SetScript 1 0, SetLine 1, Push 1, Push 0, Assign 1 1, "
         "SetLine 2, Push 1, Dup, Push 1, Pick 2, Push 4, Assign 1 2, SetLine 3, Push 4, LoopStep 1 -2, "
         "SetLine 4, Push 2, Push 4, Assign 1 2, SetLine 4, Stop"},
        // The implicit loop's LoopStep at 18 leads to 14, the FOR's at 21 to 8.
        {"implicit loop inside FOR", "FOR $i 1 TO 2\nAn = $i\nNEXT",
         "SetScript 1 0, SetLine 1, Push 1, Push 2, Push 1, Pick 2, Push 4, Assign 1 2, "
         "SetLine 2, Push 1, Push 12, Push 1, Pick 2, PopN, Push 4, Read 1 2, PushN, Assign 1 47, LoopStep 0 -4, "
         "SetLine 3, Push 4, LoopStep 1 -13, SetLine 3, Stop"},
        {"nested FOR", "FOR $i 1 TO 2\nFOR $j 3\nNEXT\nNEXT",
         "SetScript 1 0, SetLine 1, Push 1, Push 2, Push 1, Pick 2, Push 4, Assign 1 2, "
         "SetLine 2, Push 3, Dup, Push 1, Pick 2, Push 5, Assign 1 2, SetLine 3, Push 5, LoopStep 1 -2, "
         "SetLine 4, Push 4, LoopStep 1 -12, SetLine 4, Stop"},
        {"ENDSCRIPT and later lines", "ENDSCRIPT\nC1 = 1",
         "SetScript 1 0, SetLine 1, Stop, SetLine 2, Push 1, Push 1, Assign 1 50, SetLine 2, Stop"},
        {"blank and comment lines count", "\n; c\nC1 = 1 ; set\n\n",
         "SetScript 1 0, SetLine 3, Push 1, Push 1, Assign 1 50, SetLine 4, Stop"},
        {"CR LF and lone CR breaks", "C1 = 1\r\n\rC1 = 2\r",
         "SetScript 1 0, SetLine 1, Push 1, Push 1, Assign 1 50, SetLine 3, Push 2, Push 1, Assign 1 50, "
         "SetLine 3, Stop"},
    };
    for (const test::code_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, $b in the ELSE IF chain or the still global $i before its FOR would not
        // get the small ids written in the table.
        globals.Reset();
        EXPECT_EQ(listing(c.text), c.code);
    }
}

TEST_F(ScriptStatementsTest, StatementFaultsNameTheirMessageAndLine)
{
    // ENDIF, ELSE and NEXT count only where the innermost open block can take them. Elsewhere they
    // are reported like an unknown name, hence "Token not found" for a NEXT while an IF inside the
    // FOR is still open. A compound assignment has to read its target as well, so DelayOn 5 = 1
    // fails on the assignment but StartPhasingOnZone 1 += 1 on the missing return value. A bare TA
    // can be read in an expression, but as a target it needs a number or a parenthesis.
    const test::fault_case cases[] = {
        // Blocks.
        {"IF never closed", "IF 1", "Unexpected end of file - ENDIF never seen", 1},
        {"IF never closed after a body", "IF 1\nC1 = 1\n", "Unexpected end of file - ENDIF never seen", 2},
        {"ELSE never closed", "IF 1\nELSE\n; trailing\n", "Unexpected end of file - ENDIF never seen", 3},
        {"ELSE IF never closed", "IF 1\nELSE IF 2\n", "Unexpected end of file - ENDIF never seen", 2},
        {"FOR never closed", "FOR $i 1 TO 3", "Unexpected end of file - NEXT never seen", 1},
        {"NEXT inside an open IF", "FOR $i 1\nIF 1\nNEXT", "Token not found", 3},
        {"second ENDIF", "IF 1\nENDIF\nENDIF", "Token not found", 3},
        {"ELSE IF chain takes one ENDIF", "IF 1\nELSE IF 2\nENDIF\nENDIF", "Token not found", 4},
        {"second ELSE", "IF 1\nELSE\nELSE\nENDIF", "Token not found", 3},
        {"stray ELSE", "ELSE", "Token not found", 1},
        {"stray ENDIF", "ENDIF", "Token not found", 1},
        {"stray NEXT", "NEXT", "Token not found", 1},
        {"lower-case keyword", "if 1", "Token not found", 1},
        {"text after the condition", "IF 1 2", "Unexpected character type", 1},
        {"text after ENDIF", "IF 1\nENDIF 2", "Unexpected character type", 2},
        {"text after ELSE", "IF 1\nELSE 2\nENDIF", "Unexpected character type", 2},
        {"text after NEXT", "FOR $i 1\nNEXT $i", "Unexpected character type", 2},
        {"FOR without a variable", "FOR i 1", "Unexpected character type", 1},
        {"FOR with =", "FOR $i = 1 TO 3", "Unexpected characters", 1},
        {"FOR ranges without a comma", "FOR $i 1 TO 3 4", "Unexpected character type", 1},
        {"FOR list ends with a comma", "FOR $i 1,\nNEXT", "Unexpected end of line", 1},
        {"FOR without a range", "FOR $i", "Unexpected end of line", 1},
        {"n in a condition", "IF n\nENDIF", "'n' can only be used inside an implicit loop", 1},
        // WAIT and ENDSCRIPT.
        {"WAIT without a condition", "WAIT", "Unexpected end of line", 1},
        {"ENDSCRIPT with a value", "ENDSCRIPT 1", "Unexpected character type", 1},
        // Targets and operators.
        {"name and a stray literal", "A5 1", "Unexpected character type", 1},
        {"no operator", "A5 / 2", "Unexpected character type", 1},
        {"== is no operator", "A5 == 1", "Unexpected characters", 1},
        {"two values", "A5 = 1 2", "Unexpected character type", 1},
        {"value missing", "C1 = 1\nC1 =\nC1 = 1", "Unexpected end of line", 2},
        {"unclosed value", "A5 = (1", "Expected: )", 1},
        {"target is a symbol", "= 1", "Unexpected character type", 1},
        {"target is a literal", "5 = 1", "Unexpected character type", 1},
        {"target is a quoted name", "\"Alert tone\" = 1", "Unexpected character type", 1},
        {"unknown token", "Foo = 1", "Token not found", 1},
        {"LOCAL without a variable", "LOCAL = 1", "Token not found", 1},
        {"read-only token", "BA = 1", "Token can't be assigned to", 1},
        {"read-only token, compound", "BA += 1", "Token can't be assigned to", 1},
        {"read-only token, wrong operator", "BA / 2", "Token can't be assigned to", 1},
        {"call-only token assigned", "DelayOn 5 = 1", "Token can't be assigned to", 1},
        {"call-only token, compound", "StartPhasingOnZone 1 += 1", "Token doesn't return a value", 1},
        {"token that cannot be called", "A5", "Token can't be called", 1},
        {"variable alone", "$x", "Token can't be called", 1},
        {"LOCAL alone", "LOCAL $x", "Token can't be called", 1},
        {"call without its parameter", "DelayOn", "Invalid number of parameters", 1},
        {"second signature takes no assignment", "ZA = 1", "Invalid number of parameters", 1},
        {"timer compound", "TZ3 += 1", "Invalid number of parameters", 1},
        {"timer alone", "TA5", "Token can't be called", 1},
        {"timer without a value", "TA = 10", "Expected: (", 1},
        {"timer value unclosed", "TA(1 = 10", "Expected: )", 1},
        {"second constant parameter", "MG1.x = 1", "Unexpected character type", 1},
        // n in statements.
        {"n outside a loop", "$x = n", "'n' can only be used inside an implicit loop", 1},
        {"n outside a loop, target list", "Var(n) = 1", "'n' can only be used inside an implicit loop", 1},
        {"loop ends with its line", "An = 1\n$x = n", "'n' can only be used inside an implicit loop", 2},
        {"constant n ends with its line", "A5 = 1\n$x = n", "'n' can only be used inside an implicit loop", 2},
        {"offset without a literal", "An = A n+", "Unexpected character type", 1},
        {"range bound missing", "An 1- = 1", "Unexpected character type", 1},
        {"range bound is n", "A 1-n = 1", "Unexpected character type", 1},
        {"stray name after n", "An x = 1", "Unexpected character type", 1},
        // VIF commands.
        {"VIF module out of range", "VC1P23 = 1", "VIF module not configured or out of range", 1},
        {"VIF dial too high", "VC0P100 = 1", "Only dial numbers 1-99 supported", 1},
        {"VIF dial zero", "VC0W0 = 1", "Only dial numbers 1-99 supported", 1},
        {"VIF line 3", "VC0PA3 = 1", "VIF only has two lines", 1},
        {"VIF line 0", "VC0WC0 = 1", "VIF only has two lines", 1},
        {"VIF unknown command", "VC0X1 = 1", "Unsupported VIF command", 1},
        {"VIF number missing", "VC0X = 1", "Unexpected character type", 1},
        {"VIF command not a name", "VC0 1 = 1", "Unexpected character type", 1},
        {"VIF module missing", "VC = 1", "Unexpected character type", 1},
        {"VIF called", "VC0P23", "Token can't be called", 1},
        {"VIF compound", "VC0P23 += 1", "Token doesn't return a value", 1},
        // The lexer's faults name their line too.
        {"bad character", "C1 = 1\nC1 = 1 #", "Unexpected character", 2},
        {"literal too large", "C1 = 40000", "Numeric overflow", 1},
    };
    expect_faults(cases);
}

// Whether WAIT is allowed depends on the context the caller passes, not on the text: the same two
// lines compile in three contexts and are refused in the other two.
TEST_F(ScriptStatementsTest, WaitIsRefusedInFixedScriptsAndScriptRunWindowLines)
{
    struct Case {
        std::string_view name;
        ScriptContext context;
        std::string_view message;
    };
    // A text that compiles gives the message "(compiled without error)", so accepted and refused
    // contexts share one comparison.
    const Case cases[] = {
        {"command script", ScriptContext::Command, "(compiled without error)"},
        {"phasing script", ScriptContext::Phasing, "(compiled without error)"},
        {"zone script", ScriptContext::Zone, "(compiled without error)"},
        {"init, main or alarm script", ScriptContext::Fixed, "WAIT is not permitted in this script context"},
        {"script run window line", ScriptContext::SimulatorLine, "WAIT is not permitted in this script context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error("C1 = 1\nWAIT A5", {c.context, 0, false}).Message(), c.message);
    }
    // The context also reaches the code: SetScript's first operand is 3 for a phasing script,
    // against 1 in the block listings. The Wait at 4 goes back two instructions to its condition
    // at 2.
    EXPECT_EQ(listing("WAIT A5", {ScriptContext::Phasing, 0, false}),
              "SetScript 3 0, SetLine 1, Push 5, Read 1 47, Wait -2, SetLine 1, Stop");
    EXPECT_EQ(error("C1 = 1\nWAIT A5", {ScriptContext::Fixed, 1, false}).Line(), 2u);
}

// Modules are numbered from 0, so with three of them VC2 is the last one accepted and VC3 the
// first one refused.
TEST_F(ScriptStatementsTest, VifModulesComeFromTheBinding)
{
    // The binding takes the number of zones, then the number of VIF modules.
    const test::script_binding three(12, 3);
    EXPECT_EQ(test::listing_text(test::compile_text("VC2P5 = 1", three, globals)),
              "SetScript 1 0, SetLine 1, Push 1, Push 2, Push 5, Assign 2 102, SetLine 1, Stop");
    EXPECT_EQ(test::compile_error("VC3P5 = 1", three, globals).Message(), "VIF module not configured or out of range");
    // With no modules even the lowest number, VC0, is out of range.
    const test::script_binding none(12, 0);
    EXPECT_EQ(test::compile_error("VC0P5 = 1", none, globals).Message(), "VIF module not configured or out of range");
    // A negative count has to act like none. Compared as an unsigned number, -1 would become the
    // largest value and let module 0 through.
    const test::script_binding negative(12, -1);
    EXPECT_EQ(test::compile_error("VC0P5 = 1", negative, globals).Message(),
              "VIF module not configured or out of range");
}

// The zone count is fixed into the code at compile time, both as the high bound of an all-zones
// loop and as the upper limit of RangeCheck. A script has to be compiled again if the count
// changes.
TEST_F(ScriptStatementsTest, ZoneLoopsTakeTheBindingsZoneCount)
{
    const test::script_binding six(6);
    // On the last pass n is 6 and the offset gives 7, just outside RangeCheck 1 6.
    EXPECT_EQ(test::listing_text(test::compile_text("An = A n+1", six, globals)),
              "SetScript 1 0, SetLine 1, Push 1, Push 6, Push 1, Pick 2, PopN, "
              "PushN, Push 1, Add, RangeCheck 1 6, Read 1 47, PushN, Assign 1 47, LoopStep 0 -7, SetLine 1, Stop");
}

// 2000 links are far past the block depth limit of 255, so the chain compiles only while an ELSE
// IF belongs to the same block as its IF. The chain can't grow freely, though: a link takes about
// eleven instructions, so the first Jump spans some 22000, and at about 3000 links it would pass
// the branch limit of 32767.
TEST_F(ScriptStatementsTest, LongElseIfChainsCompileWithoutNesting)
{
    // A chain of cases is one block however long it is: every ELSE's jump
    // lands after the one ENDIF's SetLine.
    constexpr int kLinks = 2000;
    std::string text = "IF $x = 0\nC1 = 0\n";
    // Starts at 1, as the IF above is link 0. That makes 1999 ELSE IF lines, and each brings one
    // Jump that ends the branch before it.
    for (int i = 1; i < kLinks; ++i)
        text += "ELSE IF $x = " + std::to_string(i) + "\nC1 = " + std::to_string(i) + "\n";
    text += "ENDIF\n";
    // The instructions are walked directly here, as the rule is about where the jumps land and not
    // about one fixed listing.
    const CodeBuffer code = test::compile_text(text, binding, globals);
    const auto& instructions = code.instructions();
    // Stops the test before the index arithmetic: with fewer than two instructions size() - 2
    // would wrap round to a huge index, and end - 1 needs a third.
    ASSERT_GE(instructions.size(), 3u);
    const std::size_t end = instructions.size() - 2;  // the closing SetLine, then Stop
    int jumps = 0;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        // The opcode is stored as a byte, hence the cast. JumpIfFalse is another opcode and is
        // passed over; it leads to the next link, not to the end.
        if (instructions[i].op != static_cast<std::uint8_t>(Opcode::Jump))
            continue;
        ++jumps;
        // The b operand is the distance from the jump itself, so index plus b is the landing
        // place. Equality with end means just after the ENDIF's SetLine.
        EXPECT_EQ(i + static_cast<std::size_t>(instructions[i].b), end) << "jump at " << i;
    }
    // Without this count, code that held no Jump at all would pass the loop above.
    EXPECT_EQ(jumps, kLinks - 1);
    // Two lines for each link and one for ENDIF: 2 * 2000 + 1 = 4001.
    EXPECT_EQ(test::list_instruction(instructions[end - 1]), "SetLine " + std::to_string(2 * kLinks + 1));
}

// The limit is inclusive: 255 open blocks compile, and the 256th is refused on the line that opens
// it.
TEST_F(ScriptStatementsTest, DeepBlocksAreRefusedPastTheLimit)
{
    // Writes all opening lines first and then as many closing ones. Line k therefore opens block
    // k, and the line in the error equals the depth reached.
    const auto nested = [](int depth, std::string_view open, std::string_view close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += std::string(open) + "\n";
        for (int i = 0; i < depth; ++i)
            text += std::string(close) + "\n";
        return text;
    };
    constexpr int kLimit = ScriptParser::kMaxBlockDepth;
    EXPECT_EQ(error(nested(kLimit, "IF 1", "ENDIF")).Message(), "(compiled without error)");
    // The loops all use $i, which the compiler accepts; only the depth matters here.
    EXPECT_EQ(error(nested(kLimit, "FOR $i 1", "NEXT")).Message(), "(compiled without error)");

    // The closing lines match the opening ones, so one block too many is the text's only fault.
    const ScriptError ifs = error(nested(kLimit + 1, "IF 1", "ENDIF"));
    EXPECT_EQ(ifs.Message(), "Too many nested blocks (limit is 255)");
    EXPECT_EQ(ifs.Line(), static_cast<std::uint32_t>(kLimit + 1));
    // IF and FOR count together.
    const ScriptError mixed = error("FOR $i 1\n" + nested(kLimit, "IF 1", "ENDIF") + "NEXT\n");
    EXPECT_EQ(mixed.Message(), "Too many nested blocks (limit is 255)");
    EXPECT_EQ(mixed.Line(), static_cast<std::uint32_t>(kLimit + 1));
}

// A branch distance has to fit a signed 16-bit number, so a block that is too long is refused at
// compile time instead of jumping to a wrong place.
TEST_F(ScriptStatementsTest, BranchesPastSixteenBitsAreRefused)
{
    // 8200 lines of four instructions each: the JumpIfFalse would skip 32802.
    std::string text = "IF 1\n";
    // C1 = 1 compiles to SetLine, Push, Push and Assign. The 8200 lines make 32800 instructions;
    // one more for the step off the JumpIfFalse itself and one for the ENDIF's SetLine give 32802.
    // With 8191 lines the distance would be 32766 and still fit.
    for (int i = 0; i < 8200; ++i)
        text += "C1 = 1\n";
    text += "ENDIF\n";
    const ScriptError failure = error(text);
    EXPECT_EQ(failure.Message(), "Jump of 32802 instructions is too long (limit is 32767 forward, 32768 back): split the block");
    EXPECT_EQ(failure.Line(), 8202u);
}

// Blank lines give no code but still count, so the text reaches the line limit without coming near
// a limit on code size.
TEST_F(ScriptStatementsTest, LinesPastTheLastLineNumberAreRefused)
{
    const std::string text = std::string(32767, '\n') + "C1 = 1";
    const ScriptError failure = error(text);
    EXPECT_EQ(failure.Message(), "Line 32768 is past the last line a script may have (32767)");
    // The line in the error is not held to the script's limit; it is the true number.
    EXPECT_EQ(failure.Line(), 32768u);
}

// FOR and the implicit loop have the same limit, and both are tried at it and one past it.
TEST_F(ScriptStatementsTest, TooManyRangesInOneLoopAreRefused)
{
    // One value, then a comma and a value for each further range: ranges(3) is 1,1,1. Equal ranges
    // must not be merged, or the count would never reach the limit.
    const auto ranges = [](int count) {
        std::string list = "1";
        for (int i = 1; i < count; ++i)
            list += ",1";
        return list;
    };
    constexpr int kLimit = ScriptParser::kMaxRanges;
    // The set-up takes two instructions for each range, about 65534 in all and more than a branch
    // can span. It still compiles, since LoopStep leads back to the body, after the set-up.
    EXPECT_EQ(error("FOR $i " + ranges(kLimit) + "\nNEXT").Message(), "(compiled without error)");
    EXPECT_EQ(error("FOR $i " + ranges(kLimit + 1) + "\nNEXT").Message(),
              "Too many ranges in one loop (limit is 32767)");
    // The same lists as an implicit loop, where each literal is pushed twice instead of being
    // doubled by Dup.
    EXPECT_EQ(error("C " + ranges(kLimit) + " = 1").Message(), "(compiled without error)");
    EXPECT_EQ(error("C " + ranges(kLimit + 1) + " = 1").Message(), "Too many ranges in one loop (limit is 32767)");
}

}  // namespace
}  // namespace zk46::script
