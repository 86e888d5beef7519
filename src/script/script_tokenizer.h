#pragma once

#include "script/name_hash.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zk46::script {

class TokenTable;

enum class TokenType : std::int32_t {
    Symbol = 0,            // one operator character, or two ending in '=' ("<=", "+=" ...)
    Identifier = 1,        // a name as written
    DollarIdentifier = 2,  // '$' and the name after it
    QuotedIdentifier = 3,  // a name with its double quotes
    Literal = 4,           // decimal digits; value holds the number
    EndOfLine = 5,         // closes every line's tokens; text is a line feed
};

// One token: a view into the script text (which must outlive it) and, for a
// literal, its value. The accessors check their precondition in every build
// and raise ScriptError when it is broken; the compiler tests the type first.
struct Token {
    TokenType type = TokenType::Symbol;
    std::string_view text;
    std::int16_t value = 0;

    // The one character of the text (any type).
    [[nodiscard]] char SymbolChar() const;
    [[nodiscard]] std::int16_t LiteralValue() const;
    [[nodiscard]] std::string_view IdentifierName() const;
    // Without the '$'; may be empty.
    [[nodiscard]] std::string_view DollarName() const;
    // Without the quotes; may be empty.
    [[nodiscard]] std::string_view QuotedName() const;

    // A one-character symbol equal to c; a two-character symbol never is.
    [[nodiscard]] bool IsSymbol(char c) const noexcept
    {
        return type == TokenType::Symbol && text.size() == 1 && text[0] == c;
    }
    // A one-character symbol found in set.
    [[nodiscard]] bool IsSymbolIn(std::string_view set) const noexcept
    {
        return type == TokenType::Symbol && text.size() == 1 && set.find(text[0]) != std::string_view::npos;
    }
    [[nodiscard]] bool IsLiteral() const noexcept { return type == TokenType::Literal; }
    // The text equals word, of any type. Texts are a few characters long:
    // comparing them inline saves the compiler a call of memcmp on each
    // keyword and operator test, its most frequent step.
    [[nodiscard]] constexpr bool TextIs(std::string_view word) const noexcept { return SameName(text, word); }
};

// Splits a script into tokens, one line per call. A statement ends with its
// line; ';' starts a comment. CR LF, a lone LF and a lone CR each end a line.
// The tokenizer knows no grammar: its one question to the panel token table is
// whether a name ending in n is a token name (DelayOn) or a name followed by
// the loop variable n (An).
//
// Tokens are views into the text: nothing is copied, and the text must stay
// alive and unchanged while they are used. One tokenizer serves one
// compilation and is never rewound.
class ScriptTokenizer {
public:
    // The line fields are 32-bit counts; a longer text is refused.
    static constexpr std::size_t kMaxScriptBytes = 0x7FFFFFFF;

    explicit ScriptTokenizer(std::string_view text);

    // The tokens of the next line that has any, closed by one EndOfLine; an
    // empty list once no such line is left. Raises ScriptError "Numeric
    // overflow", "Quoted name has no closing \"" or "Unexpected character".
    [[nodiscard]] std::vector<Token> Tokenize();
    // The same into the caller's list, reusing its room from line to line;
    // false at the end of the text (the list is then empty).
    bool TokenizeInto(std::vector<Token>& tokens);

    // The line whose tokens were handed out last (after the end: the last line read).
    [[nodiscard]] std::uint32_t LineNumber() const noexcept { return lineNumber; }
    // Byte offset of the line's first character; CR LF counts as two.
    [[nodiscard]] std::uint32_t LineOffset() const noexcept { return lineOffset; }
    // The same with every line break counted as one character, as editors count.
    [[nodiscard]] std::uint32_t LinePosition() const noexcept { return linePosition; }
    // Bytes of the line as read, comment and blanks included, break excluded.
    [[nodiscard]] std::uint32_t LineLength() const noexcept { return lineLength; }

private:
    void NextLine();
    void TrimLine();
    // False once the current line is used up.
    bool ReadToken(std::vector<Token>& tokens);
    void ReadNumber(std::vector<Token>& tokens);
    void ReadSymbol(std::vector<Token>& tokens);
    void ReadDollarIdentifier(std::vector<Token>& tokens);
    void ReadQuotedIdentifier(std::vector<Token>& tokens);
    void ReadIdentifier(std::vector<Token>& tokens);
    // Appends a token of the first length characters of the line and consumes them.
    void Take(std::vector<Token>& tokens, TokenType type, std::size_t length, std::int16_t value = 0);

    const TokenTable& tokenTable;
    std::uint32_t lineOffset = 0;
    std::uint32_t linePosition = 0;
    std::uint32_t lineLength = 0;
    std::uint32_t lineNumber = 0;
    std::string_view line;  // the part of the current line not yet tokenized
    std::string_view rest;  // everything after the current line's break
    std::uint32_t bytesConsumed = 0;
    std::uint32_t positionsConsumed = 0;
};

}  // namespace zk46::script
