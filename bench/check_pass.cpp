// The check pass of the maximal configuration (600 zones with every card and
// module fitted and named, networked with 63 other SIDs that map every zone,
// every table filled, the full phasing matrix, a 2,000-line Main Script):
// table checks and every script compiled. Anchor, in the same run: compiling
// the same scripts alone. Each runs on the whole site and on a quarter and a
// half of it (150 and 300 zones with the cards in proportion).
#include "zk46db/zk46db.h"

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
    bench::fill_maximal_configuration(doc, zones);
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

// The loops' passes go through here so that callgrind can count one of them
// alone (--toggle-collect='*timed_pass*'), without the first, which fills the caches.
[[gnu::noinline]] bool timed_pass(Tzk46db& doc, bool compile)
{
    return doc.analyse(true, compile, 2, nullptr);
}

void BM_CheckPassMaximal(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc, static_cast<int>(state.range(0)));
    if (!passes_cleanly(state, doc, ui))
        return;
    for (auto _ : state)
        if (!timed_pass(doc, true))
            state.SkipWithError("the check pass failed");
    state.counters["main_code"] = static_cast<double>(doc.compiled.main.size());
}

void BM_AnchorCompileScriptsAlone(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    fill_maximal(doc, static_cast<int>(state.range(0)));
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
        if (!timed_pass(doc, false))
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

// What the pass does with the Remote Zone Mapping's cells (its cell check,
// its own check and the Group Control check that reads it), networked, with
// state.range(0) other SIDs whose mapping columns are in use but empty: the
// cost per empty cell is the difference between 63 SIDs and none, over the
// 63 x 600 cells.
[[gnu::noinline]] bool check_mapping_cells(Tzk46db& doc)
{
    const auto mapping_pass = doc.zone_mapping.keep_for_pass();
    const auto groups_pass = doc.group_control.keep_for_pass();
    return doc.zone_mapping.check_cells() && doc.zone_mapping.check() && doc.group_control.check();
}

void BM_EmptyMappingColumns(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    doc.net.set_cell_value(1, Tzk46net_table::sid, 0);
    doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
    for (int row = 0; row < state.range(0); ++row)
        doc.sids.set_cell_value(row + 2, Tzk46_sids_table::sid_number, row);
    if (static_cast<long>(doc.zone_mapping.active_sid_columns().size()) != state.range(0))
        state.SkipWithError("the SID columns are not in use");
    for (auto _ : state)
        if (!check_mapping_cells(doc))
            state.SkipWithError("the cell check failed");
}

BENCHMARK(BM_CheckPassMaximal)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableChecksAlone)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorCompileScriptsAlone)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneUpdateLinks)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyMappingColumns)->Arg(0)->Arg(63)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoneCheck)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zk46
