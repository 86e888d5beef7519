/*
 * Tests the card tables of a Tzk46db: amplifiers, relay outputs, power supplies and audio inputs,
 * with the profiles they choose from. In the amplifier and relay tables a card is a block of rows,
 * its own row first and one row per point after it. set_cell_text() and set_cell_value() set off
 * follow-up changes such as default profiles and resets, except while a table's loading flag is
 * set; writing through cell() changes just that cell. panel_site builds cards and zones, and its
 * link() must run after the zones change and before a check that depends on them.
 */
#include "zk46db/card_tables.h"

#include "support/panel_site.h"
#include "support/scripted_ui.h"
#include "util/scoped_flag.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using amps = Tzk46_amps_table;
using roms = Tzk46_roms_table;
using psu = Tzk46_psu_table;
using inputs = Tzk46_audio_inputs_table;
using profile = Tzk46_profile_table;

// Profiles as a site's template names them: {name, "Default for", "Applies to"}.
struct profile_row {
    const char* name;
    // A comma-separated list of amplifier types, or kind and mode joined by a bar for relay
    // outputs, as in "RLY|Zone Alert/Evac". "*" and "All Others" catch what no other profile
    // names.
    const char* default_for;
    // Empty fits everything, a type or kind limits the profile to it, and a leading NOT excludes
    // it.
    const char* applies_to;
};

// Fills rows from 0 in the order given. The position matters, because a cell refers to its profile
// by row: value 1 is the second profile listed. Rows beyond the list keep what they held.
void set_profiles(Tzk46_profile_table& table, std::initializer_list<profile_row> rows)
{
    int r = 0;
    for (const profile_row& p : rows) {
        table.cell(profile::profile_name, r).text = p.name;
        table.cell(profile::default_for, r).text = p.default_for;
        table.cell(profile::applies_to, r).text = p.applies_to;
        ++r;
    }
}

// The cells of a row from first_col on, as shown.
std::vector<std::string> row_texts(Tbase_table& table, int row, int first_col)
{
    std::vector<std::string> texts;
    for (int c = first_col; c < table.get_column_count(); ++c)
        texts.push_back(table.get_cell_text(c, row));
    return texts;
}

class CardTables : public ::testing::Test {
protected:
    // Catches the messages the tables show, so a test can read them back.
    test::scripted_ui ui;
    Tzk46db doc;
    // Works on doc by reference and so is declared after it.
    test::panel_site site{doc};
};

