// The panel configuration document: making a new one, and writing and
// reading the configuration JSON of the maximal one (see maximal_site.h).
// Beside them, in the same run, RapidJSON's bare parse of the same text into
// a Document.
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "json_loops.h"
#include "maximal_site.h"
#include "silent_ui.h"
#include "table/json.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zk46 {
namespace {

using bench::silent_ui;


void fill_maximal(Tzk46db& doc)
{
    bench::fill_maximal_configuration(doc);
}

const std::string& document_text()
{
    static const std::string text = [] {
        silent_ui ui;
        Tzk46db doc;
        fill_maximal(doc);
        memory_stream out;
        doc.write_config_json(out, "/data/panel.zk46");
        return std::string(out.view());
    }();
    return text;
}

void BM_NewDocument(benchmark::State& state)
{
    silent_ui ui;
    for (auto _ : state) {
        auto doc = std::make_unique<Tzk46db>();
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// The write's timed part, for callgrind to count alone (--toggle-collect='*timed_write*').
[[gnu::noinline]] std::size_t timed_write(Tzk46db& doc)
{
    memory_stream out;
    doc.write_config_json(out, "/data/panel.zk46");
    return out.size();
}

void BM_WriteMaximalJson(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(timed_write(doc));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document_text().size()));
    state.counters["json_bytes"] = static_cast<double>(document_text().size());
}

void BM_ReadMaximalJson(benchmark::State& state)
{
    silent_ui ui;
    bench::read_config_json_loop<Tzk46db>(state, document_text());
}

void BM_AnchorRapidJsonParse(benchmark::State& state)
{
    bench::rapidjson_parse_loop(state, document_text());
}

BENCHMARK(BM_NewDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMaximalJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMaximalJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRapidJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk46
