// The check pass of a maximal configuration (600 zones, the full phasing
// matrix, a 2,000-line Main Script): table checks and every script compiled.
// Anchor, in the same run: compiling the same scripts alone.
#include "zk46db/zk46db.h"

#include "maximal_phasing.h"
#include "silent_ui.h"

#include <benchmark/benchmark.h>

#include <string>

namespace zk46 {
namespace {

using bench::silent_ui;

void fill_maximal(Tzk46db& doc)
{
    for (int z = 0; z < Tzk46zone_table::row_total; ++z) {
        doc.zones.set_cell_text("Zone " + std::to_string(z + 1), Tzk46zone_table::zone_name, z);
        doc.zones.set_cell_text(std::to_string(z % 56 + 1) + "." + std::to_string(z % 4 + 1), Tzk46zone_table::amps, z);
    }
    doc.zones.update_links();
    bench::fill_phasing_matrix(doc);
    for (int line = 0; line < 2000; ++line)
        doc.main_script.text_control->append_line("$v" + std::to_string(line % 97) + " = A" +
                                                  std::to_string(line % 600 + 1) + " + 1");
}

void BM_CheckPassMaximal(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc);
    for (auto _ : state)
        if (!doc.analyse(true, true, 2, nullptr))
            state.SkipWithError("the check pass failed");
    state.counters["main_code"] = static_cast<double>(doc.compiled.main.size());
}

void BM_AnchorCompileScriptsAlone(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc);
    for (auto _ : state)
        if (!doc.compile_scripts())
            state.SkipWithError("compilation failed");
    state.counters["main_code"] = static_cast<double>(doc.compiled.main.size());
}

// The table checks without compilation, to show how the pass divides.
void BM_TableChecksAlone(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc);
    for (auto _ : state)
        if (!doc.analyse(true, false, 2, nullptr))
            state.SkipWithError("the table checks failed");
}

BENCHMARK(BM_CheckPassMaximal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableChecksAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorCompileScriptsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk46
