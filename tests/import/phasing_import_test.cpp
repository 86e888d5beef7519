/*
 * Runs the spreadsheet phasing import against small sheets built in memory and checks what ends up
 * in the document, the messages and the settings. A grid of texts becomes sheet XML or a whole
 * workbook, a reader loads it, and a Tphasing_import bound to that reader and a document first
 * detects the layout and then runs. The order matters: the sheet has to be loaded before
 * detect_layout(), and settings changed by hand go between detect_layout() and run(). A
 * scripted_ui stands in for the user, giving queued answers and recording messages. The last tests
 * cover the text-to-setting conversions of the dialog without running an import.
 */
#include "import/phasing_import.h"

#include "import/workbook_fixture.h"
#include "import/xlsx_reader.h"
#include "platform/exception.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using grid = std::vector<std::vector<std::string>>;
using cell = Tphasing_cell;

// A row of the grid: the texts from column A on.
std::vector<std::string> row(std::vector<std::string> texts)
{
    return texts;
}

// Zone headings "Zone 1" ... "Zone n" from column C, after the two columns
// of stage texts and notes.
std::vector<std::string> zone_heading_row(int zones)
{
    // The two empty texts put "Zone 1" at index 2, which is column C and the first_zone_column the
    // layout cases expect.
    std::vector<std::string> texts = {"", ""};
    for (int z = 1; z <= zones; ++z)
        texts.push_back("Zone " + std::to_string(z));
    return texts;
}

// A stage row: "Stage n" in column A, then the letters under the zone columns.
std::vector<std::string> stage_row(int stage, std::vector<std::string> letters)
{
    // The empty second text keeps column B free, so letters[0] lands in column C under Zone 1 and
    // letters[z - 1] under Zone z.
    std::vector<std::string> texts = {"Stage " + std::to_string(stage), ""};
    texts.insert(texts.end(), letters.begin(), letters.end());
    return texts;
}

// ASSERT_TRUE needs a function returning void. On failure it leaves load() alone, so the calling
// test goes on after recording the failure.
void load(Txlsx_reader& reader, const grid& cells)
{
    ASSERT_TRUE(reader.read_sheet_xml(test::grid_sheet_xml(cells)));
}

// Takes zone numbers from 1, as the sheets and messages do, while the matrix is indexed from 0 in
// both directions. The cell is returned by value, so a caller cannot change the document through
// it.
cell matrix_cell(Tzk46db& doc, int alarm_zone, int zone)
{
    return doc.phasing_matrix.zone_cells(alarm_zone - 1)[static_cast<std::size_t>(zone - 1)];
}

// The zone table's rows count from 0, so zone 3 is row 2.
std::string zone_name(Tzk46db& doc, int zone)
{
    return doc.zones.cell(Tzk46zone_table::zone_name, zone - 1).text;
}

// Zones 1 to `zone` in use: the Emergency Zones table holds something for
// that zone, so the document keeps the phasing up to it.
void use_zones_up_to(Tzk46db& doc, int zone)
{
    // Written straight into the cell, this leaves no undo record, which the exact undo_size()
    // count in ReadsBlocksIntoOneUndoableStep depends on.
    doc.zones.cell(Tzk46zone_table::zone_name, zone - 1).text = "In use";
}

// Every set cell of the matrix as "alarm zone/zone=alert.evac".
std::vector<std::string> set_cells(Tzk46db& doc)
{
    // The result runs by alarm zone and then by zone in number order, so expected lists put 5/7
    // before 5/12. Stage 0 means not set: "5/2=1.0" is an alert at stage 1 and no evacuation.
    std::vector<std::string> found;
    for (int a = 1; a <= Tphasing_import::max_zone; ++a)
        for (int z = 1; z <= Tphasing_import::max_zone; ++z)
            if (const cell c = matrix_cell(doc, a, z); c != cell{})
                found.push_back(std::to_string(a) + "/" + std::to_string(z) + "=" + std::to_string(c.alert) + "." +
                                std::to_string(c.evac));
    return found;
}

