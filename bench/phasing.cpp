// The phasing matrix of a 600-zone site: "Fill All" with its undo record,
// the matrix's JSON written (as the configuration JSON writes it) and read
// beside RapidJSON's bare write and parse of the same text, and the whole
// matrix printed to a PDF ("Phasing only"), pages per second and the memory
// each print adds at its peak.
#include "zk46db/zk46db.h"

#include "maximal_phasing.h"
#include "pdf_loop.h"
#include "platform/byte_stream.h"
#include "silent_ui.h"
#include "table/json.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace zk46 {
namespace {

using bench::silent_ui;

// A site of that many named zones, every cell of its matrix set.
void make_site(Tzk46db& doc, int zones)
{
    for (int z = 0; z < zones; ++z)
        doc.zones.set_cell_text("Zone " + std::to_string(z + 1), Tzk46zone_table::zone_name, z);
    doc.zones.update_max_zone();
    bench::fill_phasing_matrix(doc);
}

void BM_FillAll600(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    make_site(doc, Tzk46zone_table::row_total);
    for (auto _ : state) {
        doc.phasing_matrix.fill(Tphasing_fill::two_up_one_down_alert, 0);
        state.PauseTiming();
        doc.clear_undo();
        state.ResumeTiming();
    }
}

json_document matrix_document(Tzk46db& doc)
{
    json_document document;
    document.SetObject();
    doc.phasing_matrix.write_json(document);
    return document;
}

const std::string& matrix_text()
{
    static const std::string text = [] {
        silent_ui ui;
        Tzk46db doc;
        make_site(doc, Tzk46zone_table::row_total);
        memory_stream out;
        write_json_pretty(matrix_document(doc), out);
        return std::string(out.view());
    }();
    return text;
}

void BM_MatrixJsonWrite(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    make_site(doc, Tzk46zone_table::row_total);
    for (auto _ : state) {
        memory_stream out;
        Tjson_pretty_output output(out);
        output.writer().StartObject();
        doc.phasing_matrix.write_json_to(output);
        output.writer().EndObject();
        output.finish();
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(matrix_text().size()));
}

void BM_AnchorRapidJsonWrite(benchmark::State& state)
{
    json_document document;
    document.Parse(matrix_text().data(), matrix_text().size());
    for (auto _ : state) {
        memory_stream out;
        write_json_pretty(document, out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(matrix_text().size()));
}

void BM_MatrixJsonRead(benchmark::State& state)
{
    silent_ui ui;
    Tzk46db doc;
    const std::string& text = matrix_text();
    for (auto _ : state) {
        json_document document;
        document.Parse(text.data(), text.size());
        doc.phasing_matrix.read_json(document["PhasingMatrix"]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_AnchorRapidJsonParse(benchmark::State& state)
{
    const std::string& text = matrix_text();
    for (auto _ : state) {
        json_document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.MemberCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// "Phasing only" of a site of state.range(0) zones, every cell set. The
// print is written page by page, so what it adds at its peak must not grow
// with the zones: the larger site's may exceed the smallest's by at most a
// quarter and 2 MiB (what a page's texts and the fonts' subsets may differ by).
void BM_MatrixPdf(benchmark::State& state)
{
    static std::map<int, double> added_by_zones;
    silent_ui ui;
    Tzk46db doc;
    const int zones = static_cast<int>(state.range(0));
    make_site(doc, zones);
    doc.phasing_matrix.refresh();
    const double added = bench::pdf_loop(state, [&] {
        const int tabs = doc.phasing_matrix.get_tab_count();
        for (int tab = 0; tab < tabs; ++tab)
            doc.phasing_matrix.print("North Quay", tab);
    });
    added_by_zones[zones] = added;
    const double smallest = added_by_zones.begin()->second;
    const double largest = added_by_zones.rbegin()->second;
    if (largest > smallest * 1.25 + 2.0)
        state.SkipWithError(("the print's peak grows with the zones: " + std::to_string(largest) + " MiB at " +
                             std::to_string(added_by_zones.rbegin()->first) + " zones, " + std::to_string(smallest) +
                             " MiB at " + std::to_string(added_by_zones.begin()->first))
                                .c_str());
}

BENCHMARK(BM_FillAll600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixJsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixPdf)->Arg(60)->Arg(600)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace zk46
