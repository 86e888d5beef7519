// The script machine on a loop-heavy main script beside the same loop in
// Lua 5.4 and in C++, and the scheduler on a 600-zone phasing cascade.

#include "script/code_buffer.h"
#include "script/config_binding.h"
#include "script/script_context.h"
#include "script/script_environment.h"
#include "script/script_machine.h"
#include "script/script_panel.h"
#include "script/script_parser.h"
#include "script/script_scheduler.h"
#include "script/variable_dictionary.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#if ZK46_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zk46::script;

// Both bounds are also written out as 1000 inside the two script texts, and the expected count
// follows from them, so all of these must change together.
constexpr int kOuter = 1000;
constexpr int kInner = 1000;
constexpr double kIterations = double{kOuter} * kInner;
constexpr std::int16_t kCascadeZones = 600;

// Nested FOR with arithmetic and IF: 10^6 iterations of the inner body.
constexpr std::string_view kLoopScript =
    "LOCAL $s = 0\n"
    "FOR $i 1 TO 1000\n"
    "  FOR $j 1 TO 1000\n"
    "    LOCAL $x = $i * 3 + $j\n"
    "    IF $x > 2000\n"
    "      $s = $s + 1\n"
    "    ENDIF\n"
    "  NEXT\n"
    "NEXT\n"
    "$total = $s\n";

// Lua does not wrap this count at 16 bits: the chunk returns 500500, which LuaLoop narrows before
// comparing.
constexpr std::string_view kLuaLoop =
    "local s = 0\n"
    "for i = 1, 1000 do\n"
    "  for j = 1, 1000 do\n"
    "    local x = i * 3 + j\n"
    "    if x > 2000 then s = s + 1 end\n"
    "  end\n"
    "end\n"
    "return s\n";

// 500,500 inner iterations pass the IF; the script counts them in 16 bits.
constexpr std::int16_t kExpectedTotal = -23788;

// Every script here is compiled for 600 zones, even the loop script that runs on a one-zone panel;
// that script names no zone, so the difference has no effect.
class Configuration final : public ConfigBinding {
public:
    std::int16_t GetZoneCount() const override { return kCascadeZones; }
    std::int16_t GetVifModuleCount() const override { return 0; }
};

// Token accesses pass unchanged to the base class's built-in handling; the one addition is the
// batch count, from which MachineLoop works out its instruction figures.
class Machine final : public ScriptMachine {
public:
    using ScriptMachine::ScriptMachine;
    void AssignToken(std::int16_t id, ParamSpan params, std::int16_t value) override
    {
        AssignBuiltinToken(id, params, value);
    }
    void CallToken(std::int16_t id, ParamSpan params) override { CallBuiltinToken(id, params); }
    std::int16_t ReadToken(std::int16_t id, ParamSpan params) override { return ReadBuiltinToken(id, params); }
    void OnInstructionBatch() override { ++batches; }

    // Adds up over the machine's whole life and is not reset between runs, so a per-run figure has
    // to be divided by the number of runs.
    std::int64_t batches = 0;
};

// Zones with their states, all allowed to proceed; zone z's phasing reaches
// zone k at stage |k - z| + 1 for alert and one stage later for evac.
class Panel final : public ScriptPanel {
public:
    // Zone numbers start at 1, so each flag list has a spare slot 0 (601 entries for 600 zones).
    // The matrix has no spare row or column: its indexes start at 0.
    explicit Panel(std::int16_t zones)
        : zones(zones), alert(zones + 1), evac(zones + 1), alarm(zones + 1),
          matrix(static_cast<std::size_t>(zones) * zones)
    {
        for (int z = 0; z < zones; ++z)
            for (int k = 0; k < zones; ++k) {
                const auto distance = static_cast<std::uint32_t>(std::abs(k - z));
                // The low 16 bits hold the alert stage, the high 16 bits the evac stage. From zone
                // 1 to zone 3 the distance is 2, giving alert stage 3 and evac stage 4.
                matrix[static_cast<std::size_t>(z) * zones + k] = ((distance + 2) << 16) | (distance + 1);
            }
    }

