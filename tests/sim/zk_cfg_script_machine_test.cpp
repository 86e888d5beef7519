/*
 * Runs script lines and expressions on a simulated panel and checks what they change in its state
 * vectors or read from them. A line is compiled, run by a script machine on the simulator's
 * scheduler environment, and leaves changed state, a 16-bit value or an error text. One test goes
 * through the run session instead, to see the labels shown for typed lines. The document is set up
 * before the simulation starts, and tests may also write the state vectors directly to prepare a
 * read. A derived fixture adds a second panel for reads by SID.
 */
#include "sim/zk_cfg_script_machine.h"

#include "sim/change_lists.h"
#include "sim/script_run_session.h"
#include "sim/simulation_fixture.h"
#include "sim/zk46_simulator.h"
#include "support/script_site.h"

#include "script/script_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {
namespace {

using S = Tzk46_simulator;
using state = Tstate_vector;

// One bit of the simulator's state and what it must hold.
struct bit_state {
    Tstate_vector vector;
    // Used without any shift: zone 3 is index 3, output 2.1 is index 17 and U(0) is index 0.
    int index;
    bool on;
};

// The script site as SID 1 (Remote SIDs 2 and 7), simulated alone unless a
// test adds SID 2.
class ConfigMachine : public test::simulation_fixture {
protected:
    // Fills the document but does not start the simulation, so that a test can still change
    // tables, and RemoteReads can add its panel, before calling start().
    ConfigMachine() : doc(add_panel(1, test::script_site_zones)) { test::make_script_site(doc); }

    void start() { ASSERT_TRUE(session(doc).start_simulation()) << testing::PrintToString(errors()); }

    // The line run as the run window runs it, without the network update
    // that follows, so that its effect is seen as it left it: "" when it
    // ran, else the window's error text.
    static std::string run_on(Tzk46db& db, std::string_view line, std::int16_t* value = nullptr)
    {
        // Compiling and running are both inside the try, so an error from either comes back as
        // text.
        try {
            const script::CodeBuffer code =
                db.compile_script(line, value != nullptr, script::ScriptContext::SimulatorLine, 0);
            // The machine works on a span of the compiled code, so the buffer is declared first
            // and outlives it.
            Tzk_cfg_script_machine machine(&simulator(db).get_scheduler().Environment(), code.span(), false);
            machine.Run();
            // Read after Run, and not reached when the line throws, so the caller's variable then
            // keeps its old value.
            if (value != nullptr)
                *value = machine.ExpressionResult();
            return "";
        } catch (const script::ScriptError& error) {
            return script_error_text(error);
        }
    }
    std::string run(std::string_view line) { return run_on(doc, line); }
    // The value of an expression, or the error text as the failure.
    std::int16_t value_of(Tzk46db& db, std::string_view expression)
    {
        // Stays 0 when the expression fails. Since 0 is also a valid reading, the check of the
        // error text is what makes the test fail in that case.
        std::int16_t value = 0;
        const std::string error = run_on(db, expression, &value);
        EXPECT_EQ(error, "") << expression;
        return value;
    }

    // Looks at the first panel. Bits that are not listed go unchecked, so a row names as false the
    // neighbours that must stay off.
    void expect_bits(const std::vector<bit_state>& expected)
    {
        for (const bit_state& b : expected)
            EXPECT_EQ(simulator(doc).state_vector(b.vector)[b.index], b.on) << "bit " << b.index;
    }

