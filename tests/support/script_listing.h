#pragma once

#include <string>
#include <vector>

#include "script/code_buffer.h"
#include "script/instruction.h"

namespace zk46::test {

// One line per instruction, the opcode's name and the operands it uses:
// "Push 5", "Assign 1 47", "LoopStep 0 -3", "Add". A code the machine skips
// reads "?" and its number. Compiler tests compare these listings.
std::string list_instruction(const script::Instruction& instruction);
std::vector<std::string> list_code(const script::CodeBuffer& code);
// The same listing on one line, instructions joined by ", ".
std::string listing_text(const script::CodeBuffer& code);

}  // namespace zk46::test
