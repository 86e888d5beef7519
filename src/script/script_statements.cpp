// Statements of the panel script language: one per line, blocks closed by a
// later line. Part of ScriptParser (script_parser.h).

#include "script/script_parser.h"

#include "script/config_binding.h"
#include "script/script_error.h"
#include "script/token_table.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace zk46::script {

namespace {

struct AssignOperator {
    std::string_view text;
    bool readsToken;  // every operator but "=" combines the token's value with the new one
    void (CodeBuffer::*emit)(int paramCount, std::int16_t tokenId);
};

constexpr AssignOperator kAssignOperators[] = {
    {"=", false, &CodeBuffer::emit_assign},      {"|=", true, &CodeBuffer::emit_or_assign},
    {"&=", true, &CodeBuffer::emit_and_assign},  {"+=", true, &CodeBuffer::emit_add_assign},
    {"-=", true, &CodeBuffer::emit_sub_assign},  {"*=", true, &CodeBuffer::emit_mul_assign},
};

const AssignOperator* FindAssignOperator(const Token& token) noexcept
{
    if (token.type != TokenType::Symbol)
        return nullptr;
    for (const AssignOperator& op : kAssignOperators)
        if (token.TextIs(op.text))
            return &op;
    return nullptr;
}

// VC module command number = value. A VIF module has two lines for the
// line commands and dials numbers 1 to 99.
struct VifCommand {
    std::int16_t highestNumber;
    const char* refusal;
};

constexpr const char* kTwoLines = "VIF only has two lines";
constexpr const char* kDialNumbers = "Only dial numbers 1-99 supported";
// In the order of TokenTable::VifCommands: PA, WA, P, W, PC, WC.
constexpr VifCommand kVifCommandRows[] = {
    {2, kTwoLines}, {2, kTwoLines}, {99, kDialNumbers}, {99, kDialNumbers}, {2, kTwoLines}, {2, kTwoLines},
};
static_assert(std::size(kVifCommandRows) == token_rows::kVifCommandNames.size(), "one row per VIF command");

// The command's slot in TokenTable::VifCommands; nothing for another name.
std::optional<std::size_t> FindVifCommand(std::string_view name) noexcept
{
    const auto& names = token_rows::kVifCommandNames;
    for (std::size_t slot = 0; slot < names.size(); ++slot)
        if (names[slot] == name)
            return slot;
    return std::nullopt;
}

bool IsKeyword(const Token& token, std::string_view word) noexcept
{
    return token.type == TokenType::Identifier && token.TextIs(word);
}

// The signed distance from one code index to another, as jumps count it.
std::ptrdiff_t Distance(std::size_t from, std::size_t to) noexcept
{
    return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
}

void CountRange(int& ranges)
{
    if (ranges >= ScriptParser::kMaxRanges)
        throw ScriptError("Too many ranges in one loop (limit is " + std::to_string(ScriptParser::kMaxRanges) + ")");
    ++ranges;
}

}  // namespace

// script: { line }
void ScriptParser::CompileScript()
{
    for (;;) {
        StartLine();
        if (lineTokens.empty())
            return;
        CompileStatement();
    }
}

// statement: IF ... | FOR ... | WAIT condition | ENDSCRIPT | target [ operator value ]
void ScriptParser::CompileStatement()
{
    const Token& keyword = Current();
    if (keyword.TextIs("IF"))
        CompileIf();
    else if (keyword.TextIs("FOR"))
        CompileFor();
    else if (keyword.TextIs("WAIT"))
        CompileWait();
    else if (keyword.TextIs("ENDSCRIPT"))
        mainCode.emit_stop();  // the lines after it still compile: a jump may lead there
    else
        CompileAssignmentOrCall();
    Advance();
    ExpectType(TokenType::EndOfLine);
}