    // The clock stands still, so no pass can depend on time having gone by.
    std::uint32_t GetTimeMs() override { return 0; }
    std::int16_t GetZoneCount() override { return zones; }
    // The zone number is the index itself and is not range-checked; it must lie between 0 and the
    // zone count.
    bool GetZoneState(std::int32_t zone, ZoneStateKind kind) override { return Flags(kind)[zone] != 0; }
    void SetZoneState(std::int32_t zone, ZoneStateKind kind, bool value) override
    {
        Flags(kind)[zone] = value ? 1 : 0;
    }
    bool ZoneMayProceed(std::int32_t) override { return true; }
    bool ZoneMayResume(std::int32_t) override { return true; }
    void OnPhasingStarted(std::int32_t) override {}
    PhasingRow GetPhasingData(std::int32_t zone) override
    {
        // Row zone - 1 belongs to the one-based zone: on 600 zones, zone 3 starts at entry 1200.
        // The pointer leads into the matrix itself, which keeps its size after construction, so
        // zone 0 must not be asked for.
        return {matrix.data() + static_cast<std::size_t>(zone - 1) * zones, static_cast<std::uint32_t>(zones)};
    }
    std::unique_ptr<ScriptMachine> CreateMachine(ScriptEnvironment* environment) override
    {
        return std::make_unique<Machine>(environment);
    }

    // A kind other than alert or evac selects the alarm list. Public, so that PhasingCascade can
    // set alarms before the scheduler runs.
    std::vector<char>& Flags(ZoneStateKind kind)
    {
        return kind == ZoneStateKind::Alert ? alert : kind == ZoneStateKind::Evac ? evac : alarm;
    }

private:
    std::int16_t zones;
    std::vector<char> alert;
    std::vector<char> evac;
    std::vector<char> alarm;
    std::vector<std::uint32_t> matrix;
};

// Global names are entered in the caller's dictionary, so scripts that are to share variables must
// be compiled with the same one.
CodeBuffer Compile(std::string_view text, NamedVariableIdDictionary& globals, ScriptContext context,
                   std::int32_t index = 0)
{
    const Configuration configuration;
    ScriptParser parser(configuration, globals, text, context, index);
    parser.Compile(false);
    return parser.Code();
}

