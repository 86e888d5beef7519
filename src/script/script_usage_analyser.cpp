/*
 * Walks compiled instructions without running them and sets a bit for each value of two tokens
 * that the code is seen to read or write. Analyse hands accesses and loop instructions to handlers
 * that look backwards from the current index, so code and index must be set before they run. PopN
 * collects the ranges of an implicit loop, accesses expand over them, and LoopStep drops them.
 * Each mark ends in MarkValue, which picks the set.
 */
#include "script/script_usage_analyser.h"

#include "script/token_table.h"

#include <algorithm>
#include <stdexcept>

namespace zk46::script {

namespace {

constexpr std::int16_t kU = NamedTokenId("U");
constexpr std::int16_t kV = NamedTokenId("V");

bool Is(const Instruction& instruction, Opcode op)
{
    return instruction.op == static_cast<std::uint8_t>(op);
}

// Relies on the numeric order of the opcodes: one inserted inside a tested range joins that group.
bool Between(const Instruction& instruction, Opcode first, Opcode last)
{
    return instruction.op >= static_cast<std::uint8_t>(first) && instruction.op <= static_cast<std::uint8_t>(last);
}

}  // namespace

void ScriptUsageAnalyser::Analyse(CodeSpan sequence)
{
    code = sequence;
    for (index = 0; index < code.size(); ++index) {
        const Instruction& instruction = code[index];
        if (Between(instruction, Opcode::Assign, Opcode::DivAssign))
            AnalyseAssign();
        else if (Is(instruction, Opcode::Read))
            AnalyseRead();
        else if (Is(instruction, Opcode::LoopStep))
            ClearLoopRanges();
        else if (Is(instruction, Opcode::PopN))
            CollectLoopRanges();
    }
}

const Instruction& ScriptUsageAnalyser::At(std::int64_t offset) const
{
    // Signed 64-bit arithmetic turns an offset before the start into a negative position that can
    // be rejected; unsigned arithmetic would wrap.
    const std::int64_t position = static_cast<std::int64_t>(index) + offset;
    if (position < 0 || position >= static_cast<std::int64_t>(code.size()))
        throw std::out_of_range("");
    return code[static_cast<std::uint32_t>(position)];
}

bool ScriptUsageAnalyser::IsAt(std::int64_t offset, Opcode op) const
{
    return Is(At(offset), op);
}

bool ScriptUsageAnalyser::IsUsageToken() const
{
    const Instruction& access = code[index];
    return access.a == 1 && (access.b == kU || access.b == kV);
}

// An implicit loop's header: Push low, Push high for each range, Push k, Pick 2, PopN.
void ScriptUsageAnalyser::CollectLoopRanges()
{
    if (!IsAt(-1, Opcode::Pick) || !IsAt(-2, Opcode::Push))
        return;
    const std::int16_t ranges = At(-2).b;
    // The pushes are read backwards, last range first. For Push 1, Push 5, Push 8, Push 9, Push 2,
    // Pick 2, PopN, offsets -3 and -4 give 9 and 8, then -5 and -6 give 5 and 1.
    std::int64_t offset = -3;
    for (std::int16_t i = 0; i < ranges; ++i, offset -= 2) {
        const std::int16_t high = At(offset).b;
        const std::int16_t low = At(offset - 1).b;
        loopRanges.push_back({std::min(low, high), std::max(low, high)});
    }
}

// Reads see their parameter as a constant, n, n + c, c + n, n - c or c - n.
void ScriptUsageAnalyser::AnalyseRead()
{
    if (!IsUsageToken())
        return;
    const Instruction& before = At(-1);
    if (Is(before, Opcode::Push)) {
        MarkValue(before.b);
    } else if (Is(before, Opcode::PushN)) {
        MarkRanges(0);
    } else if (Is(before, Opcode::Add)) {
        if (IsAt(-3, Opcode::Push) && IsAt(-2, Opcode::PushN))
            MarkRanges(At(-3).b);
        else if (IsAt(-3, Opcode::PushN) && IsAt(-2, Opcode::Push))
            MarkRanges(At(-2).b);
    } else if (Is(before, Opcode::Sub)) {
        // After PushN, Push 3, Sub, each loop value i marks i - 3; with the operands swapped it
        // marks 3 - i.
        if (IsAt(-3, Opcode::PushN) && IsAt(-2, Opcode::Push))
            MarkRanges(-static_cast<std::int32_t>(At(-2).b));
        else if (IsAt(-3, Opcode::Push) && IsAt(-2, Opcode::PushN))
            MarkRanges(At(-3).b, -1);
    }
}

// Assignments see their parameter as a constant or n only.
void ScriptUsageAnalyser::AnalyseAssign()
{
    if (!IsUsageToken())
        return;
    const Instruction& before = At(-1);
    if (Is(before, Opcode::Push))
        MarkValue(before.b);
    else if (Is(before, Opcode::PushN))
        MarkRanges(0);
}

void ScriptUsageAnalyser::MarkRanges(std::int32_t offset, std::int32_t sign)
{
    for (const ValueRange& range : loopRanges) {
        // Only the loop values that land on 1 to kHighestValue can mark anything.
        std::int32_t low = range.low;
        std::int32_t high = range.high;
        if (sign > 0) {
            low = std::max(low, 1 - offset);
            high = std::min(high, kHighestValue - offset);
        } else {
            // Solves 1 <= offset - i <= kHighestValue for i. With offset 10 and a range of 1 to
            // 20, i runs from 1 to 9 and marks 9 down to 1. If low ends above high, nothing is
            // marked.
            low = std::max(low, offset - kHighestValue);
            high = std::min(high, offset - 1);
        }
        for (std::int32_t i = low; i <= high; ++i)
            MarkValue(sign * i + offset);
    }
}

void ScriptUsageAnalyser::MarkValue(std::int32_t value)
{
    if (value < 1 || value > kHighestValue)
        return;
    const Instruction& access = code[index];
    // A compound assignment also uses the old value, so AndAssign to DivAssign set both a read and
    // a write bit.
    const bool reads = Is(access, Opcode::Read) || Between(access, Opcode::AndAssign, Opcode::DivAssign);
    const bool writes = Between(access, Opcode::Assign, Opcode::DivAssign);
    const auto bit = static_cast<std::size_t>(value);
    const bool isU = access.b == kU;
    if (reads)
        (isU ? uRead : vRead).set(bit);
    if (writes)
        (isU ? uWritten : vWritten).set(bit);
}

}  // namespace zk46::script