    // Owned by docs through a unique_ptr, so the reference stays valid when another panel makes
    // that vector grow.
    Tzk46db& doc;
};

TEST_F(ConfigMachine, TypedLinesShowDoneTheValueOrTheError)
{
    start();
    Tscript_run_session& run = session(doc);
    struct line_case {
        std::string_view line;
        std::string label;
    };
    // The rows share one simulation: C(3) reads 0, is set, then reads 1. Rom(2, 1) is 16 + 1 = 17,
    // and WipBtn(224, 3) is 223 * 3 + 3 = 672. Values are signed 16-bit numbers, so 5 * 7000 =
    // 35000 wraps to 35000 - 65536 = -30536.
    const line_case cases[] = {
        {"?C(3)", "-> 0"},
        {"C(3) = 1", "Done"},
        {"?C(3)", "-> 1"},
        {"?Rom(2, 1)", "-> 17"},
        {"?WipBtn(224, 3)", "-> 672"},
        {"?WipInp(1, 5) * 2000", "-> 10000"},
        {"?WipInp(1, 5) * 7000", "-> -30536"},
        {"?AudioFinished", "-> 1"},
        {"C(13) = 1", "Error: Zone out of range"},
        {"RunCommandScript 2", "Error: Command script not defined"},
        {"RunCommandScript 1", "Done"},
        {"?MG(0, 48)", "Error: Bits can be 0-47"},
        {"MG(0, 48) = 1", "Error: Bits are 0-47"},
        {"U(1019) = 1", "Error: Out of range access"},
        {"MapSignalZone(3, 50, 1)", "Error: No signal defined"},
        {"MapSignalZone(200, 50, 1)", "Error: Out of range access"},
        {"?A(9, 1)", "Error: SID not present in database"},
        {"?NF(9)", "Error: SID not configured"},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run.run_script_line(c.line).label, c.label);
    }
}

TEST_F(ConfigMachine, AssignmentsSetTheirBitsAndNothingElse)
{
    start();
    struct assign_case {
        std::string_view name;
        std::string_view line;
        std::vector<bit_state> after;
    };
    // State carries over from row to row. Any value other than 0 sets a bit, so D(3) = -4 turns D
    // on while C, set in the first row, stays on; C(3) = 0 later clears C and leaves D.
    const assign_case cases[] = {
        {"C", "C(3) = 1", {{state::zone_c_bits, 3, true}, {state::zone_d_bits, 3, false}}},
        {"D by a value other than 1", "D(3) = -4", {{state::zone_d_bits, 3, true}, {state::zone_c_bits, 3, true}}},
        {"G is paging by zone", "G(4) = 1", {{state::zone_pabx, 4, true}, {state::zone_music, 4, false}}},
        {"M is music", "M(4) = 1", {{state::zone_music, 4, true}}},
        {"C back to 0", "C(3) = 0", {{state::zone_c_bits, 3, false}, {state::zone_d_bits, 3, true}}},
        {"P marks a change", "P(5) = 1", {{state::zone_pa, 5, true}, {state::zone_pa_changed, 5, true}}},
        {"ZC marks", "ZC(6) = 1", {{state::zone_zc_bits, 6, true}, {state::zone_zc_changed, 6, true}}},
        {"ZM marks", "ZM(6) = 1", {{state::zone_zm_bits, 6, true}, {state::zone_zm_changed, 6, true}}},
        {"ZF is a FIP alarm", "ZF(7) = 1",
         {{state::zone_alarm, 7, true}, {state::zone_alarm_inputs, 7, true}, {state::zone_fip_alarm, 7, true},
          {state::zone_alarm_latch, 7, true}, {state::zone_mcp_alarm, 7, false}}},
        {"U 0", "U(0) = 1", {{state::u_vars, 0, true}, {state::v_vars, 0, false}}},
        {"V 1018", "V(1018) = 1", {{state::v_vars, 1018, true}}},
        {"checked-only tokens change nothing", "ZS(1) = 1", {{state::zone_alarm, 1, false}}},
    };
    for (const assign_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.line), "");
        expect_bits(c.after);
    }
}

// The panel token table has ZB set a break-glass (MCP) alarm: it is ZF's
// twin with the MCP alarm bit in place of the FIP one.
TEST_F(ConfigMachine, ZbSetsABreakGlassAlarmNotAFipAlarm)
{
    start();
    EXPECT_EQ(run("ZB(2) = 1"), "");
    expect_bits({{state::zone_alarm, 2, true},
                 {state::zone_alarm_inputs, 2, true},
                 {state::zone_mcp_alarm, 2, true},
                 {state::zone_alarm_latch, 2, true},
                 {state::zone_fip_alarm, 2, false}});
    // BZ follows the MCP alarm bit and FZ the FIP one, so the reads must tell the two kinds of
    // alarm apart as the vectors do.
    EXPECT_EQ(value_of(doc, "BZ(2)"), 1);
    EXPECT_EQ(value_of(doc, "FZ(2)"), 0);
    EXPECT_EQ(run("ZB(2) = 0"), "");
    expect_bits(
        {{state::zone_alarm, 2, false}, {state::zone_mcp_alarm, 2, false}, {state::zone_alarm_latch, 2, false}});
}

