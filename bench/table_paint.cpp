// Painting one screen of a 600-row table (40 rows of 20 columns, with the
// header row) onto a canvas that only counts, and sorting the 600 rows by a
// text column; beside them, a plain stable sort of the same 600 texts.
#include "util/text_case.h"
#include "bench_table.h"
#include "platform/canvas.h"
#include "table/base_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr int row_total = 600;
constexpr int column_total = 20;
constexpr int screen_rows = 40;
constexpr int first_screen_row = 281;

const char* const modes[] = {"Alarm", "Bell", "Buzzer", "Evacuate", nullptr};

// A zone table's mix: key, names, notes, a password, ticks, choices, drop-down
// numbers, a link, plain numbers under group headings.
constexpr column_def paint_columns[column_total] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
    {.name = "Notes", .type = ft_string, .flags = cf_multiline | 200},
    {.name = "Password", .type = ft_string, .flags = cf_password | 16},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Muted", .type = ft_bool, .flags = cf_blank_zero},
    {.name = "Mode", .type = ft_choice, .choices = modes},
    {.name = "Volume", .type = ft_int, .flags = cf_dropdown | 10},
    {.name = "Amplifier", .type = ft_string, .flags = cf_none | 16},
    {.name = "Alert Delay", .type = ft_int, .flags = 600, .group = "Timing"},
    {.name = "Evac Delay", .type = ft_int, .flags = 600},
    {.name = "Repeat", .type = ft_int, .flags = 99},
    {.name = "Circuits", .type = ft_string, .flags = cf_list | 200, .group = "Wiring"},
    {.name = "Relay", .type = ft_int, .flags = 64},
    {.name = "Input", .type = ft_int, .flags = 64},
    {.name = "Output", .type = ft_int, .flags = 64},
    {.name = "Location", .type = ft_string, .flags = 40, .group = ""},
    {.name = "Level", .type = ft_int, .flags = cf_disabled | 10},
    {.name = "Paging", .type = ft_bool},
    {.name = "Label", .type = ft_string, .flags = 24},
};

// A zone table filled with texts of every kind.
class zone_table : public bench::bench_table {
public:
    zone_table() : bench::bench_table(paint_columns, row_total)
    {
        for (int r = 0; r < row_total; ++r) {
            // Names out of order, so that sorting has work to do.
            const int n = (r * 389) % row_total;
            set_cell_value(r + 1, 0, r);
            set_cell_text("Zone " + std::to_string(n) + " east wing", 1, r);
            set_cell_text("Line one\nLine two", 2, r);
            set_cell_text("secret", 3, r);
            set_cell_value(r % 2, 4, r);
            set_cell_value(r % 3 == 0, 5, r);
            set_cell_value(r % 4, 6, r);
            set_cell_value(r % 10, 7, r);
            set_cell_text("Amp " + std::to_string(r % 40), 8, r);
            for (int c = 9; c <= 11; ++c)
                set_cell_value((r * c) % 90, c, r);
            set_cell_text("1, 3-5, " + std::to_string(r % 64), 12, r);
            for (int c = 13; c <= 15; ++c)
                set_cell_value((r + c) % 64, c, r);
            set_cell_text("Building " + std::to_string(r % 7) + ", floor " + std::to_string(r % 12), 16, r);
            set_cell_value(r % 11, 17, r);
            set_cell_value(r % 5 == 0, 18, r);
            if (r % 9 != 0)
                set_cell_text(std::to_string(r) + "L", 19, r);
        }
    }
};

// A canvas that paints nothing: it counts the calls and measures text as a
// fixed-pitch font would, so the benchmark times the table's side only.
class counting_canvas final : public Tcanvas {
public:
    int pixels_per_inch() const override { return 96; }
    void set_font(const Tfont_spec& font) override
    {
        current = font;
        ++calls;
    }
    const Tfont_spec& font() const override { return current; }
    void fill_rect(const Trect&, Tcolour) override { ++calls; }
    void set_pen(Tcolour, int) override { ++calls; }
    void polyline(std::span<const Tpoint>) override { ++calls; }
    void polygon(std::span<const Tpoint>, Tcolour) override { ++calls; }
    void frame_rect(const Trect&) override { ++calls; }
    int draw_text(const Trect&, std::string_view text, unsigned, Tcolour) override
    {
        ++calls;
        bytes += static_cast<long long>(text.size());
        return 13;
    }
    void text_out(int, int, std::string_view text, Tcolour) override
    {
        ++calls;
        bytes += static_cast<long long>(text.size());
    }
    Tsize text_extent(std::string_view text) override { return {static_cast<int>(text.size()) * 6, 13}; }
    int fit_characters(std::string_view text, int max_width) override
    {
        return std::min(static_cast<int>(text.size()), max_width / 6);
    }
    void push_clip(const Trect&) override { ++calls; }
    void pop_clip() override { ++calls; }
    void tree_glyph(const Trect&, bool) override { ++calls; }
    Tcolour resolve(Tcolour colour) const override { return colour; }

    long long calls = 0;
    long long bytes = 0;

private:
    Tfont_spec current;
};

void BM_PaintScreen(benchmark::State& state)
{
    zone_table table;
    table.group_band_height = 13;
    table.has_groups = true;
    counting_canvas canvas;
    for (auto _ : state) {
        int top = 0;
        for (int r = 0; r <= screen_rows; ++r) {
            const int display_row = r == 0 ? 0 : first_screen_row + r - 1;
            const int height = r == 0 ? 54 : 27;
            int left = 0;
            for (int c = 0; c < column_total; ++c) {
                const Trect rect{left, top, left + 64, top + height};
                table.draw_cell(c, display_row, rect, Tdraw_state{.fixed = c == 0}, canvas);
                left += 65;
            }
            top += height + 1;
        }
    }
    benchmark::DoNotOptimize(canvas.calls);
    state.counters["cells"] = benchmark::Counter(static_cast<double>((screen_rows + 1) * column_total));
    state.counters["canvas_calls"] =
        benchmark::Counter(static_cast<double>(canvas.calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PaintScreen)->Unit(benchmark::kMicrosecond);

void BM_SortByText(benchmark::State& state)
{
    zone_table table;
    table.cursor_col = 1;
    std::vector<int> unsorted(row_total);
    std::iota(unsorted.begin(), unsorted.end(), 0);
    for (auto _ : state) {
        std::copy(unsorted.begin(), unsorted.end(), table.display_order.begin());
        table.sort_rows(false);
        benchmark::DoNotOptimize(table.display_order.data());
    }
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMicrosecond);

// The same order from the same 600 texts held in a plain vector.
void BM_AnchorSortTexts(benchmark::State& state)
{
    zone_table table;
    std::vector<std::string> texts;
    for (int r = 0; r < row_total; ++r)
        texts.push_back(table.get_cell_text(1, r));
    std::vector<int> order(row_total);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return compare_ignoring_case(texts[a], texts[b]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_AnchorSortTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zk46
