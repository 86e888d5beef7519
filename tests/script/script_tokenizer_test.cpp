/*
 * Splits script texts line by line and checks the tokens, the location kept for each line and the
 * errors. A call to Tokenize or TokenizeInto gives the next line that has tokens and passes over
 * blank and comment lines, so an empty list means the end of the text. The line number, offset,
 * position and length then describe the last line read, or the line that failed. Tokens are views
 * into the script text, and the last tests check their accessors.
 */
#include "script/script_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_error.h"
#include "support/script_error_message.h"

namespace zk46::script {
namespace {

using Lines = std::vector<std::string>;

// S symbol, I identifier, D $ identifier, Q quoted name, L literal (text=value).
std::string Render(const Token& token)
{
    switch (token.type) {
    case TokenType::Symbol:
        return "S:" + std::string(token.text);
    case TokenType::Identifier:
        return "I:" + std::string(token.text);
    case TokenType::DollarIdentifier:
        return "D:" + std::string(token.text);
    case TokenType::QuotedIdentifier:
        return "Q:" + std::string(token.text);
    case TokenType::Literal:
        return "L:" + std::string(token.text) + "=" + std::to_string(token.value);
    case TokenType::EndOfLine:
        // The end token's text is a line feed whether the line ended in CR LF, a lone CR or the
        // end of the text. Other text is spelled out, so the comparison fails visibly.
        return token.text == "\n" ? "EOL" : "EOL with text '" + std::string(token.text) + "'";
    }
    // Reached for a type without a case above. No expected line holds a question mark, so it fails
    // the test.
    return "?";
}

// Every line with tokens as "number: tokens".
Lines Tokenize(std::string_view text)
{
    ScriptTokenizer tokenizer(text);
    Lines lines;
    for (std::vector<Token> tokens = tokenizer.Tokenize(); !tokens.empty(); tokens = tokenizer.Tokenize()) {
        // Read before the next call, which moves the number on to a later line.
        std::string line = std::to_string(tokenizer.LineNumber()) + ":";
        for (const Token& token : tokens)
            line += " " + Render(token);
        lines.push_back(line);
    }
    return lines;
}

TEST(ScriptTokenizer, SplitsLinesIntoTokens)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        Lines lines;
    };
    // Trailing digits and one n are split off a name, and digits before that n too, so K12n3 gives
    // K, 12, n and 3. A known token name is kept whole: DelayOn5 gives DelayOn and 5, but Green,
    // which is no token, gives Gree and n. A new token name ending in n thus changes how scripts
    // are split. VC splits off before a digit, so VC0P23 gives VC, 0, P and 23. Symbols pair only
    // with a following =, and only after certain characters: == and /= stay two symbols.
    const Case cases[] = {
        {"empty text", "", {}},
        {"only blanks, comments and breaks", " \t \r\n; comment\n\n  ;x\r", {}},
        {"CR LF", "A\r\n\r\nB", {"1: I:A EOL", "3: I:B EOL"}},
        {"lone CR ends a line", "A\rB", {"1: I:A EOL", "2: I:B EOL"}},
        {"LF CR is two breaks", "A\n\rB", {"1: I:A EOL", "3: I:B EOL"}},
        {"break at the end starts no line", "A\n", {"1: I:A EOL"}},
        {"no break at the end", "A = 1", {"1: I:A S:= L:1=1 EOL"}},
        {"comment cut before tokens", "A = 1 ; B = 2", {"1: I:A S:= L:1=1 EOL"}},
        {"tab is a blank", "\tA\t=\t1\t", {"1: I:A S:= L:1=1 EOL"}},
        {"no blanks needed", "A5=1", {"1: I:A L:5=5 S:= L:1=1 EOL"}},
        {"largest literal", "32767", {"1: L:32767=32767 EOL"}},
        {"leading zeros", "00012", {"1: L:00012=12 EOL"}},
        {"trailing digits split off", "U12", {"1: I:U L:12=12 EOL"}},
        {"trailing n split off", "Un", {"1: I:U I:n EOL"}},
        {"digits n digits", "K12n3", {"1: I:K L:12=12 I:n L:3=3 EOL"}},
        {"digit then n", "A5n", {"1: I:A L:5=5 I:n EOL"}},
        {"n then digits", "An5", {"1: I:A I:n L:5=5 EOL"}},
        {"n alone", "n", {"1: I:n EOL"}},
        {"n twice", "nn", {"1: I:n I:n EOL"}},
        {"only one trailing n is tried", "Ann", {"1: I:An I:n EOL"}},
        {"token name ending in n stays whole", "DelayOn", {"1: I:DelayOn EOL"}},
        {"token name ending in n before digits", "DelayOn5", {"1: I:DelayOn L:5=5 EOL"}},
        {"longer token name ending in n", "IsSilenceWarningOn 2", {"1: I:IsSilenceWarningOn L:2=2 EOL"}},
        {"other name ending in n", "Green", {"1: I:Gree I:n EOL"}},
        {"lookup is case-sensitive", "delayon", {"1: I:delayo I:n EOL"}},
        {"underscore names", "_x Zone_2", {"1: I:_x I:Zone_ L:2=2 EOL"}},
        {"vif command", "VC1PA", {"1: I:VC L:1=1 I:PA EOL"}},
        {"vif module only", "VC12", {"1: I:VC L:12=12 EOL"}},
        {"VC before a letter is a name", "VCA", {"1: I:VCA EOL"}},
        {"vif dial", "VC0P23 = 1", {"1: I:VC L:0=0 I:P L:23=23 S:= L:1=1 EOL"}},
        {"two-character symbol", "a<=b", {"1: I:a S:<= I:b EOL"}},
        {"two equals are two symbols", "a==b", {"1: I:a S:= S:= I:b EOL"}},
        {"slash equals is two symbols", "x/=2", {"1: I:x S:/ S:= L:2=2 EOL"}},
        {"symbol at the end of the line", "a <", {"1: I:a S:< EOL"}},
        {"every two-character symbol", "<= ~= >= |= &= += -= *=",
         {"1: S:<= S:~= S:>= S:|= S:&= S:+= S:-= S:*= EOL"}},
        {"every one-character symbol", "( ) + - * . : / , < = > ~ & |",
         {"1: S:( S:) S:+ S:- S:* S:. S:: S:/ S:, S:< S:= S:> S:~ S:& S:| EOL"}},
        {"symbols that never pair", "=.=:=(=", {"1: S:= S:. S:= S:: S:= S:( S:= EOL"}},
        {"dollar alone", "$", {"1: D:$ EOL"}},
        {"dollar name", "$x1_y+1", {"1: D:$x1_y S:+ L:1=1 EOL"}},
        {"dollar name keeps trailing digits and n", "$Zone2n", {"1: D:$Zone2n EOL"}},
        {"quoted name with blanks and UTF-8", "Sig(\"Alert tone \xc3\xa9\")",
         {"1: I:Sig S:( Q:\"Alert tone \xc3\xa9\" S:) EOL"}},
        {"empty quoted name", "\"\"", {"1: Q:\"\" EOL"}},
        {"line numbers count blank lines", "A\n\n; x\n  B", {"1: I:A EOL", "4: I:B EOL"}},
        {"line starting with * is a comment", "***** Logic block \"Door\" (1) *****\n  * x = 1\nA",
         {"3: I:A EOL"}},
        {"* after the first token is the operator", "A = B * 2\nA *= 3",
         {"1: I:A S:= I:B S:* L:2=2 EOL", "2: I:A S:*= L:3=3 EOL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokenize(c.text), c.lines);
    }
}

TEST(ScriptTokenizer, KeepsTheExtentOfEachLine)
{
    // The offset counts bytes from the start of the text, while the position counts a line break
    // as one character even when it is CR LF. After A and two CR LF the third line starts at byte
    // 5 but at position 3.
    struct Case {
        std::string_view name;
        std::string_view text;
        std::uint32_t line, offset, position, length;  // of the last line with tokens
    };
    const Case cases[] = {
        {"first line", "  A ; c", 1, 0, 0, 7},
        {"after two CR LF", "A\r\n\r\nB", 3, 5, 3, 1},
        {"after lone CR and LF", "A\rB\n C", 3, 4, 4, 2},
        {"after an empty LF CR line", "AB\n\r  C", 3, 4, 4, 3},
        {"length includes comment and blanks", "X\r\n\tY ;;;", 2, 3, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptTokenizer tokenizer(c.text);
        std::uint32_t lines = 0;
        // Runs to the end of the text. No case has a further line after the last one with tokens,
        // so the values checked below still describe that line.
        while (!tokenizer.Tokenize().empty())
            lines = tokenizer.LineNumber();
        EXPECT_EQ(lines, c.line);
        EXPECT_EQ(tokenizer.LineOffset(), c.offset);
        EXPECT_EQ(tokenizer.LinePosition(), c.position);
        EXPECT_EQ(tokenizer.LineLength(), c.length);
    }
}

TEST(ScriptTokenizer, AfterTheEndKeepsTheLastLineRead)
{
    ScriptTokenizer tokenizer("A\n; comment\n");
    // 0 until a line has been read; the lines themselves count from 1.
    EXPECT_EQ(tokenizer.LineNumber(), 0u);
    ASSERT_EQ(tokenizer.Tokenize().size(), 2u);
    EXPECT_TRUE(tokenizer.Tokenize().empty());
    // The comment line gives no tokens but was read on the way to the end, so it is now the last
    // line: offset 2, after A and its break, and 9 bytes long.
    EXPECT_EQ(tokenizer.LineNumber(), 2u);
    EXPECT_EQ(tokenizer.LineOffset(), 2u);
    EXPECT_EQ(tokenizer.LineLength(), 9u);
    // Asking again at the end gives another empty list and leaves the line number as it was.
    EXPECT_TRUE(tokenizer.Tokenize().empty());
    EXPECT_EQ(tokenizer.LineNumber(), 2u);
}

TEST(ScriptTokenizer, ErrorsNameTheLineBeingSplit)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string message;
        std::uint32_t line, offset, position, length;
    };
    // A comment is cut off before the line is split, so a semicolon inside quotes leaves the name
    // without its closing quote. The length is that of the whole line in bytes, not of the part
    // before the fault: Zone and a two-byte letter give 6.
    const Case cases[] = {
        {"numeric overflow", "A = 1\r\nB = 32768", "Numeric overflow", 2, 7, 6, 9},
        {"overflow far past 16 bits", "99999999999", "Numeric overflow", 1, 0, 0, 11},
        {"unclosed quote", "x\ny = \"abc", "Quoted name has no closing \"", 2, 2, 2, 8},
        {"semicolon inside quotes ends the line", "Sig(\"a;b\")", "Quoted name has no closing \"", 1, 0, 0, 10},
        {"unknown character", "\n\nA = #", "Unexpected character", 3, 2, 2, 5},
        {"control character", "A\x01", "Unexpected character", 1, 0, 0, 2},
        {"byte above 127 outside quotes", "Zone\xc3\xa9", "Unexpected character", 1, 0, 0, 6},
        {"at sign", "A = 1 @", "Unexpected character", 1, 0, 0, 7},
        {"brackets", "A[1]", "Unexpected character", 1, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptTokenizer tokenizer(c.text);
        try {
            // Lines before the faulty one are split normally, so the loop runs until the throw.
            while (!tokenizer.Tokenize().empty()) {
            }
            FAIL() << "no error";
        } catch (ScriptError& e) {
            EXPECT_EQ(e.Message(), c.message);
            // The tokenizer throws the message alone. Whoever catches it adds the location by
            // passing the tokenizer, which still stands at the failed line, to SetLocation; e is
            // caught by non-const reference for that.
            EXPECT_FALSE(e.HasPosition());
            e.SetLocation(1, 0, tokenizer);
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.LineOffset(), c.offset);
            EXPECT_EQ(e.LinePosition(), c.position);
            EXPECT_EQ(e.LineLength(), c.length);
            // Checked after SetLocation, as the line number in this text comes from there.
            EXPECT_EQ(std::string(e.what()), "Script error at line " + std::to_string(c.line) + ":\n" + c.message + "\n");
        }
    }
}

TEST(ScriptTokenizer, FailedLineLeavesNoTokensInTheCallersList)
{
    ScriptTokenizer tokenizer("A = 1\nB = 1 #");
    std::vector<Token> tokens;
    ASSERT_TRUE(tokenizer.TokenizeInto(tokens));
    EXPECT_EQ(tokens.size(), 4u);
    EXPECT_THROW(tokenizer.TokenizeInto(tokens), ScriptError);
    EXPECT_TRUE(tokens.empty());
}

TEST(ScriptTokenizer, TokenizeIntoReusesTheList)
{
    ScriptTokenizer tokenizer("A = 1 + 2 + 3\nB");
    std::vector<Token> tokens;
    ASSERT_TRUE(tokenizer.TokenizeInto(tokens));
    const Token* storage = tokens.data();
    ASSERT_TRUE(tokenizer.TokenizeInto(tokens));
    EXPECT_EQ(tokens.data(), storage);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text, "B");
    // At the end the list is cleared as well, so a caller that ignores the result does not see B
    // twice.
    EXPECT_FALSE(tokenizer.TokenizeInto(tokens));
    EXPECT_TRUE(tokens.empty());
}

