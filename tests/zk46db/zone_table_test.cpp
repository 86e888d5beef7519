/*
 * Sites are built as zone rows whose cells hold text lists such as "C3.1, 4.2", and the tests look
 * at what the document makes of them. Linking reads those lists and writes the owning zone's
 * number into the amplifier, relay and WIP tables; checking then reports the first error with its
 * table, column and row, while warnings go to the scripted interface. Most tests therefore follow
 * one order: build, link, check, compare. The later tests add a save and reload through a
 * temporary folder. Zones count from 1 and rows from 0, so zone 5 is row 4 throughout.
 */
#include "zk46db/zone_table.h"

#include "support/fixed_clock.h"
#include "support/memory_views.h"
#include "support/panel_site.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "platform/byte_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using zones = Tzk46zone_table;
using amps = Tzk46_amps_table;
using roms = Tzk46_roms_table;
using wips = Tzk46_wips_table;
using test::panel_site;

// The check pass over the tables (no scripts), as the write to a panel runs
// it: the first error, or nothing when the tables pass.
std::optional<Tzk46_check_error> table_check_error(Tzk46db& doc)
{
    // The error starts with no table and a cell of -1, -1. It is handed back only when analyse()
    // returns false, so callers see these placeholders only if the pass failed without filling
    // them in.
    Tzk46_check_error error("", -1, -1, nullptr);
    if (doc.analyse(true, false, 2, &error))
        return std::nullopt;
    return error;
}

// Control and faults of an output are claimed separately: C claims control, F claims faults, and
// an item without a letter claims both. Each claim goes to the lowest zone that makes it, and a
// later zone can still take the half left over.
TEST(ZoneLinks, TheFirstZoneToNameACircuitKeepsIt)
{
    test::scripted_ui ui;
    Tzk46db doc;
    // For output 3.1, zone 1 takes control, zone 2 takes the faults, and zone 3's plain 3.1 gets
    // nothing. For 2.10, zone 3 takes control only, so zone 4's plain 2.10 still gains the faults.
    // FIPs and MCPs share one owner per input: 5.7 stays with zone 3 although zone 4 names it as
    // an MCP.
    panel_site(doc)
        .zone(1, {.amps = "C3.1, 4.2"})
        .zone(2, {.amps = "F3.1, 4.2", .roms = "2.9"})
        .zone(3, {.amps = "3.1", .roms = "F2.9, C2.10", .fips = "5.7, H5, S12", .mcps = "5.8"})
        .zone(4, {.roms = "2.9, 2.10", .fips = "5.8", .mcps = "5.7"})
        .link();
    struct Case {
        const char* name;
        // This is a reference into doc, so the cases must not outlive the document they look at.
        Tzk46_cell_table& table;
        int col;
        int row;
        int zone;
    };
    // The rows are looked up while the array is built; a zone of 0 stands for an output that no
    // zone claims.
    const Case cases[] = {
        {"C: control only", doc.amps, amps::control_zone, doc.amps.get_output_row(3, 1), 1},
        {"F of a later zone: faults", doc.amps, amps::fault_zone, doc.amps.get_output_row(3, 1), 2},
        {"both, first zone", doc.amps, amps::control_zone, doc.amps.get_output_row(4, 2), 1},
        {"both, first zone's faults", doc.amps, amps::fault_zone, doc.amps.get_output_row(4, 2), 1},
        {"an output no zone names", doc.amps, amps::control_zone, doc.amps.get_output_row(4, 1), 0},
        {"relay output", doc.roms, roms::control_zone, doc.roms.get_output_row(2, 9), 2},
        {"relay output faults", doc.roms, roms::fault_zone, doc.roms.get_output_row(2, 9), 2},
        {"relay output driven only", doc.roms, roms::control_zone, doc.roms.get_output_row(2, 10), 3},
        {"relay output whose faults the next zone takes", doc.roms, roms::fault_zone,
         doc.roms.get_output_row(2, 10), 4},
        {"a FIP input", doc.wips, wips::emergency_zone, doc.wips.get_input_row(5, 7), 3},
        {"an MCP input", doc.wips, wips::emergency_zone, doc.wips.get_input_row(5, 8), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.value(c.col, c.row), c.zone);
    }
    EXPECT_EQ(doc.zones.get_max_zone(), 4);

    // Linking again starts from nothing: a zone's output taken away frees it.
    doc.zones.set_cell_text("", zones::amps, 0);
    doc.update_all_links();
    // With zone 1's list empty, zone 2 still names 3.1 only as F3.1, so control passes over it to
    // zone 3. The plain 4.2 of zone 2 now takes control of that output.
    EXPECT_EQ(doc.amps.value(amps::control_zone, doc.amps.get_output_row(3, 1)), 3);
    EXPECT_EQ(doc.amps.value(amps::control_zone, doc.amps.get_output_row(4, 2)), 2);
}