// WAIT condition: the machine suspends while it is 0 and evaluates it again on resuming.
void ScriptParser::CompileWait()
{
    if (context == ScriptContext::Fixed || context == ScriptContext::SimulatorLine)
        throw ScriptError("WAIT is not permitted in this script context");
    const std::size_t start = mainCode.size();
    Advance();
    AppendExpression();
    mainCode.emit_wait(Distance(mainCode.size(), start));
}

// target [ operator value ]: [loop set-up] [value] parameters instruction [LoopStep]
void ScriptParser::CompileAssignmentOrCall()
{
    CompileTarget();
    mainCode.append(setupCode);
    const std::size_t loopStart = mainCode.size();
    if (Peek(1).type != TokenType::EndOfLine) {
        Advance();
        ExpectOperator();
        Advance();
        CompileAssignedValue();
    }
    mainCode.append(targetCode);
    targetCode.clear();
    if (!setupCode.empty()) {
        mainCode.emit_loop_step(false, Distance(mainCode.size(), loopStart));
        setupCode.clear();
        zoneLoop = false;
    }
}

void ScriptParser::CompileAssignedValue()
{
    AppendExpression();
    fixedN.reset();
}

void ScriptParser::ExpectOperator() const
{
    if (FindAssignOperator(Current()) == nullptr)
        throw ScriptError("Unexpected character type");
}

// IF condition / lines / [ ELSE [IF condition] / lines ]... / ENDIF
// One ENDIF closes a whole ELSE IF chain. The chain is compiled link by link
// here rather than by nesting, so a long chain of cases uses no more stack
// than one IF; each ELSE's jump to the end waits in pendingJumps.
void ScriptParser::CompileIf()
{
    const DepthGuard block(blockDepth, kMaxBlockDepth, "blocks");
    const std::size_t chainStart = pendingJumps.size();
    for (;;) {
        CompileCondition();
        CodeBuffer::JumpPatch skip = mainCode.emit_jump_if_false();
        if (CompileIfLines(true) == BlockEnd::Endif) {
            skip.patch(Distance(skip.index(), mainCode.size()));
            break;
        }
        // The false branch starts right after the jump emitted next.
        skip.patch(Distance(skip.index(), mainCode.size()) + 1);
        pendingJumps.push_back(mainCode.emit_jump());
        Advance();
        if (Current().TextIs("IF"))
            continue;
        ExpectType(TokenType::EndOfLine);
        static_cast<void>(CompileIfLines(false));
        break;
    }
    // Every open jump of the chain lands after the ENDIF line's SetLine.
    for (std::size_t i = chainStart; i < pendingJumps.size(); ++i)
        pendingJumps[i].patch(Distance(pendingJumps[i].index(), mainCode.size()));
    pendingJumps.erase(pendingJumps.begin() + static_cast<std::ptrdiff_t>(chainStart), pendingJumps.end());
}

// IF condition, alone on its line
void ScriptParser::CompileCondition()
{
    Advance();
    AppendExpression();
    Advance();
    ExpectType(TokenType::EndOfLine);
}

// The lines of one part of an IF, up to its ENDIF (or ELSE when allowed);
// leaves the cursor on that keyword.
ScriptParser::BlockEnd ScriptParser::CompileIfLines(bool elseAllowed)
{
    for (;;) {
        StartLine();
        if (lineTokens.empty())
            throw ScriptError("Unexpected end of file - ENDIF never seen");
        if (IsKeyword(Current(), "ENDIF"))
            return BlockEnd::Endif;
        if (elseAllowed && IsKeyword(Current(), "ELSE"))
            return BlockEnd::Else;
        CompileStatement();
    }
}

