/*
 * Runs the checks on script parameters against a prepared panel document and compares the outcome
 * of each call with an expected text. The tests are driven by tables of check_case rows: run hands
 * the fixture's document to the row's function, check_outcome turns a thrown error into text, and
 * the row's name marks a failure. The first table covers fixed limits and the second what the
 * prepared site has configured. The last two tests change one cell first, which is possible
 * because each test gets a fresh document.
 */
#include "sim/script_param_checks.h"

#include "sim/check_outcome.h"
#include "support/script_site.h"
#include "zk46db/zk46db.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace zk46 {
namespace {

using namespace param_checks;
using enum Tparam_check;

// "" passes; "range" is the table's range error; anything else the check's message.
struct check_case {
    std::string_view name;
    // The function receives the document when the row runs, not when the table is built, so a
    // lambda needs no capture. Rows whose check takes plain numbers leave the parameter unnamed.
    std::function<void(Tzk46db&)> check;
    // The message is compared in full, so a change of wording in a check must be made here too.
    std::string_view outcome;
};

// GoogleTest makes a new fixture object for each test, so a cell changed in one test cannot reach
// another. The rows within one test do share a document, and therefore a row's function should
// only read it.
class ParamChecks : public ::testing::Test {
protected:
    void SetUp() override { test::make_script_site(doc); }

    // check_outcome catches script errors and range errors only. Any other exception leaves run
    // and ends the test, so the rows after it are not tried.
    void run(const check_case& c)
    {
        // Without the trace a failure would point at the same line for each row of a table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::check_outcome([&] { c.check(doc); }), c.outcome);
    }

