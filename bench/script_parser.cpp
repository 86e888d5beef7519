#include "script/script_parser.h"

#include "script/config_binding.h"
#include "script/script_tokenizer.h"
#include "script/variable_dictionary.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zk46::script::ConfigBinding;
using zk46::script::NamedVariableIdDictionary;
using zk46::script::ScriptContext;
using zk46::script::ScriptParser;
using zk46::script::ScriptTokenizer;
using zk46::script::Token;

constexpr int kBlocks = 250;  // of 20 lines: a 5,000-line script
constexpr int kExpressions = 1000;

class Configuration final : public ConfigBinding {
public:
    std::int16_t LookupSignal(std::string_view name) const override
    {
        return name == "Alert tone" ? 1 : ConfigBinding::LookupSignal(name);
    }
    std::int16_t GetZoneCount() const override { return 96; }
    std::int16_t GetVifModuleCount() const override { return 1; }
};

// The shape with every %d replaced by n.
std::string Format(std::string_view shape, int n)
{
    std::string line;
    for (std::size_t at = 0;;) {
        const std::size_t mark = shape.find("%d", at);
        line.append(shape.substr(at, mark - at));
        if (mark == std::string_view::npos)
            return line;
        line += std::to_string(n);
        at = mark + 2;
    }
}

// A command script of the usual mix: nested IF / ELSE IF / ELSE, implicit
// loops over ranges and over all zones, FOR over a range list, variables,
// timers, VIF commands, token reads with short and listed parameters,
// comments, blank lines and CR LF line ends as the editor stores them.
std::string MakeScript()
{
    const char* const block[] = {
        "; Zone %d: alert and evacuation cascade",
        "IF A%d & ~E%d | ZA(%d) = 1 ; alarmed and not yet evacuating",
        "  An 1-12,%d = 1",
        "  $Delay%d = $Delay%d + Elapsed(30) * 2 - 1",
        "  IF TA > 30",
        "    TB(%d) = 30",
        "    VC0P%d = 1",
        "  ELSE",
        "    MapSignalZone(Sig(\"Alert tone\"), %d, 3, 4)",
        "  ENDIF",
        "ELSE IF Z%d.2 >= 7 DIV 2",
        "  E n %d = A n-1 | E n+1",
        "  LOCAL $Stage%d = Amp1.%d <= 4",
        "ELSE",
        "  DelayOn %d",
        "ENDIF",
        "",
        "FOR $i 1 TO %d, 40",
        "  Cn = IsDelayOn($i) ~= CommonZoneAlarm & K n",
        "NEXT",
    };
    static_assert(std::size(block) == 20);
    std::string text;
    for (int i = 0; i < kBlocks; ++i)
        for (const char* shape : block)
            text += Format(shape, i % 97 + 1) + "\r\n";
    return text;
}

// Lines typed into the script run window and expression cells of the tables.
std::vector<std::string> MakeExpressions()
{
    const char* const shapes[] = {
        "A%d & ~E%d | ZA(%d) = 1",
        "$Delay%d + Elapsed(30) * 2 - 1",
        "Amp1.%d <= 4 | TA > 30",
        "IsDelayOn(%d) ~= CommonZoneAlarm & K%d",
        "Z%d.2 >= 7 DIV 2",
    };
    std::vector<std::string> expressions;
    for (int i = 0; i < kExpressions; ++i)
        expressions.push_back(Format(shapes[static_cast<std::size_t>(i) % std::size(shapes)], i % 97 + 1));
    return expressions;
}

void SetLineTime(benchmark::State& state, double lines)
{
    state.counters["per_line"] =
        benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The anchor: the lexer alone over the same text, as the compiler drives it.
void LexScript(benchmark::State& state)
{
    const std::string script = MakeScript();
    std::vector<Token> tokens;
    std::size_t count = 0;
    for (auto _ : state) {
        ScriptTokenizer tokenizer(script);
        while (tokenizer.TokenizeInto(tokens))
            count += tokens.size();
        benchmark::DoNotOptimize(count);
    }
    SetLineTime(state, kBlocks * 20.0);
}
BENCHMARK(LexScript)->Unit(benchmark::kMicrosecond);

// As the configuration check compiles a script: a fresh compiler against the
// document's global dictionary, reset before the scripts are compiled.
void CompileScript(benchmark::State& state)
{
    const std::string script = MakeScript();
    const Configuration binding;
    NamedVariableIdDictionary globals;
    std::size_t instructions = 0;
    for (auto _ : state) {
        globals.Reset();
        ScriptParser parser(binding, globals, script, ScriptContext::Command, 1);
        parser.Compile(false);
        instructions = parser.Code().size();
        benchmark::DoNotOptimize(instructions);
    }
    SetLineTime(state, kBlocks * 20.0);
    state.counters["instructions"] = static_cast<double>(instructions);
    state.counters["script_bytes"] = static_cast<double>(script.size());
}
BENCHMARK(CompileScript)->Unit(benchmark::kMicrosecond);

void LexExpressions(benchmark::State& state)
{
    const std::vector<std::string> expressions = MakeExpressions();
    std::vector<Token> tokens;
    std::size_t count = 0;
    for (auto _ : state) {
        for (const std::string& expression : expressions) {
            ScriptTokenizer tokenizer(expression);
            while (tokenizer.TokenizeInto(tokens))
                count += tokens.size();
        }
        benchmark::DoNotOptimize(count);
    }
    SetLineTime(state, kExpressions);
}
BENCHMARK(LexExpressions)->Unit(benchmark::kMicrosecond);

// One compiler per expression, as each line of the script run window gets.
void CompileExpressions(benchmark::State& state)
{
    const std::vector<std::string> expressions = MakeExpressions();
    const Configuration binding;
    NamedVariableIdDictionary globals;
    std::size_t instructions = 0;
    for (auto _ : state) {
        for (const std::string& expression : expressions) {
            ScriptParser parser(binding, globals, expression, ScriptContext::SimulatorLine, 0);
            parser.Compile(true);
            instructions += parser.Code().size();
        }
        benchmark::DoNotOptimize(instructions);
    }
    SetLineTime(state, kExpressions);
}
BENCHMARK(CompileExpressions)->Unit(benchmark::kMicrosecond);

}  // namespace
