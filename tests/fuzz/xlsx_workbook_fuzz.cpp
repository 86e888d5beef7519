// Any bytes as a workbook, or as one sheet part alone: the reader must read
// them or refuse them with a message, within its limits, never crash, hang or
// allocate what a dimension or a member's size claims, and read the same
// part the same way twice; the phasing import's detection and reading must
// stay inside whatever sheet came of it. Cells made from the bytes and laid
// out in an order the bytes choose must each read where their reference says.
//
// The first byte chooses: odd, the rest is a sheet part read alone; 2 modulo
// 4, the rest places cells (see placed_cells); else the rest is a whole
// workbook, whose first sheets are read in turn.

#include "import/phasing_import.h"
#include "import/workbook_fixture.h"
#include "import/xlsx_reader.h"
#include "support/scripted_ui.h"
#include "zk46db/zk46db.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int max_sheets_read = 4;
// The corner of a sheet that is looked at cell by cell.
constexpr int max_cells_checked = 64;

// What a read gave: the size and the texts of the checked corner.
struct table_snapshot {
    int width = 0;
    int height = 0;
    std::vector<std::string> texts;
    bool operator==(const table_snapshot&) const = default;
};

table_snapshot snapshot(const zk46::Txlsx_reader& reader)
{
    table_snapshot s{reader.get_width(), reader.get_height(), {}};
    for (int r = 0; r < std::min(s.height, max_cells_checked); ++r)
        for (int c = 0; c < std::min(s.width, max_cells_checked); ++c)
            s.texts.push_back(reader.cell_text(c, r));
    return s;
}

void check_sheet(zk46::Txlsx_reader& reader, zk46::Tzk46db& doc)
{
    const std::int64_t cells = std::int64_t{reader.get_width()} * reader.get_height();
    if (reader.get_width() < 0 || reader.get_height() < 0 || cells > zk46::Txlsx_reader::max_cells)
        std::abort();
    // Every cell of a small sheet, the edges of a large one.
    const int last_col = std::min(reader.get_width(), max_cells_checked);
    const int last_row = std::min(reader.get_height(), max_cells_checked);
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

// Cells from the bytes: a byte of choices, two bytes of a dimension range,
// then three bytes a cell (column, row, value). Choices: bits 0-1 where
// dimension ranges stand (none, before the cells, after them, both), bit 2
// rows last to first, bit 3 cells of a row last to first, bit 4 a cell that
// follows the one before it in its row without a reference, bit 5 comments
// between the parts.
void placed_cells(std::string_view bytes)
{
    if (bytes.size() < 3)
        return;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned choices = byte(0);
    const int range_width = 1 + byte(1) % 45;
    const int range_height = 1 + byte(2) % 65;
    std::map<int, std::map<int, std::string>> rows;
    int used_width = 0;
    int used_height = 0;
    for (std::size_t i = 3; i + 3 <= bytes.size(); i += 3) {
        const int col = byte(i) % 40;
        const int row = byte(i + 1) % 60;
        const unsigned value = byte(i + 2);
        const std::string text = value < 128 ? std::to_string(value * 12345U) : "T" + std::to_string(value);
        if (rows[row].emplace(col, text).second) {
            used_width = std::max(used_width, col + 1);
            used_height = std::max(used_height, row + 1);
        }
    }
    const std::string range = "A1:" + zk46::column_letters(range_width - 1) + std::to_string(range_height);
    const std::string dimension = "<dimension ref=\"" + range + "\"/>";
    const std::string remark = choices & 32 ? "<!-- a remark -->" : "";

    std::string data = "<sheetData>" + remark;
    const auto add_row = [&](int row, const std::map<int, std::string>& cells) {
        data += "<row r=\"" + std::to_string(row + 1) + "\">";
        int previous = -1;
        const auto add_cell = [&](int col, const std::string& text) {
            const bool follows = (choices & 16) && !(choices & 8) && col == previous + 1;
            previous = col;
            const std::string ref = follows ? "" : " r=\"" + zk46::column_letters(col) + std::to_string(row + 1) + "\"";
            if (text[0] == 'T')
                data += "<c" + ref + " t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
            else
                data += "<c" + ref + "><v>" + text + "</v></c>";
        };
        if (choices & 8)
            for (auto it = cells.rbegin(); it != cells.rend(); ++it)
                add_cell(it->first, it->second);
        else
            for (const auto& [col, text] : cells)
                add_cell(col, text);
        data += "</row>" + remark;
    };
    if (choices & 4)
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            add_row(it->first, it->second);
    else
        for (const auto& [row, cells] : rows)
            add_row(row, cells);
    data += "</sheetData>";

    const unsigned place = choices & 3;
    std::string xml = std::string("<worksheet ") + zk46::test::sheet_namespaces + ">" + remark;
    xml += (place == 1 || place == 3 ? dimension : "") + remark + data + remark;
    xml += (place == 2 || place == 3 ? dimension : "") + "</worksheet>";

    zk46::Txlsx_reader reader;
    if (!reader.read_sheet_xml(xml))
        std::abort();
    const int width = reader.get_width();
    const int height = reader.get_height();
    const bool ranged = place != 0;
    if (width < used_width || height < used_height ||
        width > std::max(used_width, ranged ? range_width : 0) ||
        height > std::max(used_height, ranged ? range_height : 0))
        std::abort();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const auto row = rows.find(r);
            const auto cell = row == rows.end() ? std::map<int, std::string>::const_iterator{} : row->second.find(c);
            const bool stored = row != rows.end() && cell != row->second.end();
            if (reader.cell_text(c, r) != (stored ? cell->second : std::string()))
                std::abort();
        }
    const table_snapshot first = snapshot(reader);
    if (!reader.read_sheet_xml(xml) || snapshot(reader) != first)
        std::abort();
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
        const table_snapshot first = snapshot(reader);
        check_sheet(reader, doc);
        (void)reader.read_sheet_xml(bytes);
        if (snapshot(reader) != first)
            std::abort();
        return 0;
    }
    if ((data[0] & 3) == 2) {
        placed_cells(bytes);
        return 0;
    }
    reader.open_bytes(std::string(bytes), "fuzz.xlsx");
    for (int i = 0; i < std::min(reader.get_sheet_count(), max_sheets_read); ++i) {
        (void)reader.read_sheet(i);
        const table_snapshot first = snapshot(reader);
        check_sheet(reader, doc);
        (void)reader.read_sheet(i);
        if (snapshot(reader) != first)
            std::abort();
    }
    return 0;
}
