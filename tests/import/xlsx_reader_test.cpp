/*
 * Checks how a spreadsheet reader turns .xlsx parts into a table of texts, and how it refuses
 * input that is broken or too large. Most tests build their XML or archive in memory and pass it
 * either to read_sheet_xml, or to open_bytes followed by read_sheet with a sheet index from 0.
 * Cells are then read back by column and row, both from 0. A failed open or read doesn't throw: it
 * shows one message, which the scripted_ui made before the reader collects, and leaves no cells.
 * The hostile cases also bound the time or memory a read may take.
 */
#include "import/xlsx_reader.h"

#include "import/workbook_fixture.h"
#include "import/xml_part.h"
#include "platform/exception.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::sheet_xml;

// The cells of a sheet, row by row, as texts.
std::vector<std::vector<std::string>> table_of(const Txlsx_reader& reader)
{
    // The result has get_height() rows of get_width() texts, so a comparison with it checks the
    // table's size as well as its cells; a place without a cell shows as an empty text.
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < reader.get_height(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < reader.get_width(); ++c)
            rows.back().push_back(reader.cell_text(c, r));
    }
    return rows;
}

TEST(XlsxColumns, LettersAndNumbersAreInverse)
{
    // Letters count in base 26 with no zero digit: "ZZ" is 26 * 26 + 26 - 1 = 701, and the next
    // column needs a third letter. The pairs sit on both sides of each change of length, and "XFD"
    // is the last column a sheet can have.
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},    {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [number, letters] : cases) {
        SCOPED_TRACE(letters);
        EXPECT_EQ(column_letters(number), letters);
        EXPECT_EQ(column_number(letters), number);
    }
    EXPECT_EQ(column_number("z"), 25);
    // Reading stops at the first character that isn't a letter, and case doesn't matter: "ab" is 1
    // * 26 + 2 - 1 = 27, and the row digits are left to the caller.
    EXPECT_EQ(column_number("ab12"), 27);
    // The ceiling is one under INT_MAX, so a caller can still add one to get a column count
    // without overflow.
    EXPECT_EQ(column_number("ZZZZZZZZZZZZZZZZ"), INT_MAX - 1) << "saturates, never wraps";
    // A text must start with a letter to name a column. A leading blank is not skipped, so " A" is
    // refused like the empty text.
    for (const char* text : {"", "1A", " A"}) {
        SCOPED_TRACE(text);
        // A try block instead of EXPECT_THROW lets the message be compared as well as the type.
        // ADD_FAILURE records a call that returned, and the loop goes on to the next text.
        try {
            (void)column_number(text);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "bad");
        }
    }
}

