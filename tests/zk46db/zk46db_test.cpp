/*
 * Checks a whole panel document through its tables: their order, sizes and default cells, how rows
 * are numbered, which errors they raise, and how edits are undone. Most tests start from a freshly
 * built document and compare it with a list of cases, while the phasing tests change cells and
 * take the changes back. The scripted UI records messages and supplies answers, so a test can also
 * require that nothing was shown. Tests that attach a window or grid to the document must detach
 * it before they end.
 */
#include "zk46db/zk46db.h"

#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "util/range_errors.h"
#include "util/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// Gives each test a new document in its default state. The UI is declared first so that it exists
// before the document is built and until after it is destroyed.
class Zk46db : public ::testing::Test {
protected:
    test::scripted_ui ui;
    Tzk46db doc;
};

TEST_F(Zk46db, ListsItsTablesInDocumentOrderWithTheirSizesAndKeys)
{
    struct Case {
        const char* title;
        int rows;
        int columns;
        const char* key;
        const char* caption;
    };
    // Compared by index, so inserting or moving a table in the document means changing the same
    // place here. Tables with 0 rows are the free-text ones. Some counts are products: 728
    // amplifier rows are 56 cards of 13, and 600000 matrix rows are 600 alarm zones of 1000
    // stages.
    const Case cases[] = {
        {"System", 1, 31, "System", "&System"},
        {"Passwords", 10, 12, "Passwords", "&Passwords"},
        {"Emergency Zones", 600, 9, "EmergencyZones", "&Emergency Zones"},
        {"User Interfaces", 3, 16, "UserInterfaces", "&User Interfaces"},
        {"WIP Button Mapping", 224, 13, "WIPButtonMapping", "&WIP Button Mapping"},
        {"Zone Button Mapping", 224, 4, "ZoneButtonMapping", "&Zone Button Mapping"},
        {"Network", 1, 26, "Network", "&Network"},
        {"Remote SIDs", 64, 13, "RemoteSIDs", "&Remote SIDs"},
        {"Remote Zone Mapping", 600, 67, "RemoteZoneMapping", "&Remote Zone Mapping"},
        {"Group Control", 128, 14, "GroupControl", "&Group Control"},
        {"Paging Zones", 600, 5, "PagingZones", "&Paging Zones"},
        {"Audio Inputs", 6, 8, "AudioInputs", "&Audio Inputs"},
        {"WIP Modules", 336, 7, "WIPModules", "&WIP Modules"},
        {"Relay Output Modules", 272, 8, "RelayOutputModules", "&Relay Output Modules"},
        {"PSE Cards", 16, 6, "PSECards", "&PSE Cards"},
        {"Amplifiers", 728, 9, "Amplifiers", "&Amplifiers"},
        {"Phasing - Defaults", 1, 10, "PhasingDefaults", "&Phasing - Defaults"},
        {"Phasing - Zone Options", 600, 8, "PhasingZoneOptions", "&Phasing - Zone Options"},
        {"Phasing Matrix", 600000, 2, "PhasingMatrix", "&Phasing Matrix"},
        {"Messages", 200, 6, "Messages", "&Messages"},
        {"Signals", 127, 6, "Signals", "&Signals"},
        {"Init Script", 0, 0, "InitScript", "&Init Script"},
        {"Main Script", 0, 0, "MainScript", "&Main Script"},
        {"Alarm Script", 0, 0, "AlarmScript", "&Alarm Script"},
        {"Phasing Script", 0, 0, "PhasingScript", "&Phasing Script"},
        {"Command Scripts", 30, 5, "CommandScripts", "&Command Scripts"},
        {"Zone Scripts", 30, 4, "ZoneScripts", "&Zone Scripts"},
        {"Graphic Equaliser Profiles", 30, 10, "GraphicEqualiserProfiles", "&Graphic Equaliser Profiles"},
        {"Relay Output Profiles", 30, 9, "RelayOutputProfiles", "&Relay Output Profiles"},
        {"Notes", 0, 0, "Notes", "&Notes"},
        {"Change Log", 100, 3, "ChangeLog", "Change &Log"},
    };
    // Stops the test before the loop could index past the tables that exist.
    ASSERT_EQ(doc.table_count, static_cast<int>(std::size(cases)));
    // The table list is closed by a null pointer after its last entry.
    EXPECT_EQ(doc.tables[std::size(cases)], nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        Tbase_table& table = *doc.tables[i];
        EXPECT_EQ(table.get_title(), c.title);
        EXPECT_EQ(table.get_row_count(), c.rows);
        EXPECT_EQ(table.get_column_count(), c.columns);
        EXPECT_EQ(table.get_key(), c.key);
        EXPECT_EQ(table.get_menu_caption(), c.caption);
        EXPECT_EQ(table.document, &doc);
        // A table that fails the cast has to be the change log; any other table outside the panel
        // base class is reported as an error.
        if (auto* panel_table = dynamic_cast<Tzk46_table*>(&table))
            EXPECT_EQ(panel_table->db, &doc);
        else
            EXPECT_EQ(&table, &doc.modification_record) << "only the change log is no panel table";
        // Holds in both directions: text tables have a text control, and tables with rows have
        // none.
        EXPECT_EQ(table.text_control != nullptr, c.rows == 0);
    }
    EXPECT_EQ(doc.get_default_text_table(), &doc.main_script);
    EXPECT_EQ(doc.terminal_baud_rate(), -1);
}

