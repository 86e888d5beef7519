/*
 * Builds the engine's exception in stages: a constructor fixes the message, then the code that
 * catches it on the way out adds location and instruction before throwing it on. The text is
 * assembled from message and line only when asked for.
 */
#include "script/script_error.h"

#include <typeinfo>
#include <utility>

#include "script/instruction.h"
#include "script/script_tokenizer.h"

namespace zk46::script {

namespace {

// Only exceptions derived from std::exception reveal their type without being
// caught as that type; anything else stays unnamed.
std::string TypeNameOf(const std::exception_ptr& cause)
{
    // rethrow_exception must not be given a null pointer.
    if (!cause)
        return {};
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception& e) {
        return typeid(e).name();
    } catch (...) {
        return {};
    }
}

}  // namespace

// The base copies the message before the member takes it over by move.
ScriptError::ScriptError(std::string message) : Exception(message), message(std::move(message)) {}

// cause is declared before causeClass, so the name is read from the filled member; the parameter
// is already moved from.
ScriptError::ScriptError(std::exception_ptr cause)
    : Exception("Internal error"), message("Internal error"), cause(std::move(cause)),
      causeClass(TypeNameOf(this->cause))
{
}

const char* ScriptError::what() const noexcept
{
    try {
        // Kept in a member so that the returned pointer outlives the call; the next call may
        // invalidate it.
        text = BuildText();
    } catch (...) {
        // Out of memory while building the text: the bare message still says what failed.
        return message.c_str();
    }
    return text.c_str();
}

std::string ScriptError::BuildText() const
{
    std::string result = "Script error ";
    if (position) {
        result += "at line ";
        result += std::to_string(position->line);
    }
    result += ":\n";
    result += message;
    result += '\n';
    return result;
}

void ScriptError::SetLocation(std::int32_t context, std::int32_t index, std::uint32_t line)
{
    location = ScriptLocation{context, index};
    position = ScriptPosition{line, 0, 0, 0};
}

void ScriptError::SetLocation(std::int32_t context, std::int32_t index, const ScriptTokenizer& tokenizer)
{
    location = ScriptLocation{context, index};
    position = ScriptPosition{tokenizer.LineNumber(), tokenizer.LineOffset(), tokenizer.LinePosition(),
                              tokenizer.LineLength()};
}

void ScriptError::SetInstruction(Opcode op, std::int16_t tokenId, ParamSpan params, std::int16_t value)
{
    // Turned into text at once, since params only views the machine's stack.
    instruction = TokenInstructionText(op, tokenId, params, value);
}

void FailEngineCheck(std::string message)
{
    throw ScriptError(std::move(message));
}

}  // namespace zk46::script