// The expected rows and columns count from 0, and nullopt stands for a setting that detection
// leaves empty.
TEST(PhasingImportLayout, DetectsRowsAndColumns)
{
    struct Case {
        const char* name;
        grid cells;
        std::optional<int> zone_number_row;
        // A plain int, unlike its neighbours: it is 2 even in the case where no zone-number row is
        // found.
        int first_zone_column;
        std::optional<int> stage_column;
        std::optional<int> phasing_zone_column;
        // In these cases this is the row just above the first Stage 1, whether or not that row
        // names a zone. With Stage 1 in A6 (index 5) it is 4; with the zone numbers directly above
        // Stage 1 it is 0.
        std::optional<int> start_row;
    };
    const std::vector<std::string> forty = zone_heading_row(40);
    // Numbers ahead of the run, such as 3 and 9, must not hide the run 1 to 6 that starts in
    // column C, and a list such as 5/6 may be part of it. Zones 1 to 5 followed by 7 fall one
    // short of the six consecutive zones that are accepted here.
    const Case cases[] = {
        {"zone headings in row 3, Zone 5 above Stage 1 in A6",
         {row({"Plan"}), row({}), forty, row({}), row({"Zone 5"}), stage_row(1, {"A"})},
         2, 2, 0, 0, 4},
        {"Z names a phasing zone too", {forty, row({"Z7"}), stage_row(1, {})}, 0, 2, 0, 0, 1},
        {"no zone above Stage 1", {forty, row({"Alarm"}), stage_row(1, {})}, 0, 2, 0, std::nullopt, 1},
        {"plain numbers and lists after other numbers",
         {row({"3", "9", "1", "2", "3", "4", "5/6", "6"}), stage_row(1, {})}, 0, 2, 0, std::nullopt, 0},
        {"a number as large as a cell holds before the zone numbers",
         {row({"99999999999", "7", "1", "2", "3", "4", "5", "6"}), stage_row(1, {})}, 0, 2, 0, std::nullopt, 0},
        {"five consecutive zones are not enough",
         {row({"", "", "Zone 1", "Zone 2", "Zone 3", "Zone 4", "Zone 5", "Zone 7"}), row({"Zone 1"}),
          stage_row(1, {})},
         std::nullopt, 2, 0, 0, 1},
        {"no Stage 1 in column A", {forty, row({"", "Stage 1"}), stage_row(2, {})}, 0, 2, std::nullopt,
         std::nullopt, std::nullopt},
    };
    // Document, reader and import are built anew for each case, so no setting detected in one case
    // can satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Tzk46db doc;
        Txlsx_reader reader;
        load(reader, c.cells);
        Tphasing_import import(doc, reader);
        import.detect_layout();
        EXPECT_EQ(import.zone_number_row, c.zone_number_row);
        EXPECT_EQ(import.first_zone_column, c.first_zone_column);
        EXPECT_EQ(import.stage_column, c.stage_column);
        EXPECT_EQ(import.phasing_zone_column, c.phasing_zone_column);
        EXPECT_EQ(import.start_row, c.start_row);
    }
}

// Zones 1 to 8 from column C and a column for zones 12 and 13 (K), with
// names (without digits: a name row of "Name 1" ... would be taken for the
// zone-number row), and two blocks: zone 5 and zone 6.
grid two_block_plan()
{
    // The two empty texts line the names up with the headings: "Name A" is in column C above Zone
    // 1, and "Name H" in column J above Zone 8.
    std::vector<std::string> names = {"", ""};
    for (int z = 1; z <= 8; ++z)
        names.push_back(std::string("Name ") + static_cast<char>('A' + z - 1));
    names.push_back("Hall & Stairs");
    std::vector<std::string> headings = zone_heading_row(8);
    // One column that stands for two zones: a letter in it sets both 12 and 13, while its name
    // goes to 12 alone.
    headings.push_back("12/13");
    // The letters cover the reading rules: " a " counts as A despite case and spaces, while "AE",
    // "X" and "3" set nothing. Zone 7 has an A at stage 2 and again at stage 3, to show that the
    // first one stands.
    return {
        names,
        headings,
        row({"Zone 5"}),
        //             1     2     3     4    5    6    7    8    12/13
        stage_row(1, {"A", " a ", "AE", "X", "3", "", "", "", "e"}),
        stage_row(2, {"", "", "", "", "", "", "A", "", ""}),
        stage_row(3, {"E", "", "", "", "", "", "A", "", ""}),
        stage_row(4, {"", "", "", "", "", "", "E", "", ""}),
        row({"Zone 6"}),
        stage_row(1, {"", "", "", "", "", "", "", "E", ""}),
        // Stage 1 again straight after: the same block goes on.
        stage_row(1, {"", "", "A", "", "", "", "", "", ""}),
        stage_row(2, {"", "", "E", "", "", "", "", "", ""}),
    };
}

TEST(PhasingImportRun, ReadsBlocksIntoOneUndoableStep)
{
    test::scripted_ui ui;
    Tzk46db doc;
    // A stage for an alarm zone the sheet never mentions. The import has to clear it, since it
    // replaces the phasing of the whole matrix, and undo has to bring it back.
    doc.phasing_matrix.set_alert_stage(9, 9, 9);
    doc.zones.cell(Tzk46zone_table::zone_name, 2).text = "Old 3";
    // Zone 20 lies beyond the highest zone of the plan, 13, so the question about zones beyond use
    // does not come up and the report is the only message.
    use_zones_up_to(doc, 20);
    // Clears the flag after the setup, so that finding it set later proves that the import did it.
    doc.set_modified(false);
    Txlsx_reader reader;
    load(reader, two_block_plan());
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.zone_name_row = 0;
    // Zone names are taken because zone_name_row was set by hand after detection; the tests that
    // leave it unset get a report without names.
    ASSERT_TRUE(import.run());

    // Traced from the plan: zone 1 has A at stage 1 and E at stage 3, giving 5/1=1.3. Zone 7 has A
    // at 2 and 3 and E at 4, giving 2.4. In block 6 the second Stage 1 row adds zone 3's alert and
    // Stage 2 its evacuation, giving 6/3=1.2, while zone 8 keeps its 0.1.
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"5/1=1.3", "5/2=1.0", "5/7=2.4", "5/12=0.1", "5/13=0.1",
                                                        "6/3=1.2", "6/8=0.1"}));
    EXPECT_EQ(zone_name(doc, 3), "Name C");
    EXPECT_EQ(zone_name(doc, 12), "Hall & Stairs") << "a list heading names its first zone";
    EXPECT_EQ(zone_name(doc, 13), "");
    EXPECT_TRUE(doc.modified);
    // Alarm zone 9 was emptied but is not counted as imported, so the report says 2 zones although
    // three blocks changed.
    EXPECT_EQ(ui.message_texts(),
              std::vector<std::string>{"Imported the phasing of 2 zones and 9 zone names."});
    EXPECT_EQ(doc.get_undo_description(), "Import Spreadsheet");
    // Blocks 5, 6 and 9 (emptied), nine names, the marker.
    EXPECT_EQ(doc.undo_size(), 3u + 9u + 1u) << "one record per alarm zone and per name changed";

    // One undo, from whichever table is on show, puts every cell and name back.
    doc.signals.undo();
    EXPECT_EQ(set_cells(doc), std::vector<std::string>{"9/9=9.0"});
    EXPECT_EQ(zone_name(doc, 3), "Old 3");
    EXPECT_EQ(zone_name(doc, 12), "");
    // An empty description shows that the one undo used up the whole group and left no step
    // behind.
    EXPECT_EQ(doc.get_undo_description(), "");

    ASSERT_TRUE(doc.redo_newest_group());
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"5/1=1.3", "5/2=1.0", "5/7=2.4", "5/12=0.1", "5/13=0.1",
                                                        "6/3=1.2", "6/8=0.1"}));
    EXPECT_EQ(zone_name(doc, 3), "Name C");
}

