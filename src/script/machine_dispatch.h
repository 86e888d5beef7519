#pragma once

// How the interpreter (ScriptMachine::Execute) goes from one step to the next;
// for script_machine.cpp alone, whose step macros expect Execute's locals.
//
// With GCC and Clang each step ends by jumping straight to the next step's
// handler through a table of label addresses ("threaded" dispatch): every
// handler then has its own indirect jump, which the processor predicts far
// better than the one shared jump of a switch. Elsewhere the same handlers
// sit in a switch.

#include "script/machine_steps.h"

#include <cstdint>

#if defined(__GNUC__)

// The address of a kind's handler, of its Line kind's and of its Line2 kind's.
#define ZK46_STEP_LABEL(name) &&step_##name,
#define ZK46_LINE_STEP_LABEL(name) &&line_step_##name,
#define ZK46_LINE2_STEP_LABEL(name) &&line2_step_##name,
// The handlers' addresses in the order of StepKind, declared inside Execute.
#define ZK46_STEP_HANDLERS                                                                                  \
    static const void* const kHandlers[] = {ZK46_STEP_KINDS(ZK46_STEP_LABEL) ZK46_STEP_KINDS(ZK46_LINE_STEP_LABEL) \
                                                ZK46_STEP_KINDS(ZK46_LINE2_STEP_LABEL)};                    \
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == 3 * kStepKindCount, "one handler per step kind")
// The handler of a kind.
#define ZK46_CASE(name) step_##name
// The handler of a kind's Line kind.
#define ZK46_LINE_CASE(name) line_step_##name
// The handler of a kind's Line2 kind.
#define ZK46_LINE2_CASE(name) line2_step_##name
// On to the handler of the step at pc.
#define ZK46_JUMP() goto* kHandlers[static_cast<std::uint16_t>(pc->kind)]
// What holds the handlers: a plain block, entered only by the jumps.
#define ZK46_STEP_SWITCH

#else

// No table: the switch finds the handler.
#define ZK46_STEP_HANDLERS static_assert(true)
// The handler of a kind.
#define ZK46_CASE(name) \
    case StepKind::name: \
    step_##name
// The handler of a kind's Line kind.
#define ZK46_LINE_CASE(name) \
    case StepKind::Line##name: \
    line_step_##name
// The handler of a kind's Line2 kind.
#define ZK46_LINE2_CASE(name) case StepKind::Line2##name
// On to the handler of the step at pc.
#define ZK46_JUMP() goto dispatch
// What holds the handlers: the switch over the step at pc.
#define ZK46_STEP_SWITCH \
dispatch:                \
    switch (pc->kind)

#endif
