// Writing and reading the configuration JSON of a document shaped like a
// panel's: 31 tables, 600 rows where the tables have them, about 2 MB of
// JSON. Beside them, in the same run, RapidJSON's bare parse of the same text
// into a Document and its bare pretty-writing of an equal Document.
#include "table/gendb.h"

#include "bench_table.h"
#include "json_loops.h"
#include "silent_ui.h"
#include "platform/byte_stream.h"
#include "platform/ui.h"
#include "table/base_table.h"
#include "table/json.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zk46 {
namespace {

// Rows in each numbered and named table, and the last key number given out. The benchmarks share
// documents generated from one seed: one is written out as JSON, and that text then feeds the
// reader and both RapidJSON anchors, so the rates of each pair refer to the same bytes.
constexpr int row_total = 600;


// The null pointer ends the list. The four names before it match the values 0 to 3 that
// fill_numbered draws for the Mode column.
constexpr const char* mode_choices[] = {"Off", "Alert", "Evacuate", "Test", nullptr};

// Numbered rows (zones, modules, amplifiers): a key number, a name, settings.
constexpr column_def numbered_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
    {.name = "Enabled", .type = ft_bool, .flags = 1},
    {.name = "Mode", .type = ft_choice, .choices = mode_choices},
    {.name = "Amplifiers", .type = ft_string, .flags = cf_list | cf_disabled | 600},
    {.name = "Alert Tone", .type = ft_int, .flags = 99, .group = "Tones"},
    {.name = "Evac Tone", .type = ft_int, .flags = 99},
};

// Named rows (profiles): the name is the key.
constexpr column_def named_columns[] = {
    {.name = "Profile Name", .type = ft_string, .flags = 30},
    {.name = "Inputs", .type = ft_string, .flags = cf_list | cf_reference},
    {.name = "Delay", .type = ft_int, .flags = cf_disabled | 999},
    {.name = "Silent", .type = ft_bool, .flags = cf_blank_zero},
};

constexpr column_def system_columns[] = {
    {.name = "System Name", .type = ft_string, .flags = 40},
    {.name = "Fault Delay", .type = ft_int, .flags = cf_disabled | 600},
    {.name = "Volume", .type = ft_int, .flags = cf_default | 20},
    {.name = "Language", .type = ft_choice, .choices = mode_choices},
};

using bench::bench_table;
using bench::silent_ui;

// Makes 1 system, 12 numbered, 14 named and 4 script tables, 31 together, registers each with the
// base class and keeps ownership itself.
class bench_document : public Tgendb {
public:
    // Tables made and numbered as a new document has them; filled only when asked.
    explicit bench_document(bool fill)
    {
        // The fixed seed makes filled documents equal. One generator runs through all the tables,
        // so an added or moved draw changes the contents of everything after it.
        std::mt19937 random(46);
        add(std::make_unique<bench_table>(system_columns, 1, "System"));
        for (int t = 0; t < 12; ++t) {
            auto& table =
                add(std::make_unique<bench_table>(numbered_columns, row_total, "Numbered " + std::to_string(t)));
            // Key numbers are set in unfilled documents too: row 0 gets 1 and row 599 gets 600.
            for (int r = 0; r < row_total; ++r)
                table.set_cell_value(r + 1, 0, r);
            if (fill)
                fill_numbered(table, random);
        }
        for (int t = 0; t < 14; ++t) {
            // Column 0, the profile name, is passed as the key column; the other tables keep the
            // default of -1.
            auto& table = add(std::make_unique<bench_table>(named_columns, row_total, "Named " + std::to_string(t), 0));
            if (fill)
                fill_named(table, random);
        }
        for (int t = 0; t < 4; ++t) {
            // A script table has no rows; its content is the text buffer, filled with 400 lines.
            // The first reads IF ZONE(0) ALERT THEN EVACUATE(1), indented by four spaces.
            auto& table = add(std::make_unique<bench_table>(named_columns, 0, "Script " + std::to_string(t)));
            table.text_control = std::make_unique<Ttext_buffer>();
            if (fill)
                for (int line = 0; line < 400; ++line)
                    table.text_control->append_line("    IF ZONE(" + std::to_string(line) +
                                                    ") ALERT THEN EVACUATE(" + std::to_string(line + 1) + ")");
        }
        // Relies on the System table having been added first.
        if (fill)
            tables[0]->set_cell_text("Harbour North", 0, 0);
    }

