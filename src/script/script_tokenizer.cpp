#include "script/script_tokenizer.h"

#include <array>
#include <cstring>
#include <string>

#include "script/script_error.h"
#include "script/token_table.h"

namespace zk46::script {

namespace {

// Character classes, one table lookup per byte. Bytes of 128 and above are in
// no class: non-ASCII text may stand only inside quoted names.
enum CharClass : std::uint8_t {
    kBlank = 0x01,      // space, tab
    kDigit = 0x02,      // 0-9
    kNameStart = 0x04,  // A-Z a-z _
    kNamePart = 0x08,   // A-Z a-z _ 0-9
    kOperator = 0x10,   // ()+-*.:/,<=>;~&|
    kPairFirst = 0x20,  // <~>|&+-* : with a following '=' they make one symbol
};

constexpr std::string_view kOperatorChars = "()+-*.:/,<=>;~&|=";
constexpr std::string_view kPairFirstChars = "<~>|&+-*";

constexpr auto kCharClass = [] {
    std::array<std::uint8_t, 256> table{};
    auto mark = [&table](unsigned char c, std::uint8_t bits) { table[c] |= bits; };
    mark(' ', kBlank);
    mark('\t', kBlank);
    for (unsigned char c = '0'; c <= '9'; ++c)
        mark(c, kDigit | kNamePart);
    for (unsigned char c = 'A'; c <= 'Z'; ++c) {
        mark(c, kNameStart | kNamePart);
        mark(static_cast<unsigned char>(c - 'A' + 'a'), kNameStart | kNamePart);
    }
    mark('_', kNameStart | kNamePart);
    for (char c : kOperatorChars)
        mark(static_cast<unsigned char>(c), kOperator);
    for (char c : kPairFirstChars)
        mark(static_cast<unsigned char>(c), kPairFirst);
    return table;
}();

constexpr bool Is(char c, std::uint8_t bits)
{
    return (kCharClass[static_cast<unsigned char>(c)] & bits) != 0;
}

constexpr std::int32_t kLargestLiteral = 32767;
constexpr std::string_view kLineFeedText = "\n";

// Length of the run of name characters (letters, digits, '_') from position from.
std::size_t NameRunEnd(std::string_view text, std::size_t from)
{
    while (from < text.size() && Is(text[from], kNamePart))
        ++from;
    return from;
}

void RequireType(const Token& token, TokenType type, const char* accessor)
{
    if (token.type != type)
        FailEngineCheck(std::string("Token accessor ") + accessor + " used on a token of type " +
                        std::to_string(static_cast<int>(token.type)));
}

}  // namespace

char Token::SymbolChar() const
{
    if (text.size() != 1)
        FailEngineCheck("Token accessor SymbolChar used on a token of " + std::to_string(text.size()) + " characters");
    return text[0];
}

std::int16_t Token::LiteralValue() const
{
    RequireType(*this, TokenType::Literal, "LiteralValue");
    return value;
}

std::string_view Token::IdentifierName() const
{
    RequireType(*this, TokenType::Identifier, "IdentifierName");
    return text;
}

std::string_view Token::DollarName() const
{
    RequireType(*this, TokenType::DollarIdentifier, "DollarName");
    return text.substr(1);
}

std::string_view Token::QuotedName() const
{
    RequireType(*this, TokenType::QuotedIdentifier, "QuotedName");
    return text.substr(1, text.size() - 2);
}

ScriptTokenizer::ScriptTokenizer(std::string_view text) : tokenTable(TokenTable::Instance()), rest(text) {}

std::vector<Token> ScriptTokenizer::Tokenize()
{
    std::vector<Token> tokens;
    TokenizeInto(tokens);
    return tokens;
}

bool ScriptTokenizer::TokenizeInto(std::vector<Token>& tokens)
{
    // rest only shrinks, so the first call decides.
    if (rest.size() > kMaxScriptBytes)
        throw ScriptError("Script text of " + std::to_string(rest.size()) + " bytes is too long (limit is " +
                          std::to_string(kMaxScriptBytes) + ")");
    tokens.clear();
    line = {};
    while (line.empty() && !rest.empty()) {
        NextLine();
        TrimLine();
    }
    if (line.empty())
        return false;
    try {
        while (ReadToken(tokens)) {
        }
    } catch (...) {
        tokens.clear();  // the failing line's tokens go with the failed call
        throw;
    }
    tokens.emplace_back(TokenType::EndOfLine, kLineFeedText, std::int16_t{0});
    return true;
}

void ScriptTokenizer::NextLine()
{
    // Two memchr passes find the first CR or LF faster than one byte loop.
    const char* start = rest.data();
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', rest.size()));
    const std::size_t searchEnd = lf != nullptr ? static_cast<std::size_t>(lf - start) : rest.size();
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', searchEnd));
    const char* lineBreak = cr != nullptr ? cr : lf;

    const std::size_t length = lineBreak != nullptr ? static_cast<std::size_t>(lineBreak - start) : rest.size();
    line = rest.substr(0, length);
    lineOffset = bytesConsumed;
    linePosition = positionsConsumed;
    lineLength = static_cast<std::uint32_t>(length);
    if (lineBreak == nullptr) {
        rest = {};
    } else {
        const std::size_t breakLength = (*lineBreak == '\r' && length + 1 < rest.size() && rest[length + 1] == '\n') ? 2 : 1;
        rest.remove_prefix(length + breakLength);
        bytesConsumed += static_cast<std::uint32_t>(length + breakLength);
        positionsConsumed += static_cast<std::uint32_t>(length + 1);
    }
    ++lineNumber;
}

void ScriptTokenizer::TrimLine()
{
    if (const std::size_t comment = line.find(';'); comment != std::string_view::npos)
        line = line.substr(0, comment);
    while (!line.empty() && Is(line.front(), kBlank))
        line.remove_prefix(1);
    while (!line.empty() && Is(line.back(), kBlank))
        line.remove_suffix(1);
    // No statement begins with '*', so such a line is a comment: the frame
    // lines around a logic block in the Main Script are written that way.
    if (!line.empty() && line.front() == '*')
        line = {};
}

bool ScriptTokenizer::ReadToken(std::vector<Token>& tokens)
{
    while (!line.empty() && Is(line.front(), kBlank))
        line.remove_prefix(1);
    if (line.empty())
        return false;
    const char c = line.front();
    if (Is(c, kDigit))
        ReadNumber(tokens);
    else if (Is(c, kOperator))
        ReadSymbol(tokens);
    else if (c == '$')
        ReadDollarIdentifier(tokens);
    else if (c == '"')
        ReadQuotedIdentifier(tokens);
    else if (Is(c, kNameStart))
        ReadIdentifier(tokens);
    else
        throw ScriptError("Unexpected character");
    return true;
}

void ScriptTokenizer::ReadNumber(std::vector<Token>& tokens)
{
    std::int32_t number = 0;
    std::size_t length = 0;
    for (; length < line.size() && Is(line[length], kDigit); ++length) {
        number = number * 10 + (line[length] - '0');
        if (number > kLargestLiteral)
            throw ScriptError("Numeric overflow");
    }
    Take(tokens, TokenType::Literal, length, static_cast<std::int16_t>(number));
}

void ScriptTokenizer::ReadSymbol(std::vector<Token>& tokens)
{
    const bool pair = Is(line[0], kPairFirst) && line.size() > 1 && line[1] == '=';
    Take(tokens, TokenType::Symbol, pair ? 2 : 1);
}

void ScriptTokenizer::ReadDollarIdentifier(std::vector<Token>& tokens)
{
    Take(tokens, TokenType::DollarIdentifier, NameRunEnd(line, 1));
}

void ScriptTokenizer::ReadQuotedIdentifier(std::vector<Token>& tokens)
{
    const std::size_t closing = line.find('"', 1);
    if (closing == std::string_view::npos)
        throw ScriptError("Quoted name has no closing \"");
    Take(tokens, TokenType::QuotedIdentifier, closing + 1);
}

void ScriptTokenizer::ReadIdentifier(std::vector<Token>& tokens)
{
    // Trailing digits, a trailing loop variable n and the module number after
    // VC are tokens of their own (U12, An, K12n3, VC1PA), unless the whole name
    // ending in n is a panel token (DelayOn).
    std::size_t end = NameRunEnd(line, 1);
    bool triedN = false;
    for (;;) {
        while (end > 1 && Is(line[end - 1], kDigit))
            --end;
        if (triedN || end <= 1 || line[end - 1] != 'n')
            break;
        if (tokenTable.Find(line.substr(0, end)) != nullptr) {
            Take(tokens, TokenType::Identifier, end);
            return;
        }
        --end;
        triedN = true;
    }
    if (end >= 3 && line[0] == 'V' && line[1] == 'C' && Is(line[2], kDigit))
        end = 2;
    Take(tokens, TokenType::Identifier, end);
}

void ScriptTokenizer::Take(std::vector<Token>& tokens, TokenType type, std::size_t length, std::int16_t value)
{
    // Built in place: a temporary Token copied in stalls on store forwarding.
    tokens.emplace_back(type, std::string_view(line.data(), length), value);
    line.remove_prefix(length);
}

}  // namespace zk46::script