TEST_F(CardTables, ChoosingAnAmplifierTypeGivesTheCardTheTypesEqualiser)
{
    struct Case {
        const char* name;
        const char* catch_all;  // "Default for" of the third profile
        const char* type;
        bool loading;
        const char* equaliser;
    };
    // The search goes from the profile that names the type, to the catch-all, to the first row. In
    // the first case "Big rooms" wins although the "*" profile would also match; in the third
    // neither "DualEx 120W, SingleEx 240W" nor "Quad 60W" covers a Quad 25W, so "Flat" is left.
    const Case cases[] = {
        {"a profile names the type", "*", "DualEx 120W", false, "Big rooms"},
        {"no profile names it: the catch-all", "All Others", "Quad 25W", false, "Anything"},
        {"no catch-all either: the first", "Quad 60W", "Quad 25W", false, "Flat"},
        {"a file being read keeps its own", "*", "DualEx 120W", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        // Filled before the type is set, since the default is looked up at the moment of the
        // choice.
        set_profiles(d.equaliser, {{"Flat", "", ""}, {"Big rooms", "DualEx 120W, SingleEx 240W", ""},
                                   {"Anything", c.catch_all, ""}});
        const int card = amps::get_card_row(3);
        if (c.loading) {
            // The flag holds for this block only, and the type must be written inside it for the
            // default to be left alone.
            const Tscoped_flag loading(d.amps.loading);
            d.amps.set_cell_text(c.type, amps::amp_type, card);
        } else {
            d.amps.set_cell_text(c.type, amps::amp_type, card);
        }
        EXPECT_EQ(d.amps.get_cell_text(amps::equaliser, card), c.equaliser);
    }
}

TEST_F(CardTables, TakingACardOutOrSwitchingAPointOffSetsItsCellsBack)
{
    // An untouched document supplies the defaults to compare with, so the test does not repeat
    // them point by point.
    Tzk46db fresh;
    const int card = amps::get_card_row(3);
    site.amp_card(3, "DualEx 120W");
    // Starts at 1 to leave out the card's own row.
    for (int place = 1; place < amps::rows_per_card; ++place) {
        doc.amps.set_cell_value(40, amps::volume, card + place);
        // One minus the default flips the flag, so each point differs from its default whichever
        // value that is.
        doc.amps.set_cell_value(1 - fresh.amps.value(amps::supervised, card + place), amps::supervised, card + place);
    }
    // One point is also switched off, so that taking the card out has an Enabled cell to set back.
    doc.amps.set_cell_value(0, amps::enabled, card + 12);
    // Written straight into the cell, as the link from the zones would leave it, to show later
    // that a reset passes it by.
    doc.amps.cell(amps::control_zone, card + 5).value = 7;

    // A point switched off: its columns after "Enabled" go back, the derived ones stay.
    doc.amps.set_cell_value(0, amps::enabled, card + 6);
    // Volume is back from 40 to 100 and the supervision flag is back at the default for this
    // point.
    EXPECT_EQ(row_texts(doc.amps, card + 6, amps::volume), (std::vector<std::string>{"100", "Yes", ""}));

    site.amp_card(3, "None");
    for (int place = 1; place < amps::rows_per_card; ++place) {
        SCOPED_TRACE(place);
        for (const int col : {amps::enabled, amps::volume, amps::supervised, amps::equaliser})
            EXPECT_EQ(doc.amps.get_cell_text(col, card + place), fresh.amps.get_cell_text(col, card + place))
                << "Enabled yes, Volume 100 and Supervised as the point's kind has it; column " << col;
    }
    EXPECT_EQ(doc.amps.value(amps::control_zone, card + 5), 7) << "written by the zones, not reset";

    // Relay outputs: an output set to None, then the card taken out.
    set_profiles(doc.relay_output_profiles, {{"Plain", "*", ""}});
    site.rom_card(2).rom_output(2, 3, "Zone Active").rom_output(2, 12, "Logic");
    const int output_3 = doc.roms.get_output_row(2, 3);
    doc.roms.set_cell_text("Stair strobe", roms::name, output_3);
    doc.roms.set_cell_text("level 2", roms::comments, output_3);
    EXPECT_EQ(doc.roms.get_cell_text(roms::profile, output_3), "Plain");
    // Mode None on a single output empties its name, profile and comments along with the mode's
    // other cells.
    site.rom_output(2, 3, "None");
    EXPECT_EQ(row_texts(doc.roms, output_3, roms::name), (std::vector<std::string>{"", "", "", "", ""}));
    const int output_12 = doc.roms.get_output_row(2, 12);
    doc.roms.set_cell_text("Plant", roms::name, output_12);
    // This is the card's own row, (2 - 1) * rows_per_card, so None here takes the whole card out
    // and output 12 loses its mode as well as its name.
    doc.roms.set_cell_text("None", roms::mode, (2 - 1) * roms::rows_per_card);
    EXPECT_EQ(row_texts(doc.roms, output_12, roms::mode), (std::vector<std::string>{"None", "", "", "", "", ""}));
}

TEST_F(CardTables, UndoTakesBackWhatATypeChoiceChanged)
{
    set_profiles(doc.equaliser, {{"Flat", "*", ""}, {"Big rooms", "DualEx 120W", ""}});
    const int card = amps::get_card_row(2);
    const int output_1 = doc.amps.get_output_row(2, 1);
    // edit_cell_text() records for undo, and what the edit sets off joins the same group. Here the
    // type brings in "Big rooms" as the equaliser, and closing the group makes both one step.
    doc.amps.edit_cell_text("DualEx 120W", amps::amp_type, card);
    doc.amps.close_undo_group("Choose");
    // Differs from the type's default on purpose: an undo that looked the default up again would
    // give "Big rooms" and be caught.
    doc.amps.edit_cell_text("Flat", amps::equaliser, card);
    doc.amps.edit_cell_text("35", amps::volume, output_1);
    doc.amps.close_undo_group("Edit");

    // Taking the card out resets volume and equaliser too, all within this one group.
    doc.amps.edit_cell_text("None", amps::amp_type, card);
    doc.amps.close_undo_group("Take out");
    EXPECT_EQ(doc.amps.get_cell_text(amps::volume, output_1), "100");
    // A single undo has to bring back the type and every cell its removal reset.
    doc.amps.undo();
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, card), "DualEx 120W");
    EXPECT_EQ(doc.amps.get_cell_text(amps::equaliser, card), "Flat") << "the user's choice, not the type's";
    EXPECT_EQ(doc.amps.get_cell_text(amps::volume, output_1), "35");

    // Two more steps: the first takes back the equaliser and volume edits, the second the choice
    // of type.
    doc.amps.undo();
    doc.amps.undo();
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, card), "None");
    EXPECT_EQ(doc.amps.get_cell_text(amps::equaliser, card), "") << "the type's equaliser goes with the type";
}