    bool load_from_file(const std::string&, bool) override { return false; }

private:
    bench_table& add(std::unique_ptr<bench_table> table)
    {
        // Registered by reference before ownership moves into the vector. The table itself stays
        // where it is on the heap, so the reference remains good when the vector grows; it is
        // returned through owned.back() because the parameter is null after the move.
        register_table(*table);
        owned.push_back(std::move(table));
        return *owned.back();
    }

    // Fills columns 1 to 6; column 0 already has its key number from the constructor.
    static void fill_numbered(bench_table& table, std::mt19937& random)
    {
        for (int r = 0; r < row_total; ++r) {
            table.set_cell_text("Zone " + std::to_string(r + 1) + (r % 3 ? " east" : " plant room"), 1, r);
            table.set_cell_value(static_cast<int>(random() % 2), 2, r);
            table.set_cell_value(static_cast<int>(random() % 4), 3, r);
            // Every fourth zone drives a range of amplifiers.
            const int first = static_cast<int>(random() % 500) + 1;
            // With first at 10, a row whose index divides by 4 gets "10, 12-19" and the others
            // just "10". As first is at most 500, a range ends at 509 or below.
            std::string amplifiers = std::to_string(first);
            if (r % 4 == 0)
                amplifiers += ", " + std::to_string(first + 2) + "-" + std::to_string(first + 9);
            table.set_cell_text(amplifiers, 4, r);
            table.set_cell_value(static_cast<int>(random() % 99) + 1, 5, r);
            table.set_cell_value(static_cast<int>(random() % 99) + 1, 6, r);
        }
    }

    // Row numbers make the names unique, as suits a key. The inputs text is built one draw per
    // statement, which fixes the order of the draws; a cell reads like "A5.3, 12.1".
    static void fill_named(bench_table& table, std::mt19937& random)
    {
        for (int r = 0; r < row_total; ++r) {
            table.set_cell_text("Profile " + std::to_string(r + 1), 0, r);
            std::string inputs = "A";
            inputs += std::to_string(random() % 64 + 1);
            inputs += '.';
            inputs += std::to_string(random() % 8 + 1);
            inputs += ", ";
            inputs += std::to_string(random() % 64 + 1);
            inputs += ".1";
            table.set_cell_text(inputs, 1, r);
            table.set_cell_value(static_cast<int>(random() % 999), 2, r);
            table.set_cell_value(static_cast<int>(random() % 2), 3, r);
        }
    }

    // Destroyed before the base class part, so the base's destructor runs when the registered
    // tables are already gone.
    std::vector<std::unique_ptr<bench_table>> owned;
};

const std::string& document_text()
{
    static const std::string text = [] {
        silent_ui ui;
        bench_document doc(true);
        memory_stream out;
        doc.write_config_json(out, "/data/site.zk46");
        // Copied into a string because the view refers to the stream's memory, which ends with
        // this function.
        return std::string(out.view());
    }();
    return text;
}

void BM_WriteConfigJson(benchmark::State& state)
{
    silent_ui ui;
    bench_document doc(true);
    for (auto _ : state) {
        // A new stream for each iteration, so the growth of its memory is part of the time, as
        // with the new StringBuffer in the anchor.
        memory_stream out;
        doc.write_config_json(out, "/data/site.zk46");
        benchmark::DoNotOptimize(out.size());
    }
    // The text is asked for only after the loop, so generating it cannot fall into the timing.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(document_text().size()));
    state.counters["json_bytes"] = static_cast<double>(document_text().size());
}

void BM_ReadConfigJson(benchmark::State& state)
{
    silent_ui ui;
    bench::read_config_json_loop<bench_document>(state, document_text(), false);
}

void BM_AnchorRapidJsonParse(benchmark::State& state)
{
    bench::rapidjson_parse_loop(state, document_text());
}

void BM_AnchorRapidJsonPrettyWrite(benchmark::State& state)
{
    const std::string& text = document_text();
    json_document document;
    // Parsed once, outside the timing; this form of Parse leaves the shared text unchanged.
    document.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        // One tab per level, and arrays kept on a single line. The layout decides how many bytes
        // are written, so changing it changes what is measured.
        writer.SetIndent('\t', 1);
        writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
        document.Accept(writer);
        benchmark::DoNotOptimize(out.GetSize());
    }
    // Counts the length of the source text rather than of the output, the same basis as
    // BM_WriteConfigJson.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Registered in pairs, each benchmark followed by its anchor, so that their results appear next to
// each other.
BENCHMARK(BM_WriteConfigJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRapidJsonPrettyWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConfigJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRapidJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk46
