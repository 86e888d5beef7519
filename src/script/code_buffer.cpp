/*
 * Emits the instructions whose operands need more than a plain store, and holds the failure paths
 * of the inline emitters. A forward jump goes out with offset 0 and returns a JumpPatch, which
 * fills in the distance once the target is known. Limits a script can exceed raise ScriptError
 * with advice or the limit; misuse by the calling code goes through FailEngineCheck.
 */
#include "script/code_buffer.h"

#include <cstdint>
#include <limits>
#include <string>

#include "script/script_error.h"

namespace zk46::script {

namespace {

constexpr std::ptrdiff_t kMaxForward = std::numeric_limits<std::int16_t>::max();
constexpr std::ptrdiff_t kMaxBack = std::numeric_limits<std::int16_t>::min();

std::int16_t JumpOffset(std::ptrdiff_t offset)
{
    // Tested before narrowing: 40000 cut to 16 bits would become -25536 and jump backwards.
    if (offset < kMaxBack || offset > kMaxForward)
        throw ScriptError("Jump of " + std::to_string(offset) + " instructions is too long (limit is " +
                          std::to_string(kMaxForward) + " forward, " + std::to_string(-kMaxBack) +
                          " back): split the block");
    return static_cast<std::int16_t>(offset);
}

}  // namespace

// A jump at index 10 with its target at 25 is patched with 15. The patch points to its own buffer,
// which must outlive it; copies already appended to another buffer keep offset 0.
void CodeBuffer::JumpPatch::patch(std::ptrdiff_t offset)
{
    if (at >= buffer->code.size())
        FailEngineCheck("Jump patch at " + std::to_string(at) + " outlived its instruction (code holds " +
                        std::to_string(buffer->code.size()) + ")");
    buffer->code[at].b = JumpOffset(offset);
}

CodeSpan CodeBuffer::span() const
{
    if (code.size() > std::numeric_limits<std::uint32_t>::max())
        FailEngineCheck("Code of " + std::to_string(code.size()) + " instructions is too large to run");
    // The view points into the vector's storage, so emitting more code can leave it dangling.
    return CodeSpan(code.data(), static_cast<std::uint32_t>(code.size()));
}

CodeBuffer::JumpPatch CodeBuffer::emit_jump()
{
    emit(Opcode::Jump);
    // The jump is already appended, so the last index is its own.
    return JumpPatch(*this, code.size() - 1);
}

CodeBuffer::JumpPatch CodeBuffer::emit_jump_if_false()
{
    emit(Opcode::JumpIfFalse);
    return JumpPatch(*this, code.size() - 1);
}

void CodeBuffer::refuse_param_count(int paramCount)
{
    if (paramCount < 0)
        FailEngineCheck("Negative parameter count " + std::to_string(paramCount));
    throw ScriptError("Too many parameters: " + std::to_string(paramCount) + " (limit is " +
                      std::to_string(kMaxParams) + ")");
}

void CodeBuffer::emit_loop_step(bool localVariable, std::ptrdiff_t offset)
{
    emit(Opcode::LoopStep, localVariable ? 1 : 0, JumpOffset(offset));
}

void CodeBuffer::emit_wait(std::ptrdiff_t offset)
{
    emit(Opcode::Wait, 0, JumpOffset(offset));
}

void CodeBuffer::refuse_operator(Opcode op)
{
    FailEngineCheck("Not an operator: " + std::to_string(static_cast<int>(op)));
}

void CodeBuffer::refuse_line(std::uint32_t line)
{
    throw ScriptError("Line " + std::to_string(line) + " is past the last line a script may have (" +
                      std::to_string(kMaxLine) + ")");
}

void CodeBuffer::emit_set_script(std::int32_t context, std::int32_t index)
{
    if (context < 0 || context > std::numeric_limits<std::uint8_t>::max())
        FailEngineCheck("Script context " + std::to_string(context) + " does not fit its 8-bit operand");
    // 65537 is stored as 1, and 40000 as -25536, which reads back as 40000 when taken as unsigned.
    emit(Opcode::SetScript, static_cast<std::uint8_t>(context),
         static_cast<std::int16_t>(static_cast<std::uint16_t>(index)));
}

}  // namespace zk46::script