TEST(ZoneLinks, ItemsTheColumnRefusesLinkNothing)
{
    test::scripted_ui ui;
    Tzk46db doc;
    // As a file may hold them: stored as they stand, never typed.
    const std::pair<int, const char*> cells[] = {
        {zones::amps, "60.1, 3, 3.5, X2.1, c2.2, 1.1"}, {zones::rom_outputs, "17.1, 1.17, 1.2.3, 2.2"},
        {zones::fips, "16.21, 0.3, H529, S601, 4.4"},   {zones::mcps, "17.1, 1., 4.5"},
    };
    // Row 9 is zone 10, hence the 10 expected of each good item below.
    for (const auto& [col, text] : cells)
        doc.zones.cell(col, 9).text = text;
    // Linking skips an item it can't use and carries on with the rest of the list. Reporting such
    // items is left to check(), which does throw, so a file with bad lists can still be linked.
    ASSERT_NO_THROW(doc.update_all_links());
    EXPECT_EQ(doc.amps.value(amps::control_zone, doc.amps.get_output_row(1, 1)), 10);
    EXPECT_EQ(doc.amps.value(amps::control_zone, doc.amps.get_output_row(2, 1)), 0);
    EXPECT_EQ(doc.amps.value(amps::control_zone, doc.amps.get_output_row(2, 2)), 0);
    EXPECT_EQ(doc.roms.value(roms::control_zone, doc.roms.get_output_row(2, 2)), 10);
    EXPECT_EQ(doc.wips.value(wips::emergency_zone, doc.wips.get_input_row(4, 4)), 10);
    EXPECT_EQ(doc.wips.value(wips::emergency_zone, doc.wips.get_input_row(4, 5)), 10);
    EXPECT_EQ(doc.zones.get_max_zone(), 10);
}

TEST(ZoneLinks, TheHighestZoneInUseIsTheMaxZone)
{
    test::scripted_ui ui;
    Tzk46db doc;
    doc.update_all_links();
    EXPECT_EQ(doc.zones.get_max_zone(), 0);
    // A name alone puts a zone in use, and the result is the highest number, not the last one
    // filled in: 250 is set before 12 here.
    panel_site(doc).zone(250, {.name = "Car park"}).zone(12, {.name = "Foyer"}).link();
    EXPECT_EQ(doc.zones.get_max_zone(), 250);
    // Row 599 has nothing but this setting, which is enough to count it as in use, so the maximum
    // becomes 600.
    doc.zones.set_cell_value(1, zones::cannot_be_disabled, 599);
    doc.update_all_links();
    EXPECT_EQ(doc.zones.get_max_zone(), 600);
}

// The site every check case starts from: amplifier cards of each kind with
// their outputs on, relay module 1 and WIP module 1 fitted with nothing in
// use, and the networking, PXRU and Quolmex interfaces off.
void base_site(panel_site& site)
{
    // The cases rely on what is absent as much as on what is fitted. Amplifier cards from 6 up,
    // relay modules from 2 up and WIP module 3 are missing, a DualEx has no output 3 and a
    // SingleEx no output 2. Fitting more here would turn expected errors into passes.
    site.amp_card(1, "QuadEx 60W")
        .amp_card(2, "Quad 60W")
        .amp_card(3, "Quad 25W")
        .amp_card(4, "DualEx 120W")
        .amp_card(5, "SingleEx 240W")
        .rom_card(1)
        .wip_module(1);
}

// Relay outputs 1.9 and 1.10 in zone modes.
void relay_outputs(panel_site& site)
{
    // Both outputs need a zone once they are in these modes. A passing case that maps only 1.9
    // must list the warning about 1.10 among its expected ones.
    site.rom_output(1, 9, "Zone Alert/Evac").rom_output(1, 10, "Zone Active");
}

// WIP inputs 1.1 to 1.5, one of each kind that zones map.
void wip_inputs(panel_site& site)
{
    // Inputs from 1.6 up keep type None, which is why cases use 1.9 as the input that is not
    // configured. Input 1.4 warns in a passing site unless a WIP button is mapped to it too.
    site.wip_input(1, 1, "FIP")
        .wip_input(1, 2, "FIP with S/C FLT")
        .wip_input(1, 3, "MCP")
        .wip_input(1, 4, "WIP + MCP")
        .wip_input(1, 5, "Four Band");
}

// One site and the outcome expected of it. With a null message, the table, column and zone are not
// looked at, so passing cases fill them with placeholders.
struct check_case {
    const char* name;
    // It runs after base_site() and before linking, so it may change cards and outputs as well as
    // zones. A std::function is used because some cases capture local helpers.
    std::function<void(panel_site&)> make;
    // The error and the cell it names; no message for a site that passes.
    const char* message;
    // A function, not a pointer to a table, because each case gets its own document, which doesn't
    // exist yet when the case is written.
    Tbase_table& (*table)(Tzk46db&);
    int col;
    int zone;  // the row, as the zone it holds (row + 1)
    // Compared for failing cases as well: left out, it demands that no warning came before the
    // error.
    std::vector<std::string> warnings = {};
};

// Returns the base type so that its address can be compared with the table pointer in the error.
Tbase_table& zone_table(Tzk46db& d)
{
    return d.zones;
}

