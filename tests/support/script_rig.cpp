/*
 * Runs script texts on recording panels, either on a single machine or under a scheduler.
 * machine_rig runs finished code, script_rig compiles a text first, and scheduler_rig compiles
 * four texts and loads them together. A rig that compiles uses one globals dictionary for all its
 * texts, so a variable's name leads to the same id in each, and tests read values back by that id.
 */
#include "support/script_rig.h"

#include "script/script_machine.h"
#include "support/script_compile.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zk46::test {

std::int16_t named_variable(const script::ScriptEnvironment& environment,
                            script::NamedVariableIdDictionary& globals, std::string_view name)
{
    const std::optional<std::int16_t> id = globals.GetOrAdd(name, false);
    // A name without an id reads 0, and so does one whose id lies past the stored variables, such
    // as id 3 when there are two.
    if (!id || static_cast<std::size_t>(*id) >= environment.variables.size())
        return 0;
    return environment.variables[static_cast<std::size_t>(*id)];
}

machine_rig::machine_rig(std::int16_t zones) : panel(zones), environment(&panel, nullptr), machine(&environment, panel)
{
}

void machine_rig::run(script::CodeBuffer newCode, bool phasing)
{
    // Kept in the member first: the machine is given only a span, which owns nothing, and newCode
    // is gone once run returns.
    code = std::move(newCode);
    machine.SetCode(code.span(), phasing);
    machine.Run();
}

std::int16_t machine_rig::value_of(script::CodeBuffer newCode)
{
    run(std::move(newCode));
    return machine.ExpressionResult();
}

script_rig::script_rig(std::int16_t zones) : machine_rig(zones), binding(zones) {}

void script_rig::run_text(std::string_view text, script::ScriptContext context)
{
    // The machine's phasing flag follows the context, so the two cannot disagree.
    run(compile_text(text, binding, globals, {context, 0, false}), context == script::ScriptContext::Phasing);
}

std::int16_t script_rig::evaluate(std::string_view text)
{
    return value_of(compile_text(text, binding, globals, {script::ScriptContext::SimulatorLine, 0, true}));
}

std::int16_t script_rig::global(std::string_view name)
{
    return named_variable(environment, globals, name);
}

scheduler_rig::scheduler_rig(std::int16_t zones) : panel(zones), binding(zones), scheduler(&panel) {}

void scheduler_rig::load(std::string_view init, std::string_view main, std::string_view alarm,
                         std::string_view phasing)
{
    using script::ScriptContext;
    init_code = compile_text(init, binding, globals, {ScriptContext::Fixed, 0, false});
    main_code = compile_text(main, binding, globals, {ScriptContext::Fixed, 1, false});
    alarm_code = compile_text(alarm, binding, globals, {ScriptContext::Fixed, 2, false});
    phasing_code = compile_text(phasing, binding, globals, {ScriptContext::Phasing, 0, false});
    // The four buffers are members for the same reason as in machine_rig: the scheduler is handed
    // spans of them.
    scheduler.Load(init_code.span(), main_code.span(), alarm_code.span(), phasing_code.span());
    scheduler.Reset();
}

std::int16_t scheduler_rig::global(std::string_view name)
{
    return named_variable(scheduler.Environment(), globals, name);
}

void scheduler_rig::set_global(std::string_view name, std::int16_t value)
{
    const std::optional<std::int16_t> id = globals.GetOrAdd(name, false);
    // Unlike a read, which gives 0, writing an unknown name throws, so a misspelt variable shows
    // up in the test.
    if (!id)
        throw std::invalid_argument("no script uses $" + std::string(name));
    script::ScriptMachine::VariableRef(scheduler.Environment().variables, *id) = value;
}

const script::ScriptScheduler::ZoneMachine& scheduler_rig::zone_machine(std::int32_t zone) const
{
    // Zone 1 is entry 0. Zone 0 becomes a huge index after the cast, and at throws for it.
    return scheduler.ZoneMachines().at(static_cast<std::size_t>(zone - 1));
}

}  // namespace zk46::test
