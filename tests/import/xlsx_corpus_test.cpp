// Workbooks written by other programs (tests/data/xlsx/make_*_books.*): each
// holds the same "Phasing" sheet, and a "Notes" sheet with what its writer
// can store (formula results, rich text, booleans).
#include "import/xlsx_reader.h"

#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using cells = std::map<std::string, std::string>;

// Compared as a whole map, so an extra cell fails as much as a missing one. The blanks around "E"
// must survive reading, and D1000 lies far below the rest to stretch the sheet's height.
const cells phasing_cells = {
    {"A1", "Phasing plan"}, {"C2", "North"},        {"D2", "South & East"}, {"E2", "Caf\xC3\xA9 \xC3\xBC"},
    {"G2", "Line1\nLine2"}, {"C3", "Zone 1"},       {"D3", "Zone 2"},       {"E3", "Z3"},
    {"F3", "4"},            {"G3", "5"},            {"H3", "6/7"},          {"A5", "Zone 2"},
    {"A6", "Stage 1"},      {"C6", "A"},            {"D6", "e"},            {"A7", "Stage 2"},
    {"E7", " E "},          {"B10", "42"},          {"B11", "2.5"},         {"B12", "-3"},
    {"B13", "45356"},       {"D1000", "far"},
};

// Every cell of the sheet that is not empty, by its reference.
cells cells_of(const Txlsx_reader& reader)
{
    cells found;
    // Column and row count from 0 and the column is passed first: c = 2, r = 1 is stored as "C2".
    // Empty cells are skipped, so the gap down to row 1000 adds nothing.
    for (int r = 0; r < reader.get_height(); ++r)
        for (int c = 0; c < reader.get_width(); ++c)
            if (std::string text = reader.cell_text(c, r); !text.empty())
                found[column_letters(c) + std::to_string(r + 1)] = std::move(text);
    return found;
}

// Gives the position in tab order, or -1 for an unknown name.
int sheet_index(const Txlsx_reader& reader, const std::string& name)
{
    const auto& names = reader.get_sheet_names();
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
}

TEST(XlsxCorpus, BooksOfOtherProgramsReadWithTheRightCells)
{
    struct Case {
        const char* file;
        std::vector<std::string> sheets;
        cells notes;
    };
    // A book's sheet names are compared in this order, so the tab order counts, not just the set
    // of names.
    const std::vector<std::string> three = {"Notes", "Phasing", "Empty"};
    const Case cases[] = {
        {"openpyxl.xlsx", three, {{"A1", "notes"}, {"B2", "7"}}},
        {"xlsxwriter.xlsx", three, {{"A1", "notes"}, {"B2", "7"}, {"C3", "14"}, {"C4", "ab"}, {"C5", "Zone 9"}}},
        {"sheetjs.xlsx", three, {{"A1", "notes"}, {"B2", "7"}, {"C3", "14"}, {"C4", "ab"}}},
        {"sheetjs_shared.xlsx", three, {{"A1", "notes"}, {"B2", "7"}, {"C3", "14"}, {"C4", "ab"}}},
        // Its sheets' parts are numbered against the tab order.
        {"exceljs.xlsx", three, {{"A1", "notes"}, {"B2", "7"}, {"C3", "14"}, {"C4", "ab"}, {"C5", "Zone 9"}}},
        {"libreoffice.xlsx", {"Phasing"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(ZK46_TEST_DATA_DIR) + "/xlsx/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        // A new scripted UI for each book, so the check for messages at the end concerns this book
        // alone.
        test::scripted_ui ui;
        Txlsx_reader reader;
        reader.open(path);
        // Stops before any lookup by name if the sheets differ, so sheet_index is then asked only
        // for names known to be there.
        ASSERT_EQ(reader.get_sheet_names(), c.sheets);
        ASSERT_TRUE(reader.read_sheet(sheet_index(reader, "Phasing")));
        EXPECT_EQ(cells_of(reader), phasing_cells);
        // D1000 is at row index 999, which makes the height 1000.
        EXPECT_EQ(reader.get_height(), 1000);
        // Empty notes mark a book that has only the "Phasing" sheet, so the other two are not
        // looked up.
        if (!c.notes.empty()) {
            ASSERT_TRUE(reader.read_sheet(sheet_index(reader, "Notes")));
            EXPECT_EQ(cells_of(reader), c.notes);
            // Read with the same reader straight after "Notes", so cells left over from the
            // previous sheet would show up here.
            ASSERT_TRUE(reader.read_sheet(sheet_index(reader, "Empty")));
            EXPECT_TRUE(cells_of(reader).empty());
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

}  // namespace
}  // namespace zk46
