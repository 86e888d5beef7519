/*
 * Turns a token instruction back into readable text: name, parameters in parentheses and, for
 * assignments, operator and value. The token id picks the form: VIF commands with two or more
 * parameters have a layout of their own, general timers carry their letter in the name, and other
 * names come from TokenTable.
 */
#include "script/instruction.h"

#include "util/int_text.h"
#include "script/token_table.h"

#include <array>

namespace zk46::script {

namespace {

// Assign to DivAssign, in code order.
constexpr std::array<std::string_view, 7> kAssignOperators = {"=", "&=", "|=", "+=", "-=", "*=", "/="};
// 26 - 20 + 1 = 7: an assignment opcode added inside the range without its text stops the build.
static_assert(kAssignOperators.size() ==
              static_cast<std::size_t>(Opcode::DivAssign) - static_cast<std::size_t>(Opcode::Assign) + 1);

constexpr int kTimerLetters = 26;

bool IsVifCommand(std::int16_t tokenId)
{
    const auto& vif = token_rows::kVifCommands;
    // Only the two ends are compared, so the ids in kVifCommands must form one ascending run
    // without gaps.
    return tokenId >= vif.front().id && tokenId <= vif.back().id;
}

std::string_view VifCommandName(std::int16_t tokenId)
{
    // Valid only after IsVifCommand has accepted the id; a lower one would turn into a huge index.
    return token_rows::kVifCommandNames[static_cast<std::size_t>(tokenId - token_rows::kVifCommands.front().id)];
}

void AppendParams(std::string& text, ParamSpan params)
{
    text += '(';
    for (std::uint32_t i = 0; i < params.size(); ++i) {
        if (i > 0)
            text += ", ";
        append_int(text, params[i]);
    }
    text += ')';
}

}  // namespace

std::string TokenInstructionText(Opcode op, std::int16_t tokenId, ParamSpan params, std::int16_t value)
{
    // Stays empty for Call and Read, which later leaves the value out.
    std::string_view assignOperator;
    if (op >= Opcode::Assign && op <= Opcode::DivAssign)
        assignOperator = kAssignOperators[static_cast<std::size_t>(op) - static_cast<std::size_t>(Opcode::Assign)];
    else if (op != Opcode::Call && op != Opcode::Read)
        return {};

    std::string text;
    if (IsVifCommand(tokenId) && params.size() >= 2) {
        text = "VC";
        append_int(text, params[0]);
        text += VifCommandName(tokenId);
        append_int(text, params[1]);
    } else {
        if (op == Opcode::Read)
            text = "?";
        if (tokenId == token_rows::kGeneralPurposeTimer.id) {
            // TA to TZ: the letter is the first parameter, which leaves the list
            // unless it is the only one. Another first parameter cannot name a
            // timer and is left in the list, after a bare T.
            text += 'T';
            if (!params.empty() && params[0] >= 1 && params[0] <= kTimerLetters) {
                // '@' comes right before 'A' in ASCII, so 1 gives A and 26 gives Z.
                text += static_cast<char>('@' + params[0]);
                // Reading with (1, 30) shows ?TA(30), with (1) alone ?TA(1); Subspan(1) would
                // raise on a single parameter.
                if (params.size() > 1)
                    params = params.Subspan(1);
            }
        } else if (IsVifCommand(tokenId)) {
            text += VifCommandName(tokenId);
        } else {
            text += TokenTable::Instance().NameOf(tokenId);
        }
        AppendParams(text, params);
    }
    if (!assignOperator.empty()) {
        text += ' ';
        text += assignOperator;
        text += ' ';
        append_int(text, value);
    }
    return text;
}

}  // namespace zk46::script