TEST_F(Zk46db, ANewDocumentHasNoInvalidCell)
{
    // The defaults themselves have to pass the cell checks, and without showing any message.
    for (int i = 0; i < doc.table_count; ++i) {
        Tbase_table& table = *doc.tables[static_cast<std::size_t>(i)];
        SCOPED_TRACE(table.get_title());
        EXPECT_TRUE(table.check_cells());
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Zk46db, VolumesFromAPanelStayWithinTheVolumeColumnAndAreReported)
{
    // The result lines are kept outside the document, so lines left by earlier work would upset
    // the full comparison below.
    results_clear();
    // Outputs 1.1, 1.2 and 1.3: volume 0, 127 and 40.
    doc.load_volumes(std::string("\x01\xFF\x51", 3));
    // The volume sits in the upper seven bits of each byte: 0x01 gives 0, 0xFF gives 127, and
    // 0x51, which is 81, gives 40. The first two fall outside 1 to 100 and are moved to the nearer
    // limit.
    const int volume = Tzk46_amps_table::volume;
    EXPECT_EQ(doc.amps.get_cell_value(volume, doc.amps.get_output_row(1, 1)), 1);
    EXPECT_EQ(doc.amps.get_cell_value(volume, doc.amps.get_output_row(1, 2)), 100);
    EXPECT_EQ(doc.amps.get_cell_value(volume, doc.amps.get_output_row(1, 3)), 40);
    // Only the corrected volumes are reported; the 40 that fits adds no line.
    EXPECT_EQ(results_lines(), (std::vector<std::string>{"Volume 0 of amplifier 1.1 is set to 1",
                                                         "Volume 127 of amplifier 1.2 is set to 100"}));
    EXPECT_TRUE(doc.amps.check_cells());
}

TEST_F(Zk46db, NumbersItsRowsPasswordsAndGroupsFromZeroTheOthersFromOne)
{
    EXPECT_EQ(doc.passwords.get_cell_text(0, 0), "0");
    EXPECT_EQ(doc.passwords.get_cell_text(0, 9), "9");
    EXPECT_EQ(doc.group_control.get_cell_text(0, 0), "0");
    EXPECT_EQ(doc.group_control.get_cell_text(0, 127), "127");
    // The default Modbus group equals the group's own number, which is also its row.
    EXPECT_EQ(doc.group_control.get_cell_text(Tzk46_group_control_table::modbus_group, 42), "42");
    // The default depends on the row: group 0 is arbitrated here, whereas group 1 is not.
    EXPECT_EQ(doc.group_control.get_cell_text(Tzk46_group_control_table::arbitrated_here, 0), "Yes");
    EXPECT_EQ(doc.group_control.get_cell_text(Tzk46_group_control_table::arbitrated_here, 1), "No");
    struct Case {
        const char* name;
        Tbase_table& table;
        int col;
        int last_row;
        const char* last;
    };
    // Each case tests the first and last row, so a wrong starting number or a wrong step shows up.
    // The entry with column 1 tests a default value that follows the row number, not the numbering
    // column itself.
    const Case cases[] = {
        {"zones", doc.zones, 0, 599, "600"},
        {"zone mapping", doc.zone_mapping, 0, 599, "600"},
        {"paging zones", doc.pag_zones, 0, 599, "600"},
        {"zone options", doc.phasing_zone_options, 0, 599, "600"},
        {"user interfaces", doc.user_interfaces, 0, 2, "3"},
        {"WIP buttons", doc.wip_button_mapping, 0, 223, "224"},
        {"zone buttons", doc.zone_button_mapping, 0, 223, "224"},
        {"zone button's zone", doc.zone_button_mapping, 1, 223, "224"},
        {"command scripts", doc.cmd_scripts, 0, 29, "30"},
        {"zone scripts", doc.zone_scripts, 0, 29, "30"},
        {"signals", doc.signals, 0, 126, "127"},
        {"PSE cards", doc.psu, 0, 15, "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.get_cell_text(c.col, 0), "1");
        EXPECT_EQ(c.table.get_cell_text(c.col, c.last_row), c.last);
    }
    EXPECT_EQ(doc.psu.get_cell_text(Tzk46_psu_table::battery_low_threshold, 7), "24.5");
    // The same default is read as text and as a number, so the two ways of asking cannot drift
    // apart.
    EXPECT_EQ(doc.psu.get_cell_text(Tzk46_psu_table::mains_fail_delay, 7), "5100");
    EXPECT_EQ(doc.psu.get_default_value(Tzk46_psu_table::mains_fail_delay, 7), 5100);
    EXPECT_EQ(doc.audio_inputs.get_cell_text(Tzk46_audio_inputs_table::volume, 3), "100");
    EXPECT_EQ(doc.audio_inputs.get_cell_text(Tzk46_audio_inputs_table::function, 3), "Other");
    EXPECT_EQ(doc.net.get_cell_text(Tzk46net_table::audio_bus_segment, 0), "1");
    EXPECT_EQ(doc.sids.get_cell_text(Tzk46_sids_table::audio_segments, 63), "1");
}

TEST_F(Zk46db, EveryRowOfACardCarriesItsCardNumber)
{
    struct Case {
        const char* name;
        Tbase_table& table;
        int row;
        const char* card;
        const char* point;
    };
    // Rows are laid out card by card: 13 rows for an amplifier, 17 for a relay module and 21 for a
    // WIP module, each starting with the card's own row. Row 26 is 2 * 13 and so opens amplifier
    // card 3, and row 727 is 55 * 13 + 12, the last point of card 56.
    const Case cases[] = {
        {"amplifier card row", doc.amps, 26, "3", ""},
        {"amplifier audio input", doc.amps, 27, "3", "Audio Input 1"},
        {"amplifier 100V output", doc.amps, 26 + 8, "3", "100V Output 4"},
        {"amplifier GP output", doc.amps, 727, "56", "GP Output 4"},
        {"relay module card row", doc.roms, 17, "2", ""},
        {"VAD output", doc.roms, 17 + 8, "2", "VAD8"},
        {"relay output", doc.roms, 17 + 9, "2", "RLY9"},
        {"WIP module row", doc.wips, 21 * 15, "16", ""},
        {"WIP input", doc.wips, 21 * 15 + 20, "16", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.get_cell_text(0, c.row), c.card);
        EXPECT_EQ(c.table.get_cell_text(1, c.row), c.point);
    }
    EXPECT_EQ(doc.audio_inputs.get_cell_text(0, 0), "PA MIC");
    EXPECT_EQ(doc.audio_inputs.get_cell_text(0, 1), "WIP Right");
    EXPECT_EQ(doc.audio_inputs.get_cell_text(0, 5), "Audio Input 4");
    // Cards and outputs count from one. Card 3 starts at row 26 and its four audio inputs come
    // first, so output 2 is at 26 + 4 + 2 = 32.
    EXPECT_EQ(doc.amps.get_output_row(3, 2), 26 + 6);
    // These are the nearest numbers outside the range: a fifth amplifier output, a seventeenth
    // relay module output and an input 0.
    EXPECT_THROW((void)doc.amps.get_output_row(3, 5), TableRangeErrorException);
    EXPECT_THROW((void)doc.roms.get_output_row(1, 17), TableRangeErrorException);
    EXPECT_THROW((void)doc.wips.get_input_row(1, 0), TableRangeErrorException);
}

TEST_F(Zk46db, ARowOutsideATableRaisesTheIndexErrorOfItsStorage)
{
    try {
        // Rows run from 0 to 727, so 728 is the first one outside. The message must name the table
        // by its title.
        doc.amps.get_row(728);
        FAIL() << "no error";
    } catch (const TableRangeErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "Attempt to access row 728 of Amplifiers");
    }
    // The zones raise a different exception type from the amplifiers, so code that catches one
    // type does not cover both tables.
    EXPECT_THROW(doc.zones.get_row(600), VecRangeErrorException);
    EXPECT_THROW(doc.zones.get_row(-1), VecRangeErrorException);
    EXPECT_NO_THROW(doc.sys.get_row(5)) << "a one-row table answers its record whatever the row";
    // The row is one past the end and is refused when a cell is read, with the table's exception
    // type.
    EXPECT_THROW(doc.phasing_matrix.get_cell_text(1, 600000), TableRangeErrorException);
}

TEST_F(Zk46db, PrintsThePhasingMatrixOnlyWhenAskedForPhasing)
{
    for (int i = 0; i < doc.table_count; ++i) {
        Tbase_table& table = *doc.tables[static_cast<std::size_t>(i)];
        SCOPED_TRACE(table.get_title());
        // The matrix is the single table whose answer changes with the print choice; the others
        // are left out just when phasing alone is asked for.
        const bool matrix = &table == &doc.phasing_matrix;
        EXPECT_TRUE(table.include_in_print(print_all));
        EXPECT_EQ(table.include_in_print(print_all_without_phasing), !matrix);
        EXPECT_EQ(table.include_in_print(print_phasing_only), matrix);
    }
}

TEST_F(Zk46db, CheckErrorsCarryTheirCellAndTable)
{
    try {
        doc.zones.throw_check_error(2, 7, "Amplifier card %d not configured.", 12);
    } catch (const Exception& e) {
        // Caught through the base class and then cast, which shows that the full error object
        // arrives with its column, row and table.
        auto* error = dynamic_cast<const Tzk46_check_error*>(&e);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message(), "Amplifier card 12 not configured.");
        EXPECT_EQ(error->column, 2);
        EXPECT_EQ(error->row, 7);
        EXPECT_EQ(error->table, &doc.zones);
    }
    try {
        // This variant takes the text as it stands. Read as a format, "% s" would be a conversion
        // asking for an argument.
        doc.zones.throw_check_error_text(1, 0, "100% sure");
    } catch (const Tzk46_check_error& e) {
        EXPECT_EQ(e.message(), "100% sure");
    }
}