TEST_F(CardTables, ChoosingARelayOutputsModeGivesItTheModesProfile)
{
    set_profiles(doc.relay_output_profiles,
                 {{"Plain", "", ""}, {"Alarm relay", "RLY|Zone Alert/Evac", ""}, {"VAD logic", "VAD|Logic", ""}});
    struct Case {
        int output;
        const char* mode;
        const char* profile;
    };
    // Kind and mode must both match. Output 9 is a relay and 2 a VAD, so "Zone Alert/Evac" finds
    // "Alarm relay" only for 9. With no match and no catch-all the first profile is taken, which
    // gives output 2 "Plain" and then, once its mode is Logic, "VAD logic".
    const Case cases[] = {
        {9, "Zone Alert/Evac", "Alarm relay"},
        {2, "Zone Alert/Evac", "Plain"},
        {2, "Logic", "VAD logic"},
        {16, "Logic", "Plain"},
    };
    site.rom_card(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.output) + " " + c.mode);
        site.rom_output(1, c.output, c.mode);
        EXPECT_EQ(doc.roms.get_cell_text(roms::profile, doc.roms.get_output_row(1, c.output)), c.profile);
    }
}

TEST_F(CardTables, ValuesOfferedFollowTheCardAndThePoint)
{
    constexpr int offered = 0;
    constexpr int not_shown = 2;
    set_profiles(doc.equaliser, {{"Any", "", ""}, {"Dual only", "", "DualEx 120W"}, {"Not 25W", "", "NOT Quad 25W"}});
    set_profiles(doc.relay_output_profiles, {{"Any", "", ""}, {"Relays", "", "RLY"}, {"Not relays", "", "NOT RLY"}});
    site.amp_card(1, "Quad 25W").amp_card(2, "DualEx 120W").rom_card(1);
    // Written straight into the cell, because a Quad 60W is offered just to a card that already
    // has one.
    doc.amps.cell(amps::amp_type, amps::get_card_row(3)).value = amps::type_quad_60w;
    // Row 0 is card 1's own row, so adding n gives output n; in the cases 3 and 8 are VAD outputs
    // and 9 is a relay.
    const int rom_card_row = 0;
    struct Case {
        const char* name;
        Tbase_table& table;
        int col;
        int row;
        // For profile columns this is the profile's row: 0 is "Any", 1 the profile limited to one
        // kind and 2 the one that excludes a kind.
        int value;
        int state;
    };
    const Case cases[] = {
        {"Quad 60W to a card without it", doc.amps, amps::amp_type, amps::get_card_row(1), amps::type_quad_60w,
         not_shown},
        {"Quad 60W to the card that has it", doc.amps, amps::amp_type, amps::get_card_row(3), amps::type_quad_60w,
         offered},
        {"QuadEx 60W", doc.amps, amps::amp_type, amps::get_card_row(1), amps::type_quadex_60w, offered},
        {"an equaliser for every type", doc.amps, amps::equaliser, amps::get_card_row(1), 0, offered},
        {"a DualEx equaliser to a Quad 25W", doc.amps, amps::equaliser, amps::get_card_row(1), 1, not_shown},
        {"a DualEx equaliser to a DualEx", doc.amps, amps::equaliser, amps::get_card_row(2), 1, offered},
        {"NOT Quad 25W to a Quad 25W", doc.amps, amps::equaliser, amps::get_card_row(1), 2, not_shown},
        {"NOT Quad 25W to a DualEx", doc.amps, amps::equaliser, amps::get_card_row(2), 2, offered},
        {"a card row: None", doc.roms, roms::mode, rom_card_row, roms::mode_none, offered},
        {"a card row: Enabled", doc.roms, roms::mode, rom_card_row, roms::mode_enabled, offered},
        {"a card row: a zone mode", doc.roms, roms::mode, rom_card_row, roms::mode_zone_active, not_shown},
        {"an output: Enabled", doc.roms, roms::mode, rom_card_row + 3, roms::mode_enabled, not_shown},
        {"an output: Logic", doc.roms, roms::mode, rom_card_row + 3, roms::mode_logic, offered},
        {"a relay profile to a VAD output", doc.roms, roms::profile, rom_card_row + 3, 1, not_shown},
        {"a relay profile to a relay output", doc.roms, roms::profile, rom_card_row + 9, 1, offered},
        {"NOT RLY to a relay output", doc.roms, roms::profile, rom_card_row + 9, 2, not_shown},
        {"NOT RLY to a VAD output", doc.roms, roms::profile, rom_card_row + 8, 2, offered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.is_value_unavailable(c.col, c.row, c.value), c.state);
    }
    EXPECT_TRUE(doc.amps.is_cell_valid(amps::amp_type, amps::get_card_row(3))) << "a stored Quad 60W stays valid";
    EXPECT_EQ(doc.amps.get_cell_text(amps::amp_type, amps::get_card_row(3)), "Quad 60W");
    // Unlike the stored Quad 60W above, a value that belongs to card rows makes an output's cell
    // invalid.
    doc.roms.cell(roms::mode, rom_card_row + 3).value = roms::mode_enabled;
    EXPECT_FALSE(doc.roms.is_cell_valid(roms::mode, rom_card_row + 3));
}

