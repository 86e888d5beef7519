/*
 * Checks the phasing matrix, in which each alarm zone has a tab and each zone in it a cell with an
 * alert stage and an evacuation stage, 0 meaning none, and the tables of phasing defaults and zone
 * options beside it. The matrix works from the highest zone in use, so the tests name zones and
 * update that number before they fill, show or print. Answers for the scripted dialogs are queued
 * before the command that asks. The later fixtures print a filled matrix, first into a record of
 * drawing calls and then into a real PDF that is read back with outside programs.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "table/json.h"
#include "zk46db/check_outcome.h"
#include "support/memory_views.h"
#include "support/print_fixture.h"
#include "support/program_output.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using matrix_table = Tzk46_phasing_matrix_table;

// A document whose highest zone in use is zone_count, with its matrix shown
// in a window, on the tab of an alarm zone.
class Phasing : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_zones(10);
        doc.window = &window;
    }
    // Runs even when an ASSERT has ended the test early, so grid and window are detached on every
    // way out.
    void TearDown() override
    {
        matrix().set_grid(nullptr);
        doc.window = nullptr;
    }

    // Names the first zone_count rows and blanks the rest, so it can lower the highest zone as
    // well as raise it; 0 leaves no zone in use. The highest zone is worked out again only after
    // all the names are set.
    void use_zones(int zone_count)
    {
        for (int r = 0; r < Tzk46zone_table::row_total; ++r)
            doc.zones.set_cell_text(r < zone_count ? "Zone " + std::to_string(r + 1) : "", Tzk46zone_table::zone_name, r);
        doc.zones.update_max_zone();
    }

    matrix_table& matrix() { return doc.phasing_matrix; }

    // Shows the matrix in the grid on the tab of the alarm zone.
    void show_tab(int alarm_zone)
    {
        // Alarm zones count from 1 and tabs from 0. The tab is chosen before the display order is
        // rebuilt, and the row count is read after that.
        matrix_table& m = matrix();
        m.refresh();
        m.current_tab = alarm_zone - 1;
        m.rebuild_display_order(true);
        grid.set_row_count(m.get_display_row_count() + 1);
        grid.set_col_count(m.get_column_count());
        grid.set_fixed_rows(1);
        grid.set_fixed_cols(1);
        m.set_grid(&grid);
    }

    // Takes both zones counted from 1, while zone_cells() and the cells in it count from 0.
    Tphasing_cell cell(int alarm_zone, int zone) { return matrix().zone_cells(alarm_zone - 1)[zone - 1]; }

    // The cells of zones 1 to 10 of an alarm zone as "alert/evac" texts.
    std::vector<std::string> cells_of(int alarm_zone)
    {
        std::vector<std::string> texts;
        for (int z = 1; z <= 10; ++z)
            texts.push_back(std::to_string(cell(alarm_zone, z).alert) + "/" + std::to_string(cell(alarm_zone, z).evac));
        return texts;
    }

    std::string matrix_json()
    {
        memory_stream out;
        doc.write_config_json(out, "/data/panel.zk46");
        const std::string json(out.view());
        const std::size_t from = json.find("\"PhasingMatrix\"");
        // Cuts from the key to the first closing brace. That is the end of the matrix because it
        // holds only arrays and no inner object. If the key were missing, substr() would throw
        // std::out_of_range.
        return json.substr(from, json.find('}', from) - from + 1);
    }

    test::scripted_ui ui;
    test::memory_window window;
    test::memory_grid grid;
    Tzk46db doc;
};

TEST_F(Phasing, FillsTheCurrentAlarmZone)
{
    using v = std::vector<std::string>;
    struct Case {
        const char* name;
        Tphasing_fill fill;
        v cells;
    };
    // The alarm zone itself gets stage 1. Each zone below it comes one stage later, and above it
    // two zones share a stage. With alert, the evacuation follows one stage after the alert. On
    // tab 5, zone 8 is three above, so 1 + 2 gives alert 3 and evacuation 4, while zone 1 is four
    // below and gets 5 and 6.
    const Case cases[] = {
        {"two up one down with alert", Tphasing_fill::two_up_one_down_alert,
         v{"5/6", "4/5", "3/4", "2/3", "1/2", "2/3", "2/3", "3/4", "3/4", "4/5"}},
        {"two up one down, evacuation only", Tphasing_fill::two_up_one_down_evac,
         v{"0/5", "0/4", "0/3", "0/2", "0/1", "0/2", "0/2", "0/3", "0/3", "0/4"}},
        {"all out", Tphasing_fill::all_out_evac, v{"0/1", "0/1", "0/1", "0/1", "0/1", "0/1", "0/1", "0/1", "0/1", "0/1"}},
        {"blank", Tphasing_fill::blank, v{"0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0", "0/0"}},
    };
    show_tab(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        matrix().clear_matrix();
        // Beyond the highest zone in use a fill leaves the cells alone.
        matrix().set_evac_stage(5, 11, 9);
        // A mark on another tab, which a fill of the current alarm zone must not touch.
        matrix().set_evac_stage(4, 1, 9);
        // The answer is the position of the button: 0 is Current, 1 is All and 2 is Cancel.
        ui.answer(0);
        matrix().fill_command(c.fill);
        EXPECT_EQ(ui.messages.back().text, "Fill Which Zones?");
        EXPECT_EQ(ui.messages.back().buttons, "Current|All|Cancel");
        EXPECT_EQ(ui.messages.back().icon, icon_question);
        EXPECT_EQ(cells_of(5), c.cells);
        EXPECT_EQ(cell(5, 11), (Tphasing_cell{0, 9}));
        EXPECT_EQ(cell(4, 1), (Tphasing_cell{0, 9}));
        EXPECT_TRUE(doc.modified);
    }
}

TEST_F(Phasing, FillsEveryAlarmZoneAndWritesThemAsJson)
{
    // Lowers the highest zone from the ten of SetUp() to three, which keeps the expected text to
    // three rows of three cells.
    use_zones(3);
    show_tab(1);
    ui.answer(1);
    matrix().fill_command(Tphasing_fill::two_up_one_down_alert);
    // Each pair is alert stage, then evacuation stage. In Z3, zone 1 lies two below the alarm zone
    // and gets [3, 4]; in Z1, zones 2 and 3 are the pair above it and share [2, 3].
    EXPECT_EQ(matrix_json(), "\"PhasingMatrix\": {\n"
                             "\t\t\"Z1\": [[1, 2], [2, 3], [2, 3]],\n"
                             "\t\t\"Z2\": [[2, 3], [1, 2], [2, 3]],\n"
                             "\t\t\"Z3\": [[3, 4], [2, 3], [1, 2]]\n"
                             "\t}");
    // The matrix as a document value is the same.
    json_document document;
    // It has to be an object before write_json() can add the matrix to it as a member.
    document.SetObject();
    matrix().write_json(document);
    memory_stream out;
    write_json_pretty(document, out);
    // The matrix is the only member here, so the whole text is the cut-out part with braces around
    // it.
    EXPECT_EQ(std::string(out.view()), "{\n\t" + matrix_json() + "\n}");

    ui.answer(1);
    matrix().fill_command(Tphasing_fill::all_out_evac);
    EXPECT_EQ(matrix_json(), "\"PhasingMatrix\": {\n"
                             "\t\t\"Z1\": [[0, 1], [0, 1], [0, 1]],\n"
                             "\t\t\"Z2\": [[0, 1], [0, 1], [0, 1]],\n"
                             "\t\t\"Z3\": [[0, 1], [0, 1], [0, 1]]\n"
                             "\t}");
    ui.answer(1);
    matrix().fill_command(Tphasing_fill::blank);
    // Alarm zones without a stage are left out altogether and not written as rows of [0, 0].
    EXPECT_EQ(matrix_json(), "\"PhasingMatrix\": {}");
}

TEST_F(Phasing, FillAllTakesZonesAddedSinceTheTableWasShown)
{
    show_tab(1);
    // A zone named while the matrix was shown counts without leaving it.
    doc.zones.set_cell_text("Plant Room", Tzk46zone_table::zone_name, 11);
    ui.answer(1);
    // Neither update_max_zone() nor refresh() is called after the naming, so the command has to
    // find the new highest zone itself. Row 11 is zone 12, and the unnamed zone 11 does not stop
    // the count.
    matrix().fill_command(Tphasing_fill::all_out_evac);
    EXPECT_EQ(cell(12, 12), (Tphasing_cell{0, 1}));
    EXPECT_EQ(cell(12, 13), Tphasing_cell{});
    EXPECT_EQ(cell(13, 1), Tphasing_cell{});
}

TEST_F(Phasing, CancellingTheFillChangesNoCellButMarksTheDocumentModified)
{
    show_tab(2);
    matrix().set_alert_stage(2, 3, 4);
    // Cleared after the preparations, so the flag checked at the end can only come from the
    // command.
    doc.set_modified(false);
    ui.answer(2);
    matrix().fill_command(Tphasing_fill::blank);
    EXPECT_EQ(cell(2, 3), (Tphasing_cell{4, 0}));
    // The cancelled fill leaves no empty step behind on the undo list.
    EXPECT_EQ(doc.undo_size(), 0u);
    EXPECT_TRUE(doc.modified);
}

TEST_F(Phasing, AFillIsUndoneInOneStep)
{
    show_tab(3);
    matrix().set_alert_stage(3, 2, 4);
    matrix().set_evac_stage(3, 2, 6);
    matrix().set_evac_stage(7, 9, 1);
    // A row number is the tab times 1000 plus the stage counted from 0, and the column is the
    // zone. So 2 * 1000 + 7 is stage 8 of alarm zone 3, here in zone 1.
    matrix().edit_cell_text("E", 1, 2 * 1000 + 7);
    // The edit just made ends up in the step called "Typing", apart from the fill that follows.
    doc.begin_undo_group("Typing");
    ui.answer(1);
    matrix().fill_command(Tphasing_fill::two_up_one_down_alert);
    // Makes sure that the fill really replaced the 4 and 6 set above; otherwise the undo below
    // would prove nothing.
    ASSERT_EQ(cell(3, 2), (Tphasing_cell{2, 3}));
    EXPECT_EQ(doc.get_undo_description(), "Fill");

    matrix().undo();
    EXPECT_EQ(cell(3, 2), (Tphasing_cell{4, 6}));
    EXPECT_EQ(cell(7, 9), (Tphasing_cell{0, 1}));
    EXPECT_EQ(cell(3, 1), (Tphasing_cell{0, 8}));
    // The fill went over all ten alarm zones, so every cell but the three set beforehand has to be
    // empty again.
    for (int a = 1; a <= 10; ++a)
        for (int z = 1; z <= 10; ++z)
            if (!(a == 3 && (z == 1 || z == 2)) && !(a == 7 && z == 9)) {
                ASSERT_EQ(cell(a, z), Tphasing_cell{}) << "alarm zone " << a << ", zone " << z;
            }
    // The typing before the fill is its own step.
    EXPECT_EQ(doc.get_undo_description(), "Typing");
    matrix().undo();
    EXPECT_EQ(cell(3, 1), Tphasing_cell{});
}

TEST_F(Phasing, FillItemsAreOfferedWhileTheMatrixIsShown)
{
    const std::vector<Tdocument_command> items = doc.edit_menu_commands();
    std::vector<std::string> captions;
    for (const Tdocument_command& item : items)
        captions.push_back(item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Fill Two Up One Down (with Alert)", "Fill Two Up One Down (Evac Only)",
                                                  "Fill All Out (Evac Only)", "Fill Blank", "Import Spreadsheet"}));
    // The fills follow the table shown; the import is always there.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(items[i].enabled_with, Twindow_command::phasing_fills) << captions[i];
    EXPECT_EQ(items[4].enabled_with, std::nullopt);
    show_tab(1);
    EXPECT_TRUE(window.commands[Twindow_command::phasing_fills]);
    // Committing the edits turns the fill commands off again, as when the matrix is left.
    EXPECT_TRUE(matrix().commit_edits());
    EXPECT_FALSE(window.commands[Twindow_command::phasing_fills]);

    // The menu item runs the fill of its name on the current tab.
    show_tab(4);
    ui.answer(0);
    // The items were fetched before any tab was shown, so the command has to look up the current
    // tab when it runs: alarm zone 4 is filled, 3 is not.
    items[2].run();
    EXPECT_EQ(cell(4, 10), (Tphasing_cell{0, 1}));
    EXPECT_EQ(cell(3, 10), Tphasing_cell{});
}

// Every way into a zone cell sets it by the cell rules: the popup's
// descriptions, a letter typed after the " " the edit box shows, a paste.
TEST_F(Phasing, EveryWayOfSettingACellFollowsTheCellRules)
{
    struct Case {
        const char* name;
        Tphasing_cell before;
        const char* text;
        int stage;
        Tphasing_cell after;
    };
    // The two stages are not treated alike. An alert set later than the evacuation removes it, so
    // {0, 2} with an alert at 3 becomes {3, 0}, whereas an evacuation set at 1 leaves a later
    // alert at 4 in place. Emptying clears both stages whatever row it is done on.
    const Case cases[] = {
        {"E typed into the edit box's blank", {0, 0}, " E", 3, {0, 3}},
        {"a lower-case a", {0, 0}, "a", 2, {2, 0}},
        {"Evac from the popup", {4, 0}, "Evac", 1, {4, 1}},
        {"Alert at a stage after the evacuation", {0, 2}, "Alert", 3, {3, 0}},
        {"Inactive empties the cell", {2, 5}, "Inactive", 9, {0, 0}},
        {"a blank empties the cell", {2, 5}, " ", 1, {0, 0}},
        {"an unknown text is refused", {2, 5}, "X", 1, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes straight into the matrix, past the cell rules, so that each case starts from
        // exactly this cell: index 1 is alarm zone 2 and index 3 is zone 4.
        matrix().zone_cells(1)[3] = c.before;
        matrix().edit_cell_text(c.text, 4, 1000 + c.stage - 1);
        EXPECT_EQ(cell(2, 4), c.after);
    }
}

TEST_F(Phasing, ChoosingFromTheCellPopupSetsTheCell)
{
    show_tab(2);
    matrix().zone_cells(1)[3] = {4, 0};
    matrix().cursor_col = 4;
    matrix().cursor_row = 2;
    // Queued before the menu opens; 2 is the place of "Evac" among the three items.
    ui.answer_popup(2);
    matrix().show_choice_menu(4, 1001);
    // The list is indexed below, so the test has to stop here if no popup was shown.
    ASSERT_EQ(ui.popups.size(), 1u);
    std::vector<std::string> shown;
    for (const popup_item& item : ui.popups[0])
        shown.push_back(item.caption);
    EXPECT_EQ(shown, (std::vector<std::string>{"Inactive", "Alert", "Evac"}));
    // The chosen description comes to the cell as its text.
    EXPECT_EQ(matrix().popup_items[2], "Evac");
    // Row 1001 is stage 2 of alarm zone 2. The evacuation lands there and the later alert at 4
    // stays, and a single undo takes the choice back.
    EXPECT_EQ(cell(2, 4), (Tphasing_cell{4, 2}));
    matrix().undo();
    EXPECT_EQ(cell(2, 4), (Tphasing_cell{4, 0}));
}

TEST_F(Phasing, PrintsAWindowOfZonesAroundTheAlarmZoneDownToItsLastStage)
{
    struct Case {
        int zones;
        int alarm_zone;
        int first;
        int last;
    };
    // At most 28 zones are printed, starting 14 below the alarm zone: for 20 that is 6 to 33. At
    // either end the window slides to stay full, so 90 would reach 103 and moves back to 73 to
    // 100. With 28 zones or fewer it shows them all, and with none in use it is still zone 1.
    const Case cases[] = {
        {10, 5, 1, 10}, {100, 1, 1, 28}, {100, 20, 6, 33}, {100, 99, 73, 100}, {100, 90, 73, 100}, {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zones << " zones, alarm zone " << c.alarm_zone);
        use_zones(c.zones);
        const matrix_table::Tzone_window window = matrix().print_window(c.alarm_zone);
        EXPECT_EQ(window.first, c.first);
        EXPECT_EQ(window.last, c.last);
    }
    use_zones(100);
    matrix().clear_matrix();
    EXPECT_EQ(matrix().last_stage(20), -1);
    matrix().set_alert_stage(20, 6, 30);
    matrix().set_evac_stage(20, 7, 12);
    matrix().set_alert_stage(20, 7, 40);
    // Zone 5 is outside the window of alarm zone 20.
    matrix().set_evac_stage(20, 5, 90);
    // The last stage is counted from 0, with -1 for none. Zone 6 has its alert at 30, which gives
    // 29; the alert at 40 does not count for zone 7, which is already evacuated at 12.
    EXPECT_EQ(matrix().last_stage(20), 29);
}

TEST(PhasingDefaults, WarnsWhenAudioPrioritiesRunOutOfOrder)
{
    using d = Tzk46_phasing_defaults_table;
    struct Case {
        const char* name;
        int speech, evacuate, alert, paging, music;
        bool warned;
    };
    // Priorities may stay equal or rise from speech through evacuate, alert and paging to music.
    // One step down anywhere brings the warning.
    const Case cases[] = {
        {"all equal", 1, 1, 1, 1, 1, false},
        {"rising", 1, 2, 3, 4, 5, false},
        {"alert above paging", 1, 2, 5, 4, 6, true},
        {"speech above evacuate", 3, 2, 3, 4, 5, true},
        {"music below paging", 1, 2, 3, 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db doc;
        // The five priority columns lie side by side from speech on, so the list in the loop has
        // to keep their order.
        int col = d::speech;
        for (const int priority : {c.speech, c.evacuate, c.alert, c.paging, c.music})
            doc.phasing_defaults.set_cell_value(priority, col++, 0);
        // A broken order is only a warning: the check passes in both outcomes.
        const test::check_outcome outcome = test::run_check(doc.phasing_defaults);
        EXPECT_EQ(outcome, c.warned ? test::passes({"Audio priority doesn't comply with AS 4428.16."}) : test::passes());
    }
}

TEST(PhasingTables, InvalidCellsAreNamedByTheirRule)
{
    using d = Tzk46_phasing_defaults_table;
    using o = Tzk46_phasing_zone_options_table;
    struct Case {
        const char* name;
        bool defaults;
        int col;
        int row;
        const char* text;
        const char* error;
    };
    // The delay of 601 is one past the limit. Messages count zones from 1, so row 6 is reported as
    // zone 7.
    const Case cases[] = {
        {"global delay", true, d::delay, 0, "601", "Phasing delay before action must be <= 600s"},
        {"a priority", true, d::paging, 0, "0", "Invalid audio priority"},
        {"a default signal", true, d::evac_other_zone, 0, "Whoop", "Signal doesn't exist"},
        {"a zone's delay", false, o::delay, 6, "700", "Delay before action is invalid for zone 7"},
        {"a zone's signal", false, o::alert_other_zones, 2, "Whoop", "Signal doesn't exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Tzk46db doc;
        // The two tables have different types, so one side is cast to their common base to give
        // the conditional a single type.
        Tbase_table& table = c.defaults ? static_cast<Tbase_table&>(doc.phasing_defaults) : doc.phasing_zone_options;
        // A zone's own delay counts only once it no longer uses the global one, so that is
        // switched off before the bad value goes in.
        if (!c.defaults)
            doc.phasing_zone_options.set_cell_value(0, o::use_global_delay, c.row);
        table.set_cell_text_value(c.text, c.col, c.row);
        EXPECT_FALSE(table.check_cells());
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{c.error});
    }
}

// A zone's signal is found by its name whatever the case, in every row; a
// name no signal has stops the check at its cell however many cells before
// it name signals that exist.
TEST(PhasingTables, SignalsAreFoundByNameIgnoringCase)
{
    using o = Tzk46_phasing_zone_options_table;
    using S = Tzk46_signals_table;
    test::scripted_ui ui;
    Tzk46db doc;
    doc.signals.set_cell_text("Whoop", S::name, 3);
    doc.signals.set_cell_text("Slow Whoop", S::name, 7);
    // Even rows name the signal of row 7 and odd rows that of row 3, each in a case other than the
    // one stored.
    for (int row = 0; row < o::row_total; ++row)
        doc.phasing_zone_options.set_cell_text_value(row % 2 ? "WHOOP" : "slow whoop", o::alert_this_zone, row);
    EXPECT_TRUE(doc.phasing_zone_options.check_cells());
    EXPECT_TRUE(ui.message_texts().empty());
    // One letter more than an existing name: the whole name has to match, not just its beginning.
    doc.phasing_zone_options.set_cell_text_value("Whoops", o::evac_other_zones, 598);
    EXPECT_FALSE(doc.phasing_zone_options.check_cells());
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Signal doesn't exist"});
}

TEST(PhasingZoneOptions, AZoneWaitsTheGlobalDelayOrItsOwn)
{
    using o = Tzk46_phasing_zone_options_table;
    Tzk46db doc;
    // Row 2 is zone 3, which makes 3 the highest zone in use; zone_delay() takes the zone number,
    // the cell calls take the row.
    doc.zones.set_cell_text("Foyer", Tzk46zone_table::zone_name, 2);
    doc.zones.update_max_zone();
    doc.phasing_defaults.set_cell_value(30, Tzk46_phasing_defaults_table::delay, 0);
    // Nothing has been set for the zone yet, so it starts out on the global delay.
    EXPECT_EQ(doc.phasing_zone_options.zone_delay(3), 30);
    EXPECT_TRUE(doc.phasing_zone_options.has_any_delay());
    EXPECT_EQ(doc.phasing_zone_options.get_cell_lock(o::delay, 2), lock_not_applicable);

    // The value goes in although the cell is locked, and it has no effect until the next line
    // turns the global delay off.
    doc.phasing_zone_options.set_cell_value(45, o::delay, 2);
    doc.phasing_zone_options.set_cell_value(0, o::use_global_delay, 2);
    EXPECT_EQ(doc.phasing_zone_options.zone_delay(3), 45);
    EXPECT_EQ(doc.phasing_zone_options.get_cell_lock(o::delay, 2), lock_editable);

    doc.phasing_defaults.set_cell_value(0, Tzk46_phasing_defaults_table::delay, 0);
    doc.phasing_zone_options.set_cell_value(0, o::delay, 2);
    EXPECT_EQ(doc.phasing_zone_options.zone_delay(3), 0);
    // Zones 1 and 2 wait the global delay, now 0; zone 4 is beyond the zones in use.
    doc.phasing_zone_options.set_cell_value(0, o::use_global_delay, 3);
    doc.phasing_zone_options.set_cell_value(20, o::delay, 3);
    // The 20 seconds of zone 4 do not count because the zones in use end at 3.
    EXPECT_FALSE(doc.phasing_zone_options.has_any_delay());
}


// Zones 1 to count in use, every alarm zone filled two up, one down.
void fill_matrix(Tzk46db& doc, int count)
{
    // The names come first, then the highest zone, then the refresh, because the fill goes by the
    // zones in use. Unlike fill_command(), fill() asks nothing, and 0 as its second argument takes
    // in all alarm zones.
    for (int r = 0; r < count; ++r)
        doc.zones.set_cell_text("Zone " + std::to_string(r + 1), Tzk46zone_table::zone_name, r);
    doc.zones.update_max_zone();
    doc.phasing_matrix.refresh();
    doc.phasing_matrix.fill(Tphasing_fill::two_up_one_down_alert, 0);
}

class Phasing_print : public test::print_fixture {
protected:
    // Forty zones are more than the 28 a page can show, so the choice of window matters.
    Phasing_print() { fill_matrix(doc, 40); }
    Tzk46db doc;
};

TEST_F(Phasing_print, EachAlarmZonePrintsItsWindowOfZonesDownToItsLastStage)
{
    matrix_table& matrix = doc.phasing_matrix;
    // Alarm zone 20 of 40: zones 6 to 33; zone 6 is evacuated last, at stage 16.
    matrix.print("North Quay", 19);
    ASSERT_EQ(record.pages.size(), 1u);
    // A page of its own, on the job's paper.
    EXPECT_EQ(record.pages[0].width, a4_width);
    EXPECT_EQ(record.pages[0].height, a4_height);
    const std::vector<std::string> texts = record.texts(1);
    // One column for the stage numbers and 28 for the zones of the window.
    constexpr int columns = 29;
    // Four texts come before the table, the last of them its title, followed by one heading for
    // each column.
    constexpr int first_row = 4 + columns;
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(first_row + 16 * columns));
    EXPECT_EQ(texts[3], "Phasing Matrix Z20");
    std::vector<std::string> headings(texts.begin() + 4, texts.begin() + first_row);
    std::vector<std::string> expected{"Stage \xE2\x96\xBC"};
    for (int z = 6; z <= 33; ++z)
        expected.push_back(std::to_string(z));
    EXPECT_EQ(headings, expected);
    // Finds a cell among the texts, which are recorded row by row. Zone 0 stands for the stage
    // column and zone 6 is column 1, so zone 20 at stage 2 is text 33 + 29 + 15 = 77.
    const auto at = [&](int zone, int stage) {
        return texts[static_cast<std::size_t>(first_row + (stage - 1) * columns + (zone == 0 ? 0 : zone - 5))];
    };
    struct Case {
        int zone;
        int stage;
        const char* text;
    };
    // Zone 6 lies 14 below the alarm zone: alert at 15, evacuation at 16. Zone 33 lies 13 above,
    // which is 7 steps of two: alert at 8, evacuation at 9.
    for (const Case c : {Case{0, 1, "1"}, Case{0, 16, "16"}, Case{20, 1, "A"}, Case{20, 2, "E"}, Case{6, 14, " "},
                         Case{6, 15, "A"}, Case{6, 16, "E"}, Case{33, 7, " "}, Case{33, 8, "A"}, Case{33, 9, "E"}}) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", stage " << c.stage);
        EXPECT_EQ(at(c.zone, c.stage), c.text);
    }
    // Alert and evacuation cells in their colours.
    const std::vector<std::string> fills = record.calls(1, "fill ");
    const auto with_colour = [&](const char* colour) {
        return std::count_if(fills.begin(), fills.end(), [&](const std::string& f) { return f.ends_with(colour); });
    };
    // One colour fills a single cell for each of the 28 zones; the other is not limited to one
    // cell a zone.
    EXPECT_EQ(with_colour("#0000BCFF"), 28);
    EXPECT_GT(with_colour("#00D0D0FF"), 28);
}

TEST_F(Phasing_print, AnAlarmZoneWithoutStagesPrintsNothing)
{
    ui.answer(0);
    // Tab 2 is alarm zone 3, and the answer Current blanks only that one.
    doc.phasing_matrix.current_tab = 2;
    doc.phasing_matrix.fill_command(Tphasing_fill::blank);
    doc.phasing_matrix.print("North Quay", 2);
    EXPECT_TRUE(record.pages.empty());
    // The next tab still has its stages and prints, so it was the empty matrix that kept the page
    // back.
    doc.phasing_matrix.print("North Quay", 3);
    EXPECT_EQ(record.pages.size(), 1u);
}

// The words of each page of a PDF with their boxes, as pdftotext -bbox gives them.
struct pdf_word {
    double left, top, right, bottom;
    std::string text;
};
// Page starts and words are matched by one pattern, in the order they appear, so each word goes to
// the page opened last. A page without words still gets an entry, which keeps the number of pages
// right.
std::vector<std::vector<pdf_word>> pdf_words(const std::string& file)
{
    const std::string html = test::output_of("pdftotext -bbox '" + file + "' -");
    std::vector<std::vector<pdf_word>> pages;
    const std::regex item(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator i(html.begin(), html.end(), item), end; i != end; ++i) {
        const std::smatch& m = *i;
        // The numbered groups belong to the word half of the pattern, so an unmatched first group
        // means the start of a page.
        if (!m[1].matched)
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return pages;
}

class Phasing_pdf : public test::print_fixture {
protected:
    Phasing_pdf() { fill_matrix(doc, 6); }
    Tzk46db doc;
    test::temp_folder folder;
};

// A matrix tab among other tables: A4 pages throughout (portrait, or
// landscape for a wider window), and no word of a page drawn over another.
TEST_F(Phasing_pdf, EveryPageHasThePaperSizeAndNoTextOverlaps)
{
    if (!test::have_program("pdfinfo") || !test::have_program("pdftotext"))
        GTEST_SKIP() << "pdfinfo and pdftotext are not installed (scripts/setup installs poppler-utils)";
    // The job the fixture already has is given up first, because this test needs the same job to
    // write a PDF.
    abort_print_job(job);
    const std::string file = folder.file("site.pdf");
    job.document_path = "/data/sites/harbour/north quay/commissioning/site.zk46";
    open_print_job(job, make_pdf_sink(file, {"site", "", "ZK46Config"}), true, Tpaper_area{});
    doc.zones.print("North Quay", -1);
    // With -1 for the tab every alarm zone is printed, here six.
    doc.phasing_matrix.print("North Quay", -1);
    doc.sys.print("North Quay", -1);
    // The job has to be finished before the programs below can read a complete file.
    finish();

    // Without a range of pages pdfinfo gives the size of the first page only. The upper limit of
    // 100 lies well above the pages expected.
    const std::string info = test::output_of("pdfinfo -f 1 -l 100 '" + file + "'");
    const std::regex size(R"(Page +([0-9]+) size: +([0-9.]+) x ([0-9.]+) pts)");
    int pages = 0;
    for (std::sregex_iterator i(info.begin(), info.end(), size), end; i != end; ++i) {
        ++pages;
        // Points are 72 to the inch, lengths here thousandths of an inch.
        const int width = static_cast<int>(std::stod((*i)[2]) * 1000 / 72 + 0.5);
        const int height = static_cast<int>(std::stod((*i)[3]) * 1000 / 72 + 0.5);
        // The shorter side is compared with the paper's width and the longer with its height, so
        // either orientation passes.
        EXPECT_EQ(std::min(width, height), a4_width) << "page " << (*i)[1];
        EXPECT_EQ(std::max(width, height), a4_height) << "page " << (*i)[1];
    }
    // The zones, one page for each of the six tabs, the system form after the last.
    EXPECT_EQ(pages, 7) << info;

    const std::vector<std::vector<pdf_word>> words = pdf_words(file);
    // Both programs must count the same pages, or the words would be matched to the wrong ones.
    ASSERT_EQ(static_cast<int>(words.size()), pages);
    int matrix_pages = 0;
    for (std::size_t p = 0; p < words.size(); ++p) {
        const std::vector<pdf_word>& page = words[p];
        // The word appears in the title of each matrix page, so its count is the number of those
        // pages.
        for (const pdf_word& w : page)
            matrix_pages += w.text == "Matrix";
        for (std::size_t a = 0; a < page.size(); ++a) {
            for (std::size_t b = a + 1; b < page.size(); ++b) {
                const pdf_word& u = page[a];
                const pdf_word& v = page[b];
                // Two boxes overlap when each begins before the other ends, both across and down.
                // Half a point is allowed for words that just touch: a word ending at 100 and one
                // starting at 99.6 pass, since 99.6 is not below 99.5.
                const bool overlap = u.left < v.right - 0.5 && v.left < u.right - 0.5 && u.top < v.bottom - 0.5 &&
                                     v.top < u.bottom - 0.5;
                EXPECT_FALSE(overlap) << "page " << p + 1 << ": \"" << u.text << "\" over \"" << v.text << "\"";
            }
        }
    }
    EXPECT_EQ(matrix_pages, 6) << "one page for each alarm zone's tab";
}

}  // namespace
}  // namespace zk46