// FOR $variable range {, range} / lines / NEXT
// range: expression [ TO expression ]
// Each range's start and end, then K, stay on the stack while the body runs;
// the ranges run from the last written to the first, each counting up.
void ScriptParser::CompileFor()
{
    const DepthGuard block(blockDepth, kMaxBlockDepth, "blocks");
    Advance();
    ExpectType(TokenType::DollarIdentifier);
    const Variable variable = LookupDollarVariable(true);
    int ranges = 0;
    do {
        Advance();
        CompileForRange();
        Advance();
        CountRange(ranges);
    } while (Current().IsSymbol(','));
    ExpectType(TokenType::EndOfLine);

    // The variable starts at the start of the last range.
    const std::int16_t variableToken = tokenTable.LocalNamedVariable.id;
    mainCode.emit_push(static_cast<std::int16_t>(ranges));
    mainCode.emit_pick(2);
    mainCode.emit_push(variable.id);
    mainCode.emit_assign(1, variableToken);

    const std::size_t bodyStart = mainCode.size();
    for (;;) {
        StartLine();
        if (lineTokens.empty())
            throw ScriptError("Unexpected end of file - NEXT never seen");
        if (Current().TextIs("NEXT"))
            break;
        CompileStatement();
    }
    mainCode.emit_push(variable.id);
    mainCode.emit_loop_step(true, Distance(mainCode.size(), bodyStart));
}

void ScriptParser::CompileForRange()
{
    ParseExpressionInto(mainCode);
    if (Peek(1).TextIs("TO")) {
        Advance();
        Advance();
        ParseExpression();
    } else {
        mainCode.emit_dup();  // a lone value is a range of one
    }
}

// target: VC module command number | TA..TZ value | [LOCAL] $variable
//       | Name lit [. lit] | Name implicit-loop | Name [ ( args ) ]
// Compiles into setupCode and targetCode and checks the token's use.
void ScriptParser::CompileTarget()
{
    setupCode.clear();
    targetCode.clear();
    zoneLoop = false;
    fixedN.reset();
    const Token& first = Current();
    TokenUse target{};
    if (first.TextIs("VC"))
        target = CompileVifTarget();
    else if (IsTimerName(first.text))
        target = CompileTimerTarget();
    else if ((first.TextIs("LOCAL") && Peek(1).type == TokenType::DollarIdentifier) ||
             first.type == TokenType::DollarIdentifier)
        target = CompileVariableTarget();
    else
        target = CompileNamedTarget();
    EmitTargetInstruction(target);
}

ScriptParser::TokenUse ScriptParser::CompileVifTarget()
{
    Advance();
    const std::int16_t module = ParseLiteral();
    // A literal is never negative; a binding that reports no modules (or a
    // negative count) leaves no module to address.
    if (module >= binding.GetVifModuleCount())
        throw ScriptError("VIF module not configured or out of range");
    Advance();
    ExpectType(TokenType::Identifier);
    const std::string_view name = Current().text;
    Advance();
    const std::int16_t number = ParseLiteral();
    const std::optional<std::size_t> slot = FindVifCommand(name);
    if (!slot)
        throw ScriptError("Unsupported VIF command");
    const VifCommand& command = kVifCommandRows[*slot];
    if (number < 1 || number > command.highestNumber)
        throw ScriptError(command.refusal);
    targetCode.emit_push(module);
    targetCode.emit_push(number);
    return {&tokenTable.VifCommands[*slot], 2};
}

// TA..TZ literal | TA..TZ ( expression )
ScriptParser::TokenUse ScriptParser::CompileTimerTarget()
{
    targetCode.emit_push(TimerNumber(Current().text));
    Advance();
    expr = &targetCode;
    ParseParenValue();
    return {&tokenTable.GeneralPurposeTimer, 2};
}

// [LOCAL] $variable
ScriptParser::TokenUse ScriptParser::CompileVariableTarget()
{
    const bool declare = Current().TextIs("LOCAL");
    if (declare)
        Advance();
    const Variable variable = LookupDollarVariable(declare);
    targetCode.emit_push(variable.id);
    return {variable.local ? &tokenTable.LocalNamedVariable : &tokenTable.NamedVariable, 1};
}