TEST_F(CardTables, OutputsPresentByTheAmplifierType)
{
    // The last two arguments are enabled and supervised, so output 1 is switched off but still
    // supervised.
    site.amp_card(4, "DualEx 120W").amp_output(4, 1, false, true);
    EXPECT_FALSE(doc.amps.is_output_enabled(4, 1)) << "switched off";
    EXPECT_TRUE(doc.amps.is_output_enabled(4, 2));
    EXPECT_FALSE(doc.amps.is_output_enabled(4, 3)) << "a DualEx has two";
    EXPECT_FALSE(doc.amps.is_output_enabled(4, 0));
    EXPECT_FALSE(doc.amps.is_output_enabled(5, 1)) << "not fitted";
    // Asking for a row is stricter than asking whether an output is enabled: a number past the
    // card's last output, 4 for an amplifier and 16 for a relay card, throws instead of answering
    // false.
    EXPECT_THROW(doc.amps.get_output_row(4, 5), TableRangeErrorException);
    EXPECT_THROW(doc.roms.get_output_row(1, 17), TableRangeErrorException);
    site.rom_card(2).rom_output(2, 16, "Zone Active");
    EXPECT_TRUE(doc.roms.is_output_enabled(2, 16));
    // The card is fitted but output 15 was given no mode, so it counts as absent.
    EXPECT_FALSE(doc.roms.is_output_enabled(2, 15));
}

