/*
 * Checks the decisions behind a document window without opening one: captions, the question on
 * closing, which commands are enabled, how a table switch proceeds, and what counts as a click.
 * The tests fill a test document or a plain request, call one rule and compare the returned value,
 * mostly from tables of cases. Small subclasses of test_table and test_document supply the answers
 * a rule asks for, such as whether saving works or whether a table applies. Where a rule must ask
 * the user or the table being left, the test also counts how often it did.
 */
#include "views/document_window_rules.h"

#include "support/scripted_ui.h"
#include "support/test_document.h"
#include "table/column_def.h"
#include "util/app_flags.h"
#include "util/scoped_value.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zk46 {
namespace {

constexpr column_def zone_columns[] = {
    {.name = "Zone Name", .type = ft_string, .flags = 24},
};

// Stands in for a document whose saving can fail: it counts the calls and returns save_works,
// without writing a file.
class saving_document final : public test::test_document {
public:
    bool save() override
    {
        ++saves;
        return save_works;
    }
    int saves = 0;
    bool save_works = true;
};

TEST(DocumentCaption, ShowsModifiedMarkTableAndFilter)
{
    struct Case {
        std::string_view name;
        bool modified;
        bool with_table;
        bool filtered;
        std::string caption;
        std::string status;
    };
    // The caption takes the bare file name and marks a change with a leading star; the status
    // takes the full path and says "(Modified)". Four spaces separate the parts, but the filter
    // note follows the table title directly.
    const Case cases[] = {
        {"unmodified, no table", false, false, false, "Site A.zk46", "/data/Site A.zk46"},
        {"unmodified", false, true, false, "Site A.zk46    Emergency Zones", "/data/Site A.zk46    Emergency Zones"},
        {"modified", true, true, false, "*Site A.zk46    Emergency Zones",
         "/data/Site A.zk46    (Modified)    Emergency Zones"},
        {"modified and filtered", true, true, true, "*Site A.zk46    Emergency Zones(Sorted or Filtered)",
         "/data/Site A.zk46    (Modified)    Emergency Zones(Sorted or Filtered)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document db;
        test::test_table& zones = db.add<test::test_table>("Emergency Zones", zone_columns, 3);
        db.file_name = "/data/Site A.zk46";
        db.modified = c.modified;
        // The table is added in each case, so the first row shows that a table which is merely
        // present, and not current, stays out of both texts.
        if (c.with_table)
            db.current_table = &zones;
        zones.sorted_or_filtered = c.filtered;
        const Tcaption_texts texts = document_caption(db);
        EXPECT_EQ(texts.caption, c.caption);
        EXPECT_EQ(texts.status, c.status);
    }
}

TEST(CloseQuestion, ThreeAnswersDecideWhetherTheWindowCloses)
{
    struct Case {
        std::string_view name;
        bool modified;
        int answer;
        bool save_works;
        bool closes;
        int saves;
    };
    // The answer is the position of the button: 0 saves, 1 discards, 2 cancels, and -1 means that
    // no question is expected. A failed save has to keep the window open, or the changes would be
    // lost with it.
    const Case cases[] = {
        {"unmodified closes unasked", false, -1, true, true, 0},
        {"Yes save file", true, 0, true, true, 1},
        {"Yes save file, save fails", true, 0, false, false, 1},
        {"No don't save file", true, 1, true, true, 0},
        {"Cancel closing file", true, 2, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        saving_document db;
        db.file_name = "/data/Site A.zk46";
        db.modified = c.modified;
        db.save_works = c.save_works;
        if (c.answer >= 0)
            ui.answer(c.answer);
        EXPECT_EQ(may_close_document(db), c.closes);
        EXPECT_EQ(db.saves, c.saves);
        if (c.answer < 0) {
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        // Stops the test before messages[0] is read when no message was shown.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "/data/Site A.zk46\nhas been changed, Do you want to save it ?");
        EXPECT_EQ(ui.messages[0].buttons, "Yes save file|No don't save file|Cancel closing file");
        EXPECT_EQ(ui.messages[0].icon, icon_question);
    }
}

TEST(UndoCaption, NamesTheNewestGroupForGridTables)
{
    test::test_document db;
    EXPECT_EQ(undo_caption(db, false), "Undo ");
    // The rule sees nothing but the caption, so the text itself must tell the states apart: "Undo
    // " with nothing after the space is disabled, "Undo Fill" is enabled.
    EXPECT_FALSE(undo_caption_enabled(undo_caption(db, false)));
    db.push_undo(db.add_text_table("Notes"), "old", 0, 0);
    db.begin_undo_group("Fill");
    EXPECT_EQ(undo_caption(db, false), "Undo Fill");
    EXPECT_TRUE(undo_caption_enabled(undo_caption(db, false)));
    // A text view keeps its own history.
    EXPECT_EQ(undo_caption(db, true), "Undo");
}

// Never applies, whatever rows it has, so a window must not offer it for selection.
class inapplicable_table final : public test::test_table {
public:
    using test_table::test_table;
    int get_table_state() override { return table_not_applicable; }
};

TEST(WindowCommandState, FollowsTheTableAndWhatTheWindowShows)
{
    // The values serve as indexes into the arrays tables and indexes below, so all three have to
    // keep the same order.
    enum table_choice { none, zones_table, single_table, notes_table };
    struct Case {
        std::string_view name;
        table_choice current;
        Twindow_shown shown;
        bool advanced;
        Twindow_command_state expected;
    };
    const Twindow_commands all = default_window_commands;
    const Twindow_commands none_of{};
    // One entry for each table in the order they are added; the third is Paging, which does not
    // apply.
    const std::vector<bool> selectable{true, true, false, true};
    // Row 0 is not a data row: with 4 grid rows the data is in rows 1 to 3. Row 1 therefore has no
    // previous, row 3 no next, and row 2 has both. The one-row table has 2 grid rows, so its row 1
    // is first and last at once.
    const Case cases[] = {
        {"no current table", none, {.grid_row = -1, .grid_rows = 0}, false,
         {.checked_table = -1, .selectable = selectable, .undo_caption = "Undo ", .table_commands = all}},
        {"a middle row", zones_table, {.grid_row = 2, .grid_rows = 4}, false,
         {.checked_table = 0, .selectable = selectable, .next = true, .previous = true, .undo_caption = "Undo ",
          .table_commands = all, .switch_view = true, .find = true}},
        {"the first row", zones_table, {.grid_row = 1, .grid_rows = 4}, false,
         {.checked_table = 0, .selectable = selectable, .next = true, .undo_caption = "Undo ",
          .table_commands = all, .switch_view = true, .find = true}},
        {"the last row, with a way back", zones_table, {.grid_row = 3, .grid_rows = 4, .can_go_back = true}, false,
         {.checked_table = 0, .selectable = selectable, .back = true, .previous = true, .undo_caption = "Undo ",
          .table_commands = all, .switch_view = true, .find = true}},
        {"a one-row table shows only as its form", single_table, {.grid_row = 1, .grid_rows = 2}, false,
         {.checked_table = 1, .selectable = selectable, .undo_caption = "Undo ", .table_commands = all,
          .find = true}},
        {"the record form takes the row commands away", zones_table,
         {.grid_row = 1, .grid_rows = 4, .form = true}, false,
         {.checked_table = 0, .selectable = selectable, .next = true, .undo_caption = "Undo ",
          .table_commands = none_of, .switch_view = true, .find = true}},
        {"row commands as the table set them", zones_table,
         {.grid_row = 1, .grid_rows = 4, .table_commands = {false, true, true, false}}, false,
         {.checked_table = 0, .selectable = selectable, .next = true, .undo_caption = "Undo ",
          .table_commands = {false, true, true, false}, .switch_view = true, .find = true}},
        {"a text table moves no rows and undoes in its view", notes_table,
         {.grid_row = 2, .grid_rows = 4, .text_view = true}, true,
         {.checked_table = 3, .selectable = selectable, .profiles = true, .undo_caption = "Undo", .undo = true,
          .table_commands = all, .find = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::test_document db;
        test::test_table& zones = db.add<test::test_table>("Emergency Zones", zone_columns, 3);
        test::test_table& single = db.add<test::test_table>("System", zone_columns, 1);
        db.add<inapplicable_table>("Paging", zone_columns, 2);
        test::test_table& notes = db.add_text_table("Notes");
        Tbase_table* const tables[] = {nullptr, &zones, &single, &notes};
        // Notes has index 3 and not 2, because Paging takes a place although it is never current
        // here.
        const int indexes[] = {-1, 0, 1, 3};
        db.current_table = tables[c.current];
        db.current_table_index = indexes[c.current];
        // The mode is shared beyond this test, so it is set through an object that lives for one
        // pass of the loop. Just the last case turns it on, and that case expects profiles.
        const Tscoped_value<bool> mode(advanced_mode, c.advanced);
        EXPECT_EQ(window_command_state(db, c.shown), c.expected);
    }
}

TEST(TableSwitch, LeavesTheCurrentTableOnlyWhenTheSwitchCanGoAhead)
{
    using enum Ttable_switch_sender;
    // These stand for table positions in the requests; no document is needed, since the rule works
    // from the request and the callback alone.
    constexpr int zones = 0;
    constexpr int system = 1;
    constexpr int notes = 2;
    struct Case {
        std::string_view name;
        Ttable_switch_request request;
        // What leaving the current table answers, when it is asked.
        bool left;
        // False where the switch is already ruled out, or where no table is current. Asking in
        // vain could make the table being left act on a switch that does not happen.
        bool asks_to_leave;
        Ttable_switch expected;
    };
    // The default plan shows nothing and touches neither the undo nor the back history, so a
    // refused switch has no side effects.
    const Ttable_switch stays{};
    // The undo history is cleared when the table changes and kept when the same one is chosen
    // again. The back history gets an entry unless the switch itself came through Back or there
    // was no table to return to. Sender none asks for all rows in a grid table, but not in a text
    // table, and a one-row table opens as its form.
    const Case cases[] = {
        {"no table has the title", {.table = -1, .current = zones}, true, false, stays},
        {"a table that does not apply", {.table = system, .available = false, .current = zones}, true, false,
         stays},
        {"the table left refuses: it stays, with its undo history",
         {.table = system, .available = true, .current = zones, .one_row = true}, false, true, stays},
        {"the first table shown", {.table = zones, .available = true, .current = -1}, true, false,
         {.shows = true, .clear_undo = true, .view = Ttable_view::grid}},
        {"another grid table from a menu", {.table = zones, .available = true, .current = notes}, true, true,
         {.shows = true, .clear_undo = true, .enter_back_history = true, .view = Ttable_view::grid}},
        {"the same table again enters the history and keeps the undo history",
         {.table = zones, .available = true, .current = zones}, true, true,
         {.shows = true, .enter_back_history = true, .view = Ttable_view::grid}},
        {"through Back", {.table = zones, .available = true, .current = notes, .sender = back}, true, true,
         {.shows = true, .clear_undo = true, .view = Ttable_view::grid}},
        {"a place pointed at shows all the rows",
         {.table = zones, .available = true, .current = notes, .sender = none}, true, true,
         {.shows = true, .clear_undo = true, .enter_back_history = true, .show_all_rows = true,
          .view = Ttable_view::grid}},
        {"a text table", {.table = notes, .available = true, .current = zones, .sender = none, .text = true}, true,
         true, {.shows = true, .clear_undo = true, .enter_back_history = true, .view = Ttable_view::text}},
        {"a one-row table shows as its form",
         {.table = system, .available = true, .current = zones, .one_row = true}, true, true,
         {.shows = true, .clear_undo = true, .enter_back_history = true, .view = Ttable_view::form}},
        {"a one-row table through Back",
         {.table = system, .available = true, .current = notes, .sender = back, .one_row = true}, true, true,
         {.shows = true, .clear_undo = true, .view = Ttable_view::form}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The callback counts as well as answers, so a rule that asked twice would fail even if
        // its plan were right.
        const Ttable_switch plan = plan_table_switch(c.request, [&] {
            ++asked;
            return c.left;
        });
        EXPECT_EQ(asked, c.asks_to_leave ? 1 : 0);
        EXPECT_EQ(plan, c.expected);
    }
}

// Turns off the tab of column 0 and leaves the others on, which is enough to make the table
// unavailable.
class tab_off_table final : public test::test_table {
public:
    using test_table::test_table;
    bool is_tab_enabled(int col) override { return col != 0; }
};

TEST(TableSwitch, ATableIsAvailableWhenItAppliesWithItsFirstTabEnabled)
{
    test::test_document db;
    EXPECT_TRUE(is_table_available(db.add<test::test_table>("Emergency Zones", zone_columns, 3)));
    EXPECT_FALSE(is_table_available(db.add<inapplicable_table>("Paging", zone_columns, 2)));
    EXPECT_FALSE(is_table_available(db.add<tab_off_table>("Relays", zone_columns, 2)));
}

TEST(GridClick, ReleaseWithinThreePixelsOfThePress)
{
    struct Case {
        int dx;
        int dy;
        bool click;
    };
    // The limit holds for each axis by itself: (3, -3) is still a click although the straight
    // distance is about 4.2 pixels, while 4 along one axis is too far.
    const Case cases[] = {{0, 0, true}, {3, -3, true}, {4, 0, false}, {0, -4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(is_click(100, 50, 100 + c.dx, 50 + c.dy), c.click);
    }
}

TEST(GridClick, OnlyTheCellsControlCountsAsClicked)
{
    // A cell whose painted rectangle runs from (200, 40) to (300, 67).
    const Trect cell{200, 40, 300, 67};
    struct Case {
        std::string_view name;
        bool drop_down;
        int ppi;
        int x;
        int y;
        bool in_box;
    };
    // At 96 ppi the check box covers x 279 to 290 and y 49 to 60, the arrow x 285 to 295 and y 43
    // to 51, with the corner pixels included. Distances run from the right and top edges of the
    // cell. For the check box at 144 ppi, the 21 pixels from the right edge become 31.5, rounded
    // to 32, so it starts at 300 - 32 = 268; the 9 from the top become 13.5, rounded to 14, giving
    // 54.
    const Case cases[] = {
        {"check box, top left corner", false, 96, 279, 49, true},
        {"check box, bottom right corner", false, 96, 290, 60, true},
        {"left of the check box", false, 96, 278, 55, false},
        {"right of the check box", false, 96, 291, 55, false},
        {"above the check box", false, 96, 285, 48, false},
        {"below the check box", false, 96, 285, 61, false},
        {"middle of the cell", false, 96, 250, 53, false},
        {"arrow, top left corner", true, 96, 285, 43, true},
        {"arrow, bottom right corner", true, 96, 295, 51, true},
        {"left of the arrow", true, 96, 284, 47, false},
        {"below the arrow", true, 96, 290, 52, false},
        {"where a check box would be", true, 96, 280, 55, false},
        // At 144 pixels per inch every distance grows by half, rounded.
        {"check box at 144 ppi, top left", false, 144, 268, 54, true},
        {"check box at 144 ppi, bottom right", false, 144, 285, 71, true},
        {"just left of it at 144 ppi", false, 144, 267, 60, false},
        {"arrow at 144 ppi, top left", true, 144, 277, 45, true},
        {"arrow at 144 ppi, bottom right", true, 144, 292, 57, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_in_click_box(cell_click_box(cell, c.drop_down, c.ppi), c.x, c.y), c.in_box);
    }
}

TEST(TextViewPaste, TabsBecomeFourSpaces)
{
    // Two tabs in a row give eight spaces, and the carriage return and line feed between the lines
    // stay as they are.
    EXPECT_EQ(expand_tabs_for_text_view("\tIF x\r\n\t\tSET y"), "    IF x\r\n        SET y");
    EXPECT_EQ(expand_tabs_for_text_view("plain"), "plain");
}

}  // namespace
}  // namespace zk46