TEST_F(ConfigMachine, PaIsMarkedOnlyWhenItChangesButZcAndZmOnEveryAssignment)
{
    start();
    S& sim = simulator(doc);
    // The bits are set directly in the vectors, because turning PA on by an assignment would
    // already mark the change. Both 1 and 5 then mean "on", which PA already is, so neither marks
    // it.
    sim.state_vector(state::zone_pa)[3] = true;
    sim.state_vector(state::zone_zm_bits)[3] = true;
    for (std::string_view line : {"P(3) = 1", "P(3) = 5"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run(line), "");
        expect_bits({{state::zone_pa, 3, true}, {state::zone_pa_changed, 3, false}});
    }
    // ZM is already on as well, yet the assignment marks it.
    EXPECT_EQ(run("ZM(3) = 1"), "");
    expect_bits({{state::zone_zm_bits, 3, true}, {state::zone_zm_changed, 3, true}});
    EXPECT_EQ(run("P(3) = 0"), "");
    expect_bits({{state::zone_pa, 3, false}, {state::zone_pa_changed, 3, true}});
}

TEST_F(ConfigMachine, RelayOutputsInLogicModeDriveOnePatternAtATime)
{
    // Output 2.3 has to be in logic mode for the first two steps to be accepted.
    doc.roms.set_cell_text("Logic", Tzk46_roms_table::mode, doc.roms.get_output_row(2, 3));
    start();
    struct relay_step {
        std::string_view line;
        std::string error;
        int output;
        bool steady;
        bool alert;
        bool evac;
    };
    // Each step starts from the state the last one left. An accepted assignment replaces whichever
    // pattern was on: RM(19) = 0 also ends the alert pattern that RMA(2, 3) started, as 19 is 16 +
    // 3. Index 33 stands for output 1 of module 3, 2 * 16 + 1.
    const relay_step steps[] = {
        {"RMA(2, 3) = 1", "", 19, false, true, false},
        {"RM(19) = 0", "", 19, false, false, false},
        {"RME(17) = 1", "", 17, false, false, true},
        {"RM(2, 1) = 1", "", 17, true, false, false},
        {"RMA(2, 1) = 7", "", 17, false, true, false},
        {"RME(2, 1) = 0", "", 17, false, false, false},
        {"RM(1, 1) = 1", "", 1, true, false, false},
        // Refused accesses leave every pattern as it was.
        {"RMA(1, 2) = 1", "ROM card output must be in logic mode", 2, false, false, false},
        {"RMA(3, 1) = 1", "ROM card output not configured", 33, false, false, false},
        {"RME(1, 17) = 1", "Out of range access", 17, false, false, false},
        {"RME(1, 1) = 0", "", 1, false, false, false},
    };
    S& sim = simulator(doc);
    for (const relay_step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(run(s.line), s.error);
        EXPECT_EQ(sim.state_vector(state::rom_output)[s.output], s.steady);
        EXPECT_EQ(sim.state_vector(state::rom_output_alert)[s.output], s.alert);
        EXPECT_EQ(sim.state_vector(state::rom_output_evac)[s.output], s.evac);
    }
}

TEST_F(ConfigMachine, AFailingCheckLeavesTheSimulatorUnchanged)
{
    start();
    EXPECT_EQ(run("RM(2, 1) = 1"), "");
    // Flat 17 is output 2.1 too, but as two parameters the module refuses it.
    EXPECT_EQ(run("RM(1, 17) = 0"), "Out of range access");
    // Still on from the first line: had 1, 17 been folded into flat 17, the 0 would have cleared
    // it.
    EXPECT_TRUE(simulator(doc).state_vector(state::rom_output)[17]);
    EXPECT_EQ(run("MapSignalZoneCallerId(1, 50, 3, 1, 2, 99)"), "Zone out of range");
}

