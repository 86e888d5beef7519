/*
 * Tests the checks and derived values of the paging zone and WIP tables. The case tables fill a
 * fresh document, run the table's check() and compare the error it throws, and for WIP inputs also
 * the warnings in the Results lines. A throw ends the check, so the error met first is the one
 * reported, while warnings given before it stay. The other tests follow a change through linked
 * cells, such as paging amplifiers taken from the emergency zone or inputs that go with their
 * module.
 */
#include "zk46db/paging_wip_tables.h"

#include "support/panel_site.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using paging = Tzk46_pag_zone_table;
using wips = Tzk46_wips_table;
using test::panel_site;

// The table's own check: its error, or nothing when it passes.
std::optional<Tzk46_check_error> check_error(Tbase_table& table)
{
    // Returning e copies it, so the caller can inspect it after the handler ends. Exceptions of
    // other types pass through and fail the test.
    try {
        table.check();
    } catch (const Tzk46_check_error& e) {
        return e;
    }
    return std::nullopt;
}

TEST(PagingZones, ConsoleInputsAreListedAndPageIntoOneZone)
{
    // Zones are numbered from 1 and rows from 0. A null message means the check passes, and col
    // and zone are then not looked at.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> primaries;  // zone, "Paging Console Input"
        std::vector<std::pair<int, const char*>> alternatives;
        const char* message;
        int col;
        int zone;
    };
    // The console list set below is "8, 4", so 1.8 and 2.4 are the last inputs of their consoles,
    // while 1.9, 2.5 and 3.10 are well formed but not listed. 17.1 and 2.33 already fail as
    // numbers the column does not accept. An input may be both primary and alternative of one
    // zone, but a second zone is an error placed on the later one: 2.3 in zones 5 and 6 is
    // reported at zone 6. A blank or a dash names no input.
    const Case cases[] = {
        {"one input as primary and alternative of one zone", {{5, "2.3"}}, {{5, "2.3"}}, nullptr, 0, 0},
        {"a later zone names it again", {{5, "2.3"}}, {{5, "2.3"}, {6, "2.3"}}, "Multiple entries for input 2.3",
         paging::alt_pc_input, 6},
        {"a later zone's primary", {{5, "1.8"}, {9, "1.8"}}, {}, "Multiple entries for input 1.8",
         paging::paging_console_input, 9},
        {"a console the list lacks", {{3, "3.10"}}, {}, "Input 3.10 is not configured in Paging Console list",
         paging::paging_console_input, 3},
        {"an input beyond its console's", {{3, "1.2"}}, {{3, "1.9"}},
         "Input 1.9 is not configured in Paging Console list", paging::alt_pc_input, 3},
        {"both unlisted: the primary first", {{4, "2.5"}}, {{4, "1.9"}},
         "Input 2.5 is not configured in Paging Console list", paging::paging_console_input, 4},
        {"an item the column refuses, met when the cell check was waved past", {{2, "17.1"}}, {},
         "Invalid item 17.1 in Paging Console Input: Subpoint number too large", paging::paging_console_input, 2},
        {"one part", {{2, "1"}}, {}, "Invalid item 1 in Paging Console Input: Not enough numbers in subpoint",
         paging::paging_console_input, 2},
        {"three parts", {{2, "1.2.3"}}, {}, "Invalid item 1.2.3 in Paging Console Input: Too many numbers in subpoint",
         paging::paging_console_input, 2},
        {"more parts than are kept in place", {{2, "1.1.1.1.1.1"}}, {},
         "Invalid item 1.1.1.1.1.1 in Paging Console Input: Too many numbers in subpoint",
         paging::paging_console_input, 2},
        {"a part of nought", {{2, "1.2"}}, {{2, "1.0"}},
         "Invalid item 1.0 in Alt PC Input: Subpoint number smaller than 1", paging::alt_pc_input, 2},
        {"an input past the column's limit", {{2, "1.2"}}, {{2, "2.33"}},
         "Invalid item 2.33 in Alt PC Input: Subpoint number too large", paging::alt_pc_input, 2},
        {"a blank item", {{2, " "}}, {{2, "-"}}, nullptr, 0, 0},
        {"every input once", {{1, "1.1"}, {2, "1.8"}, {3, "2.4"}}, {{1, "2.1"}, {3, "1.7"}}, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Tzk46db doc;
        doc.sys.set_cell_text("8, 4", Tzk46sys_table::paging_console_inputs, 0);
        // set_cell_text stores even text the column refuses, which is how the malformed items
        // reach check().
        for (const auto& [zone, text] : c.primaries)
            doc.pag_zones.set_cell_text(text, paging::paging_console_input, zone - 1);
        for (const auto& [zone, text] : c.alternatives)
            doc.pag_zones.set_cell_text(text, paging::alt_pc_input, zone - 1);
        const std::optional<Tzk46_check_error> error = check_error(doc.pag_zones);
        if (!c.message) {
            // The text after << is evaluated when the expectation fails, which is when error has a
            // value.
            EXPECT_FALSE(error) << error->message();
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), c.message);
        EXPECT_EQ(error->table, &doc.pag_zones);
        EXPECT_EQ(error->column, c.col);
        EXPECT_EQ(error->row, c.zone - 1);
    }
}