// With no heading to name the alarm zone, the first block belongs to the first zone column's zone,
// the second to the next, and so on.
TEST(PhasingImportRun, WithoutAPhasingZoneColumnBlocksTakeTheZoneColumnsInTurn)
{
    test::scripted_ui ui;
    Tzk46db doc;
    use_zones_up_to(doc, 8);
    Txlsx_reader reader;
    // The "end" rows close each block. Without them a Stage 1 row straight after another would
    // carry on the same block, as in two_block_plan(), and the count of blocks would be off.
    load(reader, {zone_heading_row(8), stage_row(1, {"A"}), row({"end"}), stage_row(1, {"", "E"}), row({"end"}),
                  stage_row(1, {"", "", "A", "A"}), stage_row(2, {"E"})});
    Tphasing_import import(doc, reader);
    import.detect_layout();
    // The row above the first Stage 1 is the heading row, whose column A is empty, so detection
    // finds no phasing zone there. This precondition is asserted because the numbering of blocks
    // in turn depends on it.
    ASSERT_FALSE(import.phasing_zone_column);
    import.start_row.reset();
    ASSERT_TRUE(import.run());
    // The third block belongs to alarm zone 3: its Stage 1 alerts zones 3 and 4, and its Stage 2
    // evacuates zone 1, hence 3/1=0.2.
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"1/1=1.0", "2/2=0.1", "3/1=0.2", "3/3=1.0", "3/4=1.0"}));
}

TEST(PhasingImportRun, ASecondBlockOfAZoneWritesOverTheCellsItNamesOnly)
{
    test::scripted_ui ui;
    Tzk46db doc;
    use_zones_up_to(doc, 8);
    Txlsx_reader reader;
    load(reader, {zone_heading_row(8), row({"Zone 4"}), stage_row(1, {"A", "A"}), row({"Zone 4"}),
                  stage_row(1, {"", "E", "A"})});
    Tphasing_import import(doc, reader);
    import.detect_layout();
    ASSERT_TRUE(import.run());
    // Zone 2 gets its alert from the first block and its evacuation from the second, so 4/2=1.1.
    // Zone 1 is blank in the second block and keeps the alert of the first.
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"4/1=1.0", "4/2=1.1", "4/3=1.0"}));
    // Two blocks of the same alarm zone count once, and the report uses the singular.
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Imported the phasing of 1 zone."});
}

// Detection leaves the stage column unset when there is no Stage 1, and run() would then refuse
// for that reason. Setting the column by hand to 1, column B, gets the run as far as the search
// for Stage 1, whose message names the column by its letter.
TEST(PhasingImportRun, AStageColumnWithoutStageOneIsRefused)
{
    test::scripted_ui ui;
    Tzk46db doc;
    Txlsx_reader reader;
    load(reader, {zone_heading_row(8), row({"Zone 4"}), stage_row(2, {"A"})});
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.stage_column = 1;
    EXPECT_FALSE(import.run());
    EXPECT_EQ(ui.message_texts(),
              std::vector<std::string>{"No row of the sheet holds Stage 1 in column B; nothing was imported."});
}

