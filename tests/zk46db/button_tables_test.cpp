/*
 * Checks the tables for user interface buttons and WIP button mapping inside a whole Tzk46db
 * document. Each test writes cells, runs update_links() where derived cells matter, and compares
 * run_check() with passes(), which may list warnings, or fails(), which names message, column and
 * row. Rows count from 0 while the messages count buttons from 1, so row 3 reads as button 4.
 * Label widths come from the shared buttons::label_canvas, which the fixture replaces for each
 * test and two tests clear again.
 */
#include "zk46db/zk46db.h"

#include "platform/cairo_canvas.h"
#include "support/recording_canvas.h"
#include "support/scripted_ui.h"
#include "zk46db/check_outcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using ui_table = Tzk46user_interfaces_table;
using buttons = Tzk46wip_button_mapping_table;
using wips = Tzk46_wips_table;
using test::fails;
using test::passes;
using test::run_check;

// A WIP module input's circuit type, its module enabled.
void input_type(Tzk46db& d, int module, int input, int type)
{
    // A module owns a block of rows and the first of them stands for the module itself, so module
    // 3 is switched on at row 2 * rows_per_module.
    d.wips.set_cell_value(wips::type_enabled, wips::circuit_type, (module - 1) * wips::rows_per_module);
    d.wips.set_cell_value(type, wips::circuit_type, d.wips.get_input_row(module, input));
}

// Reads a derived cell: update_links() on the mapping table writes it, so a mapping changed since
// then does not show here.
std::string wip_button_of(Tzk46db& d, int module, int input)
{
    return d.wips.cell(wips::wip_button, d.wips.get_input_row(module, input)).text;
}

// Labels are measured here unless a case installs its own canvas.
class ButtonTables : public ::testing::Test {
protected:
    test::scripted_ui ui;
    test::recording_canvas canvas{1000, 1};
    // Declared after canvas because it refers to it: members are destroyed in reverse order, so
    // the canvas outlives its installation.
    Tinstalled<Tcanvas, none_installed::null>::scope installed{buttons::label_canvas, canvas};
    Tzk46db doc;
};

