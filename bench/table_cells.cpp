// Setting and reading back every cell text of a 600-row, 20-column table
// (ten text and ten number columns), beside a plain vector of strings given
// the same texts.
#include "bench_table.h"
#include "table/base_table.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr int row_total = 600;
constexpr int column_total = 20;
constexpr int cell_total = row_total * column_total;

const std::vector<column_def>& bench_columns()
{
    static const std::vector<column_def> columns = [] {
        std::vector<column_def> result;
        for (int c = 0; c < column_total; ++c) {
            if (c % 2 == 0)
                result.push_back({.name = "Name", .type = ft_string, .flags = 40});
            else
                result.push_back({.name = "Level", .type = ft_int, .flags = 9999});
        }
        return result;
    }();
    return columns;
}

// The table itself, with its texts stored.
class cells_table : public bench::bench_table {
public:
    cells_table() : bench::bench_table(bench_columns(), row_total) {}
};

// Texts as a zone table holds them: names of 8 to 26 characters, numbers of
// 1 to 4 digits.
std::vector<std::string> cell_texts()
{
    std::vector<std::string> texts;
    texts.reserve(cell_total);
    for (int r = 0; r < row_total; ++r) {
        for (int c = 0; c < column_total; ++c) {
            if (c % 2 == 0) {
                std::string name = "Zone " + std::to_string(r + 1);
                name.append(static_cast<std::size_t>((r * 7 + c) % 19), c % 4 == 0 ? 'L' : 'x');
                texts.push_back(std::move(name));
            } else {
                texts.push_back(std::to_string((r * 37 + c * 11) % 9999));
            }
        }
    }
    return texts;
}

void per_cell(benchmark::State& state)
{
    state.counters["per_cell"] =
        benchmark::Counter(cell_total, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The passes of the table and of its anchor are functions of their own, kept
// out of line alike, so that callgrind can count one pass of each
// (--toggle-collect) without the set-up.
[[gnu::noinline]] void set_and_read_back(Tbase_table& table, const std::vector<std::string>& texts)
{
    std::size_t i = 0;
    for (int r = 0; r < row_total; ++r) {
        for (int c = 0; c < column_total; ++c, ++i) {
            table.set_cell_text(texts[i], c, r);
            std::string back = table.get_cell_text(c, r);
            benchmark::DoNotOptimize(back);
        }
    }
}

[[gnu::noinline]] void assign_and_copy(std::vector<std::string>& stored, const std::vector<std::string>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        stored[i] = texts[i];
        std::string back = stored[i];
        benchmark::DoNotOptimize(back);
    }
    benchmark::ClobberMemory();
}

void BM_TableSetAndGetCellText(benchmark::State& state)
{
    const std::vector<std::string> texts = cell_texts();
    cells_table table;
    for (auto _ : state)
        set_and_read_back(table, texts);
    per_cell(state);
}
BENCHMARK(BM_TableSetAndGetCellText);

void BM_TableSetCellText(benchmark::State& state)
{
    const std::vector<std::string> texts = cell_texts();
    cells_table table;
    for (auto _ : state) {
        std::size_t i = 0;
        for (int r = 0; r < row_total; ++r)
            for (int c = 0; c < column_total; ++c, ++i)
                benchmark::DoNotOptimize(table.set_cell_text(texts[i], c, r));
    }
    per_cell(state);
}
BENCHMARK(BM_TableSetCellText);

void BM_TableGetCellText(benchmark::State& state)
{
    const std::vector<std::string> texts = cell_texts();
    cells_table table;
    std::size_t i = 0;
    for (int r = 0; r < row_total; ++r)
        for (int c = 0; c < column_total; ++c, ++i)
            table.set_cell_text(texts[i], c, r);
    for (auto _ : state) {
        for (int r = 0; r < row_total; ++r) {
            for (int c = 0; c < column_total; ++c) {
                std::string back = table.get_cell_text(c, r);
                benchmark::DoNotOptimize(back);
            }
        }
    }
    per_cell(state);
}
BENCHMARK(BM_TableGetCellText);

// Anchor: the same texts assigned into a vector of strings and copied out again.
void BM_AnchorVectorAssignAndCopy(benchmark::State& state)
{
    const std::vector<std::string> texts = cell_texts();
    std::vector<std::string> stored(texts.size());
    for (auto _ : state)
        assign_and_copy(stored, texts);
    per_cell(state);
}
BENCHMARK(BM_AnchorVectorAssignAndCopy);

// Anchor: the assignment alone.
void BM_AnchorVectorAssign(benchmark::State& state)
{
    const std::vector<std::string> texts = cell_texts();
    std::vector<std::string> stored(texts.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            stored[i] = texts[i];
        benchmark::DoNotOptimize(stored.data());
        benchmark::ClobberMemory();
    }
    per_cell(state);
}
BENCHMARK(BM_AnchorVectorAssign);

}  // namespace
}  // namespace zk46