// Several cases put the bad row after a good block, so a refusal found late must still leave
// nothing of that block in the document.
TEST(PhasingImportRun, RefusalsLeaveTheDocumentAsItWas)
{
    struct Case {
        const char* name;
        grid cells;
        std::string message;
    };
    const std::vector<std::string> headings = zone_heading_row(8);
    // Rows in the messages count from 1 as in the spreadsheet, and a bad phasing zone is reported
    // at its Stage 1 row, not at its heading. With Zone 601 in the fourth row, the message says
    // row 5.
    const Case cases[] = {
        {"phasing zone 0", {headings, row({"Zone 0"}), stage_row(1, {"A"})},
         "The phasing zone of the heading above Stage 1 at row 3 of the sheet is not a zone from 1 to 600; nothing "
         "was imported."},
        {"phasing zone 601 after a good block",
         {headings, row({"Zone 1"}), stage_row(1, {"A"}), row({"Zone 601"}), stage_row(1, {"A"})},
         "The phasing zone of the heading above Stage 1 at row 5 of the sheet is not a zone from 1 to 600; nothing "
         "was imported."},
        {"stage past 1000", {headings, row({"Zone 1"}), stage_row(1, {"A"}), stage_row(1001, {"E"})},
         "Stage 1001 at row 4 of the sheet is outside 1 to 1000; nothing was imported."},
        {"stage 0 going on from a block", {headings, row({"Zone 1"}), stage_row(1, {"A"}), stage_row(0, {"E"})},
         "Stage 0 at row 4 of the sheet is outside 1 to 1000; nothing was imported."},
        {"no Stage 1", {headings, row({"Zone 1"}), stage_row(2, {"A"})},
         "No stage column is set; nothing was imported."},
        {"no zone number row", {row({"Zone 1"}), stage_row(1, {"A"})},
         "No zone number row is set; nothing was imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Tzk46db doc;
        // One stage and one name are set beforehand, so that both a partial write and a clearing
        // of the matrix would show.
        doc.phasing_matrix.set_evac_stage(2, 3, 4);
        doc.zones.cell(Tzk46zone_table::zone_name, 0).text = "Kept";
        doc.set_modified(false);
        Txlsx_reader reader;
        load(reader, c.cells);
        Tphasing_import import(doc, reader);
        import.detect_layout();
        // Where a stage column was found, the run is asked to take names as well, so that the
        // check on "Kept" covers the zone names too.
        if (import.stage_column)
            import.zone_name_row = 1;
        EXPECT_FALSE(import.run());
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(set_cells(doc), std::vector<std::string>{"2/3=0.4"});
        EXPECT_EQ(zone_name(doc, 1), "Kept");
        EXPECT_FALSE(doc.modified);
        EXPECT_EQ(doc.get_undo_description(), "");
    }
}

// A sheet of the one-zone-per-sheet books: its block alerts zone k at stage
// 1 and evacuates zone 8 at stage 2; a second block follows that the
// per-sheet mode must not read.
std::string block_sheet(int k)
{
    // One letter for each of the eight zone columns, so k must lie between 1 and 8.
    std::vector<std::string> letters(8);
    letters[static_cast<std::size_t>(k - 1)] = "A";
    // The empty row ends the first block. If the second one were read too, zone 7 would show up as
    // evacuated at stage 1, for example 10/7=0.1.
    return test::grid_sheet_xml({zone_heading_row(8), row({"Alarm"}), stage_row(1, letters),
                                 stage_row(2, {"", "", "", "", "", "", "", "E"}), row({}),
                                 stage_row(1, {"", "", "", "", "", "", "E"})});
}

// A cover sheet, then four sheets of one block each, sheet k for zone k.
std::string per_sheet_book()
{
    // The cover has no Stage 1 and sits at index 0, which is why the tests load sheet 1 before
    // detecting the layout.
    std::vector<std::pair<std::string, std::string>> sheets = {{"Cover", test::grid_sheet_xml({{"Site"}})}};
    // Sheet k is named after zone 9 + k, so the names run from "Zone 10" to "Zone 13". The
    // messages quote these names, but the alarm zone itself is counted up from first_sheet_zone.
    for (int k = 1; k <= 4; ++k)
        sheets.emplace_back("Zone " + std::to_string(9 + k), block_sheet(k));
    return test::workbook_bytes(sheets);
}

TEST(PhasingImportRun, OneZonePerSheetReadsEachSheetsFirstBlock)
{
    test::scripted_ui ui;
    Tzk46db doc;
    use_zones_up_to(doc, 13);
    Txlsx_reader reader;
    reader.open_bytes(per_sheet_book(), "book.xlsx");
    // Loads the first sheet with a block. Its layout is the one detected, and the run starts from
    // this sheet, so the cover is not read.
    ASSERT_TRUE(reader.read_sheet(1));
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.one_zone_per_sheet = true;
    import.first_sheet_zone = 10;
    ASSERT_TRUE(import.run());
    // The alarm zone goes up by one with each sheet: the sheet for k = 1 becomes zone 10 with
    // 10/1=1.0 and 10/8=0.2, and the fourth becomes zone 13.
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"10/1=1.0", "10/8=0.2", "11/2=1.0", "11/8=0.2", "12/3=1.0",
                                                        "12/8=0.2", "13/4=1.0", "13/8=0.2"}));
    // The run moves the caller's reader along, leaving it on the last sheet it read and not on the
    // one loaded before.
    EXPECT_EQ(reader.get_current_sheet(), 4);
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Imported the phasing of 4 zones from 4 sheets."});
}