// A lone literal after the name is a constant parameter; a list needs a '-'
// or ',' after its first literal, or an n next to it.
ScriptParser::TokenUse ScriptParser::CompileNamedTarget()
{
    ExpectType(TokenType::Identifier);
    const Token& next = Peek(1);
    if (next.IsLiteral()) {
        const Token& afterLiteral = Peek(2);
        if (!afterLiteral.IsSymbolIn(",-") && !afterLiteral.TextIs("n"))
            return CompileConstantTarget();
    }
    if (next.IsLiteral() || next.TextIs("n"))
        return CompileLoopTarget();
    expr = &targetCode;
    return ParseTokenArgs();
}

// Name lit [. lit]. With one parameter, n in the value stands for it.
ScriptParser::TokenUse ScriptParser::CompileConstantTarget()
{
    const TokenInfo& info = tokenTable.Get(Current().text);
    Advance();
    const std::int16_t first = Current().LiteralValue();
    targetCode.emit_push(first);
    if (Peek(1).IsSymbol('.')) {
        Advance();
        Advance();
        targetCode.emit_push(ParseLiteral());
        return {&info, 2};
    }
    fixedN = first;
    return {&info, 1};
}

// Name n | Name n ranges | Name ranges | Name lit n | Name lit n ranges
// ranges: range {, range}; range: lit [- lit]
// The statement repeats with n running over the ranges (all zones for a
// bare n). With "lit n" the literal is the parameter and n only repeats.
ScriptParser::TokenUse ScriptParser::CompileLoopTarget()
{
    const TokenInfo& info = tokenTable.Get(Current().text);
    Advance();
    if (Current().IsLiteral() && Peek(1).TextIs("n")) {
        targetCode.emit_push(Current().LiteralValue());
        Advance();
    } else {
        targetCode.emit_push_n();
    }
    int ranges = 0;
    if (Current().TextIs("n") && !Peek(1).IsLiteral()) {
        setupCode.emit_push(1);
        setupCode.emit_push(binding.GetZoneCount());
        ranges = 1;
        zoneLoop = true;
    } else {
        if (Current().TextIs("n"))
            Advance();
        for (;;) {
            ParseRangeItem();
            CountRange(ranges);
            if (!Peek(1).IsSymbol(','))
                break;
            Advance();
            Advance();
        }
    }
    setupCode.emit_push(static_cast<std::int16_t>(ranges));
    setupCode.emit_pick(2);
    setupCode.emit_pop_n();
    return {&info, 1};
}

// The operator after the target decides the instruction: a call when the line
// ends, an assignment otherwise. A token that cannot be read or assigned fails
// with the check's message even when the operator itself is wrong.
void ScriptParser::EmitTargetInstruction(TokenUse target)
{
    const TokenInfo& info = *target.info;
    const Token& op = Peek(1);
    if (op.type == TokenType::EndOfLine) {
        info.CheckCall(target.count);
        targetCode.emit_call(target.count, info.id);
        return;
    }
    const AssignOperator* assign = FindAssignOperator(op);
    if (assign == nullptr || assign->readsToken)
        info.CheckRead(target.count);
    info.CheckAssign(target.count);
    if (assign != nullptr)
        (targetCode.*assign->emit)(target.count, info.id);
}

// range: lit [- lit]; bounds are literals only
void ScriptParser::ParseRangeItem()
{
    const std::int16_t start = ParseLiteral();
    std::int16_t end = start;
    if (Peek(1).IsSymbol('-')) {
        Advance();
        Advance();
        end = ParseLiteral();
    }
    setupCode.emit_push(start);
    setupCode.emit_push(end);
}

// value: literal | ( expression )
void ScriptParser::ParseParenValue()
{
    if (Current().IsLiteral()) {
        expr->emit_push(Current().LiteralValue());
        return;
    }
    ExpectSymbol('(');
    const DepthGuard nested(parenthesisDepth, kMaxParenthesisDepth, "parentheses");
    Advance();
    ParseExpression();
    Advance();
    ExpectSymbol(')');
}

}  // namespace zk46::script
