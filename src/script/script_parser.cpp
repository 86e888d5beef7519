#include "script/script_parser.h"

#include "script/config_binding.h"
#include "script/name_hash.h"
#include "script/script_error.h"
#include "script/token_table.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace zk46::script {

namespace {

constexpr std::int16_t kTokenA = NamedTokenId("A");
constexpr std::int16_t kTokenE = NamedTokenId("E");

// Scripts compile to about one instruction per three or four bytes of text:
// one per two bytes leaves room for denser ones, and the rare script beyond
// that grows the buffer. A one-line expression then reserves a few dozen
// bytes, not 64 KiB.
constexpr std::size_t kTextBytesPerInstruction = 2;
constexpr std::size_t kExtraInstructions = 8;
// The largest code buffer the thread keeps for the next one-line compile.
constexpr std::size_t kSmallCodeInstructions = 32;
// Room that the first lines would otherwise grow step by step. The loop
// set-up and target buffers grow with their first use: expressions never
// touch them.
constexpr std::size_t kLineTokens = 32;


struct BinaryOperator {
    std::string_view text;
    int level;  // binds tighter than every operator of a lower level
    Opcode op;
    bool negate;  // "~=" is Eq followed by Not
};

// The binary operators by level, loosest first; all are left-associative, and
// the prefixes ~ + - bind tighter than any of them. The two-character symbols
// are single tokens, so "<=" never counts as "<". DIV is an operator by its
// text alone, wherever an operator may stand; the others are symbols.
constexpr BinaryOperator kBinaryOperators[] = {
    {"|", 1, Opcode::Or, false},   {"&", 2, Opcode::And, false},  {"=", 3, Opcode::Eq, false},
    {"~=", 3, Opcode::Eq, true},   {"<", 4, Opcode::Lt, false},   {"<=", 4, Opcode::Le, false},
    {">=", 4, Opcode::Ge, false},  {">", 4, Opcode::Gt, false},   {"+", 5, Opcode::Add, false},
    {"-", 5, Opcode::Sub, false},  {"*", 6, Opcode::Mul, false},  {"DIV", 6, Opcode::Div, false},
};
constexpr int kLoosestLevel = 1;

// The symbols among the operators by their first character, one table for
// the one-character symbols and one for those ending in '=': each entry is
// the operator's place in kBinaryOperators plus 1, 0 for none. The compiler
// asks after every operand whether an operator follows.
struct OperatorIndex {
    std::array<std::uint8_t, 256> single{};
    std::array<std::uint8_t, 256> withEquals{};
    std::uint8_t div = 0;
};

constexpr OperatorIndex kOperatorIndex = [] {
    OperatorIndex index;
    for (std::size_t i = 0; i < std::size(kBinaryOperators); ++i) {
        const std::string_view text = kBinaryOperators[i].text;
        const auto place = static_cast<std::uint8_t>(i + 1);
        if (text == "DIV")
            index.div = place;
        else if (text.size() == 1)
            index.single[static_cast<unsigned char>(text[0])] = place;
        else if (text.size() == 2 && text[1] == '=')
            index.withEquals[static_cast<unsigned char>(text[0])] = place;
    }
    return index;
}();
static_assert(kOperatorIndex.div != 0, "DIV is found by its text");

const BinaryOperator* FindBinaryOperator(const Token& token) noexcept
{
    std::uint8_t place = 0;
    const std::string_view text = token.text;
    if (token.type == TokenType::Symbol) {
        const auto first = static_cast<unsigned char>(text[0]);
        if (text.size() == 1)
            place = kOperatorIndex.single[first];
        else if (text.size() == 2 && text[1] == '=')
            place = kOperatorIndex.withEquals[first];
    } else if (token.TextIs("DIV")) {
        place = kOperatorIndex.div;
    }
    return place == 0 ? nullptr : &kBinaryOperators[place - 1];
}

}  // namespace

bool ScriptParser::IsLoopVariable(const Token& token) noexcept
{
    return token.type == TokenType::Identifier && token.TextIs("n");
}

bool ScriptParser::IsTimerName(std::string_view name) noexcept
{
    return name.size() == 2 && name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z';
}

std::int16_t ScriptParser::TimerNumber(std::string_view name) noexcept
{
    return static_cast<std::int16_t>(name[1] - 'A' + 1);
}

ScriptParser::DepthGuard::DepthGuard(int& depth, int limit, const char* what) : depth(depth)
{
    if (depth >= limit)
        throw ScriptError(std::string("Too many nested ") + what + " (limit is " + std::to_string(limit) + ")");
    ++depth;
}

ScriptParser::Workspace& ScriptParser::AcquireWorkspace(std::unique_ptr<Workspace>& own)
{
    // The working buffers of the thread's last compiler, kept for its next
    // one: the script run window and the expression cells make a compiler
    // for every line, which would otherwise allocate and free all of them
    // each time. They are used in place, not moved into the compiler and
    // back (copying the vectors' fields just after writing them stalls).
    thread_local Workspace spare;
    if (!spare.busy) {
        spare.busy = true;
        return spare;
    }
    own = std::make_unique<Workspace>();  // a compile within a compile
    return *own;
}

