/*
 * Tests how the tables of one Tzk46db settle a cell's lock, whether it is saved, the text it shows
 * from another table, the rows on display and the warnings for scripts. A test writes the cells a
 * rule depends on and then asks a table for the outcome, so the order of writes inside a test
 * matters. Plain setters arrange the state for the lock and text rules, while the display and
 * paste tests go through edit_cell_text, paste and undo and look at the row order afterwards. Row
 * arguments count from zero, but the script warnings count from one.
 */
#include "zk46db/zk46db.h"

#include "check_outcome.h"
#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace zk46 {
namespace {

class Zk46TableRules : public ::testing::Test {
protected:
    test::scripted_ui ui;
    // Declared after ui, so the scripted answers exist before the document is built and are
    // destroyed after it.
    Tzk46db doc;
};

// Each case sets up what the lock depends on, then asks for one cell's lock.
TEST_F(Zk46TableRules, LocksFollowTheCellsOfTheirOwnTable)
{
    using sys = Tzk46sys_table;
    using net = Tzk46net_table;
    // One lock question: setup changes a new document, table picks the table to ask, and lock is
    // the number get_cell_lock must answer for col and row. The number 0 stands for a cell that
    // stays editable.
    struct Case {
        const char* name;
        std::function<void(Tzk46db&)> setup;
        // A plain function pointer, so the selectors below must stay without captures to convert
        // to it. They return the base type by reference, which lets tables of different classes
        // share one case list.
        Tbase_table& (*table)(Tzk46db&);
        int col;
        int row;
        int lock;
    };
    // The selectors take the document as an argument because each case runs on its own one, not on
    // the fixture's doc.
    const auto system = [](Tzk46db& d) -> Tbase_table& { return d.sys; };
    const auto network = [](Tzk46db& d) -> Tbase_table& { return d.net; };
    const auto sids = [](Tzk46db& d) -> Tbase_table& { return d.sids; };
    const auto groups = [](Tzk46db& d) -> Tbase_table& { return d.group_control; };
    const auto amps = [](Tzk46db& d) -> Tbase_table& { return d.amps; };
    const auto inputs = [](Tzk46db& d) -> Tbase_table& { return d.audio_inputs; };
    const auto psu = [](Tzk46db& d) -> Tbase_table& { return d.psu; };
    const auto roms = [](Tzk46db& d) -> Tbase_table& { return d.roms; };
    const auto wips = [](Tzk46db& d) -> Tbase_table& { return d.wips; };
    const auto options = [](Tzk46db& d) -> Tbase_table& { return d.phasing_zone_options; };
    const auto messages = [](Tzk46db& d) -> Tbase_table& { return d.messages; };
    // For cases that ask about a document just as it is constructed.
    const auto nothing = [](Tzk46db&) {};
    // Cases often come in pairs that differ in one cell, so a wrong lock points at the rule for
    // that cell. In the amplifier rows 13 is a card's own row and the offset picks a point on it:
    // 13 + 1 is an audio input, 13 + 5 a 100V output and 13 + 9 a GP output.
    const Case cases[] = {
        {"supervision while the output is disabled", nothing, system, sys::audio_output_1_supervised, 0, 2},
        {"supervision of an output with a volume",
         [](Tzk46db& d) { d.sys.set_cell_value(40, sys::audio_output_1_volume, 0); }, system,
         sys::audio_output_1_supervised, 0, 0},
        {"8WIP modules at the default number", nothing, system, sys::wip_8_module_count, 0, 2},
        {"8WIP modules chosen", [](Tzk46db& d) { d.sys.set_cell_value(1, sys::non_default_8wip_count, 0); }, system,
         sys::wip_8_module_count, 0, 0},
        {"no network: its type stays editable", nothing, network, net::type, 0, 0},
        {"no network: the rest is locked", nothing, network, net::audio_bus_segment, 0, 2},
        {"one module: module 1 supervision",
         [](Tzk46db& d) { d.net.set_cell_text("RS485 (Copper) only", net::type, 0); }, network,
         net::supervise_module_1_gp_1, 0, 0},
        {"one module: module 2 supervision",
         [](Tzk46db& d) { d.net.set_cell_text("RS485 (Copper) only", net::type, 0); }, network,
         net::supervise_module_2_gp_2, 0, 2},
        {"one module: no bus join", [](Tzk46db& d) { d.net.set_cell_text("Fibre only", net::type, 0); }, network,
         net::control_bus_join, 0, 2},
        {"two modules, joined bus",
         [](Tzk46db& d) { d.net.set_cell_text("RS485 & Joined Audio", net::type, 0); }, network,
         net::joined_bus_segment, 0, 0},
        {"two modules, bus join off",
         [](Tzk46db& d) {
             d.net.set_cell_text("Fibre - Copper Bridge", net::type, 0);
             // The type alone would not make this case: it needs a second module and the join
             // switched off, so the join is written explicitly after the type.
             d.net.set_cell_value(0, net::control_bus_join, 0);
         },
         network, net::monitor_wip_module_2, 0, 2},
        {"a free SID slot", nothing, sids, Tzk46_sids_table::panel_id, 3, 2},
        {"a SID slot in use", [](Tzk46db& d) { d.sids.set_cell_value(7, Tzk46_sids_table::sid_number, 3); }, sids,
         Tzk46_sids_table::panel_id, 3, 0},
        {"group 0 is always arbitrated here", nothing, groups, Tzk46_group_control_table::arbitrated_here, 0, 1},
        {"a group's SID priority without a network", nothing, groups, Tzk46_group_control_table::sid_priority, 4, 2},
        {"a group arbitrated here on a network",
         [](Tzk46db& d) {
             // Both writes are needed for the expected 0. Without a network the same cell, row 4,
             // is expected to answer 2 in the case above.
             d.net.set_cell_text("Fibre only", net::type, 0);
             d.group_control.set_cell_value(1, Tzk46_group_control_table::arbitrated_here, 4);
         },
         groups, Tzk46_group_control_table::sid_priority, 4, 0},
        {"a group arbitrated elsewhere without a SID", nothing, groups, Tzk46_group_control_table::follow_reset, 4, 2},
        {"an amplifier card row's type", nothing, amps, Tzk46_amps_table::amp_type, 13, 0},
        {"the equaliser of a card not fitted", nothing, amps, Tzk46_amps_table::equaliser, 13, 2},
        {"the equaliser of a fitted card",
         [](Tzk46db& d) { d.amps.set_cell_text("Quad 25W", Tzk46_amps_table::amp_type, 13); }, amps,
         Tzk46_amps_table::equaliser, 13, 0},
        {"an audio input's supervision", nothing, amps, Tzk46_amps_table::supervised, 13 + 1, 2},
        {"a GP output's volume", nothing, amps, Tzk46_amps_table::volume, 13 + 9, 2},
        {"a 100V output's control zone", nothing, amps, Tzk46_amps_table::control_zone, 13 + 5, 1},
        {"a disabled 100V output", [](Tzk46db& d) { d.amps.set_cell_value(0, Tzk46_amps_table::enabled, 13 + 5); },
         amps, Tzk46_amps_table::volume, 13 + 5, 2},
        {"an audio input that is off", nothing, inputs, Tzk46_audio_inputs_table::volume, 2, 2},
        {"the WIP input's volume", [](Tzk46db& d) { d.audio_inputs.set_cell_value(1, 1, 1); }, inputs,
         Tzk46_audio_inputs_table::volume, 1, 2},
        {"a line input's MIC supervision", [](Tzk46db& d) { d.audio_inputs.set_cell_value(1, 1, 3); }, inputs,
         Tzk46_audio_inputs_table::mic_supervised, 3, 2},
        {"the PA MIC's function", [](Tzk46db& d) { d.audio_inputs.set_cell_value(1, 1, 0); }, inputs,
         Tzk46_audio_inputs_table::function, 0, 2},
        {"a line input's function", [](Tzk46db& d) { d.audio_inputs.set_cell_value(1, 1, 4); }, inputs,
         Tzk46_audio_inputs_table::function, 4, 0},
        {"a PSE card that is off", nothing, psu, Tzk46_psu_table::battery_low_threshold, 2, 2},
        {"a relay module's card row", [](Tzk46db& d) { d.roms.set_cell_value(1, Tzk46_roms_table::mode, 0); }, roms,
         Tzk46_roms_table::name, 0, 2},
        {"a relay output in use", [](Tzk46db& d) { d.roms.set_cell_value(6, Tzk46_roms_table::mode, 3); }, roms,
         Tzk46_roms_table::name, 3, 0},
        {"a WIP input of type None", nothing, wips, Tzk46_wips_table::name, 5, 2},
        {"a WIP input in use", [](Tzk46db& d) { d.wips.set_cell_value(2, Tzk46_wips_table::circuit_type, 5); }, wips,
         Tzk46_wips_table::name, 5, 0},
        {"a zone on the global delay", nothing, options, Tzk46_phasing_zone_options_table::delay, 9, 2},
        {"a message without audio: Play", nothing, messages, Tzk46_messages_table::play_action, 9, 2},
        {"a message without audio: Import", nothing, messages, Tzk46_messages_table::import_action, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps one setup from changing the locks that the next case
        // sees.
        Tzk46db fresh;
        c.setup(fresh);
        EXPECT_EQ(c.table(fresh).get_cell_lock(c.col, c.row), c.lock);
    }
}

// The boundary lies between row 7, which is script 8, and row 8, which is script 9. From there on
// the cell is fixed at Yes, and being fixed must not make an empty script count as used or worth
// saving.
TEST_F(Zk46TableRules, CommandScriptsNineToThirtyAlwaysShowOnTheGui)
{
    using cmd = Tzk46_cmd_scripts_table;
    Tzk46_cmd_scripts_table& scripts = doc.cmd_scripts;
    EXPECT_EQ(scripts.get_cell_text(cmd::show_on_gui, 7), "No");
    EXPECT_EQ(scripts.get_cell_lock(cmd::show_on_gui, 7), lock_editable);
    EXPECT_EQ(scripts.get_cell_text(cmd::show_on_gui, 8), "Yes");
    EXPECT_EQ(scripts.get_cell_lock(cmd::show_on_gui, 8), lock_read_only);
    EXPECT_TRUE(scripts.is_cell_saved(cmd::show_on_gui, 8)) << "written although fixed";
    EXPECT_TRUE(scripts.is_cell_saved(cmd::show_on_gui, 0)) << "written although No";
    EXPECT_FALSE(scripts.is_row_saved(8)) << "but it makes no row worth writing";
    EXPECT_FALSE(scripts.is_cell_used(cmd::show_on_gui, 8));
    EXPECT_EQ(scripts.get_column_header(cmd::description), "Description for GUI");
    // The key is separate from the header text, and the two script tables have different keys for
    // their description columns, so neither can stand in for the other.
    EXPECT_EQ(scripts.get_column_key(cmd::description), "DescriptionForGUIUserButtons");
    EXPECT_EQ(doc.zone_scripts.get_column_key(Tzk46_zone_scripts_table::description), "DescriptionForGUI");

    // Contrast with row 8 above: here the row has script text, so it is worth saving, and the Yes
    // is a choice instead of a fixed value.
    scripts.set_cell_text("OUT 1", cmd::script, 2);
    scripts.set_cell_value(1, cmd::show_on_gui, 2);
    EXPECT_TRUE(scripts.is_row_saved(2));
}

// Only a script the GUI shows needs a description, and a status expression
// alone makes the row a script; blanks are not text.
TEST(ScriptTablesCheck, ScriptsShownOnTheGuiNeedADescription)
{
    using cmd = Tzk46_cmd_scripts_table;
    using zone = Tzk46_zone_scripts_table;
    struct Cell {
        int col;
        int row;
        const char* text;
    };
    // The cells to write in each script table and the warnings expected from its check, in order.
    // An empty warning list means that the check has nothing to report.
    struct Case {
        const char* name;
        std::vector<Cell> cmd_cells;
        std::vector<Cell> zone_cells;
        std::vector<std::string> cmd_warnings;
        std::vector<std::string> zone_warnings;
    };
    // Warning numbers are the row plus one: row 8 gives "Command script 9". Row 2 lies below the
    // fixed range, so it warns only once show_on_gui is Yes. In the blank case row 9 warns because
    // " \t " is no description, while row 10 stays silent because its script is blank too. The
    // last case writes row 20 before row 11 and still expects 12 ahead of 21.
    const Case cases[] = {
        {"a new document", {}, {}, {}, {}},
        {"script 9 without a description",
         {{cmd::script, 8, "OUT 1"}},
         {},
         {"Command script 9 shows on GUI, but has no description."},
         {}},
        {"script 3 not shown", {{cmd::script, 2, "OUT 1"}}, {}, {}, {}},
        {"script 3 shown", {{cmd::script, 2, "OUT 1"}, {cmd::show_on_gui, 2, "Yes"}}, {},
         {"Command script 3 shows on GUI, but has no description."}, {}},
        {"described", {{cmd::script, 8, "OUT 1"}, {cmd::description, 8, "Lights"}}, {{zone::script, 0, "OUT 1"}, {zone::description, 0, "Fans"}}, {}, {}},
        {"blank description and script",
         {{cmd::script, 9, "OUT 1"}, {cmd::description, 9, " \t "}, {cmd::script, 10, "  \r\n "}},
         {{zone::script, 1, " "}},
         {"Command script 10 shows on GUI, but has no description."},
         {}},
        {"status feedback alone",
         {{cmd::status_feedback, 29, "Z1"}},
         {{zone::status_feedback, 4, "Z1"}},
         {"Command script 30 shows on GUI, but has no description."},
         {"Zone script 5 has no description."}},
        {"in row order",
         {{cmd::script, 20, "OUT 1"}, {cmd::script, 11, "OUT 1"}},
         {{zone::script, 29, "OUT 1"}, {zone::script, 0, "OUT 1"}},
         {"Command script 12 shows on GUI, but has no description.",
          "Command script 21 shows on GUI, but has no description."},
         {"Zone script 1 has no description.", "Zone script 30 has no description."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db doc;
        // Both tables are filled before either check runs, so a case also shows that cells in one
        // table add no warnings to the other.
        for (const Cell& cell : c.cmd_cells)
            doc.cmd_scripts.set_cell_text_value(cell.text, cell.col, cell.row);
        for (const Cell& cell : c.zone_cells)
            doc.zone_scripts.set_cell_text_value(cell.text, cell.col, cell.row);
        EXPECT_EQ(test::run_check(doc.cmd_scripts), test::passes(c.cmd_warnings));
        EXPECT_EQ(test::run_check(doc.zone_scripts), test::passes(c.zone_warnings));
    }
}

// A wait script locks its own status feedback cell in both script tables, and the lock must follow
// the script text each time that text changes.
TEST_F(Zk46TableRules, AWaitScriptHasNoStatusFeedback)
{
    struct Case {
        const char* script;
        bool wait;
    };
    // Leading blanks are skipped, the word must be in capitals, and something other than a further
    // letter has to follow it. So "WAIT$x" and a line break after WAIT count, while "WAITING 5"
    // and a bare "WAIT" do not.
    const Case cases[] = {
        {"WAIT 5", true},     {"  \tWAIT 5", true}, {"WAIT$x", true},  {"WAIT\r\nOUT 1", true},
        {"WAITING 5", false}, {"x WAIT 5", false},  {"WAIT", false},   {"wait 5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Tzk46_cmd_scripts_table::is_wait_script(c.script), c.wait);
        // Every case overwrites the same row, so from "WAITING 5" onwards the cells must also come
        // back from not applicable to editable.
        doc.cmd_scripts.set_cell_text_value(c.script, Tzk46_cmd_scripts_table::script, 0);
        doc.zone_scripts.set_cell_text_value(c.script, Tzk46_zone_scripts_table::script, 0);
        const int lock = c.wait ? lock_not_applicable : lock_editable;
        EXPECT_EQ(doc.cmd_scripts.get_cell_lock(Tzk46_cmd_scripts_table::status_feedback, 0), lock);
        EXPECT_EQ(doc.zone_scripts.get_cell_lock(Tzk46_zone_scripts_table::status_feedback, 0), lock);
    }
}

TEST_F(Zk46TableRules, LockedProfilesKeepTheirCellsButTheLock)
{
    using rop = Tzk46_relay_output_profiles_table;
    Tzk46_equaliser_table& eq = doc.equaliser;
    EXPECT_EQ(eq.get_key_column(), 0);
    EXPECT_EQ(eq.get_notes_column(), Tzk46_equaliser_table::notes);
    EXPECT_EQ(doc.relay_output_profiles.get_notes_column(), rop::notes);
    EXPECT_FALSE(eq.is_shown_in_basic_mode());
    EXPECT_EQ(eq.get_cell_text(Tzk46_profile_table::lock, 0), "Yes") << "profiles start locked";
    EXPECT_EQ(eq.get_cell_lock(Tzk46_equaliser_table::band_330, 0), lock_profile);
    EXPECT_EQ(eq.get_cell_lock(Tzk46_profile_table::profile_name, 0), lock_profile);
    // The lock cell is exempt from its own lock; otherwise a locked profile could not be unlocked
    // again.
    EXPECT_EQ(eq.get_cell_lock(Tzk46_profile_table::lock, 0), lock_editable);
    eq.set_cell_value(0, Tzk46_profile_table::lock, 0);
    EXPECT_EQ(eq.get_cell_lock(Tzk46_equaliser_table::band_330, 0), lock_editable);

    struct Case {
        const char* applies_to;
        int lock;
    };
    // The outcomes fit one rule: the two columns apply as long as the text takes in VAD. An empty
    // text and "NOT RLY" take it in, "VAD, RLY" names it, and "RLY" alone or "NOT VAD" leaves it
    // out. Keep a not applicable case last, because the check after the loop relies on the text it
    // leaves behind.
    const Case cases[] = {{"", lock_editable}, {"RLY", lock_not_applicable}, {"NOT RLY", lock_editable},
                          {"VAD, RLY", lock_editable}, {"NOT VAD", lock_not_applicable}};
    Tzk46_relay_output_profiles_table& profiles = doc.relay_output_profiles;
    // Unlocked first, so that lock_editable can be the answer and the applies-to text alone
    // decides between the cases.
    profiles.set_cell_value(0, Tzk46_profile_table::lock, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applies_to);
        profiles.set_cell_text(c.applies_to, Tzk46_profile_table::applies_to, 0);
        EXPECT_EQ(profiles.get_cell_lock(rop::synchronised, 0), c.lock);
        EXPECT_EQ(profiles.get_cell_lock(rop::supervised, 0), c.lock);
        // This column does not depend on the applies-to text, so it stays editable in every case.
        EXPECT_EQ(profiles.get_cell_lock(rop::deactivate_on_silence_warning, 0), lock_editable);
    }
    // The cell still holds "NOT VAD" from the last case, so two reasons to lock now compete: the
    // profile's lock and the applies-to rule.
    profiles.set_cell_value(1, Tzk46_profile_table::lock, 0);
    EXPECT_EQ(profiles.get_cell_lock(rop::supervised, 0), lock_not_applicable) << "the applies-to rule comes first";
}

TEST_F(Zk46TableRules, CellsShownFromOtherTables)
{
    doc.zones.set_cell_text("Foyer", Tzk46zone_table::zone_name, 6);
    doc.zones.set_cell_text("C3.1, F4.2, 5.3", Tzk46zone_table::amps, 6);
    EXPECT_EQ(doc.zone_mapping.get_cell_text(Tzk46_zone_mapping_table::zone_name, 6), "Foyer");
    EXPECT_EQ(doc.phasing_zone_options.get_cell_text(Tzk46_phasing_zone_options_table::zone_name, 6), "Foyer");
    EXPECT_EQ(doc.pag_zones.get_cell_text(Tzk46_pag_zone_table::zone_name, 6), "Foyer");
    EXPECT_EQ(doc.zone_button_mapping.get_cell_text(Tzk46zone_button_mapping_table::zone_name, 6), "Foyer");
    // The button's zone name is looked up through its evac_zone cell. Clearing that cell empties
    // the name although zone row 6 is still called Foyer.
    doc.zone_button_mapping.set_cell_text("", Tzk46zone_button_mapping_table::evac_zone, 6);
    EXPECT_EQ(doc.zone_button_mapping.get_cell_text(Tzk46zone_button_mapping_table::evac_zone, 6), "");
    EXPECT_EQ(doc.zone_button_mapping.get_cell_text(Tzk46zone_button_mapping_table::zone_name, 6), "");

    // Paging zones take the zone's amplifiers until they keep their own.
    EXPECT_EQ(doc.pag_zones.get_cell_text(Tzk46_pag_zone_table::amps, 6), "3.1, 5.3");
    // While the option is off the text is only borrowed from the zone, so it can be neither edited
    // here nor saved with this table.
    EXPECT_EQ(doc.pag_zones.get_cell_lock(Tzk46_pag_zone_table::amps, 6), lock_read_only);
    EXPECT_FALSE(doc.pag_zones.is_cell_saved(Tzk46_pag_zone_table::amps, 6));
    // The text reads the same before and after the switch, so the change to lock_editable is what
    // shows that the cell now holds its own copy.
    doc.sys.set_cell_value(1, Tzk46sys_table::paging_zones_different, 0);
    EXPECT_EQ(doc.pag_zones.get_cell_text(Tzk46_pag_zone_table::amps, 6), "3.1, 5.3") << "starts as a copy";
    EXPECT_EQ(doc.pag_zones.get_cell_lock(Tzk46_pag_zone_table::amps, 6), lock_editable);
    // An F before or after the number drops the whole output, whereas a C loses just the mark: 3.1
    // and 4.2 go and C5.3 becomes 5.3.
    EXPECT_EQ(paging_amps_of("F3.1, 4.2F, C5.3"), "5.3") << "fault-only outputs carry no page";
}

TEST_F(Zk46TableRules, RemoteZoneColumnsAreNamedByTheirSlotsSids)
{
    using mapping = Tzk46_zone_mapping_table;
    // The column for slot 2, which pairs with row 2 of the sids table. Names and keys come from
    // the SID stored in that row, not from the slot's position.
    const int slot_col = mapping::first_sid_column + 2;
    doc.sids.set_cell_value(5, Tzk46_sids_table::sid_number, 2);
    EXPECT_EQ(doc.zone_mapping.column_sid(slot_col), 0) << "no network, no SID columns";
    EXPECT_EQ(doc.zone_mapping.get_column_name(slot_col), "");
    EXPECT_EQ(doc.sids.get_table_state(), table_not_applicable);

    doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
    EXPECT_EQ(doc.sids.get_table_state(), table_normal);
    EXPECT_EQ(doc.zone_mapping.get_column_name(slot_col), "Zones at SID 5");
    EXPECT_EQ(doc.zone_mapping.get_column_key(slot_col), "ZonesAtSID5");
    EXPECT_TRUE(doc.zone_mapping.is_tab_enabled(slot_col));
    // Slot 3 has no SID, so its column stays out of the tab order even with a network.
    EXPECT_FALSE(doc.zone_mapping.is_tab_enabled(slot_col + 1));
    EXPECT_EQ(doc.sids.find_sid(5), 2);

    doc.sids.set_cell_value(9, Tzk46_sids_table::sid_number, 2);
    EXPECT_EQ(doc.zone_mapping.get_column_key(slot_col), "ZonesAtSID9") << "the key follows the SID";
}

TEST_F(Zk46TableRules, WipModuleRowsAndCircuitTypesOffered)
{
    using wips = Tzk46_wips_table;
    // Row 21 is a module's own row and the 20 rows after it are its inputs, hence 21 rows to a
    // module. The inputs stay hidden until the module's type is set.
    EXPECT_FALSE(doc.wips.has_subrows(21));
    EXPECT_TRUE(doc.wips.is_row_hidden(22));
    doc.wips.set_cell_text("Enabled", wips::circuit_type, 21);
    EXPECT_TRUE(doc.wips.has_subrows(21));
    EXPECT_FALSE(doc.wips.is_row_hidden(22));
    EXPECT_EQ(doc.wips.get_subrow_index(21 + 20), 20);
    // is_value_unavailable answers with a number, not a yes or no, and 0 means that the value is
    // offered.
    constexpr int shown = 0;
    constexpr int not_shown = 2;
    // What is offered depends on the kind of row: the module row offers Enabled but not MCP, input
    // rows do not offer Enabled, and the master WIP type is refused at input 1 but offered at
    // input 20.
    EXPECT_EQ(doc.wips.is_value_unavailable(wips::circuit_type, 21, wips::type_enabled), shown);
    EXPECT_EQ(doc.wips.is_value_unavailable(wips::circuit_type, 21, wips::type_mcp), not_shown);
    EXPECT_EQ(doc.wips.is_value_unavailable(wips::circuit_type, 22, wips::type_enabled), not_shown);
    EXPECT_EQ(doc.wips.is_value_unavailable(wips::circuit_type, 22, wips::type_master_wip), not_shown);
    EXPECT_EQ(doc.wips.is_value_unavailable(wips::circuit_type, 21 + 20, wips::type_master_wip), shown);

    doc.wips.set_cell_text("MCP", wips::circuit_type, 21 + 7);
    doc.wips.update_links();
    // Module rows do not count as inputs. Row 28 is input 7 of the second module, and the 20
    // inputs of the module before it make that 20 + 7 = 27.
    EXPECT_EQ(doc.wips.get_max_input(), 27);
    EXPECT_TRUE(doc.wips.is_cell_saved(wips::circuit_type, 21 + 7));
}

TEST_F(Zk46TableRules, AmplifierPointsShownByTheCardsType)
{
    using amps = Tzk46_amps_table;
    // Places after the card row are fixed whatever the type: 1 to 4 are audio inputs, 5 to 8 are
    // 100V outputs and 9 to 12 are GP outputs. A smaller card leaves gaps instead of moving the
    // later points up.
    const int card = amps::get_card_row(2);
    doc.amps.set_cell_text("DualEx 120W", amps::amp_type, card);
    EXPECT_FALSE(doc.amps.is_row_hidden(card + 2)) << "audio input 2";
    EXPECT_TRUE(doc.amps.is_row_hidden(card + 3)) << "audio input 3";
    EXPECT_FALSE(doc.amps.is_row_hidden(card + 6)) << "100V output 2";
    EXPECT_TRUE(doc.amps.is_row_hidden(card + 7)) << "100V output 3";
    EXPECT_FALSE(doc.amps.is_row_hidden(card + 12)) << "GP outputs always";
    doc.amps.collapsed[card] = true;
    // Two audio inputs, two 100V outputs and four GP outputs make the 8; points that the card type
    // does not have are left out of the count.
    EXPECT_EQ(doc.amps.get_collapsed_subrow_count(card), 8);
    EXPECT_EQ(doc.amps.get_cell_text(amps::supervised, card + 5), "Yes");
    EXPECT_EQ(doc.amps.get_cell_text(amps::supervised, card + 9), "No");
}

// Copies the rows now on display, in display order. Only the first get_display_row_count() entries
// of display_order count, so the tail must not be compared. Being a copy, the result does not
// change with a later edit.
std::vector<int> shown_rows(Tbase_table& table)
{
    return {table.display_order.begin(), table.display_order.begin() + table.get_display_row_count()};
}

TEST_F(Zk46TableRules, FittingACardOrModuleShowsItsPointsAndTakingItOutHidesThem)
{
    using amps = Tzk46_amps_table;
    using roms = Tzk46_roms_table;
    doc.amps.rebuild_display_order(true);
    const int card = amps::get_card_row(2);
    // No rebuild follows the edit, so the edit itself has to bring the new points into the display
    // order.
    doc.amps.edit_cell_text("DualEx 120W", amps::amp_type, card);
    const std::vector<int> shown = shown_rows(doc.amps);
    const auto at = std::find(shown.begin(), shown.end(), card);
    // Stops the test here if the card is not on display, since the next check reads ten entries
    // starting from it.
    ASSERT_NE(at, shown.end());
    // The card, its eight points and then card + 13, the next card's row, which shows that nothing
    // else slipped in between.
    EXPECT_EQ(std::vector<int>(at, at + 10), (std::vector<int>{card, card + 1, card + 2, card + 5, card + 6, card + 9,
                                                               card + 10, card + 11, card + 12, card + 13}));
    doc.amps.edit_cell_text("None", amps::amp_type, card);
    // With the card taken out no points remain, so the display is back to one row for each card.
    EXPECT_EQ(shown_rows(doc.amps).size(), static_cast<std::size_t>(amps::card_total));

    doc.roms.rebuild_display_order(true);
    doc.roms.edit_cell_text("Enabled", roms::mode, 0);
    EXPECT_EQ(shown_rows(doc.roms).size(), static_cast<std::size_t>(roms::card_total + 16));
    doc.roms.edit_cell_text("None", roms::mode, 0);
    EXPECT_EQ(shown_rows(doc.roms).size(), static_cast<std::size_t>(roms::card_total));

    using wips = Tzk46_wips_table;
    doc.wips.rebuild_display_order(true);
    // The first row after a whole module is the second module's own row, so this switches on a
    // module other than the first.
    doc.wips.edit_cell_text("Enabled", wips::circuit_type, wips::rows_per_module);
    EXPECT_EQ(shown_rows(doc.wips).size(), static_cast<std::size_t>(wips::module_total + wips::inputs_per_module));
    doc.wips.edit_cell_text("None", wips::circuit_type, wips::rows_per_module);
    EXPECT_EQ(shown_rows(doc.wips).size(), static_cast<std::size_t>(wips::module_total));
}

// A paste finds its rows before it stores a cell: points shown by a card it
// fits must not take the rows of the cards pasted after it.
TEST_F(Zk46TableRules, PastingTypesOntoSeveralCardsFitsEachAndUndoesWhole)
{
    using amps = Tzk46_amps_table;
    test::memory_clipboard clipboard;
    test::memory_window window;
    test::memory_grid grid;
    doc.window = &window;
    doc.amps.rebuild_display_order(true);
    // One row more than the table displays, for the fixed heading row. Grid row 1 is therefore
    // display_order[0].
    grid.set_row_count(doc.amps.get_display_row_count() + 1);
    grid.set_col_count(doc.amps.get_column_count());
    grid.set_fixed_rows(1);
    doc.amps.set_grid(&grid);
    grid.set_col(amps::amp_type);
    grid.set_row(1);
    // A single selected cell, while the clipboard holds two lines, so the paste has to run on to
    // the next displayed row by itself.
    grid.set_selection({amps::amp_type, 1, amps::amp_type, 1});
    // Taken before the paste, because fitting a card can change which rows follow it in
    // display_order.
    const int first = doc.amps.display_order[0];
    const int second = doc.amps.display_order[1];
    // With no card fitted the second displayed row is the next card, not a point of the first. The
    // rest of the test needs this starting point.
    ASSERT_EQ(second, first + amps::rows_per_card);

    clipboard.put({}, "Quad 25W\r\nQuad 25W\r\n");
    doc.amps.paste();
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, first), "Quad 25W");
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, second), "Quad 25W");
    // If the second line had gone to the row just below the first card, one of its points would
    // now hold a type. Zero in all of them rules that out.
    for (int place = 1; place < amps::rows_per_card; ++place)
        EXPECT_EQ(doc.amps.get_cell_value(amps::amp_type, first + place), 0) << "point " << place;
    EXPECT_TRUE(doc.amps.is_collapsed(first));
    EXPECT_TRUE(doc.amps.is_collapsed(second));