TEST(PhasingImportRun, OneZonePerSheetPastTheLastZoneIsRefused)
{
    // Starting at 598, the sheets take 598, 599, 600 and 601, so the fourth, "Zone 13", is
    // refused. INT_MAX is out of range on the first sheet already, and counting on from it would
    // overflow an int, which is undefined.
    const std::pair<int, const char*> cases[] = {
        {598, "The phasing zone of Start Sheet Phasing Zone 598 on sheet \"Zone 13\" is not a zone from 1 to 600; "
              "nothing was imported."},
        {INT_MAX, "The phasing zone of Start Sheet Phasing Zone 2147483647 on sheet \"Zone 10\" is not a zone from "
                  "1 to 600; nothing was imported."},
    };
    for (const auto& [first_zone, message] : cases) {
        SCOPED_TRACE(first_zone);
        test::scripted_ui ui;
        // No zones are put in use here: the refusal has to be the only message, so it must come
        // before any question about zones beyond use.
        Tzk46db doc;
        Txlsx_reader reader;
        reader.open_bytes(per_sheet_book(), "book.xlsx");
        ASSERT_TRUE(reader.read_sheet(1));
        Tphasing_import import(doc, reader);
        import.detect_layout();
        import.one_zone_per_sheet = true;
        import.first_sheet_zone = first_zone;
        EXPECT_FALSE(import.run());
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{message});
        // With 598 the first three sheets are valid, yet none of their stages may reach the
        // document.
        EXPECT_TRUE(set_cells(doc).empty());
    }
}

// A sheet without Stage 1 ends the run but does not fail it: what the earlier sheets gave is
// imported, and the report names the sheet where reading stopped.
TEST(PhasingImportRun, OneZonePerSheetNamesTheSheetWhereItStopped)
{
    test::scripted_ui ui;
    Tzk46db doc;
    use_zones_up_to(doc, 13);
    Txlsx_reader reader;
    reader.open_bytes(test::workbook_bytes({{"Cover", test::grid_sheet_xml({{"Site"}})},
                                            {"Zone 10", block_sheet(1)},
                                            {"Zone 11", block_sheet(2)},
                                            {"Notes", test::grid_sheet_xml({{"Commissioned by"}, {"Kim"}})},
                                            {"Zone 13", block_sheet(4)}}),
                      "book.xlsx");
    ASSERT_TRUE(reader.read_sheet(1));
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.one_zone_per_sheet = true;
    import.first_sheet_zone = 10;
    ASSERT_TRUE(import.run());
    // Nothing for zone 13 either: the sheet after "Notes" is good, but the run does not skip ahead
    // to it.
    EXPECT_EQ(set_cells(doc), (std::vector<std::string>{"10/1=1.0", "10/8=0.2", "11/2=1.0", "11/8=0.2"}));
    // Row 2 in the message is the detected start row, index 1, counted from 1. It comes from the
    // block sheets, where the "Alarm" row stands just above Stage 1.
    EXPECT_EQ(ui.message_texts(),
              std::vector<std::string>{"Imported the phasing of 2 zones from 2 sheets. The import stopped at sheet "
                                       "\"Notes\": no row below row 2 holds Stage 1 in column A."});
}

// Which zones of an import lie beyond the zones in use, with the sheet's
// names counted in, and how the question lists them.
TEST(PhasingImportRun, ZonesBeyondUseCountTheSheetsNames)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> document_names;
        std::vector<std::pair<int, std::string>> sheet_names;
        // alarm zone, zone
        std::vector<std::pair<int, int>> stages;
        // The highest zone that has a name once the sheet's names have replaced the document's.
        int zones_in_use;
        // The question's first words, and its lines between "also phases:"
        // and the choices.
        std::string opening;
        // Empty where no zone of the import is expected to lie beyond use.
        std::string listed;
    };
    // The even zones 2 to 40, 20 in all and no two adjacent, so they cannot be joined into a
    // range.
    std::vector<std::pair<int, int>> scattered;
    for (int z = 2; z <= 40; z += 2)
        scattered.emplace_back(1, z);
    // In the second case zone 10 loses its name and zone 6 becomes the highest in use. Alarm zone
    // 8 is then beyond it, alarm zone 2 is not, and columns 7, 8 and 9 join into "7-9". The
    // scattered set is listed up to its twelfth zone, 24, before the total.
    const Case cases[] = {
        {"a name from the sheet puts its zone in use", {{6, "Hall"}}, {{9, "Lift lobby"}}, {{9, 9}, {2, 8}}, 9, "", ""},
        {"an emptied name takes its zone out of use",
         {{6, "Hall"}, {10, "Lobby"}},
         {{10, ""}},
         {{8, 8}, {2, 7}, {2, 9}},
         6,
         "This document has zones 1 to 6 in use, ",
         "alarm zone 8\nzone columns 7-9, 3 in all"},
        {"nothing in use", {}, {}, {{1, 2}}, 0, "This document has no zones in use yet, ", "alarm zone 1\nzone column 2"},
        {"a scattered set is cut short", {}, {{1, "Plant"}}, scattered, 1, "This document has zone 1 in use, ",
         "zone columns 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, ..., 20 in all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db doc;
        for (const auto& [zone, name] : c.document_names)
            doc.zones.cell(Tzk46zone_table::zone_name, zone - 1).text = name;
        Tphasing_import_result result;
        // The result is filled by hand, without a sheet. Both vectors need max_zone entries
        // because they are indexed by zone number less one. In zone_names, nullopt leaves the
        // document's name alone, while an empty string takes it away.
        result.matrix.assign(Tphasing_import::max_zone, Tzk46_phasing_matrix_table::Tblock{});
        result.zone_names.assign(Tphasing_import::max_zone, std::nullopt);
        for (const auto& [zone, name] : c.sheet_names)
            result.zone_names[static_cast<std::size_t>(zone - 1)] = name;
        for (const auto& [alarm_zone, zone] : c.stages)
            result.matrix[static_cast<std::size_t>(alarm_zone - 1)][static_cast<std::size_t>(zone - 1)].evac = 1;

        const Tzones_beyond_use beyond = zones_beyond_use(doc, result);
        EXPECT_EQ(beyond.zones_in_use, c.zones_in_use);
        EXPECT_EQ(beyond.none(), c.listed.empty());
        if (beyond.none())
            continue;
        const std::string question = zones_beyond_use_question(beyond);
        EXPECT_TRUE(question.starts_with(c.opening)) << question;
        // Skips the three characters of the mark itself, so the comparison covers just the lines
        // between the introduction and the choices.
        const std::size_t from = question.find(":\n\n") + 3;
        EXPECT_EQ(question.substr(from, question.find("\n\nImport and Keep") - from), c.listed);
        for (const auto& [zone, name] : c.document_names)
            EXPECT_EQ(zone_name(doc, zone), name) << "the document's names are left as they were";
    }
}