void run_check_cases(std::span<const check_case> cases)
{
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Interface, window and document are new for each case, so no warning or link carries over
        // from the one before.
        test::scripted_ui ui;
        test::memory_window window;
        Tzk46db doc;
        // The document keeps a plain pointer. The window is declared first and so is destroyed
        // after the document.
        doc.window = &window;
        panel_site site(doc);
        base_site(site);
        c.make(site);
        // Linking has to follow every change to the site: the check relies on zone numbers held in
        // the output and input tables, and before this call they don't reflect what make() did.
        site.link();
        const std::optional<Tzk46_check_error> error = table_check_error(doc);
        if (!c.message) {
            // The streamed text is evaluated only when the expectation fails, so an empty error is
            // not dereferenced.
            EXPECT_FALSE(error) << error->message();
        } else if (!error) {
            ADD_FAILURE() << "passed; expected " << c.message;
        } else {
            EXPECT_EQ(error->message(), c.message);
            EXPECT_EQ(error->table, &c.table(doc)) << error->table->get_title();
            EXPECT_EQ(error->column, c.col);
            // The case holds a zone number and the error a row, hence the 1 taken off.
            EXPECT_EQ(error->row, c.zone - 1);
        }
        EXPECT_EQ(ui.result_lines(), c.warnings);
    }
}

