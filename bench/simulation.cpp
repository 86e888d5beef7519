// A simulated network of four panels, each with 600 zones in use, the full
// phasing matrix and its zones following the same zones of the previous
// panel, with a phasing script that loads and applies each stage of the
// matrix and waits 5 s after each of its 601 stages but the last. An alarm
// on zone 1 of the first panel, 151 of the second, 301 of the third and 451
// of the fourth (and on the zones that follow them on the next panel) starts
// eight phasing machines; Next Cascade is pressed until none waits.
// Figures: one network update (three sweeps over the four panels: each
// panel's pass and the mapped zones of all four), and the whole cascade in
// network updates per second. Goal: one network update under 5 ms.
#include "sim/script_run_session.h"
#include "table/db_types.h"
#include "zk46db/zk46db.h"

#include "maximal_phasing.h"
#include "silent_ui.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using bench::silent_ui;
using mapping = Tzk46_zone_mapping_table;

constexpr int panel_total = 4;
constexpr int zone_total = 600;
// The matrix's stages run to 601 (zone 600 after an alarm on zone 1).
constexpr int last_stage = 601;

class simulated_network {
public:
    simulated_network()
    {
        for (int p = 0; p < panel_total; ++p)
            build_panel(*docs.emplace_back(std::make_unique<Tzk46db>()), p + 1);
        for (const auto& doc : docs) {
            add_open_document(*doc);
            if (!doc->compile_scripts())
                throw Exception("the scripts did not compile");
            Tzk46_simulator& panel = session(*doc).get_simulator();
            panel.initialise();
            panel.started = true;
        }
        for (const auto& doc : docs)
            session(*doc).activate();
    }
    simulated_network(const simulated_network&) = delete;
    simulated_network& operator=(const simulated_network&) = delete;
    ~simulated_network()
    {
        for (const auto& doc : docs)
            forget_open_document(doc.get());
    }

    // Clear, then an alarm on one zone of each panel.
    void raise_alarms()
    {
        session(*docs.front()).clear();
        for (int p = 0; p < panel_total; ++p) {
            Tscript_run_session& panel = session(*docs[static_cast<std::size_t>(p)]);
            panel.select_list_category(0);
            panel.toggle_item(150 * p + 1);
        }
    }

    static Tscript_run_session& session(Tzk46db& doc) { return *Tscript_run_session::session_of(doc); }
    Tscript_run_session& first() { return session(*docs.front()); }
    int running_phasing()
    {
        int running = 0;
        for (const auto& doc : docs)
            running += static_cast<int>(session(*doc).get_simulator().get_scheduler().RunningCount());
        return running;
    }

private:
    static void build_panel(Tzk46db& doc, int sid)
    {
        doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
        doc.net.set_cell_value(sid, Tzk46net_table::sid, 0);
        const int next = sid % panel_total + 1;
        doc.sids.set_cell_value(next, Tzk46_sids_table::sid_number, 0);
        for (int z = 1; z <= zone_total; ++z)
            doc.zones.set_cell_text("Zone " + std::to_string(z), Tzk46zone_table::zone_name, z - 1);
        // Zone z follows zone z of the previous panel, whose group it is in.
        const int previous = (sid + panel_total - 2) % panel_total + 1;
        doc.sids.set_cell_value(previous, Tzk46_sids_table::sid_number, 1);
        for (int z = 1; z <= zone_total; ++z) {
            doc.zone_mapping.cell(mapping::control_group, z - 1).value = 1;
            doc.zone_mapping.cell(mapping::first_sid_column + 1, z - 1).text = std::to_string(z);
        }
        doc.group_control.cell(Tzk46_group_control_table::arbitrated_here, 1).value = 0;
        doc.group_control.cell(Tzk46_group_control_table::arbitrating_sid, 1).value = previous;
        bench::fill_phasing_matrix(doc);
        doc.main_script.text_control->set_text("IF $AlarmZone > 0\n  StartPhasingOnZone($AlarmZone)\nENDIF\n");
        doc.phasing_script.text_control->set_text("LoadPhasingData\nUpdateAlertEvac\nIF $Stage < " +
                                                  std::to_string(last_stage) + "\n  WAIT Elapsed 5\nENDIF\n");
        doc.update_all_links();
    }

    std::vector<std::unique_ptr<Tzk46db>> docs;
};

void BM_NetworkUpdate(benchmark::State& state)
{
    silent_ui ui;
    Tscript_run_maker maker;
    const auto installed = simulation_maker.scoped(maker);
    simulated_network network;
    network.raise_alarms();
    network.first().advance_one_stage();
    for (auto _ : state)
        network.first().update_network();
    state.SetItemsProcessed(state.iterations());
    state.counters["running_phasing"] = network.running_phasing();
}

void BM_NextCascadeToTheEnd(benchmark::State& state)
{
    silent_ui ui;
    Tscript_run_maker maker;
    const auto installed = simulation_maker.scoped(maker);
    simulated_network network;
    long long updates = 0;
    long long presses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        network.raise_alarms();
        state.ResumeTiming();
        // Each press runs one network update per panel.
        for (int press = 0; press <= last_stage && network.running_phasing() > 0; ++press) {
            network.first().advance_one_stage();
            updates += panel_total;
            ++presses;
        }
        if (network.running_phasing() > 0)
            state.SkipWithError("the cascade did not end");
    }
    state.counters["updates_per_second"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
    state.counters["presses"] = benchmark::Counter(static_cast<double>(presses), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_NetworkUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextCascadeToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace zk46
