/*
 * Turns compiled instructions into text by way of the opcode table. Both whole-code listings go
 * through list_instruction, so they word an instruction alike.
 */
#include "support/script_listing.h"

namespace zk46::test {

std::string list_instruction(const script::Instruction& instruction)
{
    const script::OpcodeInfo* info = script::FindOpcodeInfo(instruction.op);
    // An opcode without a table entry still yields an item, so the listing keeps one per
    // instruction.
    if (info == nullptr)
        return "?" + std::to_string(instruction.op);
    std::string text(info->name);
    if (info->usesA)
        text += " " + std::to_string(instruction.a);
    if (info->usesB)
        text += " " + std::to_string(instruction.b);
    return text;
}

std::vector<std::string> list_code(const script::CodeBuffer& code)
{
    std::vector<std::string> lines;
    lines.reserve(code.size());
    for (const script::Instruction& instruction : code.instructions())
        lines.push_back(list_instruction(instruction));
    return lines;
}

std::string listing_text(const script::CodeBuffer& code)
{
    std::string text;
    for (const script::Instruction& instruction : code.instructions()) {
        // Empty text marks the first instruction, so no separator leads the line.
        if (!text.empty())
            text += ", ";
        text += list_instruction(instruction);
    }
    return text;
}

}  // namespace zk46::test