TEST_F(Zk46db, ShowCrcAnswersTheConfigurationCrcOnlyWhileUnmodified)
{
    doc.config_crc = 0x0badcafe;
    EXPECT_EQ(doc.dump_tables(), (std::pair<std::uint32_t, int>{0x0badcafe, 32}));
    // Setting the flag is enough to have the call refused, although the stored CRC is still the
    // same.
    doc.modified = true;
    try {
        (void)doc.dump_tables();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Must save file before Show CRC can be used.");
    }
}

TEST_F(Zk46db, UndoingPhasingMatrixEditsRestoresBothStagesOfEachCell)
{
    Tzk46_phasing_matrix_table& matrix = doc.phasing_matrix;
    const int alarm_zone = 2;
    const int zone = 3;
    // Turns a stage of the alarm zone, both counted from one, into a matrix row: stage 3 of alarm
    // zone 2 is 1 * 1000 + 3 - 1 = row 1002.
    const auto row_of = [](int stage) { return (alarm_zone - 1) * 1000 + stage - 1; };
    struct edit_case {
        Tphasing_cell before;
        const char* typed;
        int stage;
    };
    // The starting cells cover an empty one, one with a single stage set and ones with both set,
    // since typing one letter can affect the other half of the same cell.
    for (const edit_case& c : {edit_case{{1, 0}, "E", 3}, edit_case{{0, 0}, "A", 2}, edit_case{{4, 1}, " ", 7},
                               edit_case{{1, 2}, "A", 5}, edit_case{{2, 1}, "E", 1}}) {
        SCOPED_TRACE(testing::Message() << c.before.alert << "/" << c.before.evac << " then " << c.typed);
        // Assigned directly to the storage, so the starting value is not itself an edit to be
        // undone. Column 0 holds no zone, so zone 3 is grid column 3 but index 2 in the block.
        matrix.zone_cells(alarm_zone - 1)[zone - 1] = c.before;
        matrix.edit_cell_text(c.typed, zone, row_of(c.stage));
        matrix.edit_cell_text("A", zone, row_of(9));
        doc.begin_undo_group("Typing");
        // Without a real change the comparison after undo would pass for nothing.
        ASSERT_NE(matrix.zone_cells(alarm_zone - 1)[zone - 1], c.before);
        // One call has to take back both edits. The undo list must then be empty, or the next case
        // would start with leftovers.
        matrix.undo();
        EXPECT_EQ(matrix.zone_cells(alarm_zone - 1)[zone - 1], c.before);
        EXPECT_EQ(doc.undo_size(), 0u);
    }
}

