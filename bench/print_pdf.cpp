// Printing a 600-row table into a PDF file: the whole path of a print job
// (layout, Pango text, cairo PDF with compression), pages per second and the
// memory a print adds at its peak.

#include "bench_table.h"

#include "pdf_loop.h"

#include <benchmark/benchmark.h>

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
    bench::pdf_loop(state, [&] { table.print("North Quay", -1); });
}
BENCHMARK(PrintTableToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
