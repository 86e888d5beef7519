// Every command that changes a panel document, each on a document where it
// has something to change: one Undo gives back the configuration JSON of
// before, byte for byte, and Redo that of after.
#include "import/logic_block_menus.h"
#include "import/phasing_import.h"
#include "platform/text_buffer.h"
#include "support/config_json_text.h"
#include "support/edit_table.h"
#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/panel_site.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "table/gendb.h"
#include "views/record_form_layout.h"
#include "zk46db/signal_builder.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zk46 {
namespace {

using Z = Tzk46zone_table;

// Stands in for the signal builder's window: the document calls run_modal and gets back control
// only after a whole user session has been played on the model.
class builder_ok final : public signal_builder_view {
public:
    void run_modal(signal_builder_model& builder) override
    {
        // The added segment gives the session an edit, so pressing OK has something to store and
        // closing without OK has something to lose.
        builder.add_segment();
        if (ok)
            builder.press_ok();
        (void)builder.close_query();
    }
    // When false, the session goes straight to close_query with the segment unconfirmed, and the
    // scripted answer then decides what becomes of it.
    bool ok = true;
};

// Everything one case needs, made anew per case. The document is declared last and so destroyed
// first, while the window, grid and folder it may refer to still exist.
struct walk {
    test::scripted_ui ui;
    test::memory_clipboard clipboard;
    test::memory_cell_editor_box box;
    test::memory_window window;
    test::memory_grid grid;
    test::temp_folder folder;
    Tzk46db doc;

    walk()
    {
        // The document keeps a pointer to a sibling member, so a walk is handed on by reference; a
        // copy's document would still point at the first walk's window.
        doc.window = &window;
        doc.extension = ".zk46";
    }
    ~walk()
    {
        // Runs before any member is destroyed, so table and grid both still exist when they are
        // parted. The pointer is null if no case step made a table current.
        if (doc.current_table)
            doc.current_table->set_grid(nullptr);
    }