// Columns moved in the grid no longer run in model order: a selection taken
// left to right meets a higher zone before a lower one.
TEST_F(Zk46db, UndoingADeleteOverMovedPhasingColumnsRestoresEveryZone)
{
    Tzk46_phasing_matrix_table& matrix = doc.phasing_matrix;
    test::memory_window window;
    test::memory_grid grid;
    // The window and grid are locals while the document belongs to the fixture and outlives them,
    // which is why both are detached at the end.
    doc.window = &window;
    matrix.rebuild_display_order(true);
    // One row more than the matrix displays, for the fixed heading row.
    grid.set_row_count(matrix.get_display_row_count() + 1);
    grid.set_col_count(matrix.get_column_count());
    grid.set_fixed_rows(1);
    grid.set_fixed_cols(1);
    matrix.set_grid(&grid);
    // After the move, display column 2 shows model column 3, which the next line confirms before
    // the test relies on it.
    matrix.move_column(3, 2);
    ASSERT_EQ(matrix.logical_column(2), 3);

    // The first displayed row need not belong to the first alarm zone, so its block is worked out
    // from the display order by dividing by the stages per zone.
    const int group = matrix.display_order[0] / Tzk46_phasing_matrix_table::stage_total;
    Tzk46_phasing_matrix_table::Tblock& cells = matrix.zone_cells(group);
    // Index 1 is zone 2 and index 2 is zone 3. Their values differ, so an undo that swapped the
    // two zones would be noticed.
    cells[1] = {1, 3};
    cells[2] = {2, 0};
    grid.set_col(2);
    grid.set_row(1);
    grid.set_selection({2, 1, 3, 3});
    matrix.delete_selection();
    // Both cells must really be empty before the undo, otherwise their later values would prove
    // nothing.
    ASSERT_EQ(cells[1], Tphasing_cell{});
    ASSERT_EQ(cells[2], Tphasing_cell{});

    matrix.undo();
    EXPECT_EQ(cells[1], (Tphasing_cell{1, 3}));
    EXPECT_EQ(cells[2], (Tphasing_cell{2, 0}));
    matrix.set_grid(nullptr);
    doc.window = nullptr;
}

TEST_F(Zk46db, KeepsFileMergeAndTheCoDetectorCheckHidden)
{
    EXPECT_TRUE(doc.hook_14());
    EXPECT_FALSE(doc.hook_35());
}

TEST_F(Zk46db, TheTextFormSkipsAlarmResponseElementsSilently)
{
    // False means the element is skipped without a report. The second name also begins with
    // "Alarm" and is still reported, so a shared beginning is not enough.
    EXPECT_FALSE(doc.report_unknown_table("AlarmResponse"));
    EXPECT_TRUE(doc.report_unknown_table("Alarms"));
}

TEST_F(Zk46db, PdfContentIsAskedUnlessTheCommandLineNamesAPdf)
{
    // Answers are button positions counted from zero: 2 picks "Phasing only", and 3 picks
    // "Cancel", which comes back as -1.
    ui.answer(2);
    EXPECT_EQ(doc.choose_pdf_content(), print_phasing_only);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, "All|All without phasing|Phasing only|Cancel");
    ui.answer(3);
    EXPECT_EQ(doc.choose_pdf_content(), -1);
}

}  // namespace
}  // namespace zk46
