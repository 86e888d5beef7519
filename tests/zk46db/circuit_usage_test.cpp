/*
 * Builds small panel configurations in memory, runs the circuit usage report on them and compares
 * the text it sends to the Results window. The fixture ties a document to a memory window, while a
 * scripted UI logs window calls and message boxes as plain strings. A test fills the tables, links
 * the zones, calls the report and then reads the log back. The cases cover a full report, a
 * configuration whose check fails, and the report's place in the check menu.
 */
#include "zk46db/circuit_usage.h"

#include "platform/text_buffer.h"
#include "support/memory_views.h"
#include "support/panel_site.h"
#include "support/scripted_ui.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

using zones = Tzk46zone_table;
using test::panel_site;

class CircuitUsage : public ::testing::Test {
protected:
    // The document holds a plain pointer to the window, so it is set once every member exists and
    // taken back before the first of them is destroyed.
    CircuitUsage() { doc.window = &window; }
    ~CircuitUsage() override { doc.window = nullptr; }

    // The Results lines since the window was last cleared.
    std::vector<std::string> report_lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& entry : ui.results_log) {
            // A "clear" drops what came before it, so a second report would not be mixed with the
            // first. The prefix "line: " is six characters long, hence substr(6); other log
            // entries, such as "show: ...", are passed over.
            if (entry == "clear")
                lines.clear();
            else if (entry.starts_with("line: "))
                lines.push_back(entry.substr(6));
        }
        return lines;
    }

    test::scripted_ui ui;
    test::memory_window window;
    Tzk46db doc;
};

TEST_F(CircuitUsage, ListsEveryCircuitWithWhatItServesAndTheVariablesTheScriptsUse)
{
    doc.sys.set_cell_text("North Quay", Tzk46sys_table::system_name, 0);
    doc.sys.set_cell_value(2, Tzk46sys_table::pxru_address, 0);
    doc.sys.set_cell_value(100, Tzk46sys_table::quolmex_base, 0);
    // Output 1.2 is fitted but named by no zone, which gives "(unmapped)". ROM output 16.3 prints
    // its own function, while 16.16 prints the zone that names it.
    panel_site(doc)
        .amp_card(1, "DualEx 120W")
        .amp_output(1, 1, true, true)
        .amp_output(1, 2, true, true)
        .amp_card(56, "SingleEx 240W")
        .amp_output(56, 1, true, true)
        .rom_card(16)
        .rom_output(16, 3, "Logic")
        .rom_output(16, 16, "Zone Alert/Evac")
        .wip_module(16)
        .wip_input(16, 1, "FIP")
        .wip_input(16, 2, "WIP + MCP")
        .wip_input(16, 20, "MCP")
        .zone(1, {.name = "Foyer", .amps = "1.1", .roms = "16.16", .fips = "16.1, H5, S12"})
        .zone(2, {.name = "Stair", .amps = "56.1", .fips = "S4, H3", .mcps = "16.20"})
        .link();
    // Each variable stands for one kind of use: U5 and V2 are only assigned, U7 is only read, and
    // += both reads and writes U9. The command script below adds V3 and V1018, so the report has
    // to merge both sources.
    doc.main_script.text_control->set_text("U5 = U7\r\nV2 = 1\r\nU9 += 1\r\n");
    doc.cmd_scripts.set_cell_text("V1018 = V3", Tzk46_cmd_scripts_table::script, 0);

    show_circuit_usage(doc);

    // The streamed text is evaluated only when the assertion fails, so messages[0] is not touched
    // while the list is empty.
    ASSERT_EQ(ui.messages.size(), 0u) << ui.messages[0].text;
    // Lines follow circuit numbers, not zone order: H3 of zone 2 comes before H5 of zone 1. A
    // section without entries keeps its heading.
    EXPECT_EQ(report_lines(), (std::vector<std::string>{
                                     "North Quay",
                                     "",
                                     "********Amplifiers***********",
                                     "  1.1    120W    Zone   1",
                                     "  1.2    120W    (unmapped)",
                                     " 56.1    240W    Zone   2",
                                     "",
                                     "********ROM Outputs***********",
                                     " 16.3    Logic",
                                     " 16.16    Zone   1",
                                     "",
                                     "********WIP Module Inputs***********",
                                     " 16.1           FIP     Zone   1    ",
                                     " 16.2     WIP & MCP                 ",
                                     " 16.20       (other)     Zone   2    ",
                                     "",
                                     "********PXRU Inputs***********",
                                     "  3      Zone   2",
                                     "  5      Zone   1",
                                     "",
                                     "********Quolmex HLI Inputs***********",
                                     "  4      Zone   2",
                                     " 12      Zone   1",
                                     "",
                                     "********Panel-Link Inputs***********",
                                     "",
                                     "******** Variables ***********",
                                     "U5 written only !!!!",
                                     "U7 read only !!!!!",
                                     "U9 read / write",
                                     "V2 written only !!!!",
                                     "V3 read only !!!!!",
                                     "V1018 written only !!!!",
                                     "",
                                 }));
    EXPECT_EQ(ui.results_log.back(), "show: Circuit Usage Report");
}

TEST_F(CircuitUsage, AFailingCheckGivesNoReport)
{
    // Card 9 is never added, so the zone's amplifier 9.1 points at nothing and the check stops the
    // report with one message.
    panel_site(doc).zone(1, {.name = "Foyer", .amps = "9.1"}).link();
    show_circuit_usage(doc);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Amplifier card 9 not configured.");
    for (const std::string& entry : ui.results_log)
        EXPECT_FALSE(entry.starts_with("show:")) << entry;
}

TEST_F(CircuitUsage, IsOfferedInTheCheckMenuBeforeLoadNetworkFiles)
{
    std::vector<std::string> captions;
    for (const Tdocument_command& command : doc.check_menu_commands())
        captions.push_back(command.caption);
    // Comparing the whole list fixes the order as well as the captions, so a new command in this
    // menu must be added here too.
    EXPECT_EQ(captions, (std::vector<std::string>{"Show Circuit Usage", "Load Network Files"}));
}

}  // namespace
}  // namespace zk46