void MachineLoop(benchmark::State& state)
{
    Panel panel(1);
    ScriptEnvironment environment(&panel, nullptr);
    NamedVariableIdDictionary globals;
    const CodeBuffer code = Compile(kLoopScript, globals, ScriptContext::Fixed, 1);
    Machine machine(&environment, code.span());
    // The dictionary knows the script's $total without its dollar sign. The id found is also the
    // index into the environment's variables.
    const auto total = static_cast<std::size_t>(*globals.GetOrAdd("total", false));
    // The maximum keeps the list from shrinking if it is already longer than this one id needs.
    environment.variables.resize(std::max(environment.variables.size(), total + 1), 0);
    for (auto _ : state) {
        // A run that did nothing must not find the last run's count.
        environment.variables.at(total) = 0;
        machine.Run();
        // Rows 1 to 333 add nothing (3 * 333 + 1000 is 1999), rows 334 to 666 add 3i - 1000 each,
        // 166,500 in all, and rows 667 to 1000 add 1000 each. The sum, 500,500, less 8 * 65,536
        // gives -23788.
        if (environment.variables.at(total) != kExpectedTotal)
            throw std::logic_error("the loop script counted wrong");
    }
    // The batch hook runs once per 100 instructions of a run.
    const double instructions = static_cast<double>(machine.batches) * ScriptMachine::kInstructionBatch;
    state.counters["iterations_per_second"] =
        benchmark::Counter(kIterations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["instructions_per_second"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
    state.counters["instructions_per_iteration"] =
        instructions / (kIterations * static_cast<double>(state.iterations()));
}
BENCHMARK(MachineLoop)->Unit(benchmark::kMillisecond);

// Anchor: the same loop as a native function, in 16-bit arithmetic.
void NativeLoop(benchmark::State& state)
{
    int outer = kOuter;
    int inner = kInner;
    for (auto _ : state) {
        // Makes the bounds unknown to the optimiser in each run, which could otherwise work out
        // the count at compile time.
        benchmark::DoNotOptimize(outer);
        benchmark::DoNotOptimize(inner);
        std::int16_t s = 0;
        for (std::int16_t i = 1; i <= outer; ++i)
            for (std::int16_t j = 1; j <= inner; ++j) {
                // The sum is computed as int and cut back to 16 bits; its largest value, 4000,
                // still fits.
                const auto x = static_cast<std::int16_t>(i * 3 + j);
                if (x > 2000)
                    s = static_cast<std::int16_t>(s + 1);
            }
        benchmark::DoNotOptimize(s);
        if (s != kExpectedTotal)
            throw std::logic_error("the native loop counted wrong");
    }
    state.counters["iterations_per_second"] =
        benchmark::Counter(kIterations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(NativeLoop)->Unit(benchmark::kMillisecond);

#if ZK46_BENCH_LUA
// Anchor: the same loop in Lua 5.4, compiled once and called per run.
void LuaLoop(benchmark::State& state)
{
    // Closes the Lua state on the throwing paths too. No Lua libraries are opened, as the loop
    // calls no function.
    const std::unique_ptr<lua_State, decltype(&lua_close)> lua(luaL_newstate(), &lua_close);
    if (luaL_loadbufferx(lua.get(), kLuaLoop.data(), kLuaLoop.size(), "loop", "t") != LUA_OK)
        throw std::runtime_error(lua_tostring(lua.get(), -1));
    for (auto _ : state) {
        // lua_pcall removes the function it calls, so a copy is pushed and the compiled chunk
        // stays on the stack for the next run.
        lua_pushvalue(lua.get(), -1);
        if (lua_pcall(lua.get(), 0, 1, 0) != LUA_OK)
            throw std::runtime_error(lua_tostring(lua.get(), -1));
        const auto s = static_cast<std::int16_t>(lua_tointeger(lua.get(), -1));
        // Leaves the chunk on top again; without this the next run would copy the old result
        // instead.
        lua_pop(lua.get(), 1);
        if (s != kExpectedTotal)
            throw std::logic_error("the Lua loop counted wrong");
    }
    state.counters["iterations_per_second"] =
        benchmark::Counter(kIterations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LuaLoop)->Unit(benchmark::kMillisecond);
#endif

// The scheduler on a 600-zone panel: the main script starts phasing on every
// alarmed zone, and each stage loads the phasing data and applies it.
// Argument: how many zones are in alarm (and so phasing).
void PhasingCascade(benchmark::State& state)
{
    Panel panel(kCascadeZones);
    for (std::int32_t zone = 1; zone <= state.range(0); ++zone)
        panel.Flags(ZoneStateKind::Alarm)[zone] = 1;
    NamedVariableIdDictionary globals;
    const CodeBuffer init = Compile("", globals, ScriptContext::Fixed, 0);
    const CodeBuffer main = Compile("IF $AlarmZone > 0\n  StartPhasingOnZone($AlarmZone)\nENDIF\n", globals,
                                    ScriptContext::Fixed, 1);
    const CodeBuffer alarm = Compile("K1 = 1\n", globals, ScriptContext::Fixed, 2);
    const CodeBuffer phasing = Compile("LoadPhasingData\nUpdateAlertEvac\n", globals, ScriptContext::Phasing);
    ScriptScheduler scheduler(&panel);
    scheduler.Load(init.span(), main.span(), alarm.span(), phasing.span());
    scheduler.Reset();
    // The first pass after the reset stays outside the timing.
    scheduler.RunPass();
    // Nothing is reset between passes: each one continues from the state the last one left.
    for (auto _ : state)
        scheduler.RunPass();
    state.counters["passes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Runs once with a single zone in alarm and once with all 600.
BENCHMARK(PhasingCascade)->Arg(1)->Arg(kCascadeZones)->Unit(benchmark::kMicrosecond);

}  // namespace