    // One undo has to take back both cards, as the paste is a single step.
    doc.amps.undo();
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, first), "None");
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, second), "None");
    for (int place = 1; place < amps::rows_per_card; ++place)
        EXPECT_EQ(doc.amps.get_cell_value(amps::amp_type, first + place), 0) << "point " << place;
    // The grid and the window are locals of this test and are destroyed before the fixture's
    // document, so the document must let go of them first.
    doc.amps.set_grid(nullptr);
    doc.window = nullptr;
}

TEST_F(Zk46TableRules, OnlyFittedAmplifierCardsArePrinted)
{
    using amps = Tzk46_amps_table;
    const int card = amps::get_card_row(2);
    doc.amps.set_cell_text("Quad 25W", amps::amp_type, card);
    // A sample of places: the card row, the first and last audio input, the first 100V output, and
    // the first and last GP output. Place 4 counts as used here because the card is fitted, with
    // no cell of its own set.
    for (int place : {0, 1, 4, 5, 9, 12})
        EXPECT_TRUE(doc.amps.is_row_used(card + place)) << "fitted card, place " << place;
    const int empty_card = amps::get_card_row(3);
    for (int place = 0; place < amps::rows_per_card; ++place)
        EXPECT_FALSE(doc.amps.is_row_used(empty_card + place)) << "card not fitted, place " << place;
}

}  // namespace
}  // namespace zk46