TEST_F(CardTables, BatteryThresholdsAreReadAsVoltsInEveryLocale)
{
    // A decimal-comma locale where one is installed: the texts must read the same.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Stops at the first locale that is installed. "C" always is, so the loop ends with a known
    // one.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"})
        if (std::setlocale(LC_ALL, name))
            break;
    struct Case {
        const char* text;
        bool valid;
    };
    // Both ends of the range count as inside, and blanks around the number are ignored. A comma is
    // refused even where the locale uses it as the decimal sign, and so is a unit after the
    // number.
    const Case cases[] = {{"24.5", true}, {"20", true},    {"28", true},  {"28.0", true}, {" 21.25 ", true},
                          {"19.9", false}, {"28.1", false}, {"24,5", false}, {"", false},    {"volts", false},
                          {"24.5V", false}, {"-24", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_battery_threshold_valid(c.text), c.valid);
    }
    // The locale belongs to the whole process, so it has to be put back for the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());

    // Enabled comes first: setting it puts the threshold back to 24.5, which would wipe out the
    // 19.9 if it were written before.
    doc.psu.set_cell_value(1, psu::enabled, 2);
    doc.psu.set_cell_text("19.9", psu::battery_low_threshold, 2);
    EXPECT_FALSE(doc.psu.check_cells());
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"PSE 3 battery low threshold must be 20-28V"});
}

TEST_F(CardTables, SettingAPseCardsEnabledPutsItsThresholdBack)
{
    doc.psu.set_cell_value(1, psu::enabled, 0);
    doc.psu.set_cell_text("22", psu::battery_low_threshold, 0);
    doc.psu.set_cell_value(6000, psu::mains_fail_delay, 0);
    doc.psu.set_cell_value(0, psu::battery_charging, 0);
    // Already enabled, so this changes no value, yet it still resets the threshold.
    doc.psu.set_cell_value(1, psu::enabled, 0);
    EXPECT_EQ(doc.psu.get_cell_text(psu::battery_low_threshold, 0), "24.5") << "set either way";
    // The delay of 6000 survives here and goes back to 5100 only when the card is switched off
    // below.
    EXPECT_EQ(doc.psu.value(psu::mains_fail_delay, 0), 6000) << "only switching off resets the rest";

    doc.psu.set_cell_text("22", psu::battery_low_threshold, 0);
    doc.psu.set_cell_value(0, psu::enabled, 0);
    EXPECT_EQ(row_texts(doc.psu, 0, psu::enabled), (std::vector<std::string>{"No", "Yes", "Yes", "24.5", "5100"}));

    // A file being read keeps its threshold.
    {
        const Tscoped_flag loading(doc.psu.loading);
        // The threshold is written before Enabled, an order that would lose it outside loading.
        doc.psu.set_cell_text("21.5", psu::battery_low_threshold, 1);
        doc.psu.set_cell_value(1, psu::enabled, 1);
    }
    EXPECT_EQ(doc.psu.get_cell_text(psu::battery_low_threshold, 1), "21.5");
}

