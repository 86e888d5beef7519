#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/exception.h"
#include "script/buffer_span.h"

namespace zk46::script {

enum class Opcode : std::uint8_t;
class ScriptTokenizer;

// Which script failed: its script context (1 command, 2 fixed, 3 phasing,
// 4 script run window line, 5 zone) and its index within that context.
struct ScriptLocation {
    std::int32_t context = 0;
    std::int32_t index = 0;
};

// Where the failing line lies. lineOffset counts CR LF as two characters,
// linePosition counts every line break as one; lineLength excludes the break.
// A run-time failure knows the line only and leaves the other three 0.
struct ScriptPosition {
    std::uint32_t line = 0;
    std::uint32_t lineOffset = 0;
    std::uint32_t linePosition = 0;
    std::uint32_t lineLength = 0;
};

// The one exception of the script engine: bad script text found by the lexer,
// the token table, the binding or the compiler, and every failure of a run.
// The compiler and the machine add the location on the way out; the script
// checks and the script run window read it back to point at the failing line.
// It is a program exception like any other, so the one handler that shows a
// failed user action also shows a failed script; the engine includes only the
// header-only root class for that.
class ScriptError : public Exception {
public:
    explicit ScriptError(std::string message);
    // "Internal error" wrapping a failure that was not a ScriptError; keeps the
    // captured exception and the name of its type for diagnosis.
    explicit ScriptError(std::exception_ptr cause);

    // "Script error " ["at line " N] ":\n" message "\n", rebuilt on every call
    // so that a location set after an earlier call shows in the next one.
    [[nodiscard]] const char* what() const noexcept override;
    [[nodiscard]] std::string BuildText() const;

    // Run-time failure: the machine knows the script and the line number only.
    void SetLocation(std::int32_t context, std::int32_t index, std::uint32_t line);
    // Compile failure: the tokenizer's current line, with its extent in the text.
    void SetLocation(std::int32_t context, std::int32_t index, const ScriptTokenizer& tokenizer);
    // The failing token instruction as text (see TokenInstructionText).
    void SetInstruction(Opcode op, std::int16_t tokenId, ParamSpan params, std::int16_t value);

    [[nodiscard]] const std::string& Message() const noexcept { return message; }
    [[nodiscard]] bool HasLocation() const noexcept { return location.has_value(); }
    [[nodiscard]] std::int32_t Context() const noexcept { return location ? location->context : 0; }
    [[nodiscard]] std::int32_t Index() const noexcept { return location ? location->index : 0; }
    [[nodiscard]] bool HasPosition() const noexcept { return position.has_value(); }
    [[nodiscard]] std::uint32_t Line() const noexcept { return position ? position->line : 0; }
    [[nodiscard]] std::uint32_t LineOffset() const noexcept { return position ? position->lineOffset : 0; }
    [[nodiscard]] std::uint32_t LinePosition() const noexcept { return position ? position->linePosition : 0; }
    [[nodiscard]] std::uint32_t LineLength() const noexcept { return position ? position->lineLength : 0; }
    [[nodiscard]] const std::string& InstructionText() const noexcept { return instruction; }
    [[nodiscard]] const std::exception_ptr& Cause() const noexcept { return cause; }
    [[nodiscard]] const std::string& CauseClass() const noexcept { return causeClass; }

private:
    std::string message;
    mutable std::string text;
    std::exception_ptr cause;
    std::string causeClass;
    std::optional<ScriptLocation> location;
    std::optional<ScriptPosition> position;
    std::string instruction;
};

// A broken precondition inside the engine (a span index, a token accessor, a
// flag outside its set). Checked in every build and raised as ScriptError, so
// that a run fails with a message instead of reading the wrong memory.
[[noreturn]] void FailEngineCheck(std::string message);

}  // namespace zk46::script
