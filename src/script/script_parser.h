#pragma once

#include "script/code_buffer.h"
#include "script/script_context.h"
#include "script/script_tokenizer.h"
#include "script/variable_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zk46::script {

class ConfigBinding;
class TokenInfo;
class TokenTable;

// The compiler of the panel script language: one pass of recursive descent
// from the lexer's lines straight to machine instructions. It keeps one line's
// tokens at a time; each expression is built in one reused scratch buffer and
// appended where it belongs.
//
// One compiler compiles one text once: build it, call Compile, copy Code()
// out, destroy it. The text, the binding and the global dictionary must
// outlive it; tokens point into the text.
//
// Expressions, operands and the line cursor are in script_parser.cpp;
// statements, targets and blocks in script_statements.cpp.
class ScriptParser {
public:
    // A nested IF or FOR and a parenthesis each hold a few frames of the
    // compiler's stack; a text nested deeper is refused rather than allowed to
    // exhaust it. Far beyond what any panel script writes.
    static constexpr int kMaxBlockDepth = 255;
    static constexpr int kMaxParenthesisDepth = 255;
    // K, the number of ranges of one loop, is pushed as a 16-bit value.
    static constexpr int kMaxRanges = 32767;

    ScriptParser(const ConfigBinding& binding, NamedVariableIdDictionary& globalNames, std::string_view text,
                 ScriptContext context, std::int32_t index);
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;
    ScriptParser(ScriptParser&&) = delete;
    ScriptParser& operator=(ScriptParser&&) = delete;
    ~ScriptParser();

    // Compiles the whole text, as a script or (expression true) as one
    // expression whose value the code leaves on the stack. Raises ScriptError
    // carrying the context, the index and the failing line; Code() is then
    // incomplete. A second call is refused.
    void Compile(bool expression);

    // SetScript, the compiled lines, Stop.
    [[nodiscard]] const CodeBuffer& Code() const noexcept { return mainCode; }

private:
    // A panel token as a target or an operand uses it: which one, with how many parameters.
    struct TokenUse {
        const TokenInfo* info;
        int count;
    };
    struct Variable {
        std::int16_t id;
        bool local;
    };
    enum class BlockEnd { Else, Endif };

    // Counts one level of nesting while it lives; refuses one level too many.
    class DepthGuard {
    public:
        DepthGuard(int& depth, int limit, const char* what);
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        ~DepthGuard() { --depth; }

    private:
        int& depth;
    };

    // n, the implicit loop variable.
    [[nodiscard]] static bool IsLoopVariable(const Token& token) noexcept;
    // TA to TZ, the general-purpose timers, numbered 1 to 26.
    [[nodiscard]] static bool IsTimerName(std::string_view name) noexcept;
    [[nodiscard]] static std::int16_t TimerNumber(std::string_view name) noexcept;

    // The line cursor (script_parser.cpp). A parse step starts with the
    // cursor on its first token and leaves it on its last one.
    void StartLine();
    [[nodiscard]] const Token& Current() const noexcept { return lineBegin[cursor]; }
    void Advance()
    {
        if (cursor + 1 >= lineSize)
            RaiseEndOfLine();
        ++cursor;
    }
    [[nodiscard]] const Token& Peek(std::size_t k) const
    {
        if (cursor + k >= lineSize)
            RaiseEndOfLine();
        return lineBegin[cursor + k];
    }
    [[noreturn]] static void RaiseEndOfLine();
    void ExpectType(TokenType type) const;
    void ExpectSymbol(char c) const;
    [[noreturn]] void RaiseUnexpected() const;

