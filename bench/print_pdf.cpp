// Printing a 600-row table into a PDF file: the whole path of a print job
// (layout, Pango text, cairo PDF with compression), pages per second and the
// process's peak memory.

#include "bench_table.h"

#include "platform/files.h"
#include "print/print_job.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

namespace {

using namespace zk46;

constexpr column_def zone_columns[] = {
    {.name = "Zone", .type = ft_int, .flags = cf_key | 999},
    {.name = "Name", .type = ft_string, .flags = 40},
    {.name = "Location", .type = ft_string, .flags = 80, .width = 140},
    {.name = "Amplifier", .type = ft_int, .flags = 99},
    {.name = "Volume", .type = ft_int, .flags = 99},
    {.name = "Notes", .type = ft_string, .flags = 200, .width = 180},
};

void PrintTableToPdf(benchmark::State& state)
{
    bench::bench_table table(zone_columns, 600, "Emergency Zones");
    for (int r = 0; r < 600; ++r) {
        table.get_cell(0, r).value = r + 1;
        table.get_cell(1, r).text = "Zone " + std::to_string(r + 1);
        table.get_cell(2, r).text = "Level " + std::to_string(r / 40 + 1) + ", stair core " + std::to_string(r % 7);
        table.get_cell(3, r).value = r % 24 + 1;
        table.get_cell(4, r).value = 50 + r % 40;
        table.get_cell(5, r).text = r % 5 == 0 ? "Sounder circuit shared with the zone above; check on handover" : "";
    }
    const private_temp_file file;
    Tprint_job job;
    job.document_path = "/data/sites/north-quay.zk46";
    int pages = 0;
    for (auto _ : state) {
        open_print_job(job, make_pdf_sink(file.path(), {"north-quay.zk46", "bench", "ZK46Config"}), true,
                       Tpaper_area{});
        table.print("North Quay", -1);
        pages = job.page_number - 1;
        if (job.page_open)
            end_page(job);
        job.sink->end_document();
        job.sink.reset();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(PrintTableToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