ScriptParser::ScriptParser(const ConfigBinding& binding, NamedVariableIdDictionary& globalNames,
                           std::string_view text, ScriptContext context, std::int32_t index)
    : context(context), index(index), binding(binding), tokenTable(TokenTable::Instance()), lexer(text),
      workspace(workspaceLease.Get()), lineTokens(workspace.lineTokens), setupCode(workspace.setupCode),
      targetCode(workspace.targetCode), pendingJumps(workspace.pendingJumps), globalNames(globalNames)
{
    const std::size_t room = text.size() / kTextBytesPerInstruction + kExtraInstructions;
    if (room <= kSmallCodeInstructions) {
        mainCode = std::move(workspace.smallCode);
        tookSmallCode = true;
    }
    mainCode.reserve(room);
    lineTokens.reserve(kLineTokens);
}

ScriptParser::~ScriptParser()
{
    if (tookSmallCode && mainCode.instructions().capacity() <= kSmallCodeInstructions) {
        mainCode.clear();
        workspace.smallCode = std::move(mainCode);
    }
    lineTokens.clear();
    setupCode.clear();
    targetCode.clear();
    pendingJumps.clear();
}

void ScriptParser::Compile(bool expression)
{
    if (compiled)
        FailEngineCheck("A script compiler compiles its text once");
    compiled = true;
    try {
        mainCode.emit_set_script(static_cast<std::int32_t>(context), index);
        if (expression)
            CompileExpression();
        else
            CompileScript();
        mainCode.emit_stop();
    } catch (ScriptError& e) {
        e.SetLocation(static_cast<std::int32_t>(context), index, lexer);
        throw;
    }
}

// ---- The line cursor ----

void ScriptParser::StartLine()
{
    lexer.TokenizeInto(lineTokens);
    lineBegin = lineTokens.data();
    lineSize = lineTokens.size();
    cursor = 0;
    // Also at the end of the text: the last line read is then the line of
    // the final Stop and of an unclosed block's error.
    mainCode.emit_set_line(lexer.LineNumber());
    setupCode.clear();
    targetCode.clear();
    zoneLoop = false;
    fixedN.reset();
}

void ScriptParser::RaiseEndOfLine()
{
    throw ScriptError("Unexpected end of line");
}

void ScriptParser::ExpectType(TokenType type) const
{
    if (Current().type != type)
        throw ScriptError("Unexpected character type");
}

void ScriptParser::ExpectSymbol(char c) const
{
    if (!Current().IsSymbol(c))
        throw ScriptError(std::string("Expected: ") + c);
}

void ScriptParser::RaiseUnexpected() const
{
    throw ScriptError(Current().type == TokenType::EndOfLine ? "Unexpected end of line" : "Unexpected characters");
}

// ---- Expressions ----

// expression-mode text: expression, alone on the only line that holds tokens
void ScriptParser::CompileExpression()
{
    StartLine();
    if (lineTokens.empty())
        throw ScriptError("Expression cannot be empty");
    AppendExpression();
    Advance();
    ExpectType(TokenType::EndOfLine);
    StartLine();
    if (!lineTokens.empty())
        throw ScriptError("Expression can only be one line");
}

// expression: unary { binary-operator unary }, grouped by the operators' levels
void ScriptParser::ParseExpression()
{
    ParseBinary(kLoosestLevel);
}

void ScriptParser::AppendExpression()
{
    ParseExpressionInto(mainCode);
}

void ScriptParser::ParseExpressionInto(CodeBuffer& code)
{
    expr = &code;
    ParseExpression();
}

// The operands and operators from here on that bind at least as tight as
// minLevel: one operand, then while such an operator follows, its right
// operand (whatever binds tighter than it) and its instruction. The same code
// as one grammar rule per level, with one call per operand instead of six.
void ScriptParser::ParseBinary(int minLevel)
{
    ParseUnary();
    for (;;) {
        const BinaryOperator* op = FindBinaryOperator(Peek(1));
        if (op == nullptr || op->level < minLevel)
            return;
        Advance();
        Advance();
        ParseBinary(op->level + 1);
        expr->emit_operator(op->op);
        if (op->negate)
            expr->emit_not();
    }
}

// unary: [ ~ | + | - ] primary   (one prefix at most: --1 is refused, -(-1) is not)
void ScriptParser::ParseUnary()
{
    char prefix = 0;
    if (Current().IsSymbolIn("~+-")) {
        prefix = Current().text[0];
        Advance();
    }
    ParsePrimary();
    if (prefix == '~')
        expr->emit_not();
    else if (prefix == '-')
        expr->emit_neg();
}

// primary: ( expression ) | operand
void ScriptParser::ParsePrimary()
{
    if (!Current().IsSymbol('(')) {
        ParseOperand();
        return;
    }
    const DepthGuard nested(parenthesisDepth, kMaxParenthesisDepth, "parentheses");
    Advance();
    ParseExpression();
    Advance();
    ExpectSymbol(')');
}

