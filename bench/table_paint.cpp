// Painting one screen of a 600-row table (the rows and columns that a
// 1024-pixel-wide grid shows, below its header row) onto a canvas that only
// counts, and sorting the 600 rows by a
// text column; beside them, a plain stable sort of the same 600 texts.
#include "util/text_case.h"
#include "bench_table.h"
#include "platform/canvas.h"
#include "table/base_table.h"
#include "views/table_grid_widget.h"
#include "support/test_document.h"

#include <QApplication>
#include <QFrame>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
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
    void fill_rect(const Trect&, Tcolour) override
    {
        ++calls;
        ++fills;
    }
    void set_pen(Tcolour, int) override { ++calls; }
    void polyline(std::span<const Tpoint>) override { ++calls; }
    void polygon(std::span<const Tpoint>, Tcolour) override { ++calls; }
    void frame_rect(const Trect&) override { ++calls; }
    int draw_text(const Trect& rect, std::string_view text, unsigned, Tcolour) override
    {
        ++calls;
        count_text(rect.top, text);
        return 13;
    }
    void text_out(int, int y, std::string_view text, Tcolour) override
    {
        ++calls;
        count_text(y, text);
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
    // The texts written below the header row, where each cell shows one at most.
    long long texts = 0;
    long long bytes = 0;
    int header_bottom = 0;

private:
    void count_text(int top, std::string_view text)
    {
        texts += top >= header_bottom && !text.empty() ? 1 : 0;
        bytes += static_cast<long long>(text.size());
    }

    Tfont_spec current;
};

// The program's grid widget showing the table, its viewport 1024 x 1120
// pixels: 20 columns of 65 pixels, a header row of 55 and rows of 28 before
// the table fits them to the two lines of its notes, one fixed header row and
// one fixed key column, scrolled to first_screen_row. The widget is never
// shown: the benchmark calls its paint of the cells with its own canvas.
struct grid_screen {
    static constexpr int width = 1024;
    static constexpr int height = screen_rows * 28;

    explicit grid_screen(Tgendb& document) : grid(nullptr, document)
    {
        grid.setFrameShape(QFrame::NoFrame);
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(width, height);
        // A hidden widget lays out its viewport only when shown; this does it now.
        grid.viewport()->setGeometry(0, 0, width, height);
        grid.set_row_count(row_total + 1);
        grid.set_col_count(column_total);
        grid.set_default_row_height(28);
        for (int c = 0; c < column_total; ++c)
            grid.set_col_width(c, 65);
        grid.set_row_height(0, 55);
        grid.set_fixed_rows(1);
        grid.set_fixed_cols(1);
        grid.set_top_row(first_screen_row);
    }

    TTableGrid grid;
};

// The columns (rows) that show, found from the grid's sizes and its viewport
// alone, not by the paint under test: the fixed ones, then those from the
// first scrolled one, each that starts within the viewport.
std::vector<int> shown_indexes(const std::function<int(int)>& size, int count, int fixed, int first, int extent)
{
    std::vector<int> shown;
    int at = 0;
    for (int i = 0; i < count && at <= extent; i = i + 1 == fixed ? first : i + 1) {
        shown.push_back(i);
        at += size(i);
    }
    return shown;
}

// The visible cells, and the data cells among them with a text to show: those
// whose text is not empty, read from the table, tick boxes left out (they
// show a box, not their text).
struct visible_cells {
    visible_cells(Tbase_table& table, const Tgrid_view& grid, int width, int height)
    {
        const std::vector<int> cols = shown_indexes([&](int c) { return grid.col_width(c); }, grid.col_count(),
                                                    grid.fixed_cols(), grid.left_col(), width);
        const std::vector<int> rows = shown_indexes([&](int r) { return grid.row_height(r); }, grid.row_count(),
                                                    grid.fixed_rows(), grid.top_row(), height);
        cells = static_cast<long long>(cols.size() * rows.size());
        for (const int r : rows) {
            for (const int c : cols) {
                const bool shows_text = r >= grid.fixed_rows() && paint_columns[c].type != ft_bool;
                texts += shows_text && !table.get_cell_text(c, r - grid.fixed_rows()).empty() ? 1 : 0;
            }
        }
    }

    long long cells = 0;
    long long texts = 0;
};

QApplication& application()
{
    // The widget needs an application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_table_paint";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The paint's timed part, for callgrind to count alone (--toggle-collect='*timed_paint*').
[[gnu::noinline]] void timed_paint(TTableGrid& grid, counting_canvas& canvas, const QRect& dirty)
{
    grid.paint_cells(canvas, dirty, nullptr);
}

void BM_PaintScreen(benchmark::State& state)
{
    application();
    test::test_document document;
    zone_table& table = document.add<zone_table>();
    document.current_table = &table;
    table.group_band_height = 13;
    table.has_groups = true;
    grid_screen screen(document);
    table.set_grid(&screen.grid);
    const QRect dirty(0, 0, grid_screen::width, grid_screen::height);
    counting_canvas canvas;
    // The first paint fits the rows it shows; the figure is of the paints
    // after it, which check every shown row's lines and change nothing.
    const int first_height = screen.grid.row_height(first_screen_row);
    screen.grid.paint_cells(canvas, dirty, nullptr);
    if (screen.grid.row_height(first_screen_row) == first_height)
        state.SkipWithError("the multi-line notes did not make their rows taller");
    std::vector<int> fitted;
    for (int r = 0; r < screen.grid.row_count(); ++r)
        fitted.push_back(screen.grid.row_height(r));
    const visible_cells shown(table, screen.grid, grid_screen::width, grid_screen::height);
    const long long visible = shown.cells;
    const long long visible_texts = shown.texts;
    canvas = counting_canvas{};
    canvas.header_bottom = screen.grid.row_height(0);
    for (auto _ : state)
        timed_paint(screen.grid, canvas, dirty);
    benchmark::DoNotOptimize(canvas.calls);
    bool refitted = false;
    for (int r = 0; r < screen.grid.row_count(); ++r)
        refitted = refitted || screen.grid.row_height(r) != fitted[static_cast<std::size_t>(r)];
    table.set_grid(nullptr);
    const auto per_run = [&](long long count) {
        return static_cast<double>(count) / static_cast<double>(state.iterations());
    };
    // Every visible cell is filled exactly once and every data cell with a
    // text writes it once: fewer means cells were skipped, more that cells
    // outside the screen were painted.
    if (per_run(canvas.fills) != static_cast<double>(visible))
        state.SkipWithError("fills differ from the visible cells");
    else if (per_run(canvas.texts) != static_cast<double>(visible_texts))
        state.SkipWithError("texts differ from the visible cells with a text");
    else if (refitted)
        state.SkipWithError("a paint changed the height of a row it had fitted");
    state.counters["cells"] = benchmark::Counter(static_cast<double>(visible));
    state.counters["cells_with_text"] = benchmark::Counter(static_cast<double>(visible_texts));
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