TEST_F(CardTables, MusicAndPagingBelongToOneLineInputEach)
{
    struct Case {
        const char* name;
        std::vector<const char*> functions;  // "Audio Input 1" to 4
        std::vector<bool> valid;
    };
    const Case cases[] = {
        {"two paging inputs", {"Paging", "Other", "Paging", "Other"}, {false, true, false, true}},
        {"two music inputs", {"Music", "Music", "Other", "Other"}, {false, false, true, true}},
        {"one of each", {"Music", "Paging", "Other", "Other"}, {true, true, true, true}},
        {"all Other", {"Other", "Other", "Other", "Other"}, {true, true, true, true}},
    };
    // The line inputs follow the WIP right row, so "Audio Input 1" is the row after it.
    constexpr int first = inputs::wip_right_row + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i)
            doc.audio_inputs.set_cell_text(c.functions[static_cast<std::size_t>(i)], inputs::function, first + i);
        // A second loop, because a cell's validity depends on the other inputs: two Paging inputs
        // make both cells invalid, not just the later one. Each case sets all four, so nothing
        // carries over from the case before.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(doc.audio_inputs.is_cell_valid(inputs::function, first + i), c.valid[static_cast<std::size_t>(i)])
                << "input " << i + 1;
    }
}

// Each case makes one card table's warning come or stay away.
TEST_F(CardTables, CardChecksWarnOfWhatDoesNotComply)
{
    struct Case {
        const char* name;
        std::function<void(Tzk46db&, test::panel_site&)> make;
        // A plain function pointer, since the document it picks a table from is created later,
        // once per case.
        Tbase_table& (*table)(Tzk46db&);
        std::vector<std::string> warnings;
    };
    const auto amp_table = [](Tzk46db& d) -> Tbase_table& { return d.amps; };
    const auto input_table = [](Tzk46db& d) -> Tbase_table& { return d.audio_inputs; };
    const auto psu_table = [](Tzk46db& d) -> Tbase_table& { return d.psu; };
    const auto rom_table = [](Tzk46db& d) -> Tbase_table& { return d.roms; };
    // The zone texts use C for an output the zone controls and F for one whose faults it takes.
    // Either makes an unsupervised amplifier output worth a warning, but for a relay output in a
    // zone mode F alone does not count as mapped.
    const Case cases[] = {
        {"an unsupervised output a zone drives",
         [](Tzk46db&, test::panel_site& s) { s.amp_card(3, "Quad 25W").amp_output(3, 2, true, false).zone(1, {.amps = "C3.2"}).link(); },
         amp_table, {"Amplifier 3.2 maps to a zone, yet 100V Supervision is disabled - doesn't comply with AS 4428.16."}},
        {"an unsupervised output that takes a zone's faults",
         [](Tzk46db&, test::panel_site& s) { s.amp_card(3, "Quad 25W").amp_output(3, 4, true, false).zone(2, {.amps = "F3.4"}).link(); },
         amp_table, {"Amplifier 3.4 maps to a zone, yet 100V Supervision is disabled - doesn't comply with AS 4428.16."}},
        {"an unsupervised output no zone names",
         [](Tzk46db&, test::panel_site& s) { s.amp_card(3, "Quad 25W").amp_output(3, 2, true, false).link(); },
         amp_table, {}},
        {"paging consoles without a paging input",
         [](Tzk46db& d, test::panel_site&) { d.sys.set_cell_text("8", Tzk46sys_table::paging_console_inputs, 0); },
         input_table, {"Paging Consoles configured but no paging audio input assigned"}},
        {"paging consoles and a paging input",
         [](Tzk46db& d, test::panel_site&) {
             d.sys.set_cell_text("8", Tzk46sys_table::paging_console_inputs, 0);
             // Three rows after the WIP right row is the third line input; any paging input would
             // end the warning.
             d.audio_inputs.set_cell_text("Paging", inputs::function, inputs::wip_right_row + 3);
         },
         input_table, {}},
        {"the PA MIC without PTT supervision",
         [](Tzk46db& d, test::panel_site&) { d.audio_inputs.set_cell_value(1, inputs::enabled, inputs::pa_mic_row); },
         input_table, {"Not compliant with AS 4428.16 if PA Mic or PTT is unsupervised"}},
        {"the PA MIC fully supervised",
         [](Tzk46db& d, test::panel_site&) {
             d.audio_inputs.set_cell_value(1, inputs::enabled, inputs::pa_mic_row);
             d.audio_inputs.set_cell_value(1, inputs::ptt_supervised, inputs::pa_mic_row);
         },
         input_table, {}},
        {"a mains fail delay beyond 5400 s",
         [](Tzk46db& d, test::panel_site&) {
             // The card must be on for its delay to be judged. 5401 is the first value to draw a
             // warning, and row 4 reads as PSE 5.
             d.psu.set_cell_value(1, psu::enabled, 4);
             d.psu.set_cell_value(5401, psu::mains_fail_delay, 4);
         },
         psu_table, {"PSE 5 Mains Fail Delay exceeds that permitted by AS 7240.4:2018."}},
        {"a mains fail delay of 5400 s",
         [](Tzk46db& d, test::panel_site&) {
             d.psu.set_cell_value(1, psu::enabled, 4);
             d.psu.set_cell_value(5400, psu::mains_fail_delay, 4);
         },
         psu_table, {}},
        {"a long delay on a card that is off",
         [](Tzk46db& d, test::panel_site&) { d.psu.cell(psu::mains_fail_delay, 4).value = 6000; }, psu_table, {}},
        {"a zone-mode output no zone names",
         [](Tzk46db&, test::panel_site& s) { s.rom_card(2).rom_output(2, 5, "Zone Evac only").link(); }, rom_table,
         {"VAD/Relay 2.5 is in Zone Mode, but is not mapped to a zone."}},
        {"a zone-mode output a zone drives",
         [](Tzk46db&, test::panel_site& s) {
             s.rom_card(2).rom_output(2, 5, "Zone Evac only").zone(3, {.roms = "2.5"}).link();
         },
         rom_table, {}},
        {"a zone-mode output a zone takes only the faults of",
         [](Tzk46db&, test::panel_site& s) {
             s.rom_card(2).rom_output(2, 5, "Zone Alert only").zone(3, {.roms = "F2.5"}).link();
         },
         rom_table, {"VAD/Relay 2.5 is in Zone Mode, but is not mapped to a zone."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects this case's lines alone, so warnings do not add up over the loop.
        test::scripted_ui case_ui;
        Tzk46db d;
        test::panel_site s(d);
        c.make(d, s);
        // Warnings do not fail a check: it returns true and the lines are compared separately.
        EXPECT_TRUE(c.table(d).check());
        EXPECT_EQ(case_ui.result_lines(), c.warnings);
    }
}

TEST_F(CardTables, ALogicModeOutputThatAZoneDrivesStopsTheCheckAtItsMode)
{
    site.rom_card(3).rom_output(3, 10, "Logic").zone(4, {.roms = "C3.10"}).link();
    try {
        doc.roms.check();
        // ADD_FAILURE records the failure and goes on, so the second half of the test still runs.
        ADD_FAILURE() << "no error";
    } catch (const Tzk46_check_error& e) {
        EXPECT_EQ(e.message(), "VAD/Relay 3.10 is in Logic Mode, so cannot be controlled by a zone.");
        // The error carries table, column and row besides its text, so whoever catches it can lead
        // the user to the cell.
        EXPECT_EQ(e.table, &doc.roms);
        EXPECT_EQ(e.column, roms::mode);
        EXPECT_EQ(e.row, doc.roms.get_output_row(3, 10));
    }
    // Row 3 is zone 4, whose C3.10 is replaced here. link() has to run again before the check sees
    // that the output is no longer controlled.
    doc.zones.set_cell_text("F3.10", Tzk46zone_table::rom_outputs, 3);
    site.link();
    EXPECT_TRUE(doc.roms.check()) << "taking only its faults does not control it";
}

}  // namespace
}  // namespace zk46