TEST(XlsxColumns, CellReferencesInsideTheSheetLimitsOnly)
{
    struct Case {
        const char* text;
        // Column first, then row, both from 0; nullopt marks a text that must be refused.
        std::optional<std::pair<int, int>> place;
    };
    // Rows are written from 1, so "A12" is row 11 and "A0" names no row. "xfd1048576" is the last
    // cell of a sheet; XFE1 and A1048577 lie one column and one row past it. The long runs of
    // digits and letters would overflow an int if they were summed unchecked, and could then wrap
    // round to a valid place.
    const Case cases[] = {
        {"A12", std::pair{0, 11}},
        {"AB3", std::pair{27, 2}},
        {"xfd1048576", std::pair{16383, 1048575}},
        {"XFE1", std::nullopt},
        {"A1048577", std::nullopt},
        {"A0", std::nullopt},
        {"A99999999999999999999", std::nullopt},
        {"ZZZZZZZZZZZZZZ1", std::nullopt},
        {"A", std::nullopt},
        {"12", std::nullopt},
        {"", std::nullopt},
        {"A-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Tcell_reference> place = parse_cell_reference(c.text);
        // ASSERT, because the lines below dereference both optionals and may do so only when they
        // agree on holding a value.
        ASSERT_EQ(place.has_value(), c.place.has_value());
        if (place) {
            EXPECT_EQ(place->column, c.place->first);
            EXPECT_EQ(place->row, c.place->second);
        }
    }
    // Zero stands both for a written 0 and for no digits at all, so a caller that must tell them
    // apart has to look at the text itself. Too many digits give INT_MAX.
    EXPECT_EQ(parse_leading_digits("0042x7"), 42);
    EXPECT_EQ(parse_leading_digits("x7"), 0);
    EXPECT_EQ(parse_leading_digits("99999999999999999999"), INT_MAX);
}

TEST(XlsxEscapes, DecodesEscapesAndSurrogatePairs)
{
    // An escape is one UTF-16 unit in exactly four hex digits, so D83D and DE00 join to 0x10000 +
    // 0x3D * 0x400 + 0x200 = U+1F600. A half without its partner, or a pair in the wrong order,
    // becomes U+FFFD, and the escape after it is still decoded. Anything else stays as written; in
    // "__x0041_" the search must start again at the second underscore. One expected text is split
    // before its "A", as \xBD followed by A would read as one longer hex escape.
    const std::pair<const char*, const char*> cases[] = {
        {"Zone_x000A_North", "Zone\nNorth"},
        {"a_x000D_", "a\r"},
        {"_x0041__x0062_", "Ab"},
        {"_x00e9_", "\xC3\xA9"},
        {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
        {"_xD83D_!", "\xEF\xBF\xBD!"},
        {"_xDE00__xD83D_", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"_xD83D__x0041_", "\xEF\xBF\xBD" "A"},
        {"_x00G1_", "_x00G1_"},
        {"_x004_", "_x004_"},
        {"__x0041_", "_A"},
        {"snake_case_x", "snake_case_x"},
    };
    for (const auto& [text, decoded] : cases) {
        SCOPED_TRACE(text);
        // decode_xml_escapes changes its argument in place, so it gets a copy.
        std::string s = text;
        decode_xml_escapes(s);
        EXPECT_EQ(s, decoded);
    }
}

TEST(XlsxSheet, ReadsEachKindOfCell)
{
    test::scripted_ui ui;
    // The empty <si/> must still take index 2. If it were skipped, "three" would move down to 2
    // and A1, which asks for index 3, would read as empty.
    const std::string shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"4\" "
                               "uniqueCount=\"4\"><si><t>zero</t></si><si><t>one</t></si><si/>"
                               "<si><t>three</t></si></sst>";
    // B1 points at the blank entry, C1 past the table, and D1's index is no number: all three read
    // as empty without a message. E1 gives the stored result, not the formula, while the boolean,
    // the error and the cell with nothing but a style give no text. J1 joins its two runs but
    // leaves out the phonetic text under rPh, or it would end in "ZO".
    const std::string bytes = test::workbook_bytes(
        {{"S", sheet_xml("<row r=\"1\">"
                         "<c r=\"A1\" t=\"s\"><v>3</v></c>"
                         "<c r=\"B1\" t=\"s\"><v>2</v></c>"
                         "<c r=\"C1\" t=\"s\"><v>99</v></c>"
                         "<c r=\"D1\" t=\"s\"><v>x</v></c>"
                         "<c r=\"E1\" t=\"str\"><f>A1&amp;\"b\"</f><v>ab</v></c>"
                         "<c r=\"F1\" t=\"b\"><v>1</v></c>"
                         "<c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c>"
                         "<c r=\"H1\" s=\"3\"/>"
                         "<c r=\"I1\" t=\"inlineStr\"><is><t>Zone 1</t></is></c>"
                         "<c r=\"J1\" t=\"inlineStr\"><is><r><t>Zone </t></r><r><rPr><b/></rPr><t>1</t></r>"
                         "<rPh sb=\"0\" eb=\"1\"><t>ZO</t></rPh></is></c>"
                         "</row>",
                         "A1:J1")}},
        shared);
    Txlsx_reader reader;
    reader.open_bytes(bytes, "book.xlsx");
    ASSERT_TRUE(reader.read_sheet(0));
    const std::vector<std::string> expected = {"three", "", "", "", "ab", "", "", "", "Zone 1", "Zone 1"};
    ASSERT_EQ(table_of(reader), std::vector<std::vector<std::string>>{expected});
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxSheet, NumbersKeepTheirMeaning)
{
    test::scripted_ui ui;
    struct Case {
        const char* value;
        const char* text;
    };
    // Values on both sides of 2^30 and above 2^32 must come back whole: 4294967297 cut to 32 bits
    // would read as 1. An exponent is written out in plain digits, minus zero loses its sign, and
    // blanks around the number are dropped. 1e400 is too large for a double, and "inf" and "nan"
    // are words that strtod would accept, yet all three leave the cell empty.
    const Case cases[] = {
        {"2", "2"},
        {"2.5", "2.5"},
        {"-4.4", "-4.4"},
        {"-3", "-3"},
        {"1073741823", "1073741823"},
        {"1073741824", "1073741824"},
        {"4294967297", "4294967297"},
        {"1E3", "1000"},
        {"45000.5", "45000.5"},
        {"-0", "0"},
        {" 7 ", "7"},
        {"1e400", ""},
        {"inf", ""},
        {"nan", ""},
        {"seven", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Txlsx_reader reader;
        ASSERT_TRUE(reader.read_sheet_xml(
            sheet_xml(std::string("<row r=\"1\"><c r=\"A1\"><v>") + c.value + "</v></c><c r=\"B1\"><v>1</v></c></row>")));
        EXPECT_EQ(reader.cell_text(0, 0), c.text);
        // B1 follows the value under test in the same row, so this shows that a value which can't
        // be read costs only its own cell, not the rest of the row.
        EXPECT_EQ(reader.cell_number_after_prefix(1, 0, std::nullopt, std::nullopt), 1);
    }
}

TEST(XlsxSheet, SizeFromTheDimensionAndTheCells)
{
    test::scripted_ui ui;
    struct Case {
        const char* name;
        std::string ref;
        std::string rows;
        int width;
        int height;
    };
    const std::string b2 = "<row r=\"2\"><c r=\"B2\"><v>5</v></c></row>";
    // Width and height are each the larger of the range's far corner and the furthest cell,
    // counted from A1 even when the range starts at C3. For "A1:A1" with a cell at AB40 that is 27
    // + 1 = 28 columns and 40 rows.
    const Case cases[] = {
        {"range from A1", "A1:D20", b2, 4, 20},
        {"range from C3 starts at A1 all the same", "C3:D20", b2, 4, 20},
        {"no dimension: the cells seen", "", b2 + "<row r=\"7\"><c r=\"C7\"><v>1</v></c></row>", 3, 7},
        {"a single cell dimension", "A1", b2, 2, 2},
        {"dimension smaller than the cells", "A1:A1", b2 + "<row r=\"40\"><c r=\"AB40\"><v>1</v></c></row>", 28, 40},
        {"no cells at all", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Txlsx_reader reader;
        ASSERT_TRUE(reader.read_sheet_xml(sheet_xml(c.rows, c.ref)));
        EXPECT_EQ(reader.get_width(), c.width);
        EXPECT_EQ(reader.get_height(), c.height);
        // The sheet without cells has no B2 to look at.
        if (c.width >= 2) {
            EXPECT_EQ(reader.cell_text(1, 1), "5");
        }
        // Places right of the table, above it and left of it read as empty text, so callers may
        // probe neighbours without a bounds check. In the case without cells the same calls run
        // against a table of 0 by 0.
        EXPECT_EQ(reader.cell_text(c.width, 1), "");
        EXPECT_EQ(reader.cell_text(1, -1), "");
        EXPECT_EQ(reader.cell_text(-1, 1), "");
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxSheet, CellPlacesFromReferencesAndOrder)
{
    test::scripted_ui ui;
    Txlsx_reader reader;
    // Cells without a reference follow the cell before them in their row, a
    // row without a number follows the row before it; a reference at row 0
    // or beyond the sheet is left out, and the next cell follows it.
    ASSERT_TRUE(reader.read_sheet_xml(sheet_xml("<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c></row>"
                                                "<row><c><v>3</v></c><c r=\"A0\"><v>4</v></c>"
                                                "<c r=\"XFE3\"><v>5</v></c><c r=\"D3\"><v>6</v></c></row>"
                                                "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")));
    // The row numbered 1 is written last and still comes out first. D3 sets the width at 4: the
    // references left out, one of them in column XFE, must not widen the table.
    EXPECT_EQ(table_of(reader), (std::vector<std::vector<std::string>>{
                                    {"7", "", "", ""}, {"", "1", "2", ""}, {"3", "", "", "6"}}));
}

TEST(XlsxSheet, CellsReadWhereTheirReferencesSayWhateverTheOrderOfParts)
{
    test::scripted_ui ui;
    const std::string open = std::string("<worksheet ") + test::sheet_namespaces + ">";
    // AD is column 29, past the Z of most ranges below, and its row comes last. The table must
    // therefore widen after B2, A3 and C3 are stored; where cells lie row after row in one block,
    // widening without moving them would put them at other places.
    const std::string rows = "<row r=\"2\"><c r=\"B2\"><v>5</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><v>6</v></c><c r=\"C3\"><v>7</v></c></row>"
                             "<row r=\"1\"><c r=\"AD1\"><v>8</v></c></row>";
    const std::string data = "<sheetData>" + rows + "</sheetData>";
    struct Case {
        const char* name;
        std::string xml;
        int width;
        int height;
    };
    // With the range A1:Z3 the cell AD1 decides the width, 30; with AZ4 or AH5 the range does, 52
    // or 34. In the last case the rows are cut before row 3, so the table is filled, resized by
    // the range and filled again.
    const Case cases[] = {
        {"range before the cells", open + "<dimension ref=\"A1:Z3\"/>" + data + "</worksheet>", 30, 3},
        {"range after the cells", open + data + "<dimension ref=\"A1:Z3\"/></worksheet>", 30, 3},
        {"range wider than the cells after them", open + data + "<dimension ref=\"A1:AZ4\"/></worksheet>", 52, 4},
        {"a range before and another after", open + "<dimension ref=\"A1:B2\"/>" + data +
                                                 "<dimension ref=\"A1:AH5\"/></worksheet>",
         34, 5},
        {"cells in two sheetData parts around the range",
         open + "<sheetData>" + rows.substr(0, rows.find("<row r=\"3\"")) + "</sheetData><dimension ref=\"A1:Z3\"/>" +
             "<sheetData>" + rows.substr(rows.find("<row r=\"3\"")) + "</sheetData></worksheet>",
         30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Txlsx_reader reader;
        ASSERT_TRUE(reader.read_sheet_xml(c.xml));
        EXPECT_EQ(reader.get_width(), c.width);
        EXPECT_EQ(reader.get_height(), c.height);
        // All places but four must be empty, so a cell that moved and also left a copy at its old
        // place is caught too.
        std::vector<std::vector<std::string>> expected(static_cast<std::size_t>(c.height),
                                                       std::vector<std::string>(static_cast<std::size_t>(c.width)));
        expected[1][1] = "5";
        expected[2][0] = "6";
        expected[2][2] = "7";
        expected[0][29] = "8";
        EXPECT_EQ(table_of(reader), expected);
    }
    // One cell, then a range wider than it.
    Txlsx_reader reader;
    // No cell follows the range here, so the range alone has to take the table from 2 by 2 to 26
    // by 3 and keep B2 where it is.
    ASSERT_TRUE(reader.read_sheet_xml(open + "<sheetData><row r=\"2\"><c r=\"B2\"><v>5</v></c></row></sheetData>"
                                             "<dimension ref=\"A1:Z3\"/></worksheet>"));
    std::vector<std::vector<std::string>> expected(3, std::vector<std::string>(26));
    expected[1][1] = "5";
    EXPECT_EQ(table_of(reader), expected);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxSheet, RowNumbersStopAtTheSheetsLimit)
{
    test::scripted_ui ui;
    Txlsx_reader reader;
    // Rows without a number after the largest one stay past the sheet's last
    // row: their cells are left out.
    ASSERT_TRUE(reader.read_sheet_xml(sheet_xml("<row r=\"99999999999\"><c><v>1</v></c></row>"
                                                "<row><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                                                "<row r=\"1048576\"/><row><c><v>4</v></c></row>"
                                                "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>")));
    // The table is 1 by 1: neither the cells left out nor the empty row 1048576 count towards its
    // height.
    EXPECT_EQ(table_of(reader), (std::vector<std::vector<std::string>>{{"7"}}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxSheet, WhiteSpaceIsKeptWhereTheTextAsksForIt)
{
    test::scripted_ui ui;
    // Text made of nothing but blanks is kept only under xml:space="preserve": entry 0 gives two
    // blanks, entry 1 nothing. In entry 3 the blank that ends the first run must survive, or the
    // joined text would be "Zone7". Entry 4 needs both the XML reference and the _x000A_ escape
    // decoded.
    const std::string shared =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t xml:space=\"preserve\">  </t></si>"
        "<si><t>  </t></si>"
        "<si><t xml:space=\"preserve\"> a </t></si>"
        "<si><r><t xml:space=\"preserve\">Zone </t></r><r><t>7</t></r></si>"
        "<si><t>Zone_x000A_North &amp; South</t></si>"
        "<si><t>a</t><rPh sb=\"0\" eb=\"1\"><t>reading</t></rPh></si>"
        "</sst>";
    // Cells A1 to F1 show shared entries 0 to 5 in order, so a column of the result is the entry
    // of the same index. G1 and H1 put the same rule about blanks to inline text.
    std::string row = "<row r=\"1\">";
    for (int i = 0; i < 6; ++i)
        row += "<c r=\"" + column_letters(i) + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
    row += "<c r=\"G1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t></is></c>"
           "<c r=\"H1\" t=\"inlineStr\"><is><t> </t></is></c></row>";
    Txlsx_reader reader;
    reader.open_bytes(test::workbook_bytes({{"S", sheet_xml(row)}}, shared), "book.xlsx");
    ASSERT_TRUE(reader.read_sheet(0));
    EXPECT_EQ(table_of(reader), (std::vector<std::vector<std::string>>{
                                    {"  ", "", " a ", "Zone 7", "Zone\nNorth & South", "a", " ", ""}}));
}

TEST(XlsxCells, NumberAfterPrefix)
{
    test::scripted_ui ui;
    struct Case {
        const char* text;
        std::optional<std::string_view> prefix1;
        std::optional<std::string_view> prefix2;
        // nullopt means that no number was found, which is not the same as the number 0.
        std::optional<int> number;
    };
    // A given prefix must match exactly, with its case and its blank; "Stage" is shorter than
    // "Stage " and must fail without a read past its end. With two prefixes either may match:
    // "Zone 7" takes the first and "Z7" the second, while a bare "7" has neither. With none given,
    // the first digits anywhere count, so "Phase 2 Stage 3" gives 2. Numbers too large for an int
    // give INT_MAX.
    const Case cases[] = {
        {"Stage 12", "Stage ", std::nullopt, 12},
        {"stage 12", "Stage ", std::nullopt, std::nullopt},
        {"Stage", "Stage ", std::nullopt, std::nullopt},
        {"Phase 2 Stage 3", std::nullopt, std::nullopt, 2},
        {"Z12", std::nullopt, std::nullopt, 12},
        {"Zone 7", "Zone ", "Z", 7},
        {"Z7", "Zone ", "Z", 7},
        {"7", "Zone ", "Z", std::nullopt},
        {"Zone 99999999999999", "Zone ", "Z", INT_MAX},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Txlsx_reader reader;
        ASSERT_TRUE(reader.read_sheet_xml(
            sheet_xml(std::string("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>") + c.text + "</t></is></c></row>")));
        EXPECT_EQ(reader.cell_number_after_prefix(0, 0, c.prefix1, c.prefix2), c.number);
    }
}

TEST(XlsxCells, NumberLists)
{
    test::scripted_ui ui;
    // The cases fit one rule: commas and slashes split the text, and a piece gives its first
    // number or nothing. So "Z3 and 9/x" splits into "Z3 and 9", which gives 3, and "x", which
    // gives none; empty pieces are passed over.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"1,2/3", {1, 2, 3}}, {"Zones 4, 5", {4, 5}}, {"1,,2", {1, 2}}, {"12/14", {12, 14}},
        {"7,", {7}},          {",", {}},              {"", {}},         {"Z3 and 9/x", {3}},
    };
    for (const auto& [text, numbers] : cases) {
        SCOPED_TRACE(text);
        Txlsx_reader reader;
        ASSERT_TRUE(reader.read_sheet_xml(test::grid_sheet_xml({{std::string(text), "1"}})));
        EXPECT_EQ(reader.cell_number_list(0, 0), numbers);
    }
}

TEST(XlsxWorkbook, ListsSheetsAndFindsThemThroughRelationships)
{
    test::scripted_ui ui;
    // Sheets named out of order against their parts, one target absolute,
    // one with a ".." step, and one without a relationship: that one is read
    // from its numbered part.
    const test::members contents = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"First\" sheetId=\"3\" r:id=\"rId3\"/><sheet name=\"Second\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"Third\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Fourth\" sheetId=\"9\" r:id=\"rId9\"/>"
         "<sheet sheetId=\"5\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"/xl/worksheets/other.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"x/worksheet\" Target=\"./sheets/../worksheets/sheet3.xml\"/>"
         "<Relationship Id=\"rId4\" Type=\"x/sharedStrings\" Target=\"strings.xml\"/></Relationships>"},
        {"xl/strings.xml", "<sst><si><t>shared</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", test::grid_sheet_xml({{"second"}})},
        {"xl/worksheets/other.xml", test::grid_sheet_xml({{"third"}})},
        {"xl/worksheets/sheet3.xml", sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
        {"xl/worksheets/sheet4.xml", test::grid_sheet_xml({{"fourth"}})},
    };
    Txlsx_reader reader;
    reader.open_bytes(test::zip_bytes(contents), "book.xlsx");
    // The order is that of the sheet elements, not of sheetId or part number. The fifth element
    // has no name and is not listed.
    ASSERT_EQ(reader.get_sheet_names(), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
    // "First" goes through rId3, whose target resolves from xl/ to xl/worksheets/sheet3.xml; its
    // cell holds index 0 into the strings, which are themselves found by relationship at
    // xl/strings.xml. "Fourth" asks for rId9, which no relationship carries, so its position,
    // index 3, leads to sheet4.xml; its sheetId of 9 plays no part.
    const char* firsts[] = {"shared", "second", "third", "fourth"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.read_sheet(i));
        EXPECT_EQ(reader.get_current_sheet(), i);
        EXPECT_EQ(reader.cell_text(0, 0), firsts[i]);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxWorkbook, WithoutRelationshipsSheetsAreNumbered)
{
    test::scripted_ui ui;
    const test::members contents = {
        {"xl/workbook.xml", test::workbook_xml({"A", "B"})},
        {"xl/worksheets/sheet1.xml", test::grid_sheet_xml({{"1"}})},
        {"xl/worksheets/sheet2.xml", test::grid_sheet_xml({{"2"}})},
    };
    Txlsx_reader reader;
    reader.open_bytes(test::zip_bytes(contents), "book.xlsx");
    // Without relationships the part number is the sheet's index plus one, here sheet2.xml.
    ASSERT_TRUE(reader.read_sheet(1));
    EXPECT_EQ(reader.cell_text(0, 0), "2");
    EXPECT_TRUE(ui.messages.empty()) << "no shared strings is no error";
}

TEST(XlsxWorkbook, FailuresAreShownAndLeaveNothingBehind)
{
    const std::string good = test::workbook_bytes({{"One", test::grid_sheet_xml({{"1"}})}});
    struct Case {
        const char* name;
        std::string bytes;
        std::string message_start;
        int sheets;
    };
    // The first bytes carry the signature of a zip entry, so looking at the start alone would take
    // them for an archive. In the last case the workbook part is whole: its sheet is listed, and
    // the failure comes only when that sheet is read.
    const Case cases[] = {
        {"no zip", "PK\x03\x04 this is not an archive", "Can't open spreadsheet\n\n", 0},
        {"truncated zip", good.substr(0, good.size() / 2),
         "Can't open spreadsheet\n\nThe workbook book.xlsx is damaged: it is not a whole zip archive", 0},
        {"no workbook part", test::zip_bytes({{"xl/worksheets/sheet1.xml", test::grid_sheet_xml({{"1"}})}}),
         "Can't open workbook.xml\n\n", 0},
        {"no sheet part", test::zip_bytes({{"xl/workbook.xml", test::workbook_xml({"A"})}}), "Can't open worksheet\n\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Txlsx_reader reader;
        // The reader first holds a good workbook with a sheet read, so names or cells that outlive
        // the next open show up in the checks below.
        reader.open_bytes(good, "good.xlsx");
        ASSERT_TRUE(reader.read_sheet(0));
        reader.open_bytes(c.bytes, "book.xlsx");
        EXPECT_EQ(reader.get_sheet_count(), c.sheets) << "the earlier workbook's sheets are gone";
        EXPECT_EQ(reader.get_width(), 0);
        if (c.sheets > 0) {
            EXPECT_FALSE(reader.read_sheet(0));
        }
        // Exactly one message per case, whether it came from open_bytes or, in the last case, from
        // read_sheet.
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_TRUE(ui.messages[0].text.starts_with(c.message_start)) << ui.messages[0].text;
        EXPECT_GT(ui.messages[0].text.size(), c.message_start.size()) << "the reason follows";
    }
}

TEST(XlsxHostile, DoctypeEndsThePartBeforeAnyEntityIsRead)
{
    test::scripted_ui ui;
    // Ten references each: &lol; written ten times, nine levels deep.
    std::string declarations = "<!ENTITY l0 \"lol\">";
    // Expanded in full, l1 is 10 copies of "lol", l2 is 100 and l9 is 10^9: about 3 GB of text
    // from roughly half a kilobyte of declarations.
    for (int i = 1; i <= 9; ++i) {
        declarations += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            declarations += "&l" + std::to_string(i - 1) + ";";
        declarations += "\">";
    }
    const std::string cell = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&l9;</t></is></c>"
                             "<c r=\"B1\"><v>5</v></c></row></sheetData>";
    // The DOCTYPE comes right after the XML declaration, after a comment holding something that
    // looks like a tag and must not pass for the root element, and as the first thing in a part
    // that names an external DTD.
    const std::string variants[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [" + declarations + "]><worksheet>" + cell + "</worksheet>",
        "<?xml version=\"1.0\"?><!-- <a> --><!DOCTYPE worksheet [" + declarations + "]><worksheet>" + cell +
            "</worksheet>",
        "<!DOCTYPE worksheet SYSTEM \"http://127.0.0.1:9/x.dtd\"><worksheet>" + cell + "</worksheet>",
    };
    for (const std::string& xml : variants) {
        SCOPED_TRACE(xml.substr(0, 60));
        Txlsx_reader reader;
        const auto start = std::chrono::steady_clock::now();
        // The read succeeds without a message: the part simply ends at the DOCTYPE. Even B1, a
        // plain number that needs no entity, is not read, hence the size of 0 by 0.
        EXPECT_TRUE(reader.read_sheet_xml(xml));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(reader.get_width(), 0);
        EXPECT_EQ(reader.get_height(), 0);
    }
    // A DOCTYPE in the workbook part ends it too: no sheets.
    Txlsx_reader reader;
    reader.open_bytes(test::zip_bytes({{"xl/workbook.xml", "<!DOCTYPE workbook [" + declarations +
                                                              "]><workbook><sheets><sheet name=\"&l9;\"/>"
                                                              "</sheets></workbook>"}}),
                      "book.xlsx");
    EXPECT_EQ(reader.get_sheet_count(), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(XlsxHostile, SizesPastTheLimitsAreRefused)
{
    struct Case {
        const char* name;
        std::string xml;
        // The texts stop before the limit's own number, so the limit can change without touching
        // this test.
        const char* reason;
    };
    // A whole sheet is 16384 * 1048576, over 17 thousand million cells, so it must be refused
    // before memory is set aside for it. The last case shows that the area counts: XFD1 alone is
    // accepted, but with it the table is 16384 wide, and A900000 would bring it to more than 14
    // thousand million cells.
    const Case cases[] = {
        {"whole-sheet dimension", sheet_xml("", "A1:XFD1048576"), "the sheet's range A1:XFD1048576 holds more than"},
        {"one cell far away", sheet_xml("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"),
         "the sheet's cell XFD1048576 lies past the limit of"},
        {"two cells spanning the limit",
         sheet_xml("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row><row r=\"900000\"><c r=\"A900000\"><v>1</v></c></row>"),
         "the sheet's cell A900000 lies past the limit of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Txlsx_reader reader;
        EXPECT_FALSE(reader.read_sheet_xml(c.xml));
        EXPECT_EQ(reader.get_width(), 0);
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_TRUE(ui.messages[0].text.starts_with(std::string("Can't open worksheet\n\n") + c.reason))
            << ui.messages[0].text;
    }
}

TEST(XlsxHostile, XmlFaultsAreRefusedWithWhereAndWhy)
{
    std::vector<std::vector<std::string>> plan(8, {"Zone 1", "Stage 2", "A", "E"});
    const std::string whole = test::grid_sheet_xml(plan);
    const std::string row6 = "<row r=\"6\">";
    // The cut falls right after the first cell of row 6, past its "</c>" of 4 characters. Row,
    // sheetData and worksheet are then still open, and the message names the innermost one.
    const std::string cut = whole.substr(0, whole.find("</c>", whole.find(row6)) + 4);
    const std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                "<si><t>Zone 1</t></si><si><t>Zone 2</t></si></sst>";
    const std::string one_cell = sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    struct Case {
        const char* name;
        std::string sheet;
        std::string shared_strings;
        std::string message;
    };
    // For the cut sheet the column can be worked out: with the last newline at index p, the place
    // just past the end is column size - p, counted from 1. The other messages are compared up to
    // "column ", as where a parser notices such an error is its own affair. Taking 12 characters
    // off the strings leaves "</t" at their end, so the sheet fails although its own XML is whole.
    const Case cases[] = {
        {"sheet cut inside row 6", cut, "",
         "Can't open worksheet\n\nxl/worksheets/sheet1.xml, line 2, column " +
             std::to_string(cut.size() - cut.rfind('\n')) + ": the part ends inside the element row"},
        {"malformed tag",
         sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" <v>2</v></c></row>"), "",
         "Can't open worksheet\n\nxl/worksheets/sheet1.xml, line 2, column "},
        {"text over the parser's limit",
         sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(xml_part::max_text_bytes + 1, 'x') +
                   "</t></is></c></row>"),
         "", "Can't open worksheet\n\nxl/worksheets/sheet1.xml, line 2, column "},
        {"entity reference", sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&zone;</t></is></c></row>"), "",
         "Can't open worksheet\n\nxl/worksheets/sheet1.xml, line 2, column "},
        {"damaged shared strings", one_cell, strings.substr(0, strings.size() - 12),
         "Can't open sharedStrings.xml\n\nxl/sharedStrings.xml, line 1, column "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Txlsx_reader reader;
        reader.open_bytes(test::workbook_bytes({{"S", c.sheet}}, c.shared_strings), "book.xlsx");
        EXPECT_FALSE(reader.read_sheet(0));
        EXPECT_EQ(reader.get_width(), 0) << "nothing of the sheet is kept";
        EXPECT_EQ(reader.get_height(), 0);
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_TRUE(ui.messages[0].text.starts_with(c.message)) << ui.messages[0].text;
        // The reason starts two places after the last ": ", so this asks for at least two
        // characters of it.
        EXPECT_GT(ui.messages[0].text.size(), ui.messages[0].text.rfind(": ") + 3) << "the parser's reason follows";
    }
}

TEST(XlsxHostile, BrokenWorkbookPartListsNoSheets)
{
    test::scripted_ui ui;
    Txlsx_reader reader;
    // The second sheet element lacks its ">". The first one is well formed, yet it is not listed
    // either: a workbook part that breaks off gives no sheets at all.
    reader.open_bytes(test::zip_bytes({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/><sheet name=\"B\""
                                                           "</sheets></workbook>"}}),
                      "book.xlsx");
    EXPECT_EQ(reader.get_sheet_count(), 0);
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Can't open workbook.xml\n\nxl/workbook.xml, line 1, column "))
        << ui.messages[0].text;
}

TEST(XlsxWorkbook, ReferencesInNamesAndTextsAreResolved)
{
    test::scripted_ui ui;
    const std::string bytes = test::zip_bytes({
        {"xl/workbook.xml", test::workbook_xml({"R&D <1>"})},
        {"xl/worksheets/sheet1.xml",
         sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; b &#38; &#x3C;c&gt;</t></is></c></row>")},
    });
    Txlsx_reader reader;
    reader.open_bytes(bytes, "book.xlsx");
    ASSERT_EQ(reader.get_sheet_names(), std::vector<std::string>{"R&D <1>"});
    ASSERT_TRUE(reader.read_sheet(0));
    // Named, decimal and hexadecimal references all resolve: &#38; is "&" and &#x3C; is "<". The
    // result is text and is not read as markup again, so "<c>" stays in the cell.
    EXPECT_EQ(reader.cell_text(0, 0), "a & b & <c>");
    EXPECT_TRUE(ui.messages.empty());
}

// The process's resident memory in kB: now, and its peak since the last reset.
struct resident_memory {
    // Both stay -1 when /proc/self/status can't be read or has no such line.
    long now_kb = -1;
    long peak_kb = -1;
};

resident_memory read_resident_memory()
{
    resident_memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line reads like "VmRSS:    1234 kB": both labels are 6 characters long, and stol skips
        // the blanks and stops at the unit.
        if (line.starts_with("VmRSS:"))
            m.now_kb = std::stol(line.substr(6));
        else if (line.starts_with("VmHWM:"))
            m.peak_kb = std::stol(line.substr(6));
    }
    return m;
}

// On Linux, writing 5 to clear_refs sets the peak VmHWM back to the present resident size. Without
// that, the peak would still hold whatever earlier tests had used.
bool reset_peak_memory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the digit, so a write that the kernel refuses shows in the stream's state
    // only after the flush.
    clear.flush();
    return static_cast<bool>(clear);
}

TEST(XlsxHostile, MemoryStaysNearTheTableWhateverThePartHolds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back from reuse";
#endif
    constexpr std::size_t filler_bytes = std::size_t{64} << 20;
    // 64 MiB of what a sheet may hold besides its cells, around one cell.
    const std::pair<const char*, std::string> fillers[] = {
        {"comments", "<!-- a remark on the plan -->"},
        {"processing instructions", "<?editor a note?>"},
        {"runs of blanks", std::string(4096, ' ') + "<x/>"},
    };
    for (const auto& [name, filler] : fillers) {
        SCOPED_TRACE(name);
        std::string part = std::string("<worksheet ") + test::sheet_namespaces + "><sheetData>";
        part.reserve(filler_bytes + 200);
        // Half of the filler goes before the cell and half after it, so the reader has to get
        // through both to succeed.
        while (part.size() < filler_bytes / 2)
            part += filler;
        part += "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        while (part.size() < filler_bytes)
            part += filler;
        part += "</sheetData></worksheet>";
        test::scripted_ui ui;
        Txlsx_reader reader;
        // The part is already built at this point, so its 64 MiB count in the starting figure and
        // are not charged to the reader.
        if (!reset_peak_memory())
            GTEST_SKIP() << "the peak of resident memory cannot be reset here";
        const resident_memory before = read_resident_memory();
        ASSERT_TRUE(reader.read_sheet_xml(part));
        const resident_memory after = read_resident_memory();
        EXPECT_EQ(reader.cell_text(0, 0), "1");
        const long added_kb = after.peak_kb - before.now_kb;
        std::printf("%s: %ld kB added while reading\n", name, added_kb);
        // The bound of 32 MiB is half the size of the part: a reader that copied the part, or kept
        // a node for each comment, would go over it.
        EXPECT_LT(added_kb, 32 * 1024);
    }
}

// Where the member's data starts in the archive: after its local header's
// name and extra field.
std::size_t member_data_offset(const std::string& archive, const std::string& name)
{
    // A local header is 30 fixed bytes, then the name, then the extra field, whose length is in
    // bytes 28 and 29, low byte first. The first match of the name is taken as the local header's,
    // since the central directory, which repeats it, comes at the end. The member must be in the
    // archive.
    const std::size_t header = archive.find("PK\x03\x04");
    std::size_t at = archive.find(name, header);
    // Through unsigned char, because a plain char may be signed and a length byte of 0x80 or more
    // would then turn negative.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(archive[k]); };
    const std::size_t local = at - 30;
    const std::size_t extra = byte(local + 28) | (byte(local + 29) << 8);
    return at + name.size() + extra;
}

TEST(XlsxHostile, DamagedMembersAreReportedNotTakenAsTheEnd)
{
    // A sheet long enough that a damaged byte lies well inside its data.
    std::vector<std::vector<std::string>> rows(200, {"Zone 1", "Stage 2", "A", "E"});
    const std::string sheet = test::grid_sheet_xml(rows);
    const std::string member = "xl/worksheets/sheet1.xml";
    struct Case {
        const char* name;
        int compression;
        const char* reason;
    };
    const Case cases[] = {
        // Stored: the bytes read, but their CRC-32 does not match.
        {"stored, CRC mismatch", zip_stored, "CRC"},
        // Deflated: the inflater fails, or what it gives fails the CRC-32.
        {"deflated, damaged stream", zip_deflated, "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes =
            test::zip_bytes({{"xl/workbook.xml", test::workbook_xml({"S"})}, {member, sheet}}, c.compression);
        const std::size_t data = member_data_offset(bytes, member);
        // XOR with a value other than zero is sure to change the byte. Headers and directory stay
        // whole, so the archive opens and its sheet is listed; the damage shows only when the
        // sheet's data is read.
        bytes[data + 40] = static_cast<char>(bytes[data + 40] ^ 0x5A);
        test::scripted_ui ui;
        Txlsx_reader reader;
        reader.open_bytes(bytes, "book.xlsx");
        EXPECT_FALSE(reader.read_sheet(0));
        EXPECT_EQ(reader.get_height(), 0) << "nothing of a damaged sheet is kept";
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_TRUE(ui.messages[0].text.starts_with("Can't open worksheet\n\n")) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    }
}

TEST(XlsxHostile, CorpusOfCraftedFilesIsRefusedQuickly)
{
    // Made by tests/data/xlsx/make_hostile.py: what each must say.
    struct Case {
        const char* file;
        const char* message_start;
        const char* reason;
    };
    // An empty message_start marks the file that must give no message, because its part ends at
    // the DOCTYPE as in the tests above. The truncated file already fails on opening and so lists
    // no sheet to read.
    const Case cases[] = {
        {"deflate_bomb.xlsx", "Can't open worksheet\n\n", "more than 256 MiB"},
        {"crc_mismatch.xlsx", "Can't open worksheet\n\n", "CRC"},
        {"truncated.xlsx", "Can't open spreadsheet\n\nThe workbook ", "truncated.xlsx is damaged"},
        {"entity_expansion.xlsx", "", ""},
        {"oversize_dimension.xlsx", "Can't open worksheet\n\n", "holds more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::scripted_ui ui;
        Txlsx_reader reader;
        const auto start = std::chrono::steady_clock::now();
        reader.open(std::string(ZK46_TEST_DATA_DIR) + "/xlsx/" + c.file);
        if (reader.get_sheet_count() > 0)
            (void)reader.read_sheet(0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // A product of 0 accepts a table that is empty in either direction.
        EXPECT_EQ(reader.get_width() * reader.get_height(), 0);
        if (*c.message_start == '\0') {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1U);
        EXPECT_TRUE(ui.messages[0].text.starts_with(c.message_start)) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    }
}

}  // namespace
}  // namespace zk46