TEST(ZoneChecks, AmplifierOutputs)
{
    // A plain item in a second zone can clash twice, over control and over faults, and control is
    // reported first: 3.1 in zones 1 and 2 gives "already controlled". If zone 1 has only F3.1,
    // control is free and the fault clash is reported. Messages repeat the item with its letter,
    // as in C3.2. The last two arguments of amp_output() are whether the output is on and whether
    // it is supervised.
    const check_case cases[] = {
        {"a card not fitted", [](panel_site& s) { s.zone(1, {.amps = "6.1"}); }, "Amplifier card 6 not configured.",
         zone_table, zones::amps, 1},
        {"an output the type lacks", [](panel_site& s) { s.zone(2, {.amps = "1.1, 4.3"}); },
         "Amplifier 100V output 4.3 is not present/enabled.", zone_table, zones::amps, 2},
        {"an output switched off",
         [](panel_site& s) { s.amp_output(3, 2, false, true).zone(2, {.amps = "C3.2"}); },
         "Amplifier 100V output C3.2 is not present/enabled.", zone_table, zones::amps, 2},
        {"two zones on one output", [](panel_site& s) { s.zone(1, {.amps = "3.1"}).zone(2, {.amps = "3.1"}); },
         "Amplifier 3.1 already controlled by zone 1", zone_table, zones::amps, 2},
        {"a later zone drives an output whose faults an earlier one takes",
         [](panel_site& s) { s.zone(1, {.amps = "F3.1"}).zone(5, {.amps = "3.1"}); },
         "Amplifier 3.1 already fault mapped to zone 1", zone_table, zones::amps, 5},
        {"a later zone takes faults of a driven output",
         [](panel_site& s) { s.zone(1, {.amps = "3.1"}).zone(2, {.amps = "F3.1"}); },
         "Amplifier F3.1 already fault mapped to zone 1", zone_table, zones::amps, 2},
        {"one zone drives, another takes the faults",
         [](panel_site& s) { s.zone(1, {.amps = "C3.1"}).zone(2, {.amps = "F3.1"}); }, nullptr, zone_table, 0, 0},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, StandbyAmplifiers)
{
    // The standby must be at least as strong as the strongest amplifier it serves: QuadEx 60W
    // output 1.4 fails against the 120W of 4.1, while SingleEx 240W output 5.1 passes against 4.1
    // and 1.1. Plain Quad 60W outputs don't count as served, so a zone with only those fails like
    // a zone with none. Outputs are supervised unless a case turns that off, so cases that test
    // power switch it off to keep the supervision error out of the way.
    const check_case cases[] = {
        {"a standby card not fitted", [](panel_site& s) { s.zone(1, {.amps = "1.1", .standby = "7.1"}); },
         "Amplifier card 7 not configured.", zone_table, zones::standby_amp, 1},
        {"a standby output the type lacks", [](panel_site& s) { s.zone(3, {.amps = "1.1", .standby = "5.2"}); },
         "Amplifier 100V output 5.2 is not present/enabled.", zone_table, zones::standby_amp, 3},
        {"a standby output a zone drives",
         [](panel_site& s) { s.zone(1, {.amps = "1.1"}).zone(2, {.amps = "1.2", .standby = "1.1"}); },
         "Amplifier 1.1 cannot be both S/B amp and controlled by zone.", zone_table, zones::standby_amp, 2},
        {"a zone of Quad 60W amplifiers only",
         [](panel_site& s) { s.amp_output(5, 1, true, false).zone(1, {.amps = "2.1, 2.2", .standby = "5.1"}); },
         "Must have 60W EX, 120W or 240W amps for standby to serve", zone_table, zones::standby_amp, 1},
        {"a zone without amplifiers", [](panel_site& s) { s.amp_output(5, 1, true, false).zone(4, {.standby = "5.1"}); },
         "Must have 60W EX, 120W or 240W amps for standby to serve", zone_table, zones::standby_amp, 4},
        {"a QuadEx 60W standby for a DualEx 120W",
         [](panel_site& s) { s.amp_output(1, 4, true, false).zone(1, {.amps = "4.1, 3.1", .standby = "1.4"}); },
         "Standby amp power must be >= any amps it serves", zone_table, zones::standby_amp, 1},
        {"a supervised standby", [](panel_site& s) { s.zone(1, {.amps = "4.1", .standby = "5.1"}); },
         "Standby amp will generate fault as 100V Supervision not disabled", zone_table, zones::standby_amp, 1},
        {"a SingleEx 240W standby, unsupervised",
         [](panel_site& s) { s.amp_output(5, 1, true, false).zone(1, {.amps = "4.1, 1.1", .standby = "5.1"}); },
         nullptr, zone_table, 0, 0},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, RelayOutputs)
{
    // The Logic case is the only one here whose error lies outside the zone table. Its last number
    // is 3 + 1 because run_check_cases() takes 1 off, which leaves row 3 of the relay table. The
    // passing case maps 1.9 alone and so expects the warning about 1.10.
    const check_case cases[] = {
        {"a module not enabled", [](panel_site& s) { relay_outputs(s); s.zone(1, {.roms = "2.9"}); }, "ROM card 2 not enabled.",
         zone_table, zones::rom_outputs, 1},
        {"an output of mode None", [](panel_site& s) { relay_outputs(s); s.zone(1, {.roms = "1.9, 1.5"}); },
         "ROM output 1.5 is not configured.", zone_table, zones::rom_outputs, 1},
        {"two zones drive one output", [](panel_site& s) { relay_outputs(s); s.zone(1, {.roms = "1.9"}).zone(7, {.roms = "C1.9"}); },
         "Output C1.9 already controlled by zone 1", zone_table, zones::rom_outputs, 7},
        {"two zones take one output's faults",
         [](panel_site& s) { relay_outputs(s); s.zone(1, {.roms = "1.9"}).zone(2, {.roms = "F1.9"}); },
         "Output F1.9 already fault mapped to zone 1", zone_table, zones::rom_outputs, 2},
        {"a Logic output a zone drives",
         [](panel_site& s) { relay_outputs(s); s.rom_output(1, 3, "Logic").zone(6, {.roms = "1.3"}); },
         "VAD/Relay 1.3 is in Logic Mode, so cannot be controlled by a zone.",
         [](Tzk46db& d) -> Tbase_table& { return d.roms; }, roms::mode, 3 + 1},
        {"a zone-mode output without a zone", [](panel_site& s) { relay_outputs(s); s.zone(1, {.roms = "1.9"}); }, nullptr, zone_table,
         0, 0, {"VAD/Relay 1.10 is in Zone Mode, but is not mapped to a zone."}},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, WipInputs)
{
    // The type of an input is checked before its owner. FIP 1.1 listed as an MCP in zone 9 is
    // reported for its type, not as already mapped to zone 4. Only 1.2, whose type suits both
    // lists, reaches the duplicate error. An MCP listed in zone 4's FIPs is reported there,
    // although zone 9 lists it correctly.
    const check_case cases[] = {
        {"a module not enabled", [](panel_site& s) { wip_inputs(s); s.zone(1, {.fips = "3.1"}); }, "WIP card 3 is not enabled",
         zone_table, zones::fips, 1},
        {"an input of type None", [](panel_site& s) { wip_inputs(s); s.zone(1, {.mcps = "1.3, 1.9"}); },
         "WIP input 1.9 is not configured", zone_table, zones::mcps, 1},
        {"an MCP as a FIP", [](panel_site& s) { wip_inputs(s); s.zone(2, {.fips = "1.2, 1.3"}); },
         "WIP 1.3 is not FIP or FIP with S/C Flt circuit type", zone_table, zones::fips, 2},
        {"a FIP as an MCP", [](panel_site& s) { wip_inputs(s); s.zone(2, {.mcps = "1.4, 1.1"}); },
         "WIP 1.1 is not MCP or WIP+MCP circuit type", zone_table, zones::mcps, 2},
        {"a FIP in one zone's FIPs and a later zone's MCPs",
         [](panel_site& s) { wip_inputs(s); s.zone(4, {.fips = "1.1"}).zone(9, {.mcps = "1.1"}); },
         "WIP 1.1 is not MCP or WIP+MCP circuit type", zone_table, zones::mcps, 9},
        {"an MCP in one zone's FIPs and a later zone's MCPs",
         [](panel_site& s) { wip_inputs(s); s.zone(4, {.fips = "1.3"}).zone(9, {.mcps = "1.3"}); },
         "WIP 1.3 is not FIP or FIP with S/C Flt circuit type", zone_table, zones::fips, 4},
        {"one FIP in two zones", [](panel_site& s) { wip_inputs(s); s.zone(4, {.fips = "1.2"}).zone(9, {.fips = "1.2"}); },
         "WIP 1.2 already mapped to zone 4", zone_table, zones::fips, 9},
        {"a Four Band input: refused as a FIP before its own table's check",
         [](panel_site& s) { wip_inputs(s); s.zone(1, {.fips = "1.5"}); }, "WIP 1.5 is not FIP or FIP with S/C Flt circuit type",
         zone_table, zones::fips, 1},
        {"inputs mapped as their types ask",
         [](panel_site& s) { wip_inputs(s); s.zone(1, {.fips = "1.1, 1.2", .mcps = "1.3"}).zone(2, {.mcps = "1.4"}); }, nullptr,
         zone_table, 0, 0, {"WIP Input 1.4 is WIP or WIP + MCP type, but not mapped to a WIP button"}},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, HighLevelInterfaceInputs)
{
    // A value in this system cell is enough to make the check treat the PXRU as configured;
    // base_site() leaves it off.
    const auto pxru = [](panel_site& s) { s.doc.sys.set_cell_value(3, Tzk46sys_table::pxru_address, 0); };
    const auto quolmex = [](panel_site& s) { s.doc.sys.set_cell_value(100, Tzk46sys_table::quolmex_base, 0); };
    // The form of an item picks the interface: H5 is a PXRU input, H5.7 with its second number a
    // Panel-Link input, and S12 a Quolmex input. With the PXRU on, "H5, H5.7" passes its first
    // item and fails on the second. Cases that capture by reference depend on the two helpers
    // above, which live until run_check_cases() returns.
    const check_case cases[] = {
        {"a PXRU input without the PXRU", [](panel_site& s) { s.zone(2, {.fips = "H5"}); },
         "PXRU Type FIP specified but PXRU HLI not configured", zone_table, zones::fips, 2},
        {"a PXRU input", [&](panel_site& s) { pxru(s); s.zone(2, {.fips = "H5"}); }, nullptr, zone_table, 0, 0},
        {"a Panel-Link input without networking", [&](panel_site& s) { pxru(s); s.zone(2, {.fips = "H5, H5.7"}); },
         "Panel-Link Type FIP specified but networking is not configured", zone_table, zones::fips, 2},
        {"a Quolmex input without the interface", [](panel_site& s) { s.zone(3, {.fips = "S12"}); },
         "Quolmex Type FIP specified but Quolmex HLI is not configured", zone_table, zones::fips, 3},
        {"one Quolmex input in two zones",
         [&](panel_site& s) { quolmex(s); s.zone(2, {.fips = "S12"}).zone(5, {.fips = "S3, S12"}); },
         "Quolmex input also assigned to zone 2 - they can only be mapped once.", zone_table, zones::fips, 5},
        {"Quolmex inputs each in one zone",
         [&](panel_site& s) { quolmex(s); s.zone(2, {.fips = "S12, S600"}).zone(5, {.fips = "S1"}); }, nullptr,
         zone_table, 0, 0},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, EachPartRunsOverAllZonesBeforeTheNext)
{
    // In the first case, a check that finished one zone before starting the next would name zone
    // 1's relay output. Zone 8's amplifier wins because amplifiers are checked for all zones
    // first. In the same way a WIP fault in zone 2 comes before an HLI fault in zone 1.
    const check_case cases[] = {
        {"a bad relay output in zone 1, a bad amplifier in zone 8",
         [](panel_site& s) { s.zone(1, {.roms = "4.1"}).zone(8, {.amps = "9.1"}); },
         "Amplifier card 9 not configured.", zone_table, zones::amps, 8},
        {"a bad standby in zone 1, a bad relay output in zone 2",
         [](panel_site& s) { s.zone(1, {.standby = "9.1"}).zone(2, {.roms = "4.1"}); },
         "Amplifier card 9 not configured.", zone_table, zones::standby_amp, 1},
        {"a bad HLI input in zone 1, a bad WIP input in zone 2",
         [](panel_site& s) { wip_inputs(s); s.zone(1, {.fips = "H7"}).zone(2, {.mcps = "1.1"}); },
         "WIP 1.1 is not MCP or WIP+MCP circuit type", zone_table, zones::mcps, 2},
        {"within a zone, its FIPs before its MCPs",
         [](panel_site& s) { wip_inputs(s); s.zone(3, {.fips = "1.9", .mcps = "1.1"}); },
         "WIP input 1.9 is not configured",
         zone_table, zones::fips, 3},
    };
    run_check_cases(cases);
}

// The WIP and the HLI inputs are weighed in one reading of the lists, the
// amplifiers a standby serves in the reading of the amplifiers: every fault
// of the WIP inputs still comes before any of the HLI inputs, and these in
// the order of the zones and of their items.
TEST(ZoneChecks, FaultsOfInputsReadTogetherKeepTheirOrder)
{
    const auto pxru = [](panel_site& s) { s.doc.sys.set_cell_value(3, Tzk46sys_table::pxru_address, 0); };
    const auto quolmex = [](panel_site& s) { s.doc.sys.set_cell_value(100, Tzk46sys_table::quolmex_base, 0); };
    // A fault of the HLI inputs has to be held back until the WIP inputs of all zones have passed,
    // and only the first one is kept. First means lowest zone, then earliest item: zone 2 is
    // filled in before zone 1 in one case, yet zone 1 is reported. A repeat inside one list counts
    // as a duplicate too, and the message then names the zone itself.
    const check_case cases[] = {
        {"an HLI fault before a WIP fault in the same FIPs",
         [](panel_site& s) { wip_inputs(s); s.zone(3, {.fips = "S12, 1.9"}); }, "WIP input 1.9 is not configured",
         zone_table, zones::fips, 3},
        {"an HLI fault in a zone's FIPs, a WIP fault in its MCPs",
         [](panel_site& s) { wip_inputs(s); s.zone(4, {.fips = "H7", .mcps = "1.1"}); },
         "WIP 1.1 is not MCP or WIP+MCP circuit type", zone_table, zones::mcps, 4},
        {"a WIP fault in the last zone after HLI faults in every other",
         [](panel_site& s) {
             wip_inputs(s);
             // With the Quolmex interface off, each of these 599 zones has an HLI fault. Stopping
             // at the first would report zone 1, but the wrong type of 1.3 in zone 600 must win.
             for (int z = 1; z < 600; ++z)
                 s.zone(z, {.fips = "S" + std::to_string(z)});
             s.zone(600, {.fips = "1.3"});
         },
         "WIP 1.3 is not FIP or FIP with S/C Flt circuit type", zone_table, zones::fips, 600},
        {"HLI faults of two kinds: the first zone's",
         [](panel_site& s) { wip_inputs(s); s.zone(2, {.fips = "H5"}).zone(1, {.fips = "1.1, S12"}); },
         "Quolmex Type FIP specified but Quolmex HLI is not configured", zone_table, zones::fips, 1},
        {"HLI faults of two kinds in one list: the first item's",
         [](panel_site& s) { wip_inputs(s); s.zone(2, {.fips = "H5.1, H6, S1"}); },
         "Panel-Link Type FIP specified but networking is not configured", zone_table, zones::fips, 2},
        {"a Quolmex input taken twice before a PXRU fault",
         [&](panel_site& s) { quolmex(s); s.zone(2, {.fips = "S12"}).zone(5, {.fips = "S3, S12, H4"}).zone(6, {.fips = "H5"}); },
         "Quolmex input also assigned to zone 2 - they can only be mapped once.", zone_table, zones::fips, 5},
        {"a PXRU fault before a Quolmex input taken twice",
         [&](panel_site& s) { quolmex(s); s.zone(2, {.fips = "S12"}).zone(4, {.fips = "H9"}).zone(5, {.fips = "S12"}); },
         "PXRU Type FIP specified but PXRU HLI not configured", zone_table, zones::fips, 4},
        {"a Quolmex input named twice in one zone",
         [&](panel_site& s) { pxru(s); quolmex(s); s.zone(7, {.fips = "H9, S600, S600"}); },
         "Quolmex input also assigned to zone 7 - they can only be mapped once.", zone_table, zones::fips, 7},
        {"a relay fault after HLI faults",
         [](panel_site& s) { s.zone(1, {.fips = "S1"}).zone(9, {.roms = "4.1"}); }, "ROM card 4 not enabled.",
         zone_table, zones::rom_outputs, 9},
        {"a standby for amplifiers whose faults only the zone takes",
         [](panel_site& s) { s.amp_output(1, 4, true, false).zone(1, {.amps = "F4.1, C2.1", .standby = "1.4"}); },
         "Standby amp power must be >= any amps it serves", zone_table, zones::standby_amp, 1},
        {"standbys of two zones, each weighed by its own amplifiers",
         [](panel_site& s) {
             s.amp_output(5, 1, true, false).amp_output(1, 4, true, false);
             // Zone 1 sets 240W against 120W and zone 2 sets 60W against 60W, so both pass. Zone 3
             // has only a plain Quad 60W output and must fail. If amplifiers were carried over
             // between zones, the 120W of zone 1 would fail zone 2, or zone 3 would seem to have
             // something to serve.
             s.zone(1, {.amps = "4.1", .standby = "5.1"}).zone(2, {.amps = "2.1, 1.1", .standby = "1.4"});
             s.zone(3, {.amps = "2.2", .standby = "1.4"});
         },
         "Must have 60W EX, 120W or 240W amps for standby to serve", zone_table, zones::standby_amp, 3},
    };
    run_check_cases(cases);
}

TEST(ZoneChecks, AConfigurationWithoutZonesOnlyWarns)
{
    test::scripted_ui ui;
    Tzk46db doc;
    doc.update_all_links();
    // A warning leaves the result true; it is only added to the result lines.
    EXPECT_TRUE(doc.zones.check());
    EXPECT_EQ(ui.result_lines(), std::vector<std::string>{"Must create at least one zone."});
}

// A file may hold items that cell validation refuses; the zone check, which
// meets them when that validation was waved through, names each one.
TEST(ZoneChecks, ItemsTheColumnRefusesAreNamed)
{
    struct Case {
        int col;
        const char* text;
        const char* message;
    };
    // The message is put together from the item as written, the column's title and the reason.
    // Which letters are allowed depends on the column: S4 is refused in the MCPs, though S items
    // are valid in the FIPs. Case matters too, so c3.1 fails where C3.1 would pass.
    const Case cases[] = {
        {zones::amps, "60.1", "Invalid item 60.1 in Amps: Subpoint number too large"},
        {zones::amps, "3", "Invalid item 3 in Amps: Not enough numbers in subpoint"},
        {zones::amps, "c3.1", "Invalid item c3.1 in Amps: Prefix/suffix of subpoint is invalid"},
        {zones::standby_amp, "1.2.3", "Invalid item 1.2.3 in S/B Amp: Too many numbers in subpoint"},
        {zones::rom_outputs, "0.2", "Invalid item 0.2 in ROM Outputs: Subpoint number smaller than 1"},
        {zones::fips, "H1.2.3", "Invalid item H1.2.3 in FIPs: Too many numbers in subpoint"},
        {zones::mcps, "S4", "Invalid item S4 in MCPs: Prefix/suffix of subpoint is invalid"},
        // Letters after the numbers are the item's letters.
        {zones::mcps, "1.2C", "Invalid item 1.2C in MCPs: Prefix/suffix of subpoint is invalid"},
        // More numbers than an item read in place keeps.
        {zones::amps, "1.2.3.4.5", "Invalid item 1.2.3.4.5 in Amps: Too many numbers in subpoint"},
        {zones::fips, "H1.2.3.4.5.6.7.8", "Invalid item H1.2.3.4.5.6.7.8 in FIPs: Too many numbers in subpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::scripted_ui ui;
        Tzk46db doc;
        // Writing to the cell's text directly avoids the validation of typed input, which would
        // keep such an item out. Row 6 is zone 7.
        doc.zones.cell(c.col, 6).text = c.text;
        doc.update_all_links();
        // Called directly, check() reports an error by throwing it, unlike table_check_error(),
        // which gets it through an argument.
        try {
            doc.zones.check();
            // Reached only if check() returned normally, so a missing error can't pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Tzk46_check_error& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.column, c.col);
            EXPECT_EQ(e.row, 6);
        }
    }
}

// Google Test builds the fixture anew for each test, so messages recorded in one don't appear in
// the next.
class ZoneSiteFile : public ::testing::Test {
protected:
    // As the program's opener prepares a document of the type.
    static void as_opened(Tzk46db& doc, const std::string& path)
    {
        doc.type_name = "ZK46";
        doc.panel_marker = "ZK46";
        doc.extension = ".zk46";
        // save() takes no path, so the file it writes to is set here. The same preparation is
        // applied before loading.
        doc.file_name = path;
    }
    // Gives the whole configuration as one text, so that two documents can be compared in a single
    // expectation. Both are written under the same name, which therefore can't make them differ.
    static std::string config_json(Tzk46db& doc)
    {
        memory_stream json;
        doc.write_config_json(json, "site.json");
        return std::string(json.view());
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
};

TEST_F(ZoneSiteFile, AFileWithItemsTheColumnsRefuseOpensAndTheCheckShowsEachCell)
{
    const std::string path = folder.file("site.zk46");
    Tzk46db doc;
    as_opened(doc, path);
    doc.zones.set_cell_text("Hall", zones::zone_name, 0);
    // The order matters: it is the order in which the check meets the cells, and the loop at the
    // end expects one error per entry in turn.
    const std::pair<int, const char*> bad[] = {{zones::amps, "3.1, 60.1"}, {zones::rom_outputs, "1.17"},
                                               {zones::fips, "3"}};
    for (const auto& [col, text] : bad)
        doc.zones.cell(col, 4).text = text;
    // The lists were put into the cells directly, so the test marks the document as changed
    // itself.
    doc.modified = true;
    // The answer must be ready before save() asks for the change entry.
    ui.answer_change_entry(true, "Kim", "Bad items");
    ASSERT_TRUE(doc.save());

    Tzk46db reopened;
    test::memory_window window;
    reopened.window = &window;
    as_opened(reopened, path);
    ASSERT_TRUE(reopened.load_from_file(path, false));
    // Loading neither drops nor repairs the bad item; the list comes back exactly as it was saved.
    EXPECT_EQ(reopened.zones.get_cell_text(zones::amps, 4), "3.1, 60.1");
    EXPECT_EQ(reopened.amps.value(amps::control_zone, reopened.amps.get_output_row(3, 1)), 5)
        << "the good item still links";

    // These texts begin with "In list" because check_database() validates cells first and stops
    // there. The "Invalid item" texts of the zone check are not reached.
    const char* const messages[] = {"In list: Subpoint number too large", "In list: Subpoint number too large",
                                    "In list: Not enough numbers in subpoint"};
    // Each round expects one error, then empties that cell so the next check gets as far as the
    // next bad one. Without that, every round would stop at the amplifiers.
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(bad[i].second);
        // The interface and the window collect what they are shown, so both are emptied to leave
        // just this round's message and cell.
        ui.messages.clear();
        window.shown.clear();
        EXPECT_FALSE(reopened.check_database());
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{messages[i]});
        // An assertion, not an expectation, because the lines below index the first entry.
        ASSERT_EQ(window.shown.size(), 1u);
        EXPECT_EQ(window.shown[0].table, &reopened.zones);
        EXPECT_EQ(window.shown[0].col, bad[i].first);
        EXPECT_EQ(window.shown[0].row, 4);
        reopened.zones.set_cell_text("", bad[i].first, 4);
    }
}

// A typical site, as an engineer lays it out: ten zones over two amplifier
// cards, one relay module and one WIP module.
void typical_site(panel_site& site)
{
    site.amp_card(1, "QuadEx 60W").amp_card(2, "QuadEx 60W").rom_card(1).wip_module(1);
    // Zone z gets relay output 1.z, FIP input 1.z and MCP input 1.(10 + z), so the MCPs fill
    // inputs 11 to 20. Each output and input configured here is mapped to a zone, which is why the
    // check is expected to give no warnings.
    for (int z = 1; z <= 10; ++z) {
        site.rom_output(1, z, "Zone Alert/Evac");
        site.wip_input(1, z, "FIP");
        site.wip_input(1, 10 + z, "MCP");
        test::site_zone zone{.name = "Level " + std::to_string(z),
                             .roms = "1." + std::to_string(z),
                             .fips = "1." + std::to_string(z),
                             .mcps = "1." + std::to_string(10 + z)};
        // Four outputs per card: zone 5 gives 4 / 4 + 1 = 2 and 4 % 4 + 1 = 1, so output 2.1, and
        // zone 8 gives 2.4. The two cards are then full, and zones 9 and 10 have relay outputs
        // only.
        if (z <= 8)
            zone.amps = std::to_string((z - 1) / 4 + 1) + "." + std::to_string((z - 1) % 4 + 1);
        site.zone(z, zone);
    }
    site.link();
}

TEST_F(ZoneSiteFile, ATypicalSiteChecksSavesAndReopensAsItWas)
{
    const std::string path = folder.file("typical.zk46");
    test::memory_window window;
    Tzk46db doc;
    doc.window = &window;
    as_opened(doc, path);
    panel_site site(doc);
    typical_site(site);
    EXPECT_TRUE(doc.check_database());
    // front() is evaluated only on failure, when there is at least one message to show.
    EXPECT_TRUE(ui.messages.empty()) << ui.message_texts().front();
    EXPECT_EQ(ui.result_lines(), std::vector<std::string>{});
    EXPECT_EQ(doc.zones.get_max_zone(), 10);
    EXPECT_EQ(doc.wips.get_max_input(), 20);

    doc.modified = true;
    ui.answer_change_entry(true, "Kim", "Ten zones");
    ASSERT_TRUE(doc.save());
    Tzk46db reopened;
    reopened.window = &window;
    as_opened(reopened, path);
    ASSERT_TRUE(reopened.load_from_file(path, false));
    // Comparing the full text catches a loss in any setting it contains. The expectations that
    // follow look at links: output 2.3 belongs to zone 7 and input 1.20 to zone 10.
    EXPECT_EQ(config_json(reopened), config_json(doc));
    EXPECT_EQ(reopened.amps.value(amps::control_zone, reopened.amps.get_output_row(2, 3)), 7);
    EXPECT_EQ(reopened.wips.value(wips::emergency_zone, reopened.wips.get_input_row(1, 20)), 10);
    EXPECT_TRUE(reopened.check_database());

    // Unlike check_case, this holds the row itself, so zone 7 is written as 6.
    struct Fault {
        const char* name;
        std::function<void(panel_site&)> plant;
        const char* message;
        int col;
        int row;
    };
    // Output 2.3 is driven by zone 7, so switching it off shows up in row 6. Zone 10 had no
    // amplifiers and now takes 1.1 from zone 1's list. Zone 8 keeps 2.4, a 60W output, when only
    // its standby is set, and the 25W of 3.1 is too weak for it.
    const Fault faults[] = {
        {"a zone drives an output that is off", [](panel_site& s) { s.amp_output(2, 3, false, true); },
         "Amplifier 100V output 2.3 is not present/enabled.", zones::amps, 6},
        {"two zones on one output", [](panel_site& s) { s.zone(10, {.amps = "1.1"}); },
         "Amplifier 1.1 already controlled by zone 1", zones::amps, 9},
        {"a standby weaker than what it serves",
         [](panel_site& s) { s.amp_card(3, "Quad 25W").amp_output(3, 1, true, false).zone(8, {.standby = "3.1"}); },
         "Standby amp power must be >= any amps it serves", zones::standby_amp, 7},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // This interface takes over from the fixture's for the length of one case, so the messages
        // of the case are read from it.
        test::scripted_ui case_ui;
        test::memory_window case_window;
        Tzk46db faulty;
        faulty.window = &case_window;
        as_opened(faulty, path);
        // Every fault is planted in a fresh copy of the saved site, so each document has exactly
        // one.
        ASSERT_TRUE(faulty.load_from_file(path, false));
        panel_site faulty_site(faulty);
        f.plant(faulty_site);
        faulty_site.link();
        // Here the error doesn't reach the caller. check_database() returns false, shows the
        // message and has the window go to the cell.
        EXPECT_FALSE(faulty.check_database());
        EXPECT_EQ(case_ui.message_texts(), std::vector<std::string>{f.message});
        ASSERT_EQ(case_window.shown.size(), 1u);
        EXPECT_EQ(case_window.shown[0].table, &faulty.zones);
        EXPECT_EQ(case_window.shown[0].col, f.col);
        EXPECT_EQ(case_window.shown[0].row, f.row);
    }
}

}  // namespace
}  // namespace zk46