// As the program's opener prepares a document of the type.
void as_opened(Tzk46db& doc, const std::string& path)
{
    doc.type_name = "ZK46";
    doc.panel_marker = "ZK46";
    doc.extension = ".zk46";
    // save() is given no path, so the document has to carry the one the test later loads the file
    // back from.
    doc.file_name = path;
}

// The alarm zones with a stage set, and the highest zone with a stage in any.
std::pair<int, int> phased_zones(Tzk46db& doc)
{
    // Both results are 0 when no stage is set. The highest zone counts from 1, so that it can be
    // compared with get_max_zone().
    int alarm_zones = 0;
    int highest = 0;
    for (int a = 0; a < Tphasing_import::max_zone; ++a) {
        const Tzk46_phasing_matrix_table::Tblock& block = doc.phasing_matrix.zone_cells(a);
        bool any = false;
        for (int z = 0; z < Tphasing_import::max_zone; ++z)
            if (block[static_cast<std::size_t>(z)] != cell{}) {
                any = true;
                highest = std::max(highest, z + 1);
            }
        alarm_zones += any ? 1 : 0;
    }
    return {alarm_zones, highest};
}

// A 600-zone plan into a document of 6 zones: the message counts what a
// save and a reopening hold, whichever way the user answers.
TEST(PhasingImportRun, APlanBeyondTheZonesInUseImportsWhatTheDocumentKeeps)
{
    // Zone k's block alerts zone k at stage 1; zone 1's also evacuates zone
    // 600 at stage 1.
    grid plan = {zone_heading_row(600)};
    for (int k = 1; k <= 600; ++k) {
        std::vector<std::string> letters(600);
        letters[static_cast<std::size_t>(k - 1)] = "A";
        // Gives alarm zone 1, which is in use, a stage in a column that is not. Keeping only the
        // zones in use therefore has to trim columns inside a kept block as well as drop whole
        // blocks.
        if (k == 1)
            letters.back() = "E";
        plan.push_back(row({"Zone " + std::to_string(k)}));
        plan.push_back(stage_row(1, letters));
    }
    struct Case {
        const char* name;
        // The index of the button the user picks, in the order of the question's buttons: 0 keeps
        // the zones, 1 limits the import to zones in use, 2 cancels.
        int answer;
        std::string report;
        int alarm_zones_kept;
        int zones_in_use;
    };
    const Case cases[] = {
        {"import and keep them", 0,
         "Imported the phasing of 600 zones. Zones 7-600 were added to the Emergency Zones table, each named "
         "\"Zone\" and its number.",
         600, 600},
        {"only zones in use", 1, "Imported the phasing of 6 zones.", 6, 6},
        {"cancel", 2, "", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        test::fixed_clock clock;
        test::temp_folder folder;
        const std::string path = folder.file("plant.zk46");
        Tzk46db doc;
        as_opened(doc, path);
        for (int z = 1; z <= 6; ++z)
            doc.zones.cell(Tzk46zone_table::zone_name, z - 1).text = "Room " + std::to_string(z);
        // A stage the plan does not contain: it has to survive a cancel and is replaced by either
        // kind of import.
        doc.phasing_matrix.set_evac_stage(3, 4, 5);
        doc.zones.update_links();
        doc.set_modified(false);
        Txlsx_reader reader;
        load(reader, plan);
        Tphasing_import import(doc, reader);
        import.detect_layout();
        // Queued before the run, because run() asks the question itself and needs the answer at
        // that point.
        ui.answer(c.answer);
        EXPECT_EQ(import.run(), c.answer != 2);
        refresh_after_phasing_import(doc);

        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages[0].buttons, "Import and Keep Them|Only Zones in Use|Cancel");
        EXPECT_TRUE(ui.messages[0].text.starts_with("This document has zones 1 to 6 in use, "));
        // 600 zones less the 6 in use leaves 594, both for the alarm zones and for the columns,
        // since each block alerts its own zone.
        EXPECT_NE(ui.messages[0].text.find(" The sheet also phases:\n\nalarm zones 7-600, 594 in all\nzone columns "
                                           "7-600, 594 in all\n\n"),
                  std::string::npos)
            << ui.messages[0].text;
        if (c.answer == 2) {
            // After a cancel the question stays the only message; no report follows.
            EXPECT_EQ(ui.messages.size(), std::size_t{1});
            EXPECT_EQ(set_cells(doc), std::vector<std::string>{"3/4=0.5"});
            EXPECT_FALSE(doc.modified);
            continue;
        }
        ASSERT_EQ(ui.messages.size(), std::size_t{2});
        EXPECT_EQ(ui.messages[1].text, c.report);
        ASSERT_TRUE(doc.save());

        // The counts are taken from a second document loaded from the file, not from the one in
        // memory, so they show what a save really keeps.
        Tzk46db reopened;
        as_opened(reopened, path);
        ASSERT_TRUE(reopened.load_from_file(path, false));
        const auto [alarm_zones, highest] = phased_zones(reopened);
        EXPECT_EQ(alarm_zones, c.alarm_zones_kept);
        // Ties the number told to the user to the number found after reopening, 600 or 6.
        EXPECT_TRUE(c.report.starts_with("Imported the phasing of " + std::to_string(alarm_zones) + " zones."));
        EXPECT_EQ(reopened.zones.get_max_zone(), c.zones_in_use);
        EXPECT_LE(highest, c.zones_in_use) << "no stage is kept in a zone column the matrix does not show";
        // Alarm zone 1, zone 600: the E placed in the plan's first block, there only if the added
        // zones were kept.
        EXPECT_EQ(reopened.phasing_matrix.zone_cells(0)[599].evac, c.answer == 0 ? 1 : 0);
        EXPECT_EQ(zone_name(reopened, 6), "Room 6");
        // Zone 7 had no name before, so "Zone 7" can only come from the import, which names the
        // zones it adds to bring them into use.
        EXPECT_EQ(zone_name(reopened, 7), c.answer == 0 ? "Zone 7" : "");
    }
}