    // Expressions, each emitted where its code belongs (script_parser.cpp).
    void CompileExpression();
    void ParseExpression();
    // An expression appended to mainCode.
    void AppendExpression();
    // Makes code the buffer that expressions emit into, and parses one.
    void ParseExpressionInto(CodeBuffer& code);
    void ParseBinary(int minLevel);
    void ParseUnary();
    void ParsePrimary();
    void ParseOperand();
    void ParseShortParamRead();
    [[nodiscard]] bool ParseShortParam();
    [[nodiscard]] TokenUse ParseTokenArgs();
    void ParseRowName();
    void ParseVariableRead();
    void EmitLoopVariable();
    [[nodiscard]] std::int16_t ParseLiteral() const;
    [[nodiscard]] Variable LookupVariable(std::string_view name, bool declare);
    [[nodiscard]] Variable LookupDollarVariable(bool declare);

    // Statements (script_statements.cpp).
    void CompileScript();
    void CompileStatement();
    void CompileWait();
    void CompileAssignmentOrCall();
    void CompileAssignedValue();
    void ExpectOperator() const;
    void CompileIf();
    void CompileCondition();
    [[nodiscard]] BlockEnd CompileIfLines(bool elseAllowed);
    void CompileFor();
    void CompileForRange();
    void CompileTarget();
    [[nodiscard]] TokenUse CompileVifTarget();
    [[nodiscard]] TokenUse CompileTimerTarget();
    [[nodiscard]] TokenUse CompileVariableTarget();
    [[nodiscard]] TokenUse CompileNamedTarget();
    [[nodiscard]] TokenUse CompileConstantTarget();
    [[nodiscard]] TokenUse CompileLoopTarget();
    void EmitTargetInstruction(TokenUse target);
    void ParseRangeItem();
    void ParseParenValue();

    // The working buffers of a compile, kept from one compiler to the next.
    struct Workspace {
        bool busy = false;
        std::vector<Token> lineTokens;
        CodeBuffer setupCode;
        CodeBuffer targetCode;
        std::vector<CodeBuffer::JumpPatch> pendingJumps;
        // The code of the last one-line compile, kept while it is small: a
        // compiler per line of the run window then allocates no code either.
        CodeBuffer smallCode;
    };
    // The thread's workspace, or when that is in use a new one kept in own.
    static Workspace& AcquireWorkspace(std::unique_ptr<Workspace>& own);
    // A workspace marked in use while the lease lives: a compiler whose
    // construction fails hands it back as well as one that is destroyed.
    class WorkspaceLease {
    public:
        WorkspaceLease() : workspace(AcquireWorkspace(own)) {}
        WorkspaceLease(const WorkspaceLease&) = delete;
        WorkspaceLease& operator=(const WorkspaceLease&) = delete;
        ~WorkspaceLease() { workspace.busy = false; }

        [[nodiscard]] Workspace& Get() const noexcept { return workspace; }

    private:
        std::unique_ptr<Workspace> own;
        Workspace& workspace;
    };

    ScriptContext context;
    std::int32_t index;
    const ConfigBinding& binding;
    const TokenTable& tokenTable;
    ScriptTokenizer lexer;
    WorkspaceLease workspaceLease;
    Workspace& workspace;
    std::vector<Token>& lineTokens;
    CodeBuffer& setupCode;
    CodeBuffer& targetCode;
    // The open jumps of the IF chains being compiled (each ELSE's jump to the
    // ENDIF), innermost chain last; shared by all chains so that it is
    // allocated once per compile.
    std::vector<CodeBuffer::JumpPatch>& pendingJumps;
    // lineTokens as StartLine left them, read without going through the workspace.
    const Token* lineBegin = nullptr;
    std::size_t lineSize = 0;
    std::size_t cursor = 0;
    NamedVariableIdDictionary& globalNames;
    LocalNamedVariableIdDictionary localNames;
    // Where the expression being parsed emits: mainCode, or targetCode for a
    // target's parameters (emitted before the value, run after it).
    CodeBuffer* expr = &mainCode;
    bool zoneLoop = false;
    std::optional<std::int16_t> fixedN;
    CodeBuffer mainCode;
    int blockDepth = 0;
    int parenthesisDepth = 0;
    bool compiled = false;
    // mainCode came from the workspace and goes back while it is small.
    bool tookSmallCode = false;
};

}  // namespace zk46::script
