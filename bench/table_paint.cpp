// Painting one screen of a 600-row table (the rows and columns that a
// 1024-pixel-wide grid shows, below its header row) onto a canvas that only
// counts, and sorting the 600 rows by a
// text column; beside them, a plain stable sort of the same 600 texts.
#include "util/text_case.h"
#include "bench_table.h"
#include "platform/canvas.h"
#include "table/base_table.h"
#include "views/grid_geometry.h"
#include "support/memory_views.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::memory_grid;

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
    void fill_rect(const Trect&, Tcolour) override
    {
        ++calls;
        ++fills;
    }
    void set_pen(Tcolour, int) override { ++calls; }
    void polyline(std::span<const Tpoint>) override { ++calls; }
    void polygon(std::span<const Tpoint>, Tcolour) override { ++calls; }
    void frame_rect(const Trect&) override { ++calls; }
    int draw_text(const Trect&, std::string_view text, unsigned, Tcolour) override
    {
        ++calls;
        ++texts;
        bytes += static_cast<long long>(text.size());
        return 13;
    }
    void text_out(int, int, std::string_view text, Tcolour) override
    {
        ++calls;
        ++texts;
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
    long long fills = 0;
    long long texts = 0;
    long long bytes = 0;

private:
    Tfont_spec current;
};

// The grid's culling through the geometry the grid widget lays out its
// cells with (the last column and row that show in the viewport, where each
// shown one starts), then per cell the widget's test against the viewport
// and the dirty region. The sizes are the grid view's, which the table's row
// fitting sets; the grid has one fixed header row and one fixed key column;
// every size and offset is in pixels.
struct grid_screen {
    const memory_grid& grid;
    int width = 1024;
    int height = screen_rows * 28;

    grid_axis col_axis() const { return {grid.widths, grid.fixed_col_count, grid.left}; }
    grid_axis row_axis() const { return {grid.heights, grid.fixed_row_count, grid.top}; }
    int last_row() const { return last_shown(row_axis(), height); }

    // Calls draw for every cell the paint of the dirty rectangle reaches, with
    // the grid column and row (display row 0 is the header).
    template <typename Draw>
    void paint(const Trect& dirty, Draw&& draw) const
    {
        const std::vector<int> xs = shown_starts(col_axis(), last_shown(col_axis(), width));
        const std::vector<int> ys = shown_starts(row_axis(), last_row());
        for (std::size_t r = 0; r < ys.size(); ++r) {
            const int y = ys[r];
            if (y < 0 || y > height)
                continue;
            for (std::size_t c = 0; c < xs.size(); ++c) {
                const int x = xs[c];
                if (x < 0 || x > width)
                    continue;
                const Trect rect{x, y, x + grid.widths[c] - 1, y + grid.heights[r] - 1};
                if (rect.right < rect.left || rect.bottom < rect.top || rect.right < dirty.left ||
                    rect.left > dirty.right || rect.bottom < dirty.top || rect.top > dirty.bottom)
                    continue;
                draw(static_cast<int>(c), static_cast<int>(r), rect);
            }
        }
    }
};

// The grid view as the widget is to the table: 20 columns of 65 pixels, a
// header row of 55 and rows of 28 before the table fits them to the two
// lines of its notes, scrolled to first_screen_row.
memory_grid zone_grid()
{
    memory_grid grid;
    grid.default_height = 28;
    grid.set_row_count(row_total + 1);
    grid.set_col_count(column_total);
    std::fill(grid.widths.begin(), grid.widths.end(), 65);
    grid.heights[0] = 55;
    grid.fixed_row_count = 1;
    grid.fixed_col_count = 1;
    grid.left = 1;
    grid.top = first_screen_row;
    grid.line_height = 13;
    return grid;
}

// The cells that show, counted from the sizes alone and not by the loop
// under test: the fixed columns and rows, then the columns from the first
// scrolled one and the rows from the top one, each that starts within the
// viewport.
long long count_visible_cells(const memory_grid& grid, int width, int height)
{
    const auto shown = [](const std::vector<int>& sizes, int fixed, int first, int extent) {
        long long count = 0;
        int at = 0;
        for (int i = 0; i < fixed && at <= extent; ++i, ++count)
            at += sizes[static_cast<std::size_t>(i)];
        for (int i = first; i < static_cast<int>(sizes.size()) && at <= extent; ++i, ++count)
            at += sizes[static_cast<std::size_t>(i)];
        return count;
    };
    return shown(grid.widths, grid.fixed_col_count, grid.left, width) *
           shown(grid.heights, grid.fixed_row_count, grid.top, height);
}

void BM_PaintScreen(benchmark::State& state)
{
    zone_table table;
    table.group_band_height = 13;
    table.has_groups = true;
    memory_grid grid = zone_grid();
    table.set_grid(&grid);
    const grid_screen screen{grid};
    const Trect dirty{0, 0, screen.width - 1, screen.height - 1};
    // The first paint fits the rows it shows; the figure is of the paints
    // after it, which check every shown row's lines and change nothing.
    if (!table.fit_rows_before_paint(grid.top, screen.last_row()))
        state.SkipWithError("the multi-line notes did not make their rows taller");
    const long long visible = count_visible_cells(grid, screen.width, screen.height);
    counting_canvas canvas;
    long long refits = 0;
    for (auto _ : state) {
        // As the widget does before each paint: heights settle first.
        refits += table.fit_rows_before_paint(grid.top, screen.last_row()) ? 1 : 0;
        screen.paint(dirty, [&](int col, int row, const Trect& rect) {
            table.draw_cell(col, row, rect, Tdraw_state{.fixed = row < grid.fixed_row_count || col < grid.fixed_col_count},
                            canvas);
        });
    }
    benchmark::DoNotOptimize(canvas.calls);
    table.set_grid(nullptr);
    const auto per_run = [&](long long count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    // Every visible cell is filled exactly once and writes at most one text:
    // fewer fills means cells were skipped, more that cells outside the screen
    // were painted.
    if (per_run(canvas.fills) != static_cast<double>(visible))
        state.SkipWithError("fills differ from the visible cells");
    else if (per_run(canvas.texts) > static_cast<double>(visible))
        state.SkipWithError("more texts than visible cells");
    else if (refits != 0)
        state.SkipWithError("a paint changed the height of a row it had fitted");
    state.counters["cells"] = benchmark::Counter(static_cast<double>(visible));
    state.counters["fills"] = benchmark::Counter(per_run(canvas.fills));
    state.counters["texts"] = benchmark::Counter(per_run(canvas.texts));
    state.counters["canvas_calls"] = benchmark::Counter(per_run(canvas.calls));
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