TEST(ScriptTokenizer, TokensViewTheScriptText)
{
    // The text needs a variable that outlives the tokens, as they point into it; a temporary
    // string would leave them dangling.
    const std::string text = "Amp1.2 = $x";
    ScriptTokenizer tokenizer(text);
    const std::vector<Token> tokens = tokenizer.Tokenize();
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0].text.data(), text.data());
    // $x starts at byte 9 of the text. The view includes the dollar sign, which DollarName leaves
    // out.
    EXPECT_EQ(tokens[5].text.data(), text.data() + 9);
    EXPECT_EQ(tokens[6].type, TokenType::EndOfLine);
}

TEST(ScriptTokenizer, RefusesATextPastTheLimit)
{
    // Only the size is looked at before the refusal: nothing is read.
    const char byte = 'A';
    // The constructor accepts the size, and the refusal comes from the first Tokenize call. The
    // view claims 2147483648 bytes but has one behind it, so the check must come before the text
    // is scanned.
    ScriptTokenizer tokenizer(std::string_view(&byte, ScriptTokenizer::kMaxScriptBytes + 1));
    EXPECT_EQ(test::script_error_message([&] { static_cast<void>(tokenizer.Tokenize()); }),
              "Script text of 2147483648 bytes is too long (limit is 2147483647)");
}