TEST_F(ButtonTables, UserInterfaceCheckWarnsOfDisabledButtons)
{
    struct Case {
        const char* name;
        std::function<void(Tzk46db&)> setup;
        std::vector<std::string> warnings;
    };
    const char* no_reset = "Cannot Reset Alarms/Faults if Silence Warning, Reset or Manual buttons disabled on UI";
    const char* no_delay = "Delay is configured but cannot turn Delay On/Off on UI";
    const char* buzzer = "Disabling Buzzer on Alarm or Fault doesn't comply with AS 4428.16.";
    // The inner lambda captures col by value, since it outlives the call that made it. All these
    // switches sit in row 0.
    auto off = [](int col) { return [col](Tzk46db& d) { d.user_interfaces.set_cell_value(0, col, 0); }; };
    // Naming the third zone, row 2, brings the zones before it into use as well: the cases below
    // find a delay at row 1 counted and one at row 7 ignored. update_links() has to run after the
    // name is set for the check to see it.
    auto zones_in_use = [](Tzk46db& d) {
        d.zones.set_cell_text("Hall", Tzk46zone_table::zone_name, 2);
        d.zones.update_links();
    };
    const Case cases[] = {
        {"a new configuration", [](Tzk46db&) {}, {}},
        {"alarm buzzer off", off(ui_table::alarm), {buzzer}},
        {"fault buzzer off", off(ui_table::fault), {buzzer}},
        {"manual off", off(ui_table::manual), {no_reset}},
        {"silence warning off", off(ui_table::silence_warning), {no_reset}},
        {"delay off, no delay anywhere", off(ui_table::delay), {}},
        {"delay off, a zone's own delay",
         [&](Tzk46db& d) {
             off(ui_table::delay)(d);
             zones_in_use(d);
             // The zone must opt out of the global delay before its own delay of 4 can count.
             d.phasing_zone_options.set_cell_value(0, Tzk46_phasing_zone_options_table::use_global_delay, 1);
             d.phasing_zone_options.set_cell_value(4, Tzk46_phasing_zone_options_table::delay, 1);
         },
         {no_delay}},
        {"delay off, the global delay",
         [&](Tzk46db& d) {
             off(ui_table::delay)(d);
             zones_in_use(d);
             // No zone opts out here, so the zones in use take this delay.
             d.phasing_defaults.set_cell_value(10, Tzk46_phasing_defaults_table::delay, 0);
         },
         {no_delay}},
        {"delay off, a delay beyond the zones in use",
         [&](Tzk46db& d) {
             off(ui_table::delay)(d);
             zones_in_use(d);
             d.phasing_zone_options.set_cell_value(0, Tzk46_phasing_zone_options_table::use_global_delay, 7);
             d.phasing_zone_options.set_cell_value(4, Tzk46_phasing_zone_options_table::delay, 7);
         },
         {}},
        {"all three faults", [&](Tzk46db& d) {
             // Reset and alarm off give two warnings, in the order the check reports them.
             off(ui_table::reset)(d);
             off(ui_table::alarm)(d);
         },
         {no_reset, buzzer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so one case's disabled buttons cannot leak into the next.
        Tzk46db d;
        c.setup(d);
        EXPECT_EQ(run_check(d.user_interfaces), passes(c.warnings));
    }
}

TEST_F(ButtonTables, TheFirstButtonToNameAnInputKeepsIt)
{
    input_type(doc, 3, 5, wips::type_wip);
    // Left over from an earlier link; no button names 7.7, so update_links() has to clear cells
    // and not just fill them.
    doc.wips.cell(wips::wip_button, doc.wips.get_input_row(7, 7)).text = "stale";
    // Two buttons name input 3.5: row 1 with column 1 is button 2.1, row 4 with column 3 is button
    // 5.3. The lower row comes first, so 2.1 keeps the input.
    doc.wip_button_mapping.set_cell_text("3.5", buttons::wip_cct_column(1), 1);
    doc.wip_button_mapping.set_cell_text("3.5", buttons::wip_cct_column(3), 4);
    doc.wip_button_mapping.set_cell_text("3.6", buttons::wip_cct_column(2), 9);
    // Outside the modules: the cell check's to report, never an input here.
    doc.wip_button_mapping.cell(buttons::wip_cct_column(1), 0).text = "17.1";
    doc.wip_button_mapping.cell(buttons::wip_cct_column(2), 0).text = "1.21";
    doc.wip_button_mapping.update_links();
    EXPECT_EQ(wip_button_of(doc, 3, 5), "2.1");
    // Input 3.6 was given no type above, yet it is linked: linking goes by the mapping alone and
    // leaves types to the check.
    EXPECT_EQ(wip_button_of(doc, 3, 6), "10.2");
    EXPECT_EQ(wip_button_of(doc, 7, 7), "");

    EXPECT_TRUE(doc.wip_button_mapping.has_wip_circuit(2, 1));
    EXPECT_FALSE(doc.wip_button_mapping.has_wip_circuit(2, 2));
    EXPECT_TRUE(doc.wip_button_mapping.has_wip_circuit(10, 2));
    // Button numbers outside 1 to 3 answer false instead of throwing.
    EXPECT_FALSE(doc.wip_button_mapping.has_wip_circuit(10, 4));
    EXPECT_FALSE(doc.wip_button_mapping.has_wip_circuit(10, 0));
}

TEST_F(ButtonTables, RemoteButtonsAreSidButtonAndWip)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // An entry is SID, button and WIP number, with an optional ECP prefix, and a cell may hold
    // several separated by commas or none at all. The limits show in pairs: button 224 passes and
    // 225 fails, WIP 3 passes and 4 fails.
    const Case cases[] = {
        {"5.10.2", true},      {"ECP5.10.2", true}, {"5.10.2, ECP6.224.3", true}, {"10.2", false},
        {"ECP10.2", false},    {"5.225.1", false},  {"255.1.1", false},           {"5.1.4", false},
        {"XYZ5.1.1", false},   {"", true},
    };
    const int col = buttons::remote_buttons_column(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is stored even when it is wrong; validity is a separate question asked of the
        // cell afterwards.
        doc.wip_button_mapping.set_cell_text(c.text, col, 0);
        EXPECT_EQ(doc.wip_button_mapping.is_cell_valid(col, 0), c.valid);
    }
}

TEST_F(ButtonTables, WipButtonCheckNamesEachBadCell)
{
    struct Case {
        const char* name;
        std::function<void(Tzk46db&)> setup;
        test::check_outcome expected;
    };
    auto put = [](int col, int row, const char* text) {
        return [=](Tzk46db& d) { d.wip_button_mapping.set_cell_text(text, col, row); };
    };
    // Puts SID 5 alone on the remote list, so entries for 5 pass and those for 7 are reported.
    auto networked = [](Tzk46db& d) {
        d.net.set_cell_text("Fibre only", Tzk46net_table::type, 0);
        d.sids.set_cell_value(5, Tzk46_sids_table::sid_number, 0);
    };
    const int cct2 = buttons::wip_cct_column(2);
    const int paging2 = buttons::paging_input_column(2);
    const int remote2 = buttons::remote_buttons_column(2);
    // The outcomes depend on the setup in the loop below: module 3 is on with 3.5 as WIP, 3.6 as
    // MCP and 3.8 as both, 3.7 keeps type None, and module 4 stays off. Eight paging inputs are
    // enough for console 1.8 but not for 2.3.
    const Case cases[] = {
        {"a WIP input", put(cct2, 3, "3.5"), passes()},
        {"a WIP + MCP input", put(cct2, 3, "3.8"), passes()},
        {"an input of a module not enabled", put(cct2, 3, "4.1"), fails("WIP 4.1 is not configured.", cct2, 3)},
        {"an input of type None", put(cct2, 3, "3.7"), fails("WIP 3.7 is not configured.", cct2, 3)},
        {"an MCP input", put(cct2, 3, "3.6"), fails("WIP 3.6 is not WIP or WIP/MCP Circuit Type.", cct2, 3)},
        {"a console input on the list", put(paging2, 3, "1.8"), passes()},
        {"a console beyond the list", put(paging2, 3, "2.3"),
         fails("Paging Console 2.3 is not configured in Paging Consoles list.", paging2, 3)},
        {"remote buttons without a network", put(remote2, 3, "5.10.2"),
         fails("Networking must be enabled to use Remote Buttons.", remote2, 3)},
        {"an ECP button on a button without a WIP Cct",
         [&](Tzk46db& d) {
             networked(d);
             put(remote2, 3, "ECP5.10.2")(d);
         },
         passes()},
        {"an ECP button on a button with a WIP Cct",
         [&](Tzk46db& d) {
             networked(d);
             put(cct2, 3, "3.5")(d);
             // The ECP entry stands second, so the check has to read the whole list and not only
             // its first entry.
             put(remote2, 3, "5.1.1, ECP5.10.2")(d);
         },
         fails("Button 4.2 cannot be assigned to both a WIP Cct and to a remote ECP button.", remote2, 3)},
        {"a plain remote button beside a WIP Cct",
         [&](Tzk46db& d) {
             networked(d);
             put(cct2, 3, "3.5")(d);
             put(remote2, 3, "5.1.1")(d);
         },
         passes()},
        {"a SID not in Remote SIDs",
         [&](Tzk46db& d) {
             networked(d);
             put(remote2, 3, "5.1.1, 7.1.1")(d);
         },
         fails("SID for Remote Button 7.1.1 is not configured in SID list.", remote2, 3)},
        {"one input on two buttons",
         [&](Tzk46db& d) {
             // The error lands on the later cell, row 6, while its message names the earlier one:
             // row 1, column 2 is button 2.2.
             put(cct2, 1, "3.5")(d);
             put(buttons::wip_cct_column(3), 6, "3.5")(d);
         },
         fails("Input 3.5 already mapped to button 2.2", buttons::wip_cct_column(3), 6)},
        {"the first bad cell in row order",
         [&](Tzk46db& d) {
             // Both cells are wrong, but only row 8 is reported: the check goes row by row and
             // stops at the first failure.
             put(paging2, 8, "2.3")(d);
             put(cct2, 9, "4.1")(d);
         },
         fails("Paging Console 2.3 is not configured in Paging Consoles list.", paging2, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        d.sys.set_cell_text("8", Tzk46sys_table::paging_console_inputs, 0);
        input_type(d, 3, 5, wips::type_wip);
        input_type(d, 3, 6, wips::type_mcp);
        input_type(d, 3, 8, wips::type_wip_mcp);
        c.setup(d);
        EXPECT_EQ(run_check(d.wip_button_mapping), c.expected);
    }
}

TEST_F(ButtonTables, LabelsAreMeasuredInTheLabelFont)
{
    // One unit per character: "3.  " and 1925 characters measure 1929.
    const std::string fits(1925, 'x');
    // 1929 units fit and one more does not, which puts the limit at 1930. The empty label at 7.2
    // draws no warning.
    doc.wip_button_mapping.set_cell_text(fits, buttons::label_column(1), 0);
    doc.wip_button_mapping.set_cell_text(fits + "x", buttons::label_column(3), 6);
    doc.wip_button_mapping.set_cell_text("", buttons::label_column(2), 6);
    EXPECT_EQ(run_check(doc.wip_button_mapping), passes({"WIP button 7.3 label too wide to fit."}));
    // The check leaves its font set on the canvas, which is how the test can see what it measured
    // with.
    EXPECT_EQ(canvas.font(), (Tfont_spec{.name = "Arial", .height = 0, .point_size = 8}));
}

TEST_F(ButtonTables, LabelsAreMeasuredAsTheyPrint)
{
    // Takes the fixture's canvas away, so the check has to measure with real font widths instead
    // of one unit per character.
    buttons::label_canvas.install(nullptr);
    doc.wip_button_mapping.set_cell_text("Lift lobby", buttons::label_column(1), 0);
    doc.wip_button_mapping.set_cell_text(std::string(60, 'W'), buttons::label_column(2), 1);
    EXPECT_EQ(run_check(doc.wip_button_mapping), passes({"WIP button 2.2 label too wide to fit."}));
}

// Labels short enough to fit even in the font's widest characters are not
// measured; around the limit, each label must still be judged as measuring
// it says.
TEST_F(ButtonTables, LabelsNearTheLimitAreJudgedAsTheyMeasure)
{
    buttons::label_canvas.install(nullptr);
    cairo_measuring_canvas measuring;
    // Must be the same font the check uses, or the expected list would be built from other widths.
    measuring.canvas().set_font(Tfont_spec{.name = "Arial", .height = 0, .point_size = 8});
    std::vector<std::string> too_wide;
    int row = 0;
    for (const char c : {'W', '@', 'M', 'i', '1'}) {
        // row runs on across the characters and is not reset, so each of the 5 * 17 = 85 labels
        // gets a row of its own and the expected warnings come out in row order.
        for (int length = 8; length <= 40; length += 2, ++row) {
            const std::string label(static_cast<std::size_t>(length), c);
            doc.wip_button_mapping.set_cell_text(label, buttons::label_column(1), row);
            if (measuring.canvas().text_extent("3.  " + label).width >= buttons::max_label_width)
                too_wide.push_back("WIP button " + std::to_string(row + 1) + ".1 label too wide to fit.");
        }
    }
    // Guards against an empty comparison: if no label were too wide, the test would prove nothing
    // about the limit.
    ASSERT_FALSE(too_wide.empty());
    EXPECT_EQ(run_check(doc.wip_button_mapping), passes(too_wide));
}

}  // namespace
}  // namespace zk46