TEST_F(ConfigMachine, ReadsGiveTheSimulatorsState)
{
    // Puts the second zone in another control group than the first. The auto row then gives 42 =
    // 32 + 8 + 2: zone 1, AU without a group and MA(1) read 1, while zone 2, AU(1) and MA read 0.
    doc.zone_mapping.set_cell_value(1, Tzk46_zone_mapping_table::control_group, 1);
    start();
    struct read_case {
        std::string_view name;
        std::function<void(S&)> set;
        std::string_view expression;
        std::int16_t value;
    };
    // Each read is weighted by its own power of two, so the sum shows which ones were 1. In the
    // arbitration row 20 = 16 + 4, from CL(1) and CL(7, 2). Paging input 36 is input 4 of console
    // 2, 32 + 4. What a row sets stays set for those after it.
    const read_case cases[] = {
        {"zone bits", [](S& s) { s.state_vector(state::zone_pabx)[4] = true; },
         "G(4) * 8 + G(3) * 4 + M(4) * 2 + P(4)", 8},
        {"C, D, ZC and ZM",
         [](S& s) { s.state_vector(state::zone_d_bits)[1] = s.state_vector(state::zone_zm_bits)[1] = true; },
         "C(1) * 8 + D(1) * 4 + ZC(1) * 2 + ZM(1)", 5},
        {"break-glass, FIP and alarm",
         [](S& s) { s.state_vector(state::zone_fip_alarm)[2] = s.state_vector(state::zone_alarm)[2] = true; },
         "BZ(2) * 4 + FZ(2) * 2 + EmZoneAlarm(2)", 3},
        {"a zone in PABX paging is active", [](S&) {}, "ZA * 2 + ZA(4)", 3},
        {"a zone in evac is active",
         [](S& s) {
             // Zone 4 is still in PABX paging from the first row; left on, it would make the sum 7
             // instead of 5.
             s.state_vector(state::zone_pabx)[4] = false;
             s.state_vector(state::zone_evac)[9] = true;
         },
         "ZA * 4 + ZA(4) * 2 + ZA(9)", 5},
        {"no zone active", [](S& s) { s.state_vector(state::zone_evac)[9] = false; }, "ZA", 0},
        {"panel flags", [](S& s) { s.any_mcp_alarm = s.common_zone_evac = true; },
         "BA * 16 + FA * 8 + CommonZoneAlarm * 4 + CommonZoneAlert * 2 + CommonZoneEvac", 17},
        {"zones and groups in auto", [](S& s) { s.auto_mode = false; },
         "EmZoneInAuto(1) * 32 + EmZoneInAuto(2) * 16 + AU * 8 + AU(1) * 4 + MA(1) * 2 + MA", 42},
        {"arbitration", [](S&) {}, "CL(1) * 16 + CL(2) * 8 + CL(7, 2) * 4 + CL(9, 2) * 2 + CL(7, 0)", 20},
        {"paging console input", [](S& s) { s.state_vector(state::paging_input)[36] = true; },
         "I(2, 4) * 2 + I(2, 3)", 2},
        {"WIP circuits by their type",
         [](S& s) {
             // All four circuits are on, so a 0 comes from the circuit's type: 106 = 64 + 32 + 8 +
             // 2, from WIMCP(1, 1), WIMCP(1, 5), WIAI(1, 2) and WIAL(3).
             vec<bool>& wip_circuit = s.state_vector(state::wip_circuit);
             wip_circuit[1] = wip_circuit[2] = wip_circuit[3] = wip_circuit[5] = true;
         },
         "WIMCP(1, 1) * 64 + WIMCP(1, 5) * 32 + WIMCP(1, 2) * 16 + WIAI(1, 2) * 8 + WIAI(1, 1) * 4 + WIAL(3) * 2 + "
         "WIAL(2)",
         106},
        {"WIP input not in use", [](S&) {}, "WINM(1, 4) * 2 + WINM(1, 1)", 2},
        {"buttons and inputs that pass read 1", [](S&) {}, "WBI(1, 2) * 4 + WCI(1, 4) * 2 + WBO(1, 2)", 6},
        {"audio is always finished", [](S&) {}, "AudioFinished(9) * 2 + AudioFinished", 3},
        {"U and V", [](S& s) { s.state_vector(state::u_vars)[1018] = s.state_vector(state::v_vars)[0] = true; },
         "U(1018) * 4 + V(0) * 2 + V(1018)", 6},
        {"the engine's point numbers", [](S&) {}, "Amp(1, 2) * 100 + Rom(1, 3)", 203},
        {"H of a mapped point reads 0", [](S&) {}, "H(2, 40) + H(600)", 0},
    };
    S& sim = simulator(doc);
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(sim);
        EXPECT_EQ(value_of(doc, c.expression), c.value);
    }
}

