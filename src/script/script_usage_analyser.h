#pragma once

#include "script/code_buffer.h"
#include "script/instruction.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace zk46::script {

// Finds, from compiled code alone, which numbered values of the variable
// tokens U and V the scripts of a configuration read and which they write.
// It walks the code without running it and records what the instructions
// in front of each access tell: a constant parameter, the implicit loop
// variable n over its loop's constant ranges, or n plus or minus a constant.
// Any other parameter is not recorded. The sets only grow, over every
// sequence given to the same analyser.
class ScriptUsageAnalyser {
public:
    // Values 1 to this are recorded; position 0 is never set.
    static constexpr int kHighestValue = 1018;
    using ValueSet = std::bitset<kHighestValue + 1>;

    struct ValueRange {
        std::int16_t low;
        std::int16_t high;
    };

    // Adds what the sequence shows to the four sets. An access whose shape
    // would reach before the start of the code (code the compiler never
    // emits) raises the standard out-of-range exception.
    void Analyse(CodeSpan sequence);

    ValueSet uRead;
    ValueSet vRead;
    ValueSet uWritten;
    ValueSet vWritten;

private:
    // The instruction offset places from the current one, bounds-checked.
    [[nodiscard]] const Instruction& At(std::int64_t offset) const;
    [[nodiscard]] bool IsAt(std::int64_t offset, Opcode op) const;
    void MarkValue(std::int32_t value);
    // Every value of the collected ranges, each as sign * i + offset.
    void MarkRanges(std::int32_t offset, std::int32_t sign = 1);
    void CollectLoopRanges();
    void ClearLoopRanges() { loopRanges.clear(); }
    void AnalyseRead();
    void AnalyseAssign();
    [[nodiscard]] bool IsUsageToken() const;

    CodeSpan code;
    std::uint32_t index = 0;
    std::vector<ValueRange> loopRanges;
};

}  // namespace zk46::script
