#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/buffer_span.h"

namespace zk46::script {

// The instruction set of the stack machine. Values are signed 16-bit; binary
// operators pop the right operand first; arithmetic keeps the low 16 bits.
// Stack effects read ( before -- after ), the top at the right.
// Token instructions (Assign to Read) take their a parameters from the top of
// the stack, first parameter deepest; the assigned value lies directly below.
// Jump offsets count instructions from the jump itself: b = 1 is the next one.
enum class Opcode : std::uint8_t {
    Stop = 0,          // ( -- )  end the run: neither running nor waiting
    Push = 1,          // ( -- b )
    Dup = 2,           // ( v -- v v )
    Drop = 3,          // ( v -- )
    Pick = 4,          // ( x[a] .. x[0] -- x[a] .. x[0] x[a] )  a = 0 copies the top
    Or = 5,            // ( l r -- l||r )  1 or 0; both sides already computed
    And = 6,           // ( l r -- l&&r )  1 or 0
    Eq = 7,            // ( l r -- l=r )  1 or 0
    Lt = 8,            // ( l r -- l<r )  signed, 1 or 0
    Le = 9,            // ( l r -- l<=r )
    Gt = 10,           // ( l r -- l>r )
    Ge = 11,           // ( l r -- l>=r )
    Not = 12,          // ( v -- v=0 )  1 or 0
    Neg = 13,          // ( v -- -v )
    Add = 14,          // ( l r -- l+r )
    Sub = 15,          // ( l r -- l-r )
    Mul = 16,          // ( l r -- l*r )
    Div = 17,          // ( l r -- l/r )  truncated toward zero; r = 0 fails the run
    Jump = 18,         // ( -- )  continue at this index + b
    JumpIfFalse = 19,  // ( v -- )  when v = 0 continue at this index + b
    Assign = 20,       // ( value p1..pa -- )  token b (params) = value
    AndAssign = 21,    // ( value p1..pa -- )  token = token && value, as 1 or 0
    OrAssign = 22,     // ( value p1..pa -- )  token = token || value, as 1 or 0
    AddAssign = 23,    // ( value p1..pa -- )  token = token + value
    SubAssign = 24,    // ( value p1..pa -- )  token = token - value
    MulAssign = 25,    // ( value p1..pa -- )  token = token * value
    DivAssign = 26,    // ( value p1..pa -- )  token = token / value
    Call = 27,         // ( p1..pa -- )  call token b
    Read = 28,         // ( p1..pa -- token )  the value of token b
    RangeCheck = 29,   // ( v -- v ) when a <= v <= b, else ( v -- 0 ) and skip the next instruction
    LoopStep = 30,     // ( [i] frame -- frame ) step the loop variable (LOCAL i popped when a = 1, else n);
                       // jump by b while ranges remain, else drop the loop frame and fall through
    PushN = 31,        // ( -- n )  the implicit loop variable
    PopN = 32,         // ( v -- )  into n
    Wait = 33,         // ( v -- )  when v = 0 suspend, to resume at this index + b (the condition)
    SetLine = 34,      // ( -- )  the source line is b, for error reports
    SetScript = 35,    // ( -- )  the running script is context a, index b
};

// Codes above the last one are skipped by the machine without effect.
inline constexpr std::size_t kOpcodeCount = static_cast<std::size_t>(Opcode::SetScript) + 1;

// One compiled instruction; operands an opcode does not use are 0.
struct Instruction {
    std::uint8_t op = 0;  // an Opcode, or a code the machine skips
    std::uint8_t a = 0;   // parameter count, depth, low bound, flag or script context
    std::int16_t b = 0;   // value, jump offset, token id, high bound, line or script index

    friend constexpr bool operator==(const Instruction&, const Instruction&) = default;
};
static_assert(sizeof(Instruction) == 4, "compiled code is stored as 4-byte instructions");

// Name and used operands of each opcode, in code order: for listings of compiled code.
struct OpcodeInfo {
    std::string_view name;
    bool usesA;
    bool usesB;
};

inline constexpr auto kOpcodeInfo = std::to_array<OpcodeInfo>({
    {"Stop", false, false},      {"Push", false, true},       {"Dup", false, false},
    {"Drop", false, false},      {"Pick", true, false},       {"Or", false, false},
    {"And", false, false},       {"Eq", false, false},        {"Lt", false, false},
    {"Le", false, false},        {"Gt", false, false},        {"Ge", false, false},
    {"Not", false, false},       {"Neg", false, false},       {"Add", false, false},
    {"Sub", false, false},       {"Mul", false, false},       {"Div", false, false},
    {"Jump", false, true},       {"JumpIfFalse", false, true}, {"Assign", true, true},
    {"AndAssign", true, true},   {"OrAssign", true, true},    {"AddAssign", true, true},
    {"SubAssign", true, true},   {"MulAssign", true, true},   {"DivAssign", true, true},
    {"Call", true, true},        {"Read", true, true},        {"RangeCheck", true, true},
    {"LoopStep", true, true},    {"PushN", false, false},     {"PopN", false, false},
    {"Wait", false, true},       {"SetLine", false, true},    {"SetScript", true, true},
});
static_assert(kOpcodeInfo.size() == kOpcodeCount, "one row per opcode");

// The row of a code, or null for a code the machine skips.
[[nodiscard]] constexpr const OpcodeInfo* FindOpcodeInfo(std::uint8_t op) noexcept
{
    return op < kOpcodeCount ? &kOpcodeInfo[op] : nullptr;
}

// The readable text of a failing token instruction (Assign to Read), e.g.
// "Var(12) = 5", "?TA(1)", "VC1P23 = 4"; empty for every other opcode. value
// is the value being assigned (ignored for Call and Read).
[[nodiscard]] std::string TokenInstructionText(Opcode op, std::int16_t tokenId, ParamSpan params, std::int16_t value);

}  // namespace zk46::script
