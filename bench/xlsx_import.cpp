// Reading a dense phasing sheet of 600 zones (about a million cells, 32 MB of
// sheet XML deflated in a workbook) and importing it, beside libzip inflating
// the same part into a bare xmlTextReader walk (the anchor), in the same run.
// The peak of heap memory each takes (ours and libxml2's, through counting
// allocators) is reported beside the part's size: reading must not hold the
// XML, only the table of 4 bytes a cell.
#include "import/phasing_import.h"
#include "import/xlsx_reader.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "silent_ui.h"
#include "zk46db/zk46db.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlreader.h>
#include <malloc.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// Heap in use and its peak since the last reset, counted by usable size.
std::atomic<std::int64_t> heap_in_use{0};
std::atomic<std::int64_t> heap_peak{0};

void count_allocation(void* block)
{
    if (!block)
        return;
    const std::int64_t now = heap_in_use += static_cast<std::int64_t>(malloc_usable_size(block));
    std::int64_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

void count_release(void* block)
{
    if (block)
        heap_in_use -= static_cast<std::int64_t>(malloc_usable_size(block));
}

void* counted_malloc(std::size_t size)
{
    void* block = std::malloc(size);
    count_allocation(block);
    return block;
}

void counted_free(void* block)
{
    count_release(block);
    std::free(block);
}

void* counted_realloc(void* block, std::size_t size)
{
    count_release(block);
    void* moved = std::realloc(block, size);
    count_allocation(moved ? moved : block);
    return moved;
}

char* counted_strdup(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(counted_malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// libxml2 allocates through the counting functions from its first use on.
const bool xml_memory_counted = [] {
    xmlMemSetup(counted_free, counted_malloc, counted_realloc, counted_strdup);
    return true;
}();

// From the peak's reset to the end of the scope: the peak above what was in
// use at the start.
struct heap_watch {
    std::int64_t start = heap_in_use.load();
    heap_watch() { heap_peak = start; }
    [[nodiscard]] double peak_mb() const { return static_cast<double>(heap_peak.load() - start) / (1 << 20); }
};

}  // namespace

// Every block, whoever allocates it, goes back through counted_free: GCC
// cannot see that new and free meet in the counting functions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (void* block = counted_malloc(size))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    counted_free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    counted_free(block);
}

namespace zk46 {
namespace {

using bench::silent_ui;

constexpr int zone_columns = 600;
constexpr int blocks = 415;
constexpr int stages_per_block = 4;
constexpr const char* sheet_member = "xl/worksheets/sheet1.xml";

// A workbook of one sheet: zone names and "Zone n" headings over 600
// columns from C, then 415 blocks of a "Zone n" heading and four stage rows
// with a letter in every zone column (A at stages 1 and 2, E at 3 and 4, as
// shared strings 0 and 1).
struct phasing_book {
    std::string bytes;
    std::size_t sheet_xml_bytes = 0;
    std::int64_t cells = 0;

    phasing_book()
    {
        const auto ref = [](int col, int row) { return column_letters(col) + std::to_string(row + 1); };
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<dimension ref=\"A1:" +
                          ref(zone_columns + 1, 2 + blocks * (stages_per_block + 1) - 1) + "\"/><sheetData>";
        std::string shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<si><t>A</t></si><si><t>E</t></si>";
        int next_string = 2;
        const auto text_cell = [&](int col, int row, const std::string& text) {
            shared += "<si><t>" + text + "</t></si>";
            xml += "<c r=\"" + ref(col, row) + "\" t=\"s\"><v>" + std::to_string(next_string++) + "</v></c>";
            ++cells;
        };
        xml += "<row r=\"1\">";
        for (int z = 1; z <= zone_columns; ++z)
            text_cell(z + 1, 0, "Zone name " + std::to_string(z));
        xml += "</row><row r=\"2\">";
        for (int z = 1; z <= zone_columns; ++z)
            text_cell(z + 1, 1, "Zone " + std::to_string(z));
        xml += "</row>";
        int row = 2;
        for (int b = 0; b < blocks; ++b) {
            xml += "<row r=\"" + std::to_string(row + 1) + "\">";
            text_cell(0, row, "Zone " + std::to_string(b + 1));
            xml += "</row>";
            ++row;
            for (int s = 1; s <= stages_per_block; ++s, ++row) {
                xml += "<row r=\"" + std::to_string(row + 1) + "\">";
                text_cell(0, row, "Stage " + std::to_string(s));
                for (int z = 0; z < zone_columns; ++z) {
                    xml += "<c r=\"" + ref(z + 2, row) + "\" t=\"s\"><v>" + (s <= 2 ? "0" : "1") + "</v></c>";
                    ++cells;
                }
                xml += "</row>";
            }
        }
        xml += "</sheetData></worksheet>";
        shared += "</sst>";
        sheet_xml_bytes = xml.size();

        const std::string path = "/tmp/zk46_bench_phasing_" + std::to_string(::getpid()) + ".xlsx";
        {
            zip_writer writer(path);
            writer.add("xl/workbook.xml",
                       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                       "<sheet name=\"Phasing\" sheetId=\"1\"/></sheets></workbook>",
                       zip_deflated);
            writer.add("xl/sharedStrings.xml", std::move(shared), zip_deflated);
            writer.add(sheet_member, std::move(xml), zip_deflated);
            writer.commit();
        }
        std::vector<char> file;
        read_whole_file(path, file, std::size_t{1} << 30);
        std::remove(path.c_str());
        bytes.assign(file.begin(), file.end());
    }
};

const phasing_book& book()
{
    static const phasing_book made;
    return made;
}

int read_member(void* context, char* buffer, int length)
{
    const zip_int64_t got = zip_fread(static_cast<zip_file_t*>(context), buffer, static_cast<zip_uint64_t>(length));
    return static_cast<int>(got);
}

// The anchor: libzip inflating the sheet part straight into xmlTextReader,
// every node pulled and nothing looked at.
void AnchorInflateAndWalk(benchmark::State& state)
{
    const phasing_book& b = book();
    double peak = 0;
    std::int64_t nodes = 0;
    for (auto _ : state) {
        heap_watch watch;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(b.bytes.data(), b.bytes.size(), 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_file_t* member = zip_fopen(archive, sheet_member, 0);
        // The reader's own options: the same parser work, nothing looked at.
        xmlTextReaderPtr reader =
            xmlReaderForIO(read_member, nullptr, member, nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
        nodes = 0;
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
        zip_fclose(member);
        zip_discard(archive);
        zip_error_fini(&error);
        peak = watch.peak_mb();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["peak_heap_MB"] = peak;
    state.counters["sheet_xml_MB"] = static_cast<double>(b.sheet_xml_bytes) / (1 << 20);
}
BENCHMARK(AnchorInflateAndWalk)->Unit(benchmark::kMillisecond);

// Opening the workbook and reading the sheet into its table.
void ReadSheet(benchmark::State& state)
{
    silent_ui ui;
    decltype(zk46::ui)::scope installed{zk46::ui, ui};
    const phasing_book& b = book();
    double peak = 0;
    for (auto _ : state) {
        heap_watch watch;
        Txlsx_reader reader;
        reader.open_bytes(b.bytes, "phasing.xlsx");
        if (!reader.read_sheet(0) || reader.get_width() != zone_columns + 2)
            state.SkipWithError("the sheet was not read");
        peak = watch.peak_mb();
    }
    state.counters["cells"] = static_cast<double>(b.cells);
    state.counters["peak_heap_MB"] = peak;
    state.counters["sheet_xml_MB"] = static_cast<double>(b.sheet_xml_bytes) / (1 << 20);
}
BENCHMARK(ReadSheet)->Unit(benchmark::kMillisecond);

// The whole import into a document whose matrix is empty: reading, the
// layout detection, the blocks and the one undo step that applies them.
void ImportPhasing(benchmark::State& state)
{
    silent_ui ui;
    decltype(zk46::ui)::scope installed{zk46::ui, ui};
    const phasing_book& b = book();
    Tzk46db doc;
    for (auto _ : state) {
        Txlsx_reader reader;
        reader.open_bytes(b.bytes, "phasing.xlsx");
        (void)reader.read_sheet(0);
        Tphasing_import import(doc, reader);
        import.detect_layout();
        import.zone_name_row = 0;
        if (!import.run())
            state.SkipWithError("the import was refused");
        state.PauseTiming();
        doc.phasing_matrix.clear_matrix();
        doc.clear_undo();
        state.ResumeTiming();
    }
}
BENCHMARK(ImportPhasing)->Unit(benchmark::kMillisecond);

// The dense import's result put into an empty matrix and undone: the heap
// its undo step takes (the peak while it is applied, and what stays on the
// history), and the time of the undo alone.
void UndoImportPhasing(benchmark::State& state)
{
    silent_ui ui;
    decltype(zk46::ui)::scope installed{zk46::ui, ui};
    const phasing_book& b = book();
    Txlsx_reader reader;
    reader.open_bytes(b.bytes, "phasing.xlsx");
    (void)reader.read_sheet(0);
    Tzk46db doc;
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.zone_name_row = 0;
    std::string refusal;
    const std::optional<Tphasing_import_result> result = import.read(refusal);
    if (!result) {
        state.SkipWithError("the import was refused");
        return;
    }
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        {
            heap_watch watch;
            if (apply_phasing_import(doc, *result) == 0)
                state.SkipWithError("the import changed nothing");
            peak = watch.peak_mb();
            kept = static_cast<double>(heap_in_use.load() - watch.start) / (1 << 20);
        }
        const auto start = std::chrono::steady_clock::now();
        doc.phasing_matrix.undo();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // What the undo left to redo would be freed by the next apply and hide its heap.
        doc.clear_undo();
    }
    state.counters["apply_peak_heap_MB"] = peak;
    state.counters["undo_kept_MB"] = kept;
}
BENCHMARK(UndoImportPhasing)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk46
