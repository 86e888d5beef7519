// The check pass of a maximal configuration (600 zones with every card and
// module fitted and named, the full phasing matrix, a 2,000-line Main
// Script): table checks and every script compiled. Anchor, in the same run:
// compiling the same scripts alone. The zones' update step and the table
// checks also run on half the site (300 zones and half the cards), to show
// that they grow in proportion.
#include "zk46db/zk46db.h"

#include "maximal_phasing.h"
#include "maximal_site.h"
#include "silent_ui.h"
#include "util/results.h"

#include <benchmark/benchmark.h>

#include <string>

namespace zk46 {
namespace {

using bench::silent_ui;

void fill_maximal(Tzk46db& doc, int zones = Tzk46zone_table::row_total)
{
    bench::fill_maximal_site(doc, zones);
    bench::fill_site_tables(doc, zones);
    bench::fill_phasing_matrix(doc);
    for (int line = 0; line < 2000; ++line)
        doc.main_script.text_control->append_line("$v" + std::to_string(line % 97) + " = A" +
                                                  std::to_string(line % 600 + 1) + " + 1");
}

// The site must pass whole and without a warning, or the figures would be
// of a pass that stopped early or of the warnings' reporting.
bool passes_cleanly(benchmark::State& state, Tzk46db& doc, const silent_ui& ui)
{
    if (!doc.analyse(true, true, 2, nullptr)) {
        state.SkipWithError(("the check pass failed: " + ui.last_message).c_str());
        return false;
    }
    if (results_line_count() != 0) {
        state.SkipWithError(("the check pass warned: " + results_lines().front()).c_str());
        return false;
    }
    return true;
}

void BM_CheckPassMaximal(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc);
    if (!passes_cleanly(state, doc, ui))
        return;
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

// The table checks without compilation, to show how the pass divides; on
// the half site and the whole one.
void BM_TableChecksAlone(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc, static_cast<int>(state.range(0)));
    if (!passes_cleanly(state, doc, ui))
        return;
    for (auto _ : state)
        if (!doc.analyse(true, false, 2, nullptr))
            state.SkipWithError("the table checks failed");
}

// The zones' update step: the control and fault zones of every output and
// the zone of every WIP input rebuilt from the zones' lists.
void BM_ZoneUpdateLinks(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc, static_cast<int>(state.range(0)));
    for (auto _ : state)
        doc.zones.update_links();
    if (doc.zones.get_max_zone() != state.range(0))
        state.SkipWithError("the zones were not all in use");
}

// The zones' own check alone (every circuit of every zone), to show its share of the table checks.
void BM_ZoneCheck(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc, static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!doc.zones.check())
            state.SkipWithError("the zone check failed");
}

BENCHMARK(BM_CheckPassMaximal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableChecksAlone)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorCompileScriptsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneUpdateLinks)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoneCheck)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zk46
