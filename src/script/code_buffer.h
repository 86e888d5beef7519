#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "script/buffer_span.h"
#include "script/instruction.h"

namespace zk46::script {

// A machine runs its code through this view and never changes it.
using CodeSpan = BufferSpan<const Instruction>;

// A growable run of instructions that the compiler emits into. Each emit
// appends exactly one instruction with the given operands and 0 elsewhere.
// Operands that do not fit their field (a jump or line past 16 bits, more than
// 255 parameters) raise ScriptError: a script is refused, never miscompiled.
class CodeBuffer {
public:
    // A forward jump waiting for its target. It holds an index, not an
    // address, so it stays valid while the buffer grows.
    class JumpPatch {
    public:
        // Writes operand b of the jump: target index - jump index.
        void patch(std::ptrdiff_t offset);
        [[nodiscard]] std::size_t index() const noexcept { return at; }

    private:
        friend class CodeBuffer;
        JumpPatch(CodeBuffer& owner, std::size_t jumpIndex) noexcept : buffer(&owner), at(jumpIndex) {}

        CodeBuffer* buffer;
        std::size_t at;
    };

    // Also the index the next appended instruction will get.
    [[nodiscard]] std::size_t size() const noexcept { return code.size(); }
    [[nodiscard]] bool empty() const noexcept { return code.empty(); }
    [[nodiscard]] const std::vector<Instruction>& instructions() const noexcept { return code; }
    [[nodiscard]] CodeSpan span() const;

    void append(Instruction instruction) { code.push_back(instruction); }
    // Adds all of other's instructions, in order; other is unchanged.
    void append(const CodeBuffer& other)
    {
        if (!other.code.empty())
            code.insert(code.end(), other.code.begin(), other.code.end());
    }
    void clear() noexcept { code.clear(); }
    void reserve(std::size_t count) { code.reserve(count); }

    void emit_stop() { emit(Opcode::Stop); }
    void emit_push(std::int16_t value) { emit(Opcode::Push, 0, value); }
    void emit_dup() { emit(Opcode::Dup); }
    void emit_pick(std::uint8_t depth) { emit(Opcode::Pick, depth); }
    void emit_or() { emit(Opcode::Or); }
    void emit_and() { emit(Opcode::And); }
    void emit_eq() { emit(Opcode::Eq); }
    void emit_lt() { emit(Opcode::Lt); }
    void emit_le() { emit(Opcode::Le); }
    void emit_gt() { emit(Opcode::Gt); }
    void emit_ge() { emit(Opcode::Ge); }
    void emit_not() { emit(Opcode::Not); }
    void emit_neg() { emit(Opcode::Neg); }
    void emit_add() { emit(Opcode::Add); }
    void emit_sub() { emit(Opcode::Sub); }
    void emit_mul() { emit(Opcode::Mul); }
    void emit_div() { emit(Opcode::Div); }
    // One of the operators above (Or to Div), chosen by the caller's table.
    void emit_operator(Opcode op)
    {
        if (op < Opcode::Or || op > Opcode::Div)
            refuse_operator(op);
        emit(op);
    }
    // Forward jumps: emitted with offset 0, patched once the target is known.
    [[nodiscard]] JumpPatch emit_jump();
    [[nodiscard]] JumpPatch emit_jump_if_false();
    void emit_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::Assign, paramCount, tokenId); }
    void emit_and_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::AndAssign, paramCount, tokenId); }
    void emit_or_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::OrAssign, paramCount, tokenId); }
    void emit_add_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::AddAssign, paramCount, tokenId); }
    void emit_sub_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::SubAssign, paramCount, tokenId); }
    void emit_mul_assign(int paramCount, std::int16_t tokenId) { emit_token(Opcode::MulAssign, paramCount, tokenId); }
    void emit_call(int paramCount, std::int16_t tokenId) { emit_token(Opcode::Call, paramCount, tokenId); }
    void emit_read(int paramCount, std::int16_t tokenId) { emit_token(Opcode::Read, paramCount, tokenId); }
    void emit_range_check(std::uint8_t low, std::int16_t high) { emit(Opcode::RangeCheck, low, high); }
    // localVariable: the code pushes the LOCAL loop variable's index before
    // each step; otherwise the loop runs n. offset leads back to the body.
    void emit_loop_step(bool localVariable, std::ptrdiff_t offset);
    void emit_push_n() { emit(Opcode::PushN); }
    void emit_pop_n() { emit(Opcode::PopN); }
    // offset leads back to the first instruction of the condition.
    void emit_wait(std::ptrdiff_t offset);
    void emit_set_line(std::uint32_t line)
    {
        if (line > kMaxLine)
            refuse_line(line);
        emit(Opcode::SetLine, 0, static_cast<std::int16_t>(line));
    }
    // Only the low 16 bits of the index reach the code.
    void emit_set_script(std::int32_t context, std::int32_t index);

private:
    void emit(Opcode op, std::uint8_t a = 0, std::int16_t b = 0) { code.push_back({static_cast<std::uint8_t>(op), a, b}); }
    // Every line and token emits one: the checks stay inline, their failures do not.
    void emit_token(Opcode op, int paramCount, std::int16_t tokenId)
    {
        if (paramCount < 0 || paramCount > kMaxParams)
            refuse_param_count(paramCount);
        emit(op, static_cast<std::uint8_t>(paramCount), tokenId);
    }
    [[noreturn]] static void refuse_param_count(int paramCount);
    [[noreturn]] static void refuse_line(std::uint32_t line);
    [[noreturn]] static void refuse_operator(Opcode op);

    // The machine records lines as signed 16-bit values.
    static constexpr std::uint32_t kMaxLine = std::numeric_limits<std::int16_t>::max();
    static constexpr int kMaxParams = std::numeric_limits<std::uint8_t>::max();

    std::vector<Instruction> code;
};

}  // namespace zk46::script