// operand: literal | n | TA..TZ | Name ( "row name" ) | Name short-params
//        | Name [ ( args ) ] | $variable
void ScriptParser::ParseOperand()
{
    const Token& token = Current();
    switch (token.type) {
    case TokenType::Literal:
        expr->emit_push(token.value);
        return;
    case TokenType::DollarIdentifier:
        ParseVariableRead();
        return;
    case TokenType::Identifier:
        break;
    default:
        RaiseUnexpected();
    }
    if (IsLoopVariable(token)) {
        EmitLoopVariable();
        return;
    }
    if (IsTimerName(token.text)) {
        expr->emit_push(TimerNumber(token.text));
        expr->emit_read(1, tokenTable.GeneralPurposeTimer.id);
        return;
    }
    const Token& next = Peek(1);
    if (next.IsSymbol('(') && Peek(2).type == TokenType::QuotedIdentifier) {
        ParseRowName();
        return;
    }
    if (next.IsLiteral() || IsLoopVariable(next)) {
        ParseShortParamRead();
        return;
    }
    const TokenUse use = ParseTokenArgs();
    use.info->CheckRead(use.count);
    expr->emit_read(use.count, use.info->id);
}

// short-params: Name param [ (. | / | ,) param ]   e.g. A5, Amp1.2, A n+1
void ScriptParser::ParseShortParamRead()
{
    const TokenInfo& info = tokenTable.Get(Current().text);
    int count = 1;
    Advance();
    const bool offsetForm = ParseShortParam();
    if (Peek(1).IsSymbolIn("./,")) {
        Advance();
        Advance();
        static_cast<void>(ParseShortParam());
        count = 2;
    } else if (zoneLoop && offsetForm && (info.id == kTokenA || info.id == kTokenE)) {
        // In a loop over all zones, A n+1 past the last zone (or E n-1 before
        // the first) reads 0 instead of a zone the panel does not have.
        expr->emit_range_check(1, binding.GetZoneCount());
    }
    info.CheckRead(count);
    expr->emit_read(count, info.id);
}

// param: literal | n [ (+ | -) literal ]; true for the offset form
bool ScriptParser::ParseShortParam()
{
    if (!IsLoopVariable(Current())) {
        expr->emit_push(ParseLiteral());
        return false;
    }
    EmitLoopVariable();
    if (!Peek(1).IsSymbolIn("+-"))
        return false;
    Advance();
    const bool add = Current().IsSymbol('+');
    Advance();
    expr->emit_push(ParseLiteral());
    if (add)
        expr->emit_add();
    else
        expr->emit_sub();
    return true;
}

// Name [ ( [ expression [,] ]... ) ]: the commas are optional; the first
// argument's code comes first, so it lies deepest on the stack.
ScriptParser::TokenUse ScriptParser::ParseTokenArgs()
{
    const TokenInfo& info = tokenTable.Get(Current().text);
    int count = 0;
    if (Peek(1).IsSymbol('(')) {
        const DepthGuard nested(parenthesisDepth, kMaxParenthesisDepth, "parentheses");
        Advance();
        while (!Peek(1).IsSymbol(')')) {
            Advance();
            ++count;
            ParseExpression();
            if (Peek(1).IsSymbol(','))
                Advance();
        }
        Advance();
    }
    return {&info, count};
}

// row-name: Name ( "quoted name" ), the row's number fixed at compile time
void ScriptParser::ParseRowName()
{
    const TokenInfo& info = tokenTable.Get(Current().text);
    Advance();
    Advance();
    const std::string_view rowName = Current().QuotedName();
    Advance();
    ExpectSymbol(')');
    expr->emit_push(info.ResolveRowName(binding, rowName));
}

void ScriptParser::ParseVariableRead()
{
    const Variable variable = LookupDollarVariable(false);
    expr->emit_push(variable.id);
    expr->emit_read(1, (variable.local ? tokenTable.LocalNamedVariable : tokenTable.NamedVariable).id);
}

void ScriptParser::EmitLoopVariable()
{
    if (!setupCode.empty())
        expr->emit_push_n();
    else if (fixedN)
        expr->emit_push(*fixedN);
    else
        throw ScriptError("'n' can only be used inside an implicit loop");
}

std::int16_t ScriptParser::ParseLiteral() const
{
    ExpectType(TokenType::Literal);
    return Current().LiteralValue();
}

// A name is LOCAL once this text declared it (LOCAL or FOR), from that line
// on; otherwise it is the global of that name, created on first use.
ScriptParser::Variable ScriptParser::LookupVariable(std::string_view name, bool declare)
{
    const std::uint32_t hash = NameHash(name);
    if (const auto local = localNames.GetOrAdd(name, declare, hash))
        return {*local, true};
    return {*globalNames.GetOrAdd(name, true, hash), false};
}

ScriptParser::Variable ScriptParser::LookupDollarVariable(bool declare)
{
    return LookupVariable(Current().DollarName(), declare);
}

}  // namespace zk46::script
