// Any bytes as a workbook, or as one sheet part alone: the reader must read
// them or refuse them with a message, within its limits, never crash, hang or
// allocate what a dimension or a member's size claims; the phasing import's
// detection and reading must stay inside whatever sheet came of it.
//
// The first byte chooses: odd, the rest is a sheet part read alone; even, the
// rest is a whole workbook, whose first sheets are read in turn.

#include "import/phasing_import.h"
#include "import/xlsx_reader.h"
#include "support/scripted_ui.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int max_sheets_read = 4;

void check_sheet(zk46::Txlsx_reader& reader, zk46::Tzk46db& doc)
{
    const std::int64_t cells = std::int64_t{reader.get_width()} * reader.get_height();
    if (reader.get_width() < 0 || reader.get_height() < 0 || cells > zk46::Txlsx_reader::max_cells)
        std::abort();
    // Every cell of a small sheet, the edges of a large one.
    const int last_col = std::min(reader.get_width(), 64);
    const int last_row = std::min(reader.get_height(), 64);
    for (int r = -1; r <= last_row; ++r)
        for (int c = -1; c <= last_col; ++c) {
            (void)reader.cell_text(c, r);
            (void)reader.cell_number_list(c, r);
            (void)reader.cell_number_after_prefix(c, r, "Zone ", "Z");
        }
    zk46::Tphasing_import import(doc, reader);
    import.detect_layout();
    import.zone_name_row = 0;
    std::string refusal;
    (void)import.read(refusal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static zk46::test::scripted_ui ui;
    static zk46::Tzk46db doc;
    if (size == 0)
        return 0;
    ui.messages.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    zk46::Txlsx_reader reader;
    if (data[0] & 1) {
        (void)reader.read_sheet_xml(bytes);
        check_sheet(reader, doc);
        return 0;
    }
    reader.open_bytes(std::string(bytes), "fuzz.xlsx");
    for (int i = 0; i < std::min(reader.get_sheet_count(), max_sheets_read); ++i) {
        (void)reader.read_sheet(i);
        check_sheet(reader, doc);
    }
    return 0;
}