// Loading the sheet and detecting its layout must not write to the document; only run() does that.
TEST(PhasingImportRun, CancelledDialogChangesNothingButRefreshesTheViews)
{
    test::scripted_ui ui;
    Tzk46db doc;
    doc.phasing_matrix.set_alert_stage(1, 2, 3);
    doc.set_modified(false);
    Txlsx_reader reader;
    load(reader, two_block_plan());
    Tphasing_import import(doc, reader);
    import.detect_layout();
    // The dialog's Cancel: no run, the refresh all the same.
    refresh_after_phasing_import(doc);
    EXPECT_EQ(set_cells(doc), std::vector<std::string>{"1/2=3.0"});
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(PhasingImportRun, RefreshAfterTheImportShowsTheNewZones)
{
    test::scripted_ui ui;
    Tzk46db doc;
    doc.zones.update_links();
    doc.phasing_matrix.refresh();
    // The starting point: a document with no zones shows a single tab, so the 12 tabs at the end
    // come from the import and the refresh.
    ASSERT_EQ(doc.phasing_matrix.get_tab_count(), 1);
    Txlsx_reader reader;
    load(reader, two_block_plan());
    Tphasing_import import(doc, reader);
    import.detect_layout();
    import.zone_name_row = 0;
    // Only the zones in use: zone 13 of the 12/13 column is left out.
    ui.answer(1);
    ASSERT_TRUE(import.run());
    refresh_after_phasing_import(doc);
    // The name row names zones 1 to 8 and 12, which puts zones up to 12 in use. Zone 13 is phased
    // but has no name of its own, so the answer given leaves it out.
    EXPECT_EQ(doc.zones.get_max_zone(), 12);
    EXPECT_EQ(doc.phasing_matrix.get_tab_count(), 12);
}

TEST(PhasingImportSettings, RowAndColumnEditsAsTyped)
{
    struct Case {
        const char* text;
        bool enabled;
        bool make_0_based;
        std::optional<int> value;
    };
    // A typed row counts from 1 and is stored from 0, so "3" gives 2, but "0" stays 0 and does not
    // become -1. Without make_0_based the number is kept as typed, and a disabled field gives
    // nothing whatever its text.
    const Case cases[] = {
        {"3", true, true, 2}, {" 3 ", true, true, 2}, {"0", true, true, 0},    {"12", true, false, 12},
        {"", true, true, std::nullopt}, {"  ", true, false, std::nullopt}, {"5", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_row_setting(c.text, c.enabled, c.make_0_based), c.value);
    }
    // The last text is all digits but too large for an int, and is refused with the same message
    // as the others.
    for (const char* text : {"3a", "x", "1.5", "99999999999"}) {
        SCOPED_TRACE(text);
        try {
            (void)read_row_setting(text, true, true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
    EXPECT_EQ(read_column_setting(""), std::nullopt);
    EXPECT_EQ(read_column_setting("A"), 0);
    // Column letters count in base 26 from A = 1: AB is 26 + 2 = 28, and 27 when counted from 0.
    EXPECT_EQ(read_column_setting("AB"), 27);
    EXPECT_EQ(column_setting_text("a1-b C"), "ABC");
}

// The way back from stored values to texts: rows gain one, columns become letters, and an unset
// value gives an empty edit. Row 4 shows as "5", and column 27 as "AB".
TEST(PhasingImportSettings, DetectedSettingsAsTheEditsShowThem)
{
    EXPECT_EQ(row_edit_text(std::nullopt), "");
    EXPECT_EQ(row_edit_text(0), "1");
    EXPECT_EQ(row_edit_text(4), "5");
    EXPECT_EQ(column_edit_text(std::nullopt), "");
    EXPECT_EQ(column_edit_text(0), "A");
    EXPECT_EQ(column_edit_text(27), "AB");
}

TEST(PhasingImportSettings, DialogControlsActAsFileSheetAndModeAllow)
{
    struct Case {
        bool has_file, sheet_chosen, per_sheet;
        // The three flags build on each other: the first needs a file, the second a chosen sheet
        // too, and the third also the one-zone-per-sheet mode.
        Timport_form_enabling on;
    };
    const Case cases[] = {
        {false, false, false, {false, false, false}},
        // A stale sheet choice without a file enables nothing past the list.
        {false, true, true, {false, false, false}},
        {true, false, true, {true, false, false}},
        {true, true, false, {true, true, false}},
        {true, true, true, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.has_file << c.sheet_chosen << c.per_sheet);
        EXPECT_EQ(import_form_enabling(c.has_file, c.sheet_chosen, c.per_sheet), c.on);
    }
}

TEST(PhasingImportSettings, OkTakesEveryFieldOrNone)
{
    Tzk46db doc;
    Txlsx_reader reader;
    // One import object serves the whole test, so that the settings of the last accepted call are
    // still there when the refusals are checked.
    Tphasing_import import(doc, reader);
    const Timport_setting_texts good{.zone_name_row = " 2 ",
                                     .zone_number_row = "3",
                                     .start_row = "",
                                     .stage_column = "A",
                                     .phasing_zone_column = "",
                                     .first_sheet_zone = "10",
                                     .one_zone_per_sheet = false};
    // An empty string means the settings were taken; otherwise the return value is the message for
    // the user.
    ASSERT_EQ(take_import_settings(import, good), "");
    EXPECT_EQ(import.zone_name_row, 1);
    EXPECT_EQ(import.zone_number_row, 2);
    EXPECT_EQ(import.start_row, std::nullopt);
    EXPECT_EQ(import.stage_column, 0);
    EXPECT_EQ(import.phasing_zone_column, std::nullopt);
    // The first sheet's zone counts only in one-zone-per-sheet mode.
    EXPECT_EQ(import.first_sheet_zone, std::nullopt);
    EXPECT_FALSE(import.one_zone_per_sheet);

    Timport_setting_texts per_sheet = good;
    per_sheet.one_zone_per_sheet = true;
    per_sheet.phasing_zone_column = "b";
    per_sheet.start_row = "0";
    ASSERT_EQ(take_import_settings(import, per_sheet), "");
    EXPECT_TRUE(import.one_zone_per_sheet);
    // A zone number, not a row, so "10" stays 10 and is not lowered by one.
    EXPECT_EQ(import.first_sheet_zone, 10);
    EXPECT_EQ(import.phasing_zone_column, 1);
    EXPECT_EQ(import.start_row, 0);

    struct Case {
        const char* what;
        std::function<void(Timport_setting_texts&)> change;
        const char* refusal;
    };
    const Case cases[] = {
        {"emptied zone number row", [](auto& t) { t.zone_number_row = " "; }, "Please enter the Zone Number Row"},
        {"emptied stage column", [](auto& t) { t.stage_column = ""; }, "Please enter the Stage Column (its letters)"},
        {"stage column not letters", [](auto& t) { t.stage_column = "1"; },
         "Please enter the Stage Column (its letters)"},
        {"phasing zone column not letters", [](auto& t) { t.phasing_zone_column = "B2"; },
         "The Phasing Zone Column must be given by its letters"},
        {"sign in a row", [](auto& t) { t.zone_name_row = "-2"; }, "Zone Name Row must be a number (digits only)"},
        {"letter in a row", [](auto& t) { t.start_row = "5a"; }, "Start at Row must be a number (digits only)"},
        {"row too large", [](auto& t) { t.zone_number_row = "99999999999"; }, "Zone Number Row is too large"},
        {"first sheet zone not digits", [](auto& t) { t.first_sheet_zone = "+1"; },
         "Start Sheet Phasing Zone must be a number (digits only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the accepted texts and spoils a single field, so the message can
        // come from that field alone. They are the per-sheet texts because first_sheet_zone is
        // taken in that mode only.
        Timport_setting_texts texts = per_sheet;
        c.change(texts);
        EXPECT_EQ(take_import_settings(import, texts), c.refusal);
        // A refusal takes nothing: the settings are still those of the last OK.
        EXPECT_EQ(import.zone_name_row, 1);
        EXPECT_EQ(import.zone_number_row, 2);
        EXPECT_EQ(import.start_row, 0);
        EXPECT_EQ(import.stage_column, 0);
        EXPECT_EQ(import.phasing_zone_column, 1);
        EXPECT_EQ(import.first_sheet_zone, 10);
    }
}

}  // namespace
}  // namespace zk46