TEST(PagingZones, AmplifiersComeFromTheEmergencyZoneUntilTheZoneHasItsOwn)
{
    struct Case {
        const char* zone_amps;
        const char* paging_amps;
    };
    // A fault-only output carries no page: its item goes whole, never leaving a part of it behind.
    const Case cases[] = {
        {"C3.1, F4.2, 5.3", "3.1, 5.3"}, {"4.2F, 3.1C", "3.1"}, {"F1.1, F1.2", ""},
        {"", ""},                        {"1.1 2.2", "1.1, 2.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone_amps);
        EXPECT_EQ(paging_amps_of(c.zone_amps), c.paging_amps);
    }

    test::scripted_ui ui;
    Tzk46db doc;
    doc.zones.set_cell_text("C3.1, F4.2, 5.3", Tzk46zone_table::amps, 6);
    doc.zones.set_cell_text("2.2", Tzk46zone_table::amps, 8);
    EXPECT_EQ(doc.pag_zones.get_cell_text(paging::amps, 6), "3.1, 5.3");

    // Giving one paging zone amplifiers of its own makes every zone keep its own, from a copy.
    doc.pag_zones.edit_cell_text("7.1", paging::amps, 6);
    // While this flag is 0, the text is worked out from the emergency zone; at 1 it is the paging
    // zone's own, so it can be edited and has to be saved.
    EXPECT_EQ(doc.sys.value(Tzk46sys_table::paging_zones_different, 0), 1);
    EXPECT_EQ(doc.pag_zones.get_cell_text(paging::amps, 6), "7.1");
    EXPECT_EQ(doc.pag_zones.get_cell_text(paging::amps, 8), "2.2");
    EXPECT_EQ(doc.pag_zones.get_cell_lock(paging::amps, 6), lock_editable);
    EXPECT_TRUE(doc.pag_zones.is_cell_saved(paging::amps, 6));

    doc.pag_zones.undo();
    EXPECT_EQ(doc.sys.value(Tzk46sys_table::paging_zones_different, 0), 0) << "one step takes it all back";
    EXPECT_EQ(doc.pag_zones.get_cell_text(paging::amps, 6), "3.1, 5.3");
}

TEST(WipModules, TakingAModuleOutClearsItsInputs)
{
    test::scripted_ui ui;
    Tzk46db doc;
    panel_site(doc).wip_module(4).wip_input(4, 1, "MCP").wip_input(4, 20, "Master WIP");
    const int input_1 = doc.wips.get_input_row(4, 1);
    doc.wips.set_cell_text("Lobby", wips::name, input_1);
    doc.wips.set_cell_text("east wall", wips::comments, input_1);
    doc.wips.cell(wips::emergency_zone, input_1).value = 3;
    EXPECT_EQ(doc.wips.get_input_type(4, 1), wips::type_mcp);
    EXPECT_FALSE(doc.wips.is_wip_input(4, 1));
    EXPECT_FALSE(doc.wips.is_wip_input(4, 20)) << "the master WIP answers no button of its own";
    doc.wips.set_cell_text("WIP + MCP", wips::circuit_type, doc.wips.get_input_row(4, 2));
    EXPECT_TRUE(doc.wips.is_wip_input(4, 2));

    // This is the module's own row, after the three blocks of modules 1 to 3. None goes in through
    // set_cell_text, which also clears the module's inputs.
    doc.wips.set_cell_text("None", wips::circuit_type, (4 - 1) * wips::rows_per_module);
    for (const int input : {1, 20}) {
        const int row = doc.wips.get_input_row(4, input);
        EXPECT_EQ(doc.wips.get_cell_text(wips::circuit_type, row), "None");
        EXPECT_EQ(doc.wips.get_cell_text(wips::name, row), "");
        EXPECT_EQ(doc.wips.get_cell_text(wips::comments, row), "");
    }
    EXPECT_EQ(doc.wips.value(wips::emergency_zone, input_1), 3) << "derived, left to the zones";

    // A type left on an input of a module that is off counts as none.
    doc.wips.cell(wips::circuit_type, input_1).value = wips::type_fip;
    EXPECT_EQ(doc.wips.get_input_type(4, 1), wips::type_none);
    // A module has inputs 1 to 20; 21 is refused and not taken for a row of the next module.
    EXPECT_THROW(doc.wips.get_input_row(4, 21), TableRangeErrorException);
}

TEST(WipModules, CircuitTypesAgreeWithWhatMapsTheInputs)
{
    struct Case {
        const char* name;
        std::function<void(Tzk46db&, panel_site&)> make;
        const char* message;  // an error at the row's "Circuit Type"; null for none
        int input;            // of module 2
        std::vector<std::string> warnings;
    };
    const auto button = [](Tzk46db& d, int input, const char* text) {
        d.wips.cell(wips::wip_button, d.wips.get_input_row(2, input)).text = text;
    };
    const auto zone = [](Tzk46db& d, int input, int zone) {
        d.wips.cell(wips::emergency_zone, d.wips.get_input_row(2, input)).value = zone;
    };
    const auto local_button = [](Tzk46db& d, const char* text) {
        d.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
        d.net.cell(Tzk46net_table::local_button, 0).text = text;
    };
    // WIP needs a button, FIP and MCP need a zone, and WIP + MCP needs both; a missing one is a
    // warning and the check goes on. WIP Special and Four Band have hard rules that throw: at most
    // one WIP Special, on the intercom's local button, and a Four Band input with neither button
    // nor zone.
    const Case cases[] = {
        {"two WIP Special inputs",
         [&](Tzk46db& d, panel_site& s) {
             // Both inputs are on the intercom's button, so their number is the one thing wrong;
             // input 3 passes and 7 is reported.
             local_button(d, "5.1");
             s.wip_input(2, 3, "WIP Special").wip_input(2, 7, "WIP Special");
             button(d, 3, "5.1");
             button(d, 7, "5.1");
         },
         "WIP Input 2.7 is WIP Special, but at most 1 WIP can be WIP Special type", 7, {}},
        {"a WIP Special input on the intercom's button",
         [&](Tzk46db& d, panel_site& s) {
             local_button(d, "5.1");
             s.wip_input(2, 3, "WIP Special");
             button(d, 3, "5.1");
         },
         nullptr, 0, {}},
        {"a WIP Special input on another button",
         [&](Tzk46db& d, panel_site& s) {
             local_button(d, "5.1");
             s.wip_input(2, 3, "WIP Special");
             button(d, 3, "5.2");
         },
         "WIP Input 2.3 is WIP Special, but is not in Intercom list", 3, {}},
        {"a WIP Special input without an intercom",
         [&](Tzk46db& d, panel_site& s) {
             // No local button is set, so there is no intercom for 5.1 to match.
             s.wip_input(2, 3, "WIP Special");
             button(d, 3, "5.1");
         },
         "WIP Input 2.3 is WIP Special, but is not in Intercom list", 3, {}},
        {"inputs nothing maps",
         [](Tzk46db&, panel_site& s) {
             // Four inputs give five warnings, since input 4 lacks both a button and a zone.
             s.wip_input(2, 1, "WIP").wip_input(2, 2, "FIP").wip_input(2, 3, "MCP").wip_input(2, 4, "WIP + MCP");
         },
         nullptr, 0,
         {"WIP Input 2.1 is WIP or WIP + MCP type, but not mapped to a WIP button",
          "WIP input 2.2 is FIP or FIP with S/C Flt, but is not mapped to a Zone",
          "WIP input 2.3 is MCP or WIP + MCP, but is not mapped to a Zone",
          "WIP Input 2.4 is WIP or WIP + MCP type, but not mapped to a WIP button",
          "WIP input 2.4 is MCP or WIP + MCP, but is not mapped to a Zone"}},
        {"inputs mapped as their types ask",
         [&](Tzk46db& d, panel_site& s) {
             s.wip_input(2, 1, "WIP").wip_input(2, 2, "FIP with S/C FLT").wip_input(2, 4, "WIP + MCP");
             button(d, 1, "3.1");
             zone(d, 2, 8);
             button(d, 4, "3.2");
             zone(d, 4, 9);
         },
         nullptr, 0, {}},
        {"a Four Band input in a zone",
         [&](Tzk46db& d, panel_site& s) {
             s.wip_input(2, 6, "Four Band");
             zone(d, 6, 2);
         },
         "WIP Input 2.6 is 4 Band and maps to zone or WIP button", 6, {}},
        {"a Four Band input on a button, after the warnings before it",
         [&](Tzk46db& d, panel_site& s) {
             // Input 2 comes before 6, so its warning is already out when the error stops the
             // check.
             s.wip_input(2, 2, "FIP").wip_input(2, 6, "Four Band");
             button(d, 6, "1.1");
         },
         "WIP Input 2.6 is 4 Band and maps to zone or WIP button", 6,
         {"WIP input 2.2 is FIP or FIP with S/C Flt, but is not mapped to a Zone"}},
        {"a Four Band input left alone", [](Tzk46db&, panel_site& s) { s.wip_input(2, 6, "Four Band"); }, nullptr, 0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scripted_ui ui;
        Tzk46db doc;
        panel_site site(doc);
        // The module must be on, or its inputs would count as none and their types would go
        // unchecked.
        site.wip_module(2);
        c.make(doc, site);
        const std::optional<Tzk46_check_error> error = check_error(doc.wips);
        if (c.message) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->message(), c.message);
            EXPECT_EQ(error->table, &doc.wips);
            EXPECT_EQ(error->column, wips::circuit_type);
            EXPECT_EQ(error->row, doc.wips.get_input_row(2, c.input));
        } else {
            EXPECT_FALSE(error) << error->message();
        }
        EXPECT_EQ(ui.result_lines(), c.warnings);
    }
}

TEST(WipModules, TheHighestInputInUseOfAnEnabledModuleIsTheMaxInput)
{
    test::scripted_ui ui;
    Tzk46db doc;
    panel_site site(doc);
    site.wip_module(2).wip_input(2, 7, "MCP").wip_module(3).wip_input(3, 4, "FIP").link();
    // Inputs are counted through the modules, 20 to each: input 4 of module 3 is 2 * 20 + 4 = 44,
    // above input 7 of module 2 at 20 + 7 = 27.
    EXPECT_EQ(doc.wips.get_max_input(), 2 * 20 + 4);
    // Written directly, so input 4 keeps its FIP type and the module's state alone rules it out.
    // link() runs again before the maximum is read.
    doc.wips.cell(wips::circuit_type, (3 - 1) * wips::rows_per_module).value = wips::type_none;
    site.link();
    EXPECT_EQ(doc.wips.get_max_input(), 20 + 7) << "a module that is off counts for nothing";
}

}  // namespace
}  // namespace zk46