TEST(Token, AccessorsGiveTheNamesWithoutTheirMarks)
{
    ScriptTokenizer tokenizer("$ $abc \"\" \"a b\" 17 Name ~");
    const std::vector<Token> t = tokenizer.Tokenize();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[0].DollarName(), "");
    EXPECT_EQ(t[1].DollarName(), "abc");
    EXPECT_EQ(t[2].QuotedName(), "");
    EXPECT_EQ(t[3].QuotedName(), "a b");
    EXPECT_EQ(t[4].LiteralValue(), 17);
    EXPECT_TRUE(t[4].IsLiteral());
    EXPECT_EQ(t[5].IdentifierName(), "Name");
    EXPECT_EQ(t[6].SymbolChar(), '~');
    // The end of a line answers SymbolChar with a line feed, so a caller can handle it like one
    // more character.
    EXPECT_EQ(t[7].SymbolChar(), '\n');
}

TEST(Token, SymbolTestsAcceptOnlyOneCharacterSymbols)
{
    ScriptTokenizer tokenizer("< <= 1");
    const std::vector<Token> t = tokenizer.Tokenize();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(t[0].IsSymbol('<'));
    EXPECT_TRUE(t[0].IsSymbolIn("><"));
    EXPECT_FALSE(t[0].IsSymbolIn("+-"));
    EXPECT_FALSE(t[1].IsSymbol('<'));
    // The argument is a set of characters, not a symbol: <= has two characters and so matches
    // neither < nor = in it.
    EXPECT_FALSE(t[1].IsSymbolIn("<="));
    // The token's type decides, not its text, so a literal 1 is no symbol. The end of a line is
    // none either, although SymbolChar gives its line feed.
    EXPECT_FALSE(t[2].IsSymbol('1'));
    EXPECT_FALSE(t[3].IsSymbol('\n'));
    EXPECT_TRUE(t[2].IsLiteral());
}

// Asking a token for the wrong kind of content throws the same error type as a fault in the
// script, so it can be caught and given a line in the same way.
TEST(Token, AccessorOnTheWrongTokenIsAScriptError)
{
    ScriptTokenizer tokenizer("<= A 5");
    const std::vector<Token> t = tokenizer.Tokenize();
    ASSERT_EQ(t.size(), 4u);
    // Even a symbol token throws here, since <= has no single character to give.
    EXPECT_THROW(static_cast<void>(t[0].SymbolChar()), ScriptError);
    EXPECT_THROW(static_cast<void>(t[1].LiteralValue()), ScriptError);
    EXPECT_THROW(static_cast<void>(t[2].IdentifierName()), ScriptError);
    EXPECT_THROW(static_cast<void>(t[1].DollarName()), ScriptError);
    EXPECT_THROW(static_cast<void>(t[1].QuotedName()), ScriptError);
}

}  // namespace
}  // namespace zk46::script
