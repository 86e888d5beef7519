#include "script/script_tokenizer.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using zk46::script::ScriptTokenizer;
using zk46::script::Token;

constexpr int kScriptLines = 5000;

// A panel script of the usual mix: comments, IF blocks, implicit loops, token
// reads with short and listed parameters, variables, timers, VIF commands,
// quoted signal names and CR LF line ends as the editor stores them.
std::string MakeScript(int lines)
{
    const char* const shapes[] = {
        "; Zone %d: alert and evacuation cascade",
        "IF A%d & ~E%d | ZA(%d) = 1 ; alarmed and not yet evacuating",
        "  An 1-12,%d = 1",
        "  $Delay%d = $Delay%d + Elapsed(30) * 2 - 1",
        "  TA(%d) = 30",
        "  VC0P%d = 1",
        "  MapSignalZone(Sig(\"Alert tone\"), %d, 3, 4)",
        "ELSE",
        "  E n %d = A n-1 | E n+1",
        "  LOCAL $Stage%d = Amp1.%d <= 4",
        "  DelayOn %d",
        "ENDIF",
        "",
        "FOR $i 1 TO %d, 40",
        "  IsDelayOn($i) ~= CommonZoneAlarm & Z%d.2 >= 7 DIV 2",
        "NEXT",
    };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i % 97 + 1);
        // Every %d of the shape takes the line's number.
        for (const char* c = shapes[static_cast<std::size_t>(i) % std::size(shapes)]; *c; ++c) {
            if (c[0] == '%' && c[1] == 'd') {
                text += n;
                ++c;
            } else {
                text += *c;
            }
        }
        text += "\r\n";
    }
    return text;
}

// The compiler's way: one token list reused from line to line.
void TokenizeReusingTheList(benchmark::State& state)
{
    const std::string script = MakeScript(kScriptLines);
    std::vector<Token> tokens;
    std::size_t count = 0;
    for (auto _ : state) {
        ScriptTokenizer tokenizer(script);
        while (tokenizer.TokenizeInto(tokens))
            count += tokens.size();
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
    state.counters["script_bytes"] = static_cast<double>(script.size());
}
BENCHMARK(TokenizeReusingTheList)->Unit(benchmark::kMicrosecond);

// A new list per line.
void TokenizeNewListPerLine(benchmark::State& state)
{
    const std::string script = MakeScript(kScriptLines);
    std::size_t count = 0;
    for (auto _ : state) {
        ScriptTokenizer tokenizer(script);
        for (std::vector<Token> tokens = tokenizer.Tokenize(); !tokens.empty(); tokens = tokenizer.Tokenize())
            count += tokens.size();
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(TokenizeNewListPerLine)->Unit(benchmark::kMicrosecond);

}  // namespace