TEST_F(ConfigMachine, IcReadsAPagingInputChangeOnce)
{
    start();
    S& sim = simulator(doc);
    EXPECT_EQ(value_of(doc, "IC(1, 8)"), 0);
    sim.state_vector(state::paging_input)[8] = true;
    EXPECT_EQ(value_of(doc, "IC(1, 8)"), 1);
    EXPECT_EQ(value_of(doc, "IC(1, 8)"), 0);
    sim.state_vector(state::paging_input)[8] = false;
    // Switching off counts as a change too. The left read takes it and gets 1, the right one then
    // gets 0, so the sum is 1 * 2 + 0 = 2.
    EXPECT_EQ(value_of(doc, "IC(1, 8) * 2 + IC(1, 8)"), 2);
}

TEST_F(ConfigMachine, BeforeTheStartNoZoneIsActiveAndNoSidHasAFault)
{
    // The paging bit would make ZA read 1 once the simulation runs; before that it must not count.
    simulator(doc).state_vector(state::zone_pabx)[1] = true;
    EXPECT_EQ(value_of(doc, "ZA * 2 + NF(7)"), 0);
}

TEST_F(ConfigMachine, NfReadsTheSidFaultsOfTheLastClear)
{
    start();
    // 6 = 4 + 2: SIDs 7 and 2, which are not simulated here, read as faulty, and the panel's own
    // SID 1 does not.
    EXPECT_EQ(value_of(doc, "NF(7) * 4 + NF(2) * 2 + NF(1)"), 6);
}

// SID 1 (12 zones) and SID 2 (5 zones) list each other; 7 is listed by both
// but not simulated.
class RemoteReads : public ConfigMachine {
protected:
    // The second panel is added before any start, so starting the first panel's session brings
    // both into the network.
    RemoteReads() : second(add_panel(2, 5)) { test::make_script_site(second, 2, 1, 5); }
    Tzk46db& second;
};

TEST_F(RemoteReads, ReadByTheSidOfAPanelInTheNetwork)
{
    start();
    // Asserted first because the lines below write up to index 5. It is also why A(2, 6) is
    // refused although panel 1 has 12 zones.
    ASSERT_EQ(simulator(second).zone_count, 5);
    S& remote = simulator(second);
    remote.state_vector(state::zone_alert)[3] = remote.state_vector(state::zone_pa)[4] =
        remote.state_vector(state::zone_alarm)[5] = true;
    remote.state_vector(state::u_vars)[1018] = remote.state_vector(state::v_vars)[7] = true;
    // Evac on zone 3 of panel 1 alone: E(1, 3) must read 1 and E(2, 3) must read 0, which shows
    // that the SID selects the panel.
    simulator(doc).state_vector(state::zone_evac)[3] = true;
    struct remote_case {
        std::string_view expression;
        std::string outcome;  // the value, or the error text
    };
    // The first sum is 8 + 0 + 2 + 1 = 11. SID 7 is listed but has no simulator, so its values
    // read 0, with zones allowed up to 600 and variables up to 1018. SID 3 is not listed and is
    // refused outright.
    const remote_case cases[] = {
        {"A(2, 3) * 8 + E(2, 3) * 4 + P(2, 4) * 2 + Z(2, 5)", "11"},
        {"U(2, 1018) * 2 + V(2, 7)", "3"},
        {"E(1, 3) * 2 + E(2, 3)", "2"},
        {"A(2, 6)", "Zone out of range"},
        {"U(2, 1019)", "Out of range access"},
        {"A(7, 600) + Z(7, 1) + U(7, 1018) + V(7, 0)", "0"},
        {"A(7, 601)", "Zone out of range"},
        {"U(7, 1019)", "Out of range access"},
        {"A(3, 1)", "SID not present in database"},
    };
    for (const remote_case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Reset for each row, so that a row cannot pass on the value left by the one before.
        std::int16_t value = 0;
        const std::string error = run_on(doc, c.expression, &value);
        EXPECT_EQ(error.empty() ? std::to_string(value) : error, c.outcome);
    }
    // Panel 2 reads panel 1 the same way.
    EXPECT_EQ(value_of(second, "E(1, 3) * 2 + A(2, 3)"), 3);
}

}  // namespace
}  // namespace zk46