    Tzk46db doc;
};

// A zone is checked against a count given by the caller: 12 of 12 passes and 13 of 12 does not,
// while a count of 0 refuses even zone 1. The other limits here are fixed. Most ranges start at 1,
// so 0 is refused for callers, priorities and HLI numbers, but groups and bits start at 0 and are
// tried with -1 instead.
TEST_F(ParamChecks, RangeChecksOfPlainNumbers)
{
    // Rows stand on both sides of a limit, such as group 127 and group 128. The button 0.9 breaks
    // the row limit and the column limit at once and must give the row's message, which fixes the
    // order of the two checks. Bit 48 is refused both when assigned and when read, but with
    // different words, "Bits are" and "Bits can be", so the two kinds cannot be merged. Likewise
    // an input number of 3 is beyond a network card, whose limit is 2, while a controller goes up
    // to 4.
    const check_case cases[] = {
        {"zone 1", [](Tzk46db&) { check_zone(1, 12); }, ""},
        {"zone 12 of 12", [](Tzk46db&) { check_zone(12, 12); }, ""},
        {"zone 13 of 12", [](Tzk46db&) { check_zone(13, 12); }, "Zone out of range"},
        {"zone 0", [](Tzk46db&) { check_zone(0, 12); }, "Zone out of range"},
        {"zone 1 of none", [](Tzk46db&) { check_zone(1, 0); }, "Zone out of range"},
        {"group 0", [](Tzk46db& d) { check_param(d, group, 0); }, ""},
        {"group 127", [](Tzk46db& d) { check_param(d, group, 127); }, ""},
        {"group 128", [](Tzk46db& d) { check_param(d, group, 128); }, "Groups are in range 0-127"},
        {"group -1", [](Tzk46db& d) { check_param(d, group, -1); }, "Groups are in range 0-127"},
        {"caller 9", [](Tzk46db& d) { check_param(d, caller_id, 9); }, ""},
        {"caller 10", [](Tzk46db& d) { check_param(d, caller_id, 10); }, "Caller IDs 1-9 allowed"},
        {"caller 0", [](Tzk46db& d) { check_param(d, caller_id, 0); }, "Caller IDs 1-9 allowed"},
        {"priority 99", [](Tzk46db& d) { check_param(d, priority, 99); }, ""},
        {"priority 100", [](Tzk46db& d) { check_param(d, priority, 100); }, "Priority out of range"},
        {"priority 0", [](Tzk46db& d) { check_param(d, priority, 0); }, "Priority out of range"},
        {"audio input 4", [](Tzk46db& d) { check_param(d, audio_input, 4); }, ""},
        {"audio input 5", [](Tzk46db& d) { check_param(d, audio_input, 5); }, "Audio input is 1-4"},
        {"WIP button 224.3", [](Tzk46db&) { check_wip_button(224, 3); }, ""},
        {"WIP button row 225", [](Tzk46db&) { check_wip_button(225, 1); }, "WIP button rows are 1-224"},
        {"WIP button row 0 before its column", [](Tzk46db&) { check_wip_button(0, 9); }, "WIP button rows are 1-224"},
        {"WIP button column 4", [](Tzk46db&) { check_wip_button(1, 4); }, "WIP button columns are 1-3"},
        {"HLI 600", [](Tzk46db& d) { check_param(d, hli_single, 600); }, ""},
        {"HLI 601", [](Tzk46db& d) { check_param(d, hli_single, 601); }, "Out of range"},
        {"HLI 0", [](Tzk46db& d) { check_param(d, hli_single, 0); }, "Out of range"},
        {"only 0", [](Tzk46db& d) { check_param(d, only_zero, 0); }, ""},
        {"only 0 given 1", [](Tzk46db& d) { check_param(d, only_zero, 1); }, "Only 0"},
        {"bit 47 assigned", [](Tzk46db& d) { check_param(d, bit_number_assigned, 47); }, ""},
        {"bit 48 assigned", [](Tzk46db& d) { check_param(d, bit_number_assigned, 48); }, "Bits are 0-47"},
        {"bit 48 read", [](Tzk46db& d) { check_param(d, bit_number_read, 48); }, "Bits can be 0-47"},
        {"bit -1 read", [](Tzk46db& d) { check_param(d, bit_number_read, -1); }, "Bits can be 0-47"},
        {"controller output 4", [](Tzk46db& d) { check_param(d, controller_output, 4); }, ""},
        {"controller output 5", [](Tzk46db& d) { check_param(d, controller_output, 5); }, "Controller has outputs 1-4"},
        {"MUI output 0", [](Tzk46db& d) { check_param(d, mui_output, 0); }, "MUI has outputs 1-4"},
        {"network card output 3", [](Tzk46db& d) { check_param(d, network_card_output, 3); },
         "Network card has outputs 1-2"},
        {"controller input 5", [](Tzk46db& d) { check_param(d, controller_input, 5); }, "Inputs are 1-4"},
        {"network card input 3", [](Tzk46db& d) { check_param(d, network_card_input, 3); }, "Inputs are 1-2"},
    };
    // The comparison in run does not stop the test, so a wrong row is reported and the rest still
    // run.
    for (const check_case& c : cases)
        run(c);
}

// Two kinds of refusal are kept apart. A number that lies within a table but has nothing
// configured gives the check's own message, as signal 2 does, while a number beyond the table
// gives the table's range error, as signal 128, amplifier card 57 and command script 31 do. Card 0
// is no range error: amplifier, relay and WIP checks answer it with their message.
TEST_F(ParamChecks, ChecksAgainstTheConfiguration)
{
    // Related checks differ in strictness. Output 1.3 passes check_amp_card_output, which needs
    // the card and an output of 1-4, but fails as amp_output, which also needs the output enabled.
    // Relay 1.2 passes as rom_output and fails as rom_logic_mode. VIF modules count from 0, so
    // with two of them 1 passes and 2 fails, whereas network cards count from 1. An HLI point is
    // the pair of both numbers: 0, 5 is mapped to a zone and 1, 5 is not.
    const check_case cases[] = {
        {"signal 1 named", [](Tzk46db& d) { check_param(d, signal, 1); }, ""},
        {"signal 5 named", [](Tzk46db& d) { check_param(d, signal, 5); }, ""},
        {"signal 2 without a name", [](Tzk46db& d) { check_param(d, signal, 2); }, "No signal defined"},
        {"signal 128 outside the table", [](Tzk46db& d) { check_param(d, signal, 128); }, "range"},
        {"amp 1.2 enabled", [](Tzk46db& d) { check_param(d, amp_output, 1, 2); }, ""},
        {"amp 1.3 not enabled", [](Tzk46db& d) { check_param(d, amp_output, 1, 3); },
         "Amplifier output not configured"},
        {"amp 1.5 above the card", [](Tzk46db& d) { check_param(d, amp_output, 1, 5); },
         "Amplifier output not configured"},
        {"amp 2.1 on no card", [](Tzk46db& d) { check_param(d, amp_output, 2, 1); }, "Amplifier output not configured"},
        {"amp card 0", [](Tzk46db& d) { check_param(d, amp_output, 0, 1); }, "Amplifier output not configured"},
        {"amp output 0", [](Tzk46db& d) { check_param(d, amp_output, 1, 0); }, "Amplifier output not configured"},
        {"amp card 57", [](Tzk46db& d) { check_param(d, amp_output, 57, 1); }, "range"},
        {"amp card 1 output 3", [](Tzk46db& d) { check_amp_card_output(d, 1, 3); }, ""},
        {"amp card 2 not fitted", [](Tzk46db& d) { check_amp_card_output(d, 2, 1); }, "Amplifier not configured"},
        {"amp card -1", [](Tzk46db& d) { check_amp_card_output(d, -1, 1); }, "Amplifier not configured"},
        {"amp card 1 output 5", [](Tzk46db& d) { check_amp_card_output(d, 1, 5); }, "Amplifier has outputs 1-4"},
        {"relay 1.2 Zone Active", [](Tzk46db& d) { check_param(d, rom_output, 1, 2); }, ""},
        {"relay 1.4 None", [](Tzk46db& d) { check_param(d, rom_output, 1, 4); }, "ROM card output not configured"},
        {"relay 3.1 module off", [](Tzk46db& d) { check_param(d, rom_output, 3, 1); },
         "ROM card output not configured"},
        {"relay card 0", [](Tzk46db& d) { check_param(d, rom_output, 0, 1); }, "ROM card output not configured"},
        {"relay output 17 of two parameters", [](Tzk46db& d) { check_param(d, rom_output, 1, 17); }, "range"},
        {"relay 1.3 logic", [](Tzk46db& d) { check_param(d, rom_logic_mode, 1, 3); }, ""},
        {"relay 1.2 not logic", [](Tzk46db& d) { check_param(d, rom_logic_mode, 1, 2); },
         "ROM card output must be in logic mode"},
        {"WIP 1.1", [](Tzk46db& d) { check_wip_input(d, 1, 1); }, ""},
        {"WIP 1.6 None", [](Tzk46db& d) { check_wip_input(d, 1, 6); }, "WIP input not configured"},
        {"WIP 2.1 module off", [](Tzk46db& d) { check_wip_input(d, 2, 1); }, "WIP input not configured"},
        {"WIP card 0", [](Tzk46db& d) { check_wip_input(d, 0, 1); }, "WIP input not configured"},
        {"WIP input 0", [](Tzk46db& d) { check_wip_input(d, 1, 0); }, "WIP input not configured"},
        {"button 1.2 free", [](Tzk46db& d) { check_wip_button_without_circuit(d, 1, 2); }, ""},
        {"button 1.1 with a circuit", [](Tzk46db& d) { check_wip_button_without_circuit(d, 1, 1); },
         "Cannot have a WIP circuit configured for the button"},
        {"button 225.1", [](Tzk46db& d) { check_wip_button_without_circuit(d, 225, 1); }, "WIP button rows are 1-224"},
        {"console 2 input 4", [](Tzk46db& d) { check_param(d, paging_console_input, 2, 4); }, ""},
        {"console 2 input 5", [](Tzk46db& d) { check_param(d, paging_console_input, 2, 5); },
         "Paging console input not configured"},
        {"console 3 input 1", [](Tzk46db& d) { check_param(d, paging_console_input, 3, 1); },
         "Paging console input not configured"},
        {"console 0", [](Tzk46db& d) { check_param(d, paging_console_input, 0, 1); },
         "Paging console input not configured"},
        {"console 1 input 0", [](Tzk46db& d) { check_param(d, paging_console_input, 1, 0); },
         "Paging console input not configured"},
        {"console 1 input -3", [](Tzk46db& d) { check_param(d, paging_console_input, 1, -3); },
         "Paging console input not configured"},
        {"console 2", [](Tzk46db& d) { check_param(d, paging_console, 2); }, ""},
        {"console 3", [](Tzk46db& d) { check_param(d, paging_console, 3); }, "Paging console not configured"},
        {"console 0 alone", [](Tzk46db& d) { check_param(d, paging_console, 0); }, "Paging console not configured"},
        {"input count 12", [](Tzk46db& d) { check_param(d, paging_input_count, 12); }, ""},
        {"input count 0", [](Tzk46db& d) { check_param(d, paging_input_count, 0); }, ""},
        {"input count 13", [](Tzk46db& d) { check_param(d, paging_input_count, 13); },
         "Paging console input not configured"},
        {"input count -1", [](Tzk46db& d) { check_param(d, paging_input_count, -1); },
         "Paging console input not configured"},
        {"network card 1", [](Tzk46db& d) { check_param(d, network_card, 1); }, ""},
        {"network card 2 of one", [](Tzk46db& d) { check_param(d, network_card, 2); }, "Network card not configured"},
        {"network card 0", [](Tzk46db& d) { check_param(d, network_card, 0); }, "Network card not configured"},
        {"VIF 1 of two", [](Tzk46db& d) { check_param(d, vif_module, 1); }, ""},
        {"VIF 2 of two", [](Tzk46db& d) { check_param(d, vif_module, 2); }, "VIF not configured"},
        {"VIF -1", [](Tzk46db& d) { check_param(d, vif_module, -1); }, "VIF not configured"},
        {"own SID", [](Tzk46db& d) { check_param(d, remote_sid, 1); }, ""},
        {"listed SID", [](Tzk46db& d) { check_param(d, remote_sid, 7); }, ""},
        {"unknown SID", [](Tzk46db& d) { check_param(d, remote_sid, 9); }, "SID not present in database"},
        {"SID 0", [](Tzk46db& d) { check_param(d, remote_sid, 0); }, "SID not present in database"},
        {"fault SID listed", [](Tzk46db& d) { check_param(d, fault_sid, 2); }, ""},
        {"fault SID unknown", [](Tzk46db& d) { check_param(d, fault_sid, 9); }, "SID not configured"},
        {"PXRU point 5", [](Tzk46db& d) { check_param(d, hli_point, 0, 5); }, ""},
        {"Panel-Link 2.40", [](Tzk46db& d) { check_param(d, hli_point, 2, 40); }, ""},
        {"PXRU point 6", [](Tzk46db& d) { check_param(d, hli_point, 0, 6); }, "HLI point must be mapped to a zone"},
        {"Panel-Link 5 is not PXRU 5", [](Tzk46db& d) { check_param(d, hli_point, 1, 5); },
         "HLI point must be mapped to a zone"},
        {"command script 1", [](Tzk46db& d) { check_param(d, command_script, 1); }, ""},
        {"command script 2 empty", [](Tzk46db& d) { check_param(d, command_script, 2); }, "Command script not defined"},
        {"command script 31 outside the table", [](Tzk46db& d) { check_param(d, command_script, 31); }, "range"},
    };
    for (const check_case& c : cases)
        run(c);
}

// SID 7 and network card 1 both pass in the configuration table above. Here only the network type
// is taken away, so the refusals below come from that cell alone.
TEST_F(ParamChecks, RemoteSidsCountOnlyWhileNetworked)
{
    // The cell is written directly and no link update follows, so the checks have to work from the
    // type as it stands at the time of the call.
    doc.net.cell(Tzk46net_table::type, 0).value = Tzk46net_table::type_none;
    // The panel's own SID does not depend on the network, unlike the listed ones.
    EXPECT_TRUE(is_known_sid(doc, 1));
    EXPECT_FALSE(is_known_sid(doc, 7));
    EXPECT_EQ(doc.net.network_module_count(), 0);
    run({"no network card", [](Tzk46db& d) { check_param(d, network_card, 1); }, "Network card not configured"});
}

// A count of 0 asks for no input at all, so it is valid even where no console exists. A count of 1
// is already one too many.
TEST_F(ParamChecks, WithoutPagingConsolesOnlyAnInputCountOf0Passes)
{
    // This cell lists the inputs of the consoles, so an empty text leaves none. Console 1 is then
    // refused too, although the number itself is in order.
    doc.sys.cell(Tzk46sys_table::paging_console_inputs, 0).text = "";
    const check_case cases[] = {
        {"count 0", [](Tzk46db& d) { check_param(d, paging_input_count, 0); }, ""},
        {"count 1", [](Tzk46db& d) { check_param(d, paging_input_count, 1); }, "Paging console input not configured"},
        {"console 1", [](Tzk46db& d) { check_param(d, paging_console, 1); }, "Paging console not configured"},
    };
    for (const check_case& c : cases)
        run(c);
}

}  // namespace
}  // namespace zk46
