/*
 * Exercises the check pass of a configuration document, the binding that scripts use to look up
 * names and counts, and the JSON export that runs the same check before it writes. A test starts
 * from a document that passes, changes cells or scripts, runs a pass and compares what was
 * recorded: the messages shown, the Results lines logged, and the cell the window was told to
 * show. The table-driven tests build a new document, window and scripted UI for each case, so one
 * case's records can't reach the next. Scripted answers must be queued before the call that asks
 * for them.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/memory_settings.h"
#include "platform/settings.h"
#include "util/checksum.h"
#include "util/file_bytes.h"
#include "support/fixed_clock.h"
#include "support/memory_views.h"
#include "support/script_listing.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "zk46db/checkable_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using script::ScriptContext;

// A configuration without a zone warns; the checks here start from one that has one.
class CheckPass : public ::testing::Test {
protected:
    // Leaves the document in a state that passes, so whatever a test then sees reported comes from
    // the change it made itself.
    CheckPass()
    {
        // Attached before any cell is set, because the document reports some edits to its window:
        // NetworkRecordRules counts one selector update for a change of network type.
        doc.window = &window;
        test::make_checkable(doc);
    }

    // Writes the stored value in row 0 directly instead of going through set_cell_value, so the
    // value is there for the check to judge whether or not the table's setter would have taken it.
    void set_sys(int col, int value) { doc.sys.cell(col, 0).value = value; }
    void set_net(int col, int value) { doc.net.cell(col, 0).value = value; }
    std::vector<std::string> result_lines() const { return ui.result_lines(); }
    // Compiles the text as a command script numbered 0 and returns its listing. A statement such
    // as an assignment needs as_expression false; a text that doesn't compile leaves as
    // script::ScriptError.
    std::string listing(std::string_view text, bool as_expression = true)
    {
        return test::listing_text(doc.compile_script(text, as_expression, ScriptContext::Command, 0));
    }

    // Declared before the document, so the UI and the window are built first and destroyed last,
    // and the document's pointer to the window stays valid for the document's whole life.
    test::scripted_ui ui;
    test::memory_window window;
    Tzk46db doc;
};

// Rows 4 and 6 hold the same name but for case, and the lookup stops at the first: row 4 counted
// from 1 gives Push 5. The empty name gives 0, a number that no row has, while an unknown name is
// a script error.
TEST_F(CheckPass, BindingNamesSignalsByTheirRowWithoutRegardToCase)
{
    doc.signals.cell(Tzk46_signals_table::name, 4).text = "Whoop";
    doc.signals.cell(Tzk46_signals_table::name, 6).text = "whoop";
    EXPECT_NE(listing("Sig(\"WHOOP\")").find("Push 5,"), std::string::npos) << listing("Sig(\"WHOOP\")");
    EXPECT_NE(listing("Sig(\"\")").find("Push 0,"), std::string::npos);
    // The inner handler looks at the message and rethrows, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        {
            try {
                listing("Sig(\"Siren\")");
            } catch (const script::ScriptError& e) {
                EXPECT_EQ(e.Message(), "Signal not found");
                throw;
            }
        },
        script::ScriptError);
}

// Three cards are stored from the start, but the binding answers 0 until the network type is
// fibre. With 3 modules VC2P5 compiles and VC3P5 is refused, so the highest module number a script
// may use is one less than the count.
TEST_F(CheckPass, VifModulesCountOnlyWhenNetworked)
{
    set_net(Tzk46net_table::vif_cards, 3);
    EXPECT_EQ(doc.script_binding.GetVifModuleCount(), 0);
    set_net(Tzk46net_table::type, Tzk46net_table::type_fibre);
    EXPECT_EQ(doc.script_binding.GetVifModuleCount(), 3);
    EXPECT_NO_THROW(listing("VC2P5 = 1", false));
    EXPECT_THROW(listing("VC3P5 = 1", false), script::ScriptError);
    EXPECT_EQ(doc.script_binding.GetZoneCount(), doc.zones.get_max_zone());
}

// For a document without warnings the mode makes no difference: each pass clears the Results
// window, writes nothing to it and returns true.
TEST_F(CheckPass, CleanDocumentPassesInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // The fixture's UI serves all three modes, so its log is emptied each time; otherwise the
        // second pass would be compared against two "clear" entries.
        ui.results_log.clear();
        EXPECT_TRUE(doc.analyse(true, true, mode, nullptr));
        EXPECT_EQ(ui.results_log, std::vector<std::string>{"clear"});
    }
}

TEST_F(CheckPass, CheckOpLogicSaysItCheckedTheScriptsOnly)
{
    // A warning that Check Tables refuses the document for.
    doc.sys.cell(Tzk46sys_table::earth_fault_monitoring, 0).value = 0;
    // The warning goes to the Results window and not to a message box, which is why exactly one
    // message is counted below: the one from check_op_logic.
    EXPECT_FALSE(doc.check_database());
    ASSERT_TRUE(doc.check_op_logic());
    ASSERT_EQ(ui.message_texts().size(), 1u);
    EXPECT_EQ(ui.message_texts()[0], "Scripts OK: Init, Main, Alarm and Phasing Scripts, 0 command scripts and "
                                     "0 zone scripts.\nThe tables were not checked: Check Tables checks them.");
}

// The same single warning is judged three ways. Mode 1 shows the Results window and refuses, mode
// 0 asks and follows the answer, and mode 2 passes without asking. check_database refuses the
// document as mode 1 does.
TEST_F(CheckPass, WarningsMeanWhatTheModeSays)
{
    set_sys(Tzk46sys_table::earth_fault_monitoring, 0);
    const std::string warning = "line: Disabling Earth Fault Monitoring doesn't comply with AS 4428.16.";
    const std::string ask = "ask: Warnings generated. Do you wish to continue writing the configuration? "
                            "[Yes; Continue|No; Cancel] Check Warnings";

    // The order of the log matters: the old results are cleared first, the warning is written
    // next, and the window is shown only once the line is in it.
    EXPECT_FALSE(doc.analyse(true, true, 1, nullptr));
    EXPECT_EQ(ui.results_log, (std::vector<std::string>{"clear", warning, "show: Check Warnings"}));

    ui.results_log.clear();
    // 6 is the Yes button, labelled Continue, and 7 is No, labelled Cancel. Each answer serves one
    // question, so it is queued just before the pass that asks.
    ui.answer_results(6);
    EXPECT_TRUE(doc.analyse(true, true, 0, nullptr));
    ui.answer_results(7);
    EXPECT_FALSE(doc.analyse(true, true, 0, nullptr));
    EXPECT_EQ(ui.results_log, (std::vector<std::string>{"clear", warning, ask, "clear", warning, ask}));

    EXPECT_TRUE(doc.analyse(true, true, 2, nullptr));
    ui.messages.clear();
    EXPECT_FALSE(doc.check_op_logic() && doc.check_database());
}

// One change to a document that passes, and all it should bring about. The warnings are listed in
// the order the pass writes them, since the whole vector is compared; with a null error the pass
// has to return true in spite of them.
struct bad_configuration {
    const char* name;
    std::function<void(Tzk46db&)> make;
    std::vector<std::string> warnings;
    const char* error;  // a general error that ends the pass; null for none
};

// Runs each case in mode 2, where warnings alone don't stop the pass, so a false result can't be
// put down to a warning. General errors leave analyse as an Exception, unlike a table's check
// error, which the pass catches and shows at its cell.
TEST_F(CheckPass, SystemAndNetworkChecksReportEachFault)
{
    using sys = Tzk46sys_table;
    using net = Tzk46net_table;
    // Both records checked here keep their settings in row 0, so a case names just the column and
    // the value.
    auto set = [](Tzk46_cell_table& table, int col, int value) { table.cell(col, 0).value = value; };
    // A warden phone on input 1.1, answering button 9 on WIP 2.
    auto wip_on_button_9 = [](Tzk46db& d) {
        d.wips.cell(Tzk46_wips_table::circuit_type, 0).value = Tzk46_wips_table::type_enabled;
        d.wips.cell(Tzk46_wips_table::circuit_type, 1).value = Tzk46_wips_table::type_wip;
        // Row 8 is button 9, the first one beyond a single module of 8. Nine rows therefore need 2
        // modules: a count of 2 brings no warning, and a count of 3 is one more than the mapping
        // needs.
        d.wip_button_mapping.cell(Tzk46wip_button_mapping_table::wip_cct_column(2), 8).text = "1.1";
    };
    const bad_configuration cases[] = {
        {"no earth fault monitoring", [&](Tzk46db& d) { set(d.sys, sys::earth_fault_monitoring, 0); },
         {"Disabling Earth Fault Monitoring doesn't comply with AS 4428.16."}, nullptr},
        {"no speaker line monitoring", [&](Tzk46db& d) { set(d.sys, sys::no_speaker_line_monitoring, 1); },
         {"Disabling Speaker Line monitoring doesn't comply with AS 4428.16."}, nullptr},
        {"Quolmex on the Modbus RS232 port",
         [&](Tzk46db& d) {
             set(d.sys, sys::quolmex_base, 100);
             set(d.sys, sys::modbus_port, sys::modbus_controller_rs232);
         },
         {},
         "Quolmex HLI enabled (always on RS232) conflicts with Modbus configured to use the RS232 port also."},
        {"Quolmex on the TTL port",
         [&](Tzk46db& d) {
             set(d.sys, sys::quolmex_base, 100);
             set(d.sys, sys::modbus_port, sys::modbus_controller_ttl);
         },
         {}, nullptr},
        {"paging on charger fault", [&](Tzk46db& d) { set(d.sys, sys::no_paging_shutdown, 1); },
         {"No music and/or paging shutdown on charger fault increases Iq and required battery capacity."}, nullptr},
        {"9 WIP rows and 2 modules",
         [&](Tzk46db& d) {
             set(d.sys, sys::non_default_8wip_count, 1);
             set(d.sys, sys::wip_8_module_count, 2);
             wip_on_button_9(d);
         },
         {}, nullptr},
        {"9 WIP rows and 3 modules",
         [&](Tzk46db& d) {
             set(d.sys, sys::non_default_8wip_count, 1);
             set(d.sys, sys::wip_8_module_count, 3);
             wip_on_button_9(d);
         },
         {"Number of 8WIP Modules specified exceeds number required by WIP Button mapping."}, nullptr},
        {"fibre without a VIF card", [&](Tzk46db& d) { set(d.net, net::type, net::type_fibre); }, {},
         "Must have at least 1 VIF Card if Fibre networking enabled"},
        {"intercom buttons without networking",
         [&](Tzk46db& d) {
             // Both buttons are filled in, yet no warning is expected: the network type isn't set
             // here, and get_local_button gives nothing while it is type_none.
             d.net.cell(net::local_button, 0).text = "1.1";
             d.net.cell(net::remote_button, 0).text = "5.1.1";
         },
         {}, nullptr},
        {"local button only, no WIP there",
         [&](Tzk46db& d) {
             set(d.net, net::type, net::type_rs485);
             // Brings two warnings from one cell: input 2.1 has no warden phone on it, and the
             // remote half of the pair is blank.
             d.net.cell(net::local_button, 0).text = "2.1";
         },
         {"Intercom local button has no WIP assigned",
          "Intercom requires both local and remote buttons to be specified"},
         nullptr},
        {"remote button to an unknown SID",
         [&](Tzk46db& d) {
             set(d.net, net::type, net::type_rs485);
             // The first number of 5.1.1 is the SID, and 5 isn't in the Remote SIDs list.
             // Networking is on in this case, so the first warning is due to the SID; the second
             // comes from the blank local button.
             d.net.cell(net::remote_button, 0).text = "5.1.1";
         },
         {"Networking must be enabled for intercom and Remote SID must be in Remote SIDs list.",
          "Intercom requires both local and remote buttons to be specified"},
         nullptr},
    };
    for (const bad_configuration& c : cases) {
        SCOPED_TRACE(c.name);
        // Made after the fixture's UI, this one receives what the pass reports, so the lines
        // compared below belong to this case alone.
        test::scripted_ui case_ui;
        test::memory_window case_window;
        Tzk46db d;
        d.window = &case_window;
        test::make_checkable(d);
        c.make(d);
        if (c.error) {
            try {
                d.analyse(true, true, 2, nullptr);
                // Reached only when analyse returns, with either result; the error has to arrive
                // as an exception.
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            // A general error belongs to no single cell, so the window must not have been sent to
            // one.
            EXPECT_TRUE(case_window.shown.empty());
        } else {
            // A failure prints the messages and the first cell shown, if there is one, which tells
            // what stopped the pass.
            EXPECT_TRUE(d.analyse(true, true, 2, nullptr)) << testing::PrintToString(case_ui.message_texts())
                << (case_window.shown.empty() ? std::string()
                                              : case_window.shown[0].table->get_title() + " " +
                                                    std::to_string(case_window.shown[0].col) + " " +
                                                    std::to_string(case_window.shown[0].row));
        }
        // Compared for the error cases too: their empty lists mean that no warning was written
        // before the exception.
        EXPECT_EQ(case_ui.result_lines(), c.warnings);
    }
}

// A table whose own check fails on one cell, as the panel tables' checks do.
constexpr column_def probe_columns[] = {{.name = "Probe", .type = ft_int}};

// A table that passes or fails by its check alone. The check never returns: it throws for column
// 0, row 2, with the 7 formatted into the message, so the expected text is "Zone 7 has no
// amplifier".
class failing_check_table final : public Tzk46_cell_table {
public:
    failing_check_table() : Tzk46_cell_table("Probe", probe_columns, 3, Tstorage::vector) { lay_out(); }
    bool check() override { throw_check_error(0, 2, "Zone %d has no amplifier", 7); }
};

// The document has three things to report: a warning, the probe's check error and a script that
// doesn't compile. The warning is logged, the check error is shown, and the script is never
// reached, which fixes the order of the pass: system record, registered table, scripts.
TEST_F(CheckPass, TableCheckErrorShowsItsCellAndEndsThePass)
{
    // Declared before the document, which is handed a reference to it by register_table, so the
    // probe outlives the document.
    failing_check_table probe;
    Tzk46db d;
    test::memory_window w;
    d.window = &w;
    d.register_table(probe);
    test::make_checkable(d);
    d.sys.cell(Tzk46sys_table::earth_fault_monitoring, 0).value = 0;
    // Never compiled: the pass ends at the check error.
    d.main_script.text_control->set_text("C1 = Nothing");

    EXPECT_FALSE(d.check_database());
    ASSERT_EQ(w.shown.size(), 1u);
    EXPECT_EQ(w.shown[0].table, &probe);
    EXPECT_EQ(w.shown[0].col, 0);
    EXPECT_EQ(w.shown[0].row, 2);
    // The check error names a whole cell, so there is no text to select; script errors give a real
    // start and length.
    EXPECT_EQ(w.shown[0].selection_start, -1);
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Zone 7 has no amplifier"});
    // The log ends at the warning. An error has already decided the result, so there is neither a
    // question nor a "show:" entry.
    EXPECT_EQ(ui.results_log, (std::vector<std::string>{
                                  "clear", "line: Disabling Earth Fault Monitoring doesn't comply with AS 4428.16."}))
        << "no warning decision after an error";

    // The write to a panel takes the error and shows nothing.
    ui.messages.clear();
    w.shown.clear();
    // Starts with no message, no table and -1 for the cell, so each value compared below must have
    // been filled in by the pass.
    Tzk46_check_error error("", -1, -1, nullptr);
    // Passing an error object changes where the failure goes, not the result: analyse still
    // returns false, but the caller gets the message and the cell, and the user sees neither a
    // message box nor a jump to the cell.
    EXPECT_FALSE(d.analyse(true, true, 0, &error));
    EXPECT_EQ(error.message(), "Zone 7 has no amplifier");
    EXPECT_EQ(error.table, &probe);
    EXPECT_EQ(error.column, 0);
    EXPECT_EQ(error.row, 2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(w.shown.empty());

    // A refused export writes nothing and asks for no file.
    EXPECT_FALSE(d.export_json(0));
    // The check runs before the file dialog, so a document that fails it never gets as far as
    // asking for a name.
    EXPECT_TRUE(ui.file_dialogs.empty());
}

// Puts one bad script in each place a script can be kept and follows the compile error back to its
// table, cell and line. The selection covers the whole faulty line rather than just the word that
// failed.
TEST_F(CheckPass, ScriptErrorSelectsTheLineOfItsScript)
{
    using cmd = Tzk46_cmd_scripts_table;
    using zone = Tzk46_zone_scripts_table;
    struct Case {
        const char* name;
        std::function<Tbase_table&(Tzk46db&)> place;  // puts the bad script in, answers its table
        int col;
        int row;
        int start;  // a script table counts one per line end, a cell its CR LF as two
        int length;
    };
    // The return type is spelled out because a lambda would otherwise deduce a plain value and
    // copy the table; the test compares the table's address, so it needs the document's own
    // object.
    auto text = [](Tbase_table& table, const char* t) -> Tbase_table& {
        table.text_control->set_text(t);
        return table;
    };
    // Writes the cell's text as stored, with the CR LF kept, which is what makes the offset of a
    // later line differ from that in a script table.
    auto cell = [](Tzk46_cell_table& table, int col, int row, const char* t) -> Tbase_table& {
        table.cell(col, row).text = t;
        return table;
    };
    const Case cases[] = {
        {"Init Script", [&](Tzk46db& d) -> Tbase_table& { return text(d.init_script, "C1 = Nothing"); }, 0, 0, 0, 12},
        {"Main Script line 3",
         [&](Tzk46db& d) -> Tbase_table& { return text(d.main_script, "C1 = 1\r\nC2 = 1\r\nC3 = Nothing\r\n"); },
         0, 0, 14, 12},
        {"Alarm Script", [&](Tzk46db& d) -> Tbase_table& { return text(d.alarm_script, "C1 = 1\nC2 = Nothing"); }, 0,
         0, 7, 12},
        {"Phasing Script", [&](Tzk46db& d) -> Tbase_table& { return text(d.phasing_script, "C1 = Nothing"); }, 0, 0,
         0, 12},
        {"Command Scripts row 5, second line",
         [&](Tzk46db& d) -> Tbase_table& { return cell(d.cmd_scripts, cmd::script, 4, "C1 = 1\r\nC2 = Nothing"); },
         cmd::script, 4, 8, 12},
        {"Command Scripts status",
         [&](Tzk46db& d) -> Tbase_table& { return cell(d.cmd_scripts, cmd::status_feedback, 1, "1 +"); },
         cmd::status_feedback, 1, 0, 3},
        {"Zone Scripts",
         [&](Tzk46db& d) -> Tbase_table& { return cell(d.zone_scripts, zone::script, 0, "C1 = Nothing"); },
         zone::script, 0, 0, 12},
        {"Zone Scripts status",
         [&](Tzk46db& d) -> Tbase_table& { return cell(d.zone_scripts, zone::status_feedback, 2, "1 +"); },
         zone::status_feedback, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui case_ui;
        test::memory_window case_window;
        Tzk46db d;
        d.window = &case_window;
        test::make_checkable(d);
        // Placed after make_checkable, so the bad script is the last thing written to the document
        // before the check.
        Tbase_table& table = c.place(d);
        EXPECT_FALSE(d.check_database());
        ASSERT_EQ(case_window.shown.size(), 1u);
        const test::memory_window::position& shown = case_window.shown[0];
        EXPECT_EQ(shown.table, &table);
        EXPECT_EQ(shown.col, c.col);
        EXPECT_EQ(shown.row, c.row);
        EXPECT_EQ(shown.selection_start, c.start);
        EXPECT_EQ(shown.selection_length, c.length);
        ASSERT_EQ(case_ui.message_texts().size(), 1u);
        // Just the heading is fixed here. The rest of the message varies with the script and is
        // printed if the comparison fails.
        EXPECT_TRUE(case_ui.message_texts()[0].starts_with("Script Error\n\n")) << case_ui.message_texts()[0];
    }
}

// Rows 0 and 2 are filled and row 1 is blank. The compiled list has no gap, so its entry 1 belongs
// to row 2, and the script number in the code keeps the row: SetScript 1 3. The first operand
// tells the kinds apart, 1 for command scripts and 2 for the Main Script.
TEST_F(CheckPass, TableScriptsCompileOnePerFilledCellWithTheirNumbers)
{
    using cmd = Tzk46_cmd_scripts_table;
    doc.cmd_scripts.cell(cmd::script, 0).text = "C1 = 1";
    doc.cmd_scripts.cell(cmd::script, 2).text = "C3 = 1";
    // Gives the Main Script a variable, so that its code depends on how variables are numbered and
    // the second pass has something to get wrong.
    doc.main_script.text_control->set_text("$x = 1");
    ASSERT_TRUE(doc.check_op_logic());
    ASSERT_EQ(doc.compiled.command_scripts.size(), 2u);
    EXPECT_TRUE(test::listing_text(doc.compiled.command_scripts[0]).starts_with("SetScript 1 1,"));
    EXPECT_TRUE(test::listing_text(doc.compiled.command_scripts[1]).starts_with("SetScript 1 3,"));
    EXPECT_TRUE(test::listing_text(doc.compiled.main).starts_with("SetScript 2 1,"));
    EXPECT_TRUE(doc.compiled.zone_scripts.empty());
    // A second pass numbers the variables afresh: the same code again.
    const std::string main = test::listing_text(doc.compiled.main);
    ASSERT_TRUE(doc.check_op_logic());
    EXPECT_EQ(test::listing_text(doc.compiled.main), main);
}

TEST_F(CheckPass, NetworkRecordRules)
{
    using net = Tzk46net_table;
    // Taken as a starting count, because setting up the document may already have updated the
    // selector; only the one update made by the next edit is of interest.
    const int updates = window.selector_updates;
    // Goes through set_cell_text, unlike the direct writes further down, because the window is
    // told of the change by the setter. The text is the choice as displayed, and it stores
    // type_rs485_joined.
    ASSERT_TRUE(doc.net.set_cell_text("RS485 & Joined Audio", net::type, 0));
    EXPECT_EQ(window.selector_updates, updates + 1);
    EXPECT_TRUE(doc.networking_enabled());

    // Equal segments are invalid only while the join is controlled, and
    // only with the two modules that make it apply.
    EXPECT_FALSE(doc.net.is_cell_valid(net::audio_bus_segment, 0));
    EXPECT_FALSE(doc.net.is_cell_valid(net::joined_bus_segment, 0));
    // Each of the next two changes lifts one of the two conditions on its own, and the other is
    // put back first. Were both lifted together, the test couldn't tell which of them made the
    // cell valid.
    doc.net.cell(net::control_bus_join, 0).value = 0;
    EXPECT_TRUE(doc.net.is_cell_valid(net::audio_bus_segment, 0));
    doc.net.cell(net::control_bus_join, 0).value = 1;
    doc.net.cell(net::type, 0).value = net::type_rs485;
    EXPECT_TRUE(doc.net.is_cell_valid(net::audio_bus_segment, 0));
    doc.net.cell(net::type, 0).value = net::type_rs485_joined;

    EXPECT_TRUE(doc.net.is_local_sid_valid());
    // The value 255 is the first one past the end: the largest SID is 254, and the cell check
    // refuses anything above it.
    doc.net.cell(net::sid, 0).value = 255;
    EXPECT_FALSE(doc.net.is_cell_valid(net::sid, 0));

    EXPECT_FALSE(doc.net.get_local_button());
    doc.net.cell(net::local_button, 0).text = "12.3";
    // The text splits at the point into input 12 and sub-input 3. The result is optional: it was
    // empty while the cell was blank, and it is empty again below once networking is off, although
    // the text is still there.
    EXPECT_EQ(doc.net.get_local_button(), (std::pair{12, 3}));
    doc.net.cell(net::type, 0).value = net::type_none;
    EXPECT_FALSE(doc.net.get_local_button());
}

// The list "8, 4" gives one count per console: console 1 has inputs 1 to 8, console 2 has inputs 1
// to 4, and there is no console 3. Asking past a console's count or past the last console answers
// false, and the total is 8 + 4 = 12.
TEST_F(CheckPass, PagingConsoleInputsComeFromTheSystemList)
{
    doc.sys.cell(Tzk46sys_table::paging_console_inputs, 0).text = "8, 4";
    EXPECT_TRUE(doc.pag_zones.paging_console_has_input(1, 8));
    EXPECT_FALSE(doc.pag_zones.paging_console_has_input(2, 5));
    EXPECT_TRUE(doc.pag_zones.paging_console_has_input(2, 4));
    EXPECT_FALSE(doc.pag_zones.paging_console_has_input(3, 1));
    EXPECT_EQ(doc.pag_zones.total_paging_console_inputs(), 12);
}

// As large a configuration as the panel takes: every zone named, and each of
// the first 224 on an amplifier output of its own (every card fitted).
void fill_zones(Tzk46db& d)
{
    using zones = Tzk46zone_table;
    using amps = Tzk46_amps_table;
    // Every card gets an amplifier type before any zone is put on its outputs. Cards count from 1,
    // and get_card_row turns a card number into its row.
    for (int card = 1; card <= amps::card_total; ++card)
        d.amps.set_cell_text("QuadEx 60W", amps::amp_type, amps::get_card_row(card));
    // Rows count from 0 while zones, cards and outputs count from 1, four outputs to a card. Row 5
    // is Zone 6 on 5 / 4 + 1 = 2 and 5 % 4 + 1 = 2, so "2.2"; row 223 gets "56.4", the last
    // output, and the rows after it get a name only.
    for (int z = 0; z < zones::row_total; ++z) {
        d.zones.set_cell_text("Zone " + std::to_string(z + 1), zones::zone_name, z);
        if (z < amps::card_total * 4)
            d.zones.set_cell_text(std::to_string(z / 4 + 1) + "." + std::to_string(z % 4 + 1), zones::amps, z);
    }
    // Done once, after the last edit, so the links are worked out from the finished zones and
    // amplifiers.
    d.update_all_links();
}

// Networked, with SIDs in the first and last slots: the Remote Zone
// Mapping's columns of those SIDs are in use, so the check judges them.
void use_first_and_last_sids(Tzk46db& d)
{
    // Stored directly, without the setter that would tell the window about the new type.
    d.net.cell(Tzk46net_table::type, 0).value = Tzk46net_table::type_rs485;
    d.sids.cell(Tzk46_sids_table::sid_number, 0).value = 2;
    // Slot s has its mapping column at first_sid_column + s, so the last column, column_total - 1,
    // belongs to slot column_total - first_sid_column - 1.
    d.sids.cell(Tzk46_sids_table::sid_number, Tzk46_zone_mapping_table::column_total -
                                                  Tzk46_zone_mapping_table::first_sid_column - 1)
        .value = 3;
}

// Puts a single bad cell in a full document, in row 599 or the table's last row, so the check must
// get through all the rows before it. The message, the table and the cell have to match exactly.
TEST_F(CheckPass, ABadCellDeepInALargeTableIsFoundAndNamed)
{
    using zones = Tzk46zone_table;
    using mapping = Tzk46_zone_mapping_table;
    using options = Tzk46_phasing_zone_options_table;
    using wips = Tzk46_wips_table;
    struct Case {
        const char* name;
        std::function<Tzk46_cell_table&(Tzk46db&)> table;
        int col;
        int row;
        std::string text;
        int value;
        std::string message;
    };
    auto zone_table = [](Tzk46db& d) -> Tzk46_cell_table& { return d.zones; };
    auto mapping_table = [](Tzk46db& d) -> Tzk46_cell_table& { return d.zone_mapping; };
    // Limits are tried one step outside: remote zone 601 of 600, card 57 of 56, output 5 of 4,
    // group 129 of 128. A column that takes a list starts its amplifier message with "In list:",
    // while the standby column takes one output and has no such start.
    const Case cases[] = {
        {"a remote zone past the last", mapping_table, mapping::column_total - 1, 599, "1, 601", 0,
         "Number too large in list of numbers; max is 600"},
        {"a remote zone past the last, alone", mapping_table, mapping::column_total - 1, 599, "601", 0,
         "Number too large in list of numbers; max is 600"},
        {"remote zone 0", mapping_table, mapping::first_sid_column, 599, "0", 0,
         "Number too small in list of numbers; min is 1"},
        {"a range of remote zones", mapping_table, mapping::first_sid_column, 599, "1-3", 0,
         "Invalid format for list of numbers"},
        {"a control group past the last", mapping_table, mapping::control_group, 599, "", 129,
         "Integer too large; max is 128"},
        {"an amplifier card past the last", zone_table, zones::amps, 599, "12.3, 57.1", 0,
         "In list: Subpoint number too large"},
        {"a standby amplifier output past the last", zone_table, zones::standby_amp, 599, "56.5", 0,
         "Subpoint number too large"},
        {"a PXRU input past the last", zone_table, zones::fips, 599, "1.1, H529", 0,
         "In list: Subpoint number too large"},
        {"a signal that does not exist", [](Tzk46db& d) -> Tzk46_cell_table& { return d.phasing_zone_options; },
         options::evac_other_zones, 599, "Siren", 0, "Signal doesn't exist"},
        {"a circuit type an input cannot have", [](Tzk46db& d) -> Tzk46_cell_table& { return d.wips; },
         wips::circuit_type, wips::row_total - 1, "", wips::type_enabled, "Invalid choice for cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui case_ui;
        test::memory_window case_window;
        Tzk46db d;
        d.window = &case_window;
        fill_zones(d);
        use_first_and_last_sids(d);
        Tzk46_cell_table& table = c.table(d);
        // Written past the setters, so the bad content is in the cell when the check reads it.
        // Both fields are set in every case; the column's type decides which one counts, and the
        // other is left at "" or 0.
        table.cell(c.col, c.row).text = c.text;
        table.cell(c.col, c.row).value = c.value;

        // Mode 2 lets warnings through, so false here means that the cell itself was refused.
        EXPECT_FALSE(d.analyse(true, true, 2, nullptr));
        EXPECT_EQ(case_ui.message_texts(), std::vector<std::string>{c.message});
        ASSERT_EQ(case_window.shown.size(), 1u);
        EXPECT_EQ(case_window.shown[0].table, &table);
        EXPECT_EQ(case_window.shown[0].col, c.col);
        EXPECT_EQ(case_window.shown[0].row, c.row);
    }
}

// Hostile mappings through the whole pass: the cell check's refusal comes
// first, then a mapped zone's group fault (rows in order), then the first
// sequence fault of the first column that has one; the Results lines of the
// mapped zones and of the groups' SIDs come with them.
TEST_F(CheckPass, HostileMappingsEndThePassAtTheirFirstFault)
{
    using mapping = Tzk46_zone_mapping_table;
    using groups = Tzk46_group_control_table;
    // A stored mapping: the local zone counted from 1, the SID's slot counted from 0, and the
    // cell's text as it stands, blanks included.
    struct Mapped {
        int zone;
        int slot;
        const char* remote;
    };
    // An empty message means that the pass must return true and show no cell. Otherwise table
    // holds the title of the table expected to be shown, and col and row the cell. Warnings are
    // compared in both kinds of case.
    struct Case {
        const char* name;
        std::vector<Mapped> cells;
        std::function<void(Tzk46db&)> setup;
        // The message and the cell it selects; none when the pass goes through.
        std::string message;
        const char* table = nullptr;
        int col = -1;
        int row = -1;
        std::vector<std::string> warnings = {};
    };
    // Slots 0, 1 and 63 hold SIDs 2, 4 and 3: their columns are in use.
    const auto column = [](int slot) { return mapping::first_sid_column + slot; };
    const char* sequence = "Non-sequential local zones mapped to the same remote zone\n"
                           "or more than two sequences of local zones mapping to a remote zone";
    const char* mapping_title = "Remote Zone Mapping";
    // Takes a zone number and writes to the row one above it, so zone 9 is row 8.
    const auto group_of = [](Tzk46db& d, int zone, int group) {
        d.zone_mapping.set_cell_value(group, mapping::control_group, zone - 1);
    };
    // Unlike zones, groups use their number as the row, since group 0 has a row of its own. The
    // group is also marked as arbitrated here, without which a zone mapped in it would be reported
    // as having no arbitrating SID.
    const auto priority = [](Tzk46db& d, int group, const char* list) {
        d.group_control.set_cell_value(1, groups::arbitrated_here, group);
        d.group_control.set_cell_text(list, groups::sid_priority, group);
    };
    // The selected row is where a run breaks. Zones 2 and 4 on remote zone 5 leave out zone 3, so
    // the fault is at zone 4, row 3. Runs at zones 2-3, 5-6 and 8-9 are one too many, but the
    // fault is at zone 9, row 8: zone 8 alone isn't yet a run, and becomes one only when zone 9
    // shares its remote zone. The limit of two runs holds for each column separately.
    const Case cases[] = {
        {"runs and lists at every SID", {{2, 0, "1"}, {3, 0, "1, 7"}, {4, 0, "7 8"}, {4, 1, "1"}, {5, 63, "600"}},
         nullptr, ""},
        {"blank texts map nothing", {{6, 0, "   "}, {7, 63, " "}}, [&](Tzk46db& d) { group_of(d, 6, 0); }, ""},
        {"a gap in a run", {{2, 0, "5"}, {4, 0, "5"}}, nullptr, sequence, mapping_title, column(0), 3},
        {"the first column's fault though a later column's is in an earlier row",
         {{2, 1, "9"}, {4, 1, "9"}, {10, 0, "5"}, {12, 0, "5"}}, nullptr, sequence, mapping_title, column(0), 11},
        {"a whole run in the first column, a gap in the next", {{2, 0, "5"}, {3, 0, "5"}, {4, 1, "7"}, {6, 1, "7"}},
         nullptr, sequence, mapping_title, column(1), 5},
        {"the first fault of a column",
         {{2, 63, "5"}, {4, 63, "5"}, {3, 63, "6"}, {5, 63, "6"}, {8, 63, "6"}}, nullptr, sequence, mapping_title,
         column(63), 3},
        {"a remote zone twice in a cell, after a list", {{2, 0, "4, 5"}, {3, 0, "5, 6 6"}}, nullptr, sequence,
         mapping_title, column(0), 2},
        {"a third run", {{2, 0, "3"}, {3, 0, "3"}, {5, 0, "4"}, {6, 0, "4"}, {8, 0, "5"}, {9, 0, "5"}}, nullptr,
         sequence, mapping_title, column(0), 8},
        {"two runs in each of two columns",
         {{2, 0, "3"}, {3, 0, "3"}, {5, 0, "4"}, {6, 0, "4"}, {2, 1, "3"}, {3, 1, "3"}, {5, 1, "4"}, {6, 1, "4"}},
         nullptr, ""},
        {"a zone in group 0 before a sequence fault in an earlier row",
         {{2, 0, "5"}, {4, 0, "5"}, {9, 1, "1"}}, [&](Tzk46db& d) { group_of(d, 9, 0); },
         "Zone 9 mapped to remote zone but assigned to Control Group 0.", mapping_title, mapping::control_group, 8},
        {"a zone in a group arbitrated nowhere before one in group 0",
         {{7, 1, "1"}, {9, 1, "2"}}, [&](Tzk46db& d) { group_of(d, 7, 5); group_of(d, 9, 0); },
         "Zone 7 mapped to remote zone but assigned to Control Group with no Arbitrating SID assigned.",
         mapping_title, mapping::control_group, 6},
        {"a cell the cell check refuses before every other fault",
         {{9, 1, "1"}, {2, 0, "5"}, {4, 0, "5"}, {15, 63, "5, 601"}}, [&](Tzk46db& d) { group_of(d, 9, 0); },
         "Number too large in list of numbers; max is 600", mapping_title, column(63), 14},
        {"zones without names are named before a sequence fault",
         {{3, 0, "5"}, {6, 0, "5"}},
         [](Tzk46db& d) {
             d.zones.set_cell_text("", Tzk46zone_table::zone_name, 2);
             d.zones.set_cell_text("", Tzk46zone_table::zone_name, 5);
         },
         sequence, mapping_title, column(0), 5,
         {"Zone 3 mapped to remote zone, but has empty name, thus doesn't appear on MUI.",
          "Zone 6 mapped to remote zone, but has empty name, thus doesn't appear on MUI."}},
        {"SIDs mapped into groups whose lists leave them out",
         {{2, 0, "1"}, {3, 1, "2"}, {3, 63, "  "}, {12, 63, "4"}, {13, 1, "5"}},
         [&](Tzk46db& d) {
             // Group 1 lists SIDs 1 and 3, so SID 2 at zone 2 and SID 4 at zone 3 are reported,
             // while SID 3's blank cell maps nothing. Group 2's "2=4" covers SID 4 at zone 13 and
             // leaves out SID 3 at zone 12. The lines come by group, then by SID.
             priority(d, 1, "1, 3");
             priority(d, 2, "2=4");
             group_of(d, 12, 2);
             group_of(d, 13, 2);
         },
         "", nullptr, -1, -1,
         {"Group 1: SID 2 not in priority list, but it has zone(s) mapping to local zone(s) in this group.",
          "Group 1: SID 4 not in priority list, but it has zone(s) mapping to local zone(s) in this group.",
          "Group 2: SID 3 not in priority list, but it has zone(s) mapping to local zone(s) in this group."}},
        {"a SID mapped into a group whose plain list leaves it out", {{2, 0, "1"}, {3, 1, "2"}, {4, 63, "3"}},
         [&](Tzk46db& d) { priority(d, 1, "1, 4, 3"); }, "", nullptr, -1, -1,
         {"Group 1: SID 2 not in priority list, but it has zone(s) mapping to local zone(s) in this group."}},
        {"zones mapped at a SID no longer in use count for nothing but their report",
         {{2, 5, "1"}, {4, 5, "1"}, {9, 5, "1"}},
         [&](Tzk46db& d) {
             group_of(d, 9, 0);
             // Clearing the slot takes its column out of use. The gap between zones 2 and 4 and
             // zone 9's group 0 would both end the pass in a column in use; here they are only
             // counted, 3 zones in one line, and the pass goes through.
             d.sids.set_cell_value(0, Tzk46_sids_table::sid_number, 5);
         },
         "", nullptr, -1, -1,
         {"Remote Zone Mapping: 3 local zone(s) mapped at SID 9 will not be saved, as that SID is not in use"}},
        {"a priority SID not configured, after the mapping's lines",
         {{3, 0, "5"}},
         [&](Tzk46db& d) {
             // The unnamed zone is reported before the unknown SID 8 ends the pass, so the mapping
             // is checked ahead of the priority lists.
             d.zones.set_cell_text("", Tzk46zone_table::zone_name, 2);
             priority(d, 1, "1, 2, 3, 4, 8");
         },
         "SID 8 in priority list not configured in Remote SIDs table.", "Group Control", groups::sid_priority, 1,
         {"Zone 3 mapped to remote zone, but has empty name, thus doesn't appear on MUI."}},
        {"the first SID not configured in a later group's list", {{3, 0, "5"}},
         [&](Tzk46db& d) {
             // Neither 7 nor 6 is configured, and the message names 7: the list is read in its
             // written order, not by size. Group 3's unknown SID 5 isn't reported, because the
             // pass ends at group 2.
             priority(d, 2, "2, 7, 4, 6");
             priority(d, 3, "5");
         },
         "SID 7 in priority list not configured in Remote SIDs table.", "Group Control", groups::sid_priority, 2},
        {"a list of equal priorities names its SID not configured", {{3, 0, "5"}},
         [&](Tzk46db& d) { priority(d, 1, "1, 2=4, 3=8"); }, "SID 8 in priority list not configured in Remote SIDs table.",
         "Group Control", groups::sid_priority, 1},
        {"a SID past the last in a list", {{3, 0, "5"}}, [&](Tzk46db& d) { priority(d, 1, "1, 2, 255"); },
         "In list: Subpoint number too large", "Group Control", groups::sid_priority, 1},
        {"a blank item in a list", {{3, 0, "5"}}, [&](Tzk46db& d) { priority(d, 1, "1,,2"); },
         "Blank subpoint in list", "Group Control", groups::sid_priority, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui case_ui;
        test::memory_window case_window;
        Tzk46db d;
        d.window = &case_window;
        test::make_checkable(d);
        // Names zones 2 to 20 and puts them in group 1, so a case that changes neither names nor
        // groups can only meet the faults of its own mappings.
        for (int z = 2; z <= 20; ++z) {
            d.zones.set_cell_text("Zone " + std::to_string(z), Tzk46zone_table::zone_name, z - 1);
            d.zone_mapping.set_cell_value(1, mapping::control_group, z - 1);
        }
        d.zones.update_links();
        d.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
        // SID 9 is left out of group 1's priority list below; the one case that maps zones at its
        // slot takes the SID out of use again.
        d.sids.set_cell_value(9, Tzk46_sids_table::sid_number, 5);
        d.sids.set_cell_value(2, Tzk46_sids_table::sid_number, 0);
        d.sids.set_cell_value(4, Tzk46_sids_table::sid_number, 1);
        d.sids.set_cell_value(3, Tzk46_sids_table::sid_number, 63);
        // Covers the SIDs in slots 0, 1 and 63, so a mapping at any of them brings no priority
        // warning unless the case replaces the list.
        priority(d, 1, "1, 2, 3, 4");
        // As stored, the way a file may leave them.
        for (const Mapped& m : c.cells)
            d.zone_mapping.cell(column(m.slot), m.zone - 1).text = m.remote;
        // Runs after the common setup and the mappings, so a case can replace a zone's group, a
        // zone's name or the priority list given above.
        if (c.setup)
            c.setup(d);

        // Mode 2 again: the cases that expect only warnings have an empty message and must return
        // true.
        EXPECT_EQ(d.analyse(true, false, 2, nullptr), c.message.empty());
        EXPECT_EQ(case_ui.message_texts(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(case_ui.result_lines(), c.warnings);
        if (c.message.empty()) {
            EXPECT_TRUE(case_window.shown.empty());
            continue;
        }
        ASSERT_EQ(case_window.shown.size(), 1u);
        // Compared by title and not by address, since the cases are written before their documents
        // exist.
        EXPECT_EQ(case_window.shown[0].table->get_title(), c.table);
        EXPECT_EQ(case_window.shown[0].col, c.col);
        EXPECT_EQ(case_window.shown[0].row, c.row);
    }
}

// Every column a panel table lets the check judge as stored, with a good or
// bad value in its last row that can be edited (the rest of the document is
// good): the check reports the cell exactly when the table finds it bad.
TEST_F(CheckPass, TablesThatLetTheCheckJudgeStoredCellsReportWhatTheirOperationsDo)
{
    // Tried on every text column, whatever the column is meant to hold, so most texts suit some
    // columns and not others: "56.4" and "57.1" lie on either side of the last amplifier card,
    // "600" and "601" on either side of the last zone.
    const char* const texts[] = {"",        " ",        "1",        "0",         "600",        "601",
                                 "1, 3 5",  "1-3",      "3-1",      "1,,2",      "x",          "1.1",
                                 "12.3",    "56.4",     "57.1",     "56.5",      "0.1",        "1.2.3",
                                 "C1.1",    "X1.1",     "H5",       "S601",      "12.3!",      "1.",
                                 " 12.3",   "12.3 ",    "1.1, 2.2", "1.1,,2.2",  "16.20.1",    "1.1.1.1.1",
                                 "99999999999.1",       "Evac",     "None",      "Zone 3",
                                 // Letters before the numbers, judged by each prefix's own rules.
                                 "c1.1",    "F56.4",    "F57.1",    "C1.1, F2.2", "CF1.1",     "H1.2",
                                 "S5",      "C1",       "C1.1.1",   "C 1.1",      "C1.1x",     "C0.1",
                                 "F1.1, X2.2"};
    // Chosen in neighbouring pairs, such as 100 and 101, 127 and 128, 254 and 255, 600 and 601,
    // along with zero and negative numbers.
    const int values[] = {-300, -2, -1, 0, 1, 2, 5, 9, 10, 99, 100, 101, 127, 128, 254, 255, 600, 601};

    test::memory_window case_window;
    Tzk46db d;
    d.window = &case_window;
    fill_zones(d);
    use_first_and_last_sids(d);
    test::make_checkable(d);
    // The untouched document has to pass first; otherwise a cell that was already bad would be
    // reported in place of the one being tried.
    ASSERT_TRUE(d.analyse(true, false, 2, nullptr));
    int tried = 0;
    int reported = 0;
    for (int t = 0; t < d.table_count; ++t) {
        Tbase_table& table = *d.tables[static_cast<std::size_t>(t)];
        const int rows = table.get_row_count();
        // No column has the type -1, so the first column of each table is never taken for a
        // repeat.
        int previous_type = -1;
        std::uint32_t previous_flags = 0;
        for (int col = 0; col < table.get_column_count(); ++col) {
            const Tbase_table::Tcolumn_info column = table.column_info(col);
            // Of a run of like columns (the Remote Zone Mapping's SIDs) the first and the last.
            const bool like_previous = column.type == previous_type && column.flags == previous_flags;
            // Remembered before the test that may skip the column, so each column is compared with
            // its direct neighbour and not with the last one tried.
            previous_type = column.type;
            previous_flags = column.flags;
            // Leaves out columns the check doesn't judge as stored, and the key column, whose
            // content decides how the rest of the row is treated. A column like the one before it
            // is passed over unless it is the table's last.
            if (!table.is_column_checked_as_stored(col) || col == table.get_key_column() ||
                (like_previous && col + 1 < table.get_column_count()))
                continue;
            // Searches upwards from the last row for a cell that can be edited. The search ends at
            // row 0 at the latest, whatever that row's lock is.
            int row = rows - 1;
            while (row > 0 && table.get_cell_lock(col, row) != lock_editable)
                --row;
            // A reference to the stored cell: the values tried below go straight in, without a
            // setter that might refuse or alter them.
            Tcell& cell = table.get_cell(col, row);
            const Tcell saved = cell;
            const bool as_text = column.storage == ft_string;
            const int count = as_text ? static_cast<int>(std::size(texts)) : static_cast<int>(std::size(values));
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(table.get_title() + ", column " + std::to_string(col) + ", row " + std::to_string(row) +
                             ": " + (as_text ? std::string("\"") + texts[i] + "\"" : std::to_string(values[i])));
                if (as_text)
                    cell.text = texts[i];
                else
                    cell.value = values[i];
                // A value that makes the row's name bad (a recording without a
                // name) is reported at the name.
                const int key = table.get_key_column();
                // With a bad name in the same row the check would stop at the key column, and the
                // expected position below would be wrong, so the value isn't tried.
                if (key >= 0 && key != col && table.get_cell_lock(key, row) == lock_editable &&
                    !table.is_cell_valid(key, row))
                    continue;
                // Read after the value is in place, so the lock is the one the check itself will
                // meet.
                const int lock = table.get_cell_lock(col, row);
                // The expected verdict, built from the table's own operations: a cell counts as
                // bad only if its column is in use, its lock is editable or profile, and its
                // content isn't valid. A bad value behind any other lock must go unreported.
                const bool bad = table.is_column_in_use(col) && (lock == lock_editable || lock == lock_profile) &&
                                 !table.is_cell_valid(col, row);
                ui.messages.clear();
                case_window.shown.clear();
                // Checks this table's cells alone, not the whole document, which keeps the many
                // hundreds of tries quick and free of other tables' reports.
                EXPECT_EQ(table.check_cells(), !bad);
                if (bad) {
                    ASSERT_EQ(case_window.shown.size(), 1u);
                    EXPECT_EQ(case_window.shown[0].col, col);
                    EXPECT_EQ(case_window.shown[0].row, row);
                }
                // Counted after the comparison, so values passed over because of a bad name don't
                // add to the total.
                ++tried;
                reported += bad;
                cell = saved;
            }
        }
    }
    // Guards against a loop that compares next to nothing, for instance if the tables stopped
    // offering their columns. With 2001 tries, more than 250 must have been reported.
    EXPECT_GT(tried, 2000);
    EXPECT_GT(reported, tried / 8) << "the values hardly try the rules";
}

// Adds what an export touches outside the document: settings kept in memory, a temporary folder
// for the files, and a fixed clock.
class JsonExport : public CheckPass {
protected:
    // Keeps the settings that were installed before, so the destructor can put them back. Its body
    // runs before the members are destroyed, so the installed settings never refer to a store that
    // is gone.
    JsonExport() { previous = settings.install(&store); }
    ~JsonExport() override { settings.install(previous); }

    memory_settings store;
    settings_store* previous = nullptr;
    test::temp_folder folder;
    test::fixed_clock clock;  // the JSON holds the minute it was written
};

// Writes the same configuration a second time into memory and expects the file to match byte for
// byte, which works because the clock stands still between the two.
TEST_F(JsonExport, WritesTheJsonAndNineBytesOfItsCrc)
{
    ui.answer_file_dialog(file_dialog_answer{folder.file("site.json"), 1});
    ASSERT_TRUE(doc.export_json(0));
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    EXPECT_EQ(ui.file_dialogs[0].title, "Export ZK46 JSON file...");
    EXPECT_TRUE(ui.file_dialogs[0].save);

    memory_stream expected;
    // Takes the file's name as well, because the name is written into the JSON; a different name
    // here would make the two texts differ.
    doc.write_config_json(expected, "site.json");
    const std::string json = test::file_content(folder.file("site.json"));
    EXPECT_EQ(json, expected.view());
    // Eight hexadecimal digits and the line feed make the 9 bytes of the file; the tenth is for
    // the terminating null that snprintf adds and the file doesn't have.
    char crc[10];
    std::snprintf(crc, sizeof crc, "%08X\n", crc32_update(json.data(), json.size(), 0));
    const std::string crc_file = test::file_content(folder.file("site.crc32"));
    EXPECT_EQ(crc_file.size(), 9u);
    EXPECT_EQ(crc_file, crc);

    // The next export starts where this one wrote.
    doc.export_json(0);
    // No answer is queued for this second dialog, so only the way it was opened is compared, not
    // the outcome of the export.
    ASSERT_EQ(ui.file_dialogs.size(), 2u);
    EXPECT_EQ(ui.file_dialogs[1].initial_folder, folder.path());
}

TEST_F(JsonExport, OpensBesideTheDocumentAndSaysWhereTheFilesWent)
{
    doc.file_name = folder.file("site.zk46");
    ui.answer_file_dialog(file_dialog_answer{folder.file("out.json"), 1});
    ASSERT_TRUE(doc.export_json(Tgendb::export_ask));
    ASSERT_EQ(ui.file_dialogs.size(), 1u);
    EXPECT_EQ(ui.file_dialogs[0].initial_folder, folder.path());
    EXPECT_EQ(ui.file_dialogs[0].path, "site.json");
    EXPECT_EQ(ui.message_texts(), (std::vector<std::string>{"Exported the configuration to " + folder.file("out.json") +
                                                            " and its CRC to " + folder.file("out.crc32")}));
}

// Here the document's path takes the place of the dialog: both files get its folder and base name,
// and the user is neither asked nor told anything.
TEST_F(JsonExport, BesideTheDocumentAsksNothing)
{
    doc.file_name = folder.file("site.zk46");
    ASSERT_TRUE(doc.export_json(Tgendb::export_beside_document));
    EXPECT_TRUE(ui.file_dialogs.empty());
    EXPECT_TRUE(ui.messages.empty());
    const std::string json = test::file_content(folder.file("site.json"));
    EXPECT_NE(json.find("\"site.json\""), std::string::npos);
    EXPECT_EQ(test::file_content(folder.file("site.crc32")).size(), 9u);

    // Without a file name there is no place beside the document, and this mode raises an error
    // instead of falling back to the dialog.
    doc.file_name.clear();
    EXPECT_THROW(doc.export_json(Tgendb::export_beside_document), Exception);
}

TEST_F(JsonExport, AFailedWriteLeavesTheLastExportWhole)
{
    const std::string json = folder.file("site.json");
    // Stands for an earlier export; its three bytes show afterwards whether the file was touched.
    ASSERT_TRUE(write_file(json, "old", 3));
    // A folder where the CRC file should go: it cannot be replaced.
    std::filesystem::create_directory(folder.file("site.crc32"));
    ui.answer_file_dialog(file_dialog_answer{json, 1});
    EXPECT_THROW(doc.export_json(0), file_error);
    // The CRC file is the one that can't be written, yet the JSON must be unchanged too: a new
    // JSON beside an old CRC would not match it.
    EXPECT_EQ(test::file_content(json), "old");
    // The new content is first written under a name ending in ".saving", and that file has to be
    // gone after the failure as well.
    EXPECT_FALSE(test::file_exists(json + ".saving"));
}

// Tries the two ways a check can stop an export, an error and a warning the user declines, and
// then lets the same document through to show that nothing else was holding it back.
TEST_F(JsonExport, WritesNothingWhenTheCheckFailsOrIsRefused)
{
    doc.net.cell(Tzk46net_table::type, 0).value = Tzk46net_table::type_fibre;
    // Stays queued through both exports that stop early, since neither opens the dialog, and is
    // used by the last one, which writes its files to this folder.
    ui.answer_file_dialog(file_dialog_answer{folder.file("site.json"), 1});
    EXPECT_THROW(doc.export_json(0), Exception);

    doc.net.cell(Tzk46net_table::type, 0).value = Tzk46net_table::type_none;
    doc.sys.cell(Tzk46sys_table::earth_fault_monitoring, 0).value = 0;
    // Answers No to the question about the warning, so the export returns false; the fibre error
    // above leaves as an exception instead.
    ui.answer_results(7);
    EXPECT_FALSE(doc.export_json(0));
    EXPECT_TRUE(ui.file_dialogs.empty());
    EXPECT_FALSE(test::file_exists(folder.file("site.json")));
    EXPECT_FALSE(test::file_exists(folder.file("site.crc32")));

    ui.answer_results(6);
    EXPECT_TRUE(doc.export_json(0));
    EXPECT_TRUE(test::file_exists(folder.file("site.crc32")));
}

}  // namespace
}  // namespace zk46