    // Shows the table in the grid as the document window's current table.
    void show(Tbase_table& table)
    {
        // Both select and the test's final undo go through current_table, so a command has to be
        // preceded by this or by setting the pointer directly.
        doc.current_table = &table;
        table.rebuild_display_order(true);
        test::lay_out_in_grid(grid, table);
    }
    // Selects model column col from model row top to bottom (display order unchanged).
    void select(int col, int top, int bottom)
    {
        grid.set_col(col);
        // Model row 0 stands at grid row 1, hence the added one: select(col, 0, 1) marks grid rows
        // 1 to 2.
        grid.set_row(top + 1);
        grid.set_selection({col, top + 1, col, bottom + 1});
        // The table has its own cursor beside the grid's, and both are set to the same cell. This
        // needs a current table, so show comes first.
        doc.current_table->cursor_col = col;
        doc.current_table->cursor_row = top + 1;
    }
    void name_zones(std::initializer_list<const char*> names)
    {
        // Names fill the rows from 0 upward; rows beyond the list keep what they had.
        int row = 0;
        for (const char* name : names)
            doc.zones.set_cell_text(name, Z::zone_name, row++);
    }
};

// A block definition whose "table" line names a zone, and the block made from
// it with the answer given.
void add_zone_block(walk& w, const char* answer)
{
    // ZoneNumber 2 is model row 1, and {n} takes the prompt's answer. One command thus writes to
    // the zones table as well as the script, and one Undo has to cover both.
    test::put_file(w.folder.file("Hall.zk46lb"), "query_user {n} prompt \"Name\"\nform\n"
                                                  "table <EmergencyZones ZoneNumber=\"2\" ZoneName=\"{n}\" />\n"
                                                  "logic SET RELAY 1\n");
    // The script is current although a zone row changes too, so the later undo is asked of a table
    // other than the one holding that row.
    w.doc.current_table = &w.doc.main_script;
    // The answer is queued before the call because the prompt comes up inside it.
    w.ui.answer_multi_input(std::vector<std::string>{answer});
    add_logic_block(w.doc, w.folder.path(), "Hall");
}

// Imports the test recording into the row through its Import cell.
void import_tone(walk& w, int row)
{
    w.show(w.doc.messages);
    w.ui.answer_file_dialog(file_dialog_answer{std::string(ZK46_TEST_DATA_DIR) + "/audio/tone.wav", 1});
    w.doc.messages.goto_related_table(Tzk46_messages_table::import_action, row);
}

// A named message with a recording of a second and a half.
void recorded_message(walk& w)
{
    w.doc.messages.set_cell_text("Evacuate", Tzk46_messages_table::name, 0);
    // File name and duration go straight into the cells, so the row looks recorded without any
    // audio file being read.
    w.doc.messages.cell(Tzk46_messages_table::filename, 0).text = "a.wav";
    w.doc.messages.cell(Tzk46_messages_table::duration, 0).value = 1500;
}

// What prepare does is dropped from the undo list before command runs, so only the command's own
// changes are there to be undone.
struct Case {
    const char* name;
    std::function<void(walk&)> prepare;
    std::function<void(walk&)> command;
};

void phasing_fill(walk& w, Tphasing_fill kind)
{
    w.name_zones({"North", "South", "Hall"});
    // One stage is set beforehand so that the blank fill, too, has an entry to take away.
    w.doc.phasing_matrix.set_alert_stage(2, 1, 3);
    // What the matrix's JSON covers follows the zones in use, which the fill counts first.
    w.doc.zones.update_max_zone();
    // Shown during preparation because the fill commands in the table below don't show the matrix
    // themselves.
    w.show(w.doc.phasing_matrix);
    w.ui.answer(1);  // All
}

TEST(UndoWalk, EveryCommandUndoesWholeAndRedoes)
{
    const Case cases[] = {
        {"paste", [](walk& w) { w.name_zones({"North", "South", "Hall"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             w.select(Z::zone_name, 0, 1);
             w.doc.zones.copy_selection(false);
             // The target cell holds "Hall", so pasting the copied names there overwrites a value
             // that Undo must bring back.
             w.select(Z::zone_name, 2, 2);
             w.doc.zones.paste();
         }},
        {"delete", [](walk& w) { w.name_zones({"North", "South", "Hall"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             w.select(Z::zone_name, 0, 1);
             w.doc.zones.delete_selection();
         }},
        {"fill down", [](walk& w) { w.name_zones({"North", "South", "Hall"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             // The selection runs one row past the three names, so the fill meets both rows with a
             // name and one without.
             w.select(Z::zone_name, 0, 3);
             w.doc.zones.fill_down();
         }},
        {"fill series", [](walk& w) { w.name_zones({"Zone 1", "Zone 3"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             // "Zone 1" and "Zone 3" give a series with a step of two, and rows 2 to 4 are left
             // unnamed for it to run into.
             w.select(Z::zone_name, 0, 4);
             w.doc.zones.fill_series();
         }},
        {"phasing fill two up one down alert", [](walk& w) { phasing_fill(w, Tphasing_fill::two_up_one_down_alert); },
         [](walk& w) { w.doc.phasing_matrix.fill_command(Tphasing_fill::two_up_one_down_alert); }},
        {"phasing fill two up one down evac", [](walk& w) { phasing_fill(w, Tphasing_fill::two_up_one_down_evac); },
         [](walk& w) { w.doc.phasing_matrix.fill_command(Tphasing_fill::two_up_one_down_evac); }},
        {"phasing fill all out evac", [](walk& w) { phasing_fill(w, Tphasing_fill::all_out_evac); },
         [](walk& w) { w.doc.phasing_matrix.fill_command(Tphasing_fill::all_out_evac); }},
        {"phasing fill blank", [](walk& w) { phasing_fill(w, Tphasing_fill::blank); },
         [](walk& w) { w.doc.phasing_matrix.fill_command(Tphasing_fill::blank); }},
        {"insert row", [](walk& w) { w.doc.signals.set_cell_text("Whoop", Tzk46_signals_table::name, 1); },
         [](walk& w) {
             w.show(w.doc.signals);
             // The named signal is itself on row 1, so inserting there has to move it.
             w.select(Tzk46_signals_table::name, 1, 1);
             w.doc.signals.insert_row();
         }},
        {"delete row", [](walk& w) { w.doc.signals.set_cell_text("Whoop", Tzk46_signals_table::name, 2); },
         [](walk& w) {
             w.show(w.doc.signals);
             // The name sits one row below the deleted one, so what shows in the JSON is the row
             // moving up.
             w.select(Tzk46_signals_table::name, 1, 1);
             w.doc.signals.delete_row();
         }},
        {"import spreadsheet", [](walk& w) { w.doc.phasing_matrix.set_alert_stage(9, 9, 9); },
         [](walk& w) {
             w.show(w.doc.zones);
             Tphasing_import_result result;
             // Both lists are brought to full size before single entries are set by index. The
             // import touches the matrix and a zone name, yet must come back with one Undo.
             result.matrix.resize(Tzk46_phasing_matrix_table::zone_total);
             result.zone_names.resize(Tzk46_phasing_matrix_table::zone_total);
             result.matrix[1][2] = {1, 2};
             result.zone_names[4] = "Stairs";
             apply_phasing_import(w.doc, result);
         }},
        {"add logic block",
         [](walk& w) {
             w.name_zones({"North", "South"});
             w.doc.main_script.text_control->set_text("a");
         },
         [](walk& w) {
             add_zone_block(w, "Hall");
             // Preparation left "South" in this row, so the check proves the block overwrote a
             // name and Undo has a real value to restore.
             EXPECT_EQ(w.doc.zones.get_cell_text(Z::zone_name, 1), "Hall") << "the block wrote its row";
         }},
        {"edit logic block",
         [](walk& w) {
             w.name_zones({"North", "South"});
             // The block is added during preparation, so undoing the edit must return to "Hall",
             // not to the "South" from before the block.
             add_zone_block(w, "Hall");
         },
         [](walk& w) {
             w.ui.answer_multi_input(std::vector<std::string>{"Foyer"});
             edit_logic_block(w.doc, w.folder.path(), 0);
             EXPECT_EQ(w.doc.zones.get_cell_text(Z::zone_name, 1), "Foyer") << "the block wrote its row";
         }},
        {"delete logic block",
         [](walk& w) {
             w.doc.main_script.text_control->set_text(
                 "a\n***** Logic block X\nbody\n***** End of Logic block *****\nb");
         },
         [](walk& w) {
             w.doc.current_table = &w.doc.main_script;
             delete_logic_block(w.doc, 1);
         }},
        {"signal builder ok", [](walk& w) { w.doc.signals.set_cell_text("Whoop", Tzk46_signals_table::name, 0); },
         [](walk& w) {
             builder_ok builder;
             installed_signal_builder() = &builder;
             w.show(w.doc.signals);
             w.doc.signals.goto_related_table(Tzk46_signals_table::edit_action, 0);
             // The installed pointer refers to a local object, so it is cleared before that object
             // goes out of scope.
             installed_signal_builder() = nullptr;
         }},
        {"message import", [](walk& w) { w.doc.messages.set_cell_text("Evacuate", Tzk46_messages_table::name, 0); },
         [](walk& w) { import_tone(w, 0); }},
        {"delete on a recording's duration",
         recorded_message,
         [](walk& w) {
             w.show(w.doc.messages);
             w.select(Tzk46_messages_table::duration, 0, 0);
             w.doc.messages.delete_selection();
         }},
        {"paste a recording",
         [](walk& w) {
             w.doc.messages.set_cell_text("Evacuate", Tzk46_messages_table::name, 0);
             w.doc.messages.set_cell_text("Alert", Tzk46_messages_table::name, 1);
             // The import belongs to preparation, so the Undo under test takes back the paste
             // alone and leaves the first message's recording in place.
             import_tone(w, 0);
         },
         [](walk& w) {
             w.show(w.doc.messages);
             w.select(Tzk46_messages_table::duration, 0, 0);
             w.doc.messages.copy_selection(false);
             w.select(Tzk46_messages_table::duration, 1, 1);
             w.doc.messages.paste();
         }},
        {"message delete",
         recorded_message,
         [](walk& w) {
             w.show(w.doc.messages);
             w.doc.messages.goto_related_table(Tzk46_messages_table::delete_action, 0);
         }},
        {"typed in the form", [](walk& w) { w.name_zones({"North"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             store_form_text(w.doc.zones, Z::zone_name, 0, "Foyer", true);
         }},
        {"typed in the edit box", [](walk& w) { w.name_zones({"North"}); },
         [](walk& w) {
             w.show(w.doc.zones);
             w.select(Z::zone_name, 0, 0);
             // The text is placed in the editor box first and then committed to the cell chosen by
             // select.
             w.box.content = "Foyer";
             w.doc.zones.commit_cell_editor();
         }},
        {"card set to None", [](walk& w) { test::panel_site(w.doc).amp_card(1, "QuadEx 60W").amp_output(1, 1, true, true); },
         [](walk& w) {
             w.show(w.doc.amps);
             // Preparation also set up an output on this card, so Undo has to restore the
             // configuration around the card as well as its type.
             store_form_choice(w.doc.amps, Tzk46_amps_table::amp_type, Tzk46_amps_table::get_card_row(1), "None");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walk w;
        c.prepare(w);
        // Without this, steps recorded during preparation would remain after the one Undo and the
        // empty description expected below would fail.
        w.doc.clear_undo();
        const std::string before = test::config_json_text(w.doc);
        c.command(w);
        const std::string after = test::config_json_text(w.doc);
        // An ASSERT leaves the whole test, so a case failing here also keeps the later cases from
        // running. Equal texts would make the undo comparison meaningless.
        ASSERT_NE(after, before) << "the command had something to change";
        ASSERT_FALSE(w.doc.get_undo_description().empty());
        w.doc.current_table->undo();
        EXPECT_EQ(test::config_json_text(w.doc), before);
        EXPECT_EQ(w.doc.get_undo_description(), "") << "one Undo takes the whole command";
        EXPECT_FALSE(w.doc.get_redo_description().empty());
        // Redo must give back the exact text taken after the command, which also shows that Undo
        // lost nothing needed to repeat it.
        ASSERT_TRUE(w.doc.redo_newest_group());
        EXPECT_EQ(test::config_json_text(w.doc), after);
    }
}

TEST(UndoWalk, ACommandThatRecordsNothingChangesNothing)
{
    walk w;
    builder_ok builder;
    builder.ok = false;
    installed_signal_builder() = &builder;
    // The undo list is not cleared in this test, so the zero expected at the end also relies on
    // set_cell_text recording nothing by itself.
    w.doc.signals.set_cell_text("Whoop", Tzk46_signals_table::name, 0);
    const std::string before = test::config_json_text(w.doc);
    w.show(w.doc.signals);
    // Queued for the question raised when the builder closes with its segment not confirmed.
    w.ui.answer(1);  // Keep changes? No
    w.doc.signals.goto_related_table(Tzk46_signals_table::edit_action, 0);
    installed_signal_builder() = nullptr;
    EXPECT_EQ(w.doc.undo_size(), 0u);
    EXPECT_EQ(test::config_json_text(w.doc), before);
}

}  // namespace
}  // namespace zk46
