/*
 * Exercises how the remote SID, zone mapping and group control tables of one document depend on
 * each other. A mapping column has no SID of its own: it takes it from the slot at the same offset
 * and is in use only while that slot holds a SID and the network is on, so setups begin with
 * network() and slot(). Most tests walk a list of cases, building a fresh document for each,
 * filling its cells and comparing what a table's check reports. Rows count from 0 and zones from
 * 1, so an expected error at row 3 is about zone 4.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "support/scripted_ui.h"
#include "zk46db/check_outcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using net = Tzk46net_table;
using sids = Tzk46_sids_table;
using mapping = Tzk46_zone_mapping_table;
using groups = Tzk46_group_control_table;
using test::fails;
using test::passes;
using test::run_check;

// The type most setups start from: a network is present, so slots with a SID are in use. "None" is
// its counterpart, with which no slot counts whatever SID it holds.
constexpr const char* copper = "RS485 (Copper) only";

void network(Tzk46db& d, const char* type = copper)
{
    d.net.set_cell_text(type, net::type, 0);
}

// Slots count from 0, and sid 0 frees the slot. The value is stored directly, not by the
// edit_cell_text() and on_cell_changed() pair that a typed edit goes through, so tests of undo and
// of row resets do not use this helper.
void slot(Tzk46db& d, int k, int sid)
{
    d.sids.set_cell_value(sid, sids::sid_number, k);
}

// Local zone (from 1) maps the remote zones at the SID of slot k.
void map_zone(Tzk46db& d, int zone, int k, const char* remote)
{
    // The column comes from the slot and not from the SID, which is why the text stays in place
    // when the slot's SID changes. Zone 3 at slot 1 is column first_sid_column + 1, row 2.
    d.zone_mapping.set_cell_text(remote, mapping::first_sid_column + k, zone - 1);
}

// Names matter to the checks: a mapped zone with an empty name draws a warning, and a group whose
// only members are unnamed zones counts as having none.
void name_zones(Tzk46db& d, int count)
{
    for (int z = 1; z <= count; ++z)
        d.zones.set_cell_text("Zone " + std::to_string(z), Tzk46zone_table::zone_name, z - 1);
    // Called once after all the names are in, so that what is linked to the zone table sees them
    // before a test runs a check.
    d.zones.update_links();
}

std::string json_of(Tzk46db& d)
{
    // The document is saved to memory so that a test can search the text for column keys or read
    // it back into another document.
    memory_stream out;
    d.write_config_json(out, "/data/panel.zk46");
    return std::string(out.view());
}

// The cases that loop build their own document, so that nothing set for one case reaches the next;
// doc serves the tests that follow one document through several steps.
class RemoteTables : public ::testing::Test {
protected:
    test::scripted_ui ui;
    Tzk46db doc;
};

// Header, key, tab stop, printing and saving must all agree on whether a column is in use. The two
// inactive cases fail for different reasons: one has a SID but no network, the other a network but
// SID 0.
TEST_F(RemoteTables, ZonesAtSidColumnsFollowTheirSlots)
{
    struct Case {
        const char* name;
        const char* network_type;
        int sid;  // of slot 3
        const char* header;
        bool active;
    };
    // SID 1 in the last case is the local SID, which the SID table refuses as a remote one. The
    // column is in use all the same, since that refusal belongs to the SID table's own check.
    const Case cases[] = {
        {"no network", "None", 5, "", false},
        {"a free slot", copper, 0, "", false},
        {"SID 5", copper, 5, "Zones at SID 5", true},
        {"SID 254 on fibre", "Fibre only", 254, "Zones at SID 254", true},
        {"SID 1 with two modules", "RS485 & Joined Audio", 1, "Zones at SID 1", true},
    };
    const int col = mapping::first_sid_column + 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        network(d, c.network_type);
        slot(d, 3, c.sid);
        // The cell is filled in every case, so a false is_cell_saved() comes from the column being
        // out of use and not from an empty cell.
        d.zone_mapping.set_cell_text("12", col, 0);
        EXPECT_EQ(d.zone_mapping.get_column_name(col), c.header);
        // The key is built from the SID, "ZonesAtSID5" for SID 5, and is empty for a column not in
        // use.
        const std::string key = c.active ? "ZonesAtSID" + std::to_string(c.sid) : "";
        EXPECT_EQ(d.zone_mapping.get_column_key(col), key);
        EXPECT_EQ(d.zone_mapping.is_tab_enabled(col), c.active);
        EXPECT_EQ(d.zone_mapping.is_column_printable(col), c.active);
        EXPECT_EQ(d.zone_mapping.is_cell_saved(col, 0), c.active);
        // Without a network the answer is 0 even though slot 3 still holds 5, so callers need not
        // look at the network type themselves.
        EXPECT_EQ(d.zone_mapping.column_sid(col), c.active ? c.sid : 0);
        // column_sids() has one entry for each table column, not for each slot, so it is indexed
        // by the column number; the control group column, which belongs to no SID, has 0.
        const std::vector<int> all = d.zone_mapping.column_sids();
        ASSERT_EQ(all.size(), static_cast<std::size_t>(mapping::column_total));
        EXPECT_EQ(all[static_cast<std::size_t>(col)], c.active ? c.sid : 0);
        EXPECT_EQ(all[mapping::control_group], 0);
    }
}

// The document goes through a changed SID, a cleared slot and a network turned off, and the saved
// keys must follow each step while the cells keep their text.
TEST_F(RemoteTables, SavedMappingFollowsTheSlotsAsTheyChange)
{
    network(doc);
    slot(doc, 0, 5);
    slot(doc, 1, 7);
    map_zone(doc, 3, 0, "4");
    map_zone(doc, 3, 1, "8, 9");
    std::string json = json_of(doc);
    EXPECT_NE(json.find("\"ZonesAtSID5\""), std::string::npos);
    EXPECT_NE(json.find("\"ZonesAtSID7\""), std::string::npos);

    // A new SID in slot 1: its zones are saved under the new key.
    slot(doc, 1, 9);
    // The key is worked out at save time from the SID the slot holds now, so 7 must vanish from
    // the file although the cell was never touched.
    json = json_of(doc);
    EXPECT_EQ(json.find("\"ZonesAtSID7\""), std::string::npos);
    EXPECT_NE(json.find("\"ZonesAtSID9\""), std::string::npos);
    Tzk46db reopened;
    memory_stream in(json);
    // Reading has to lead "ZonesAtSID9" back to the column of slot 1, which depends on the SIDs
    // stored in the same document. Zone 3 is found again at row 2.
    ASSERT_TRUE(reopened.read_config_json(in, static_cast<std::int64_t>(json.size())));
    EXPECT_EQ(reopened.zone_mapping.get_cell_text(mapping::first_sid_column + 1, 2), "8, 9");
    EXPECT_EQ(reopened.zone_mapping.get_cell_text(mapping::first_sid_column, 2), "4");

    // Slot 0 cleared: its zones stay in the cells, are not saved, and the
    // user is told; then with the network off both columns go.
    slot(doc, 0, 0);
    EXPECT_EQ(json_of(doc).find("\"ZonesAtSID5\""), std::string::npos);
    EXPECT_EQ(doc.zone_mapping.get_cell_text(mapping::first_sid_column, 2), "4");
    {
        // A scripted_ui of its own, in its own scope, collects the lines of this one step, so the
        // exact comparison is not upset by earlier output.
        test::scripted_ui lines;
        // The result is the number of columns reported. The slot now holds 0, so the 5 in the line
        // can only come from the SID it held before, which previous_sid() keeps.
        EXPECT_EQ(doc.zone_mapping.report_dropped_entries(), 1);
        EXPECT_EQ(lines.results_log,
                  std::vector<std::string>{"line: Remote Zone Mapping: 1 local zone(s) mapped at SID 5 will not be "
                                           "saved, as that SID is not in use"});
    }
    network(doc, "None");
    {
        test::scripted_ui lines;
        // Slot 0 is reported again beside slot 1, since an earlier report does not silence a later
        // one. The line for SID 9 comes last because slot 1 is the later column.
        EXPECT_EQ(doc.zone_mapping.report_dropped_entries(), 2);
        EXPECT_EQ(lines.results_log.back(), "line: Remote Zone Mapping: 1 local zone(s) mapped at SID 9 will not be "
                                            "saved, as that SID is not in use");
    }
    // The prefix without a number matches a key of any SID, so this covers every mapping column at
    // once.
    EXPECT_EQ(json_of(doc).find("ZonesAtSID"), std::string::npos);
}

// A column of a SID not in use is neither shown nor saved: what it holds is
// reported as dropped, never an error at a cell the user cannot see.
TEST_F(RemoteTables, CellsOfASidNotInUseAreReportedNotChecked)
{
    network(doc);
    slot(doc, 0, 5);
    name_zones(doc, 4);
    // Zone 4 is put in a group arbitrated here, so that the check of its control group has nothing
    // to object to and the number 700 is the sole error.
    doc.group_control.set_cell_value(1, groups::arbitrated_here, 1);
    doc.zone_mapping.set_cell_value(1, mapping::control_group, 3);
    map_zone(doc, 4, 0, "700");
    {
        test::scripted_ui ui;
        // While SID 5 is in use the cell is checked like any other: 700 is above the limit of 600
        // and the user gets a message.
        EXPECT_FALSE(doc.zone_mapping.check_cells());
        EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Number too large in list of numbers; max is 600"});
    }
    slot(doc, 0, 0);
    // The slot is free in both rounds. The first has the network on and the second off, and the
    // same 700 must now be reported as dropped in either state.
    for (const char* type : {copper, "None"}) {
        SCOPED_TRACE(type);
        network(doc, type);
        test::scripted_ui ui;
        EXPECT_TRUE(doc.zone_mapping.check_cells());
        EXPECT_TRUE(doc.zone_mapping.check());
        EXPECT_TRUE(ui.message_texts().empty());
        // Both check_cells() and check() have run by now, yet one line is expected: the drop is
        // reported once for the pair, not by each of them.
        EXPECT_EQ(ui.result_lines(), std::vector<std::string>{"Remote Zone Mapping: 1 local zone(s) mapped at SID 5 "
                                                              "will not be saved, as that SID is not in use"});
    }
}

// A slot's row describes the remote panel at its SID, so clearing the SID must reset the whole
// row, and undo must treat the clearing and the resets as one step.
TEST_F(RemoteTables, ClearingASlotResetsItsRowAndOneUndoBringsItBack)
{
    network(doc);
    // The width belongs to the column of slot 0 while the edit below is in slot 2. It is reset
    // nonetheless, so a SID edit affects the widths of other mapping columns too.
    doc.zone_mapping.user_widths[mapping::first_sid_column] = 90;
    doc.sids.edit_cell_text("7", sids::sid_number, 2);
    EXPECT_EQ(doc.zone_mapping.user_widths[mapping::first_sid_column], 0) << "the headers changed";
    doc.sids.edit_cell_text("PANEL7", sids::panel_id, 2);
    doc.sids.edit_cell_text("1, 3", sids::audio_segments, 2);
    doc.sids.edit_cell_text("Yes", sids::accept_reset, 2);
    doc.sids.edit_cell_text("12", sids::voip_dial_number, 2);
    // Closes the group of the edits made so far. Without it the single undo further down could
    // take back the setup along with the clearing.
    doc.begin_undo_group("Typing");

    // As the grid stores a typed edit.
    doc.sids.edit_cell_text("", sids::sid_number, 2);
    // The store and this notification must fall into the same undo group, between the two
    // begin_undo_group() calls, or one undo would bring back only part of the row.
    doc.sids.on_cell_changed(sids::sid_number, 2);
    doc.begin_undo_group("Typing");
    EXPECT_EQ(doc.sids.get_cell_text(sids::panel_id, 2), "");
    EXPECT_EQ(doc.sids.get_cell_text(sids::audio_segments, 2), "1") << "as a free slot starts";
    EXPECT_EQ(doc.sids.value(sids::accept_reset, 2), 0);
    EXPECT_EQ(doc.sids.value(sids::voip_dial_number, 2), 0);
    // A free slot has nothing to describe, so its other cells are locked as not applicable and not
    // merely blank.
    EXPECT_EQ(doc.sids.get_cell_lock(sids::panel_id, 2), lock_not_applicable);
    // The old SID outlives the clearing. It is what lets the mapping table name the SID whose
    // zones will not be saved.
    EXPECT_EQ(doc.sids.previous_sid(2), 7);

    doc.sids.undo();
    EXPECT_EQ(doc.sids.value(sids::sid_number, 2), 7);
    EXPECT_EQ(doc.sids.get_cell_text(sids::panel_id, 2), "PANEL7");
    EXPECT_EQ(doc.sids.get_cell_text(sids::audio_segments, 2), "1, 3");
    EXPECT_EQ(doc.sids.value(sids::accept_reset, 2), 1);
    EXPECT_EQ(doc.sids.value(sids::voip_dial_number, 2), 12);
}

TEST_F(RemoteTables, RemoteSidCellRules)
{
    struct Case {
        const char* name;
        std::function<void(Tzk46db&)> setup;
        int col;
        // An empty message means that the cell must be invalid but the wording is not compared.
        const char* message;  // null: valid
    };
    // Returns a setup for a case. The pointer is captured by value and refers to a string literal,
    // so it is still good when the case runs.
    auto segments = [](const char* text) {
        return [text](Tzk46db& d) { d.sids.set_cell_text(text, sids::audio_segments, 0); };
    };
    // Segment 1 is our own here. The first segment in a list must be that one or, with the bus
    // join on, the joined segment. The eleven segments begin with 1, so they are refused for
    // another reason than the order.
    const Case cases[] = {
        {"another SID", [](Tzk46db&) {}, sids::sid_number, nullptr},
        {"the local SID", [](Tzk46db& d) { slot(d, 0, 1); }, sids::sid_number, ""},
        {"our own segment first", segments("1, 4"), sids::audio_segments, nullptr},
        {"another segment first", segments("4, 1"), sids::audio_segments,
         "First audio segment must appear on Network table"},
        {"the joined segment first",
         [](Tzk46db& d) {
             // Makes 4 acceptable as first segment, where "4, 1" failed in the case before. The
             // join is not switched on here because it already is; the next case has to turn it
             // off to get the error.
             d.net.set_cell_value(4, net::joined_bus_segment, 0);
             d.sids.set_cell_text("4, 1", sids::audio_segments, 0);
         },
         sids::audio_segments, nullptr},
        {"the joined segment without the join",
         [](Tzk46db& d) {
             d.net.set_cell_value(4, net::joined_bus_segment, 0);
             d.net.set_cell_value(0, net::control_bus_join, 0);
             d.sids.set_cell_text("4, 1", sids::audio_segments, 0);
         },
         sids::audio_segments, "First audio segment must appear on Network table"},
        {"eleven segments", segments("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11"), sids::audio_segments, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        // A type with joined audio, since the joined segment plays a part in these cases.
        network(d, "RS485 & Joined Audio");
        slot(d, 0, 7);
        c.setup(d);
        EXPECT_EQ(d.sids.is_cell_valid(c.col, 0), c.message == nullptr);
        if (c.message && *c.message) {
            EXPECT_EQ(d.sids.validate_cell(c.col, 0), c.message);
        }
    }
    EXPECT_TRUE(doc.sids.first_segment_ok(0)) << "an empty list names no segment";
    // Slot 4 holds the local SID; slot 5 is free, and its 0 must not be taken for a match.
    slot(doc, 4, 1);
    EXPECT_TRUE(doc.sids.is_local_sid(4));
    EXPECT_FALSE(doc.sids.is_local_sid(5));
}

// Errors stop the check at a cell, while a missing VoIP number only adds a line to a check that
// passes.
TEST_F(RemoteTables, RemoteSidCheck)
{
    struct Case {
        const char* name;
        const char* network_type;
        std::function<void(Tzk46db&)> setup;
        test::check_outcome expected;
    };
    // Builds a setup that fills one slot. It captures by value because the parameters are gone by
    // the time the returned function is called.
    auto remote = [](int k, int sid, const char* segments, int voip) {
        return [=](Tzk46db& d) {
            slot(d, k, sid);
            d.sids.set_cell_text(segments, sids::audio_segments, k);
            d.sids.set_cell_value(voip, sids::voip_dial_number, k);
        };
    };
    const char* no_voip = "SID 7 has no VoIP dial number";
    // Whether a VoIP number is missed depends on type and segment. Copper needs none on segment 1
    // but does once the list reaches segment 2. Fibre needs one even on segment 1. The bridge is
    // the reverse of copper: missed on segment 1, not on segment 3.
    const Case cases[] = {
        {"no network: nothing is checked", "None",
         [](Tzk46db& d) {
             // Two errors at once, the local SID and a duplicate, so passing proves that the table
             // is skipped as a whole without a network.
             slot(d, 0, 1);
             slot(d, 1, 1);
         },
         passes()},
        {"the local SID", copper, [](Tzk46db& d) { slot(d, 3, 1); },
         fails("Remote SID cannot equal the local SID number", sids::sid_number, 3)},
        {"a SID twice", copper,
         [&](Tzk46db& d) {
             // The duplicate is reported at the later slot, 4, and not at slot 0 where SID 7
             // appears first.
             remote(0, 7, "1", 0)(d);
             remote(4, 7, "1", 0)(d);
         },
         fails("Multiple entries for SID 7", sids::sid_number, 4)},
        {"copper on our segment", copper, remote(0, 7, "1", 0), passes()},
        {"copper reaching another segment", copper, remote(0, 7, "1, 2", 0), passes({no_voip})},
        {"copper reaching another segment by VoIP", copper, remote(0, 7, "1, 2", 12), passes()},
        {"joined audio reaching another segment", "RS485 & Joined Audio", remote(0, 7, "2", 0), passes({no_voip})},
        {"fibre", "Fibre only", remote(0, 7, "1", 0), passes({no_voip})},
        {"bridge on our segment", "Fibre - Copper Bridge", remote(0, 7, "1", 0), passes({no_voip})},
        {"bridge to another segment", "Fibre - Copper Bridge", remote(0, 7, "3", 0), passes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        network(d, c.network_type);
        c.setup(d);
        EXPECT_EQ(run_check(d.sids), c.expected);
    }
}

// Within one SID column a remote zone may be given to several local zones only if these follow
// each other, and a column may hold at most two such runs.
TEST_F(RemoteTables, RemoteZonesMapOntoRunsOfLocalZones)
{
    struct Case {
        const char* name;
        std::map<int, const char*> cells;  // local zone -> remote zones at SID 5
        test::check_outcome expected;
    };
    const int col = mapping::first_sid_column;
    const char* sequence_error = "Non-sequential local zones mapped to the same remote zone\n"
                                 "or more than two sequences of local zones mapping to a remote zone";
    // A run counts from its second zone. In "a third run" zone 15 alone is fine and the error
    // falls at row 15, which is zone 16. The limit spans remote zones: 3, 4 and 9 have one run
    // each. In "lists" remote zone 3 runs over zones 5 to 7, while 8, 9 and 10 stand alone and
    // count for nothing.
    const Case cases[] = {
        {"one run", {{5, "3"}, {6, "3"}, {7, "3"}}, passes()},
        {"a gap", {{5, "3"}, {7, "3"}}, fails(sequence_error, col, 6)},
        {"a run that ended", {{5, "3"}, {6, "3"}, {8, "3"}}, fails(sequence_error, col, 7)},
        {"two runs", {{5, "3"}, {6, "3"}, {10, "4"}, {11, "4"}, {12, "4"}}, passes()},
        {"a third run",
         {{5, "3"}, {6, "3"}, {10, "4"}, {11, "4"}, {15, "9"}, {16, "9"}},
         fails(sequence_error, col, 15)},
        {"twice in one cell", {{5, "3 3"}}, fails(sequence_error, col, 4)},
        {"lists", {{5, "3, 8"}, {6, "3, 9"}, {7, "3,10"}}, passes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        network(d);
        slot(d, 0, 5);
        // The second SID's column gets remote zone 3 at local zone 9. If runs were tracked across
        // columns, "one run" would fail there, since its zones 5 to 7 ended before 9.
        slot(d, 1, 6);
        name_zones(d, 20);
        // All twenty zones go into a group arbitrated here, so that no control group error can
        // come before the sequence error under test.
        d.group_control.set_cell_value(1, groups::arbitrated_here, 1);
        for (int z = 1; z <= 20; ++z)
            d.zone_mapping.set_cell_value(1, mapping::control_group, z - 1);
        for (const auto& [zone, remote] : c.cells)
            map_zone(d, zone, 0, remote);
        // Another SID's column keeps its own runs.
        map_zone(d, 9, 1, "3");
        EXPECT_EQ(run_check(d.zone_mapping), c.expected);
    }
}

// Zone 4 is mapped at SID 5 in the common setup, and each case varies its group. Errors are placed
// at the control group cell, as that is the one to correct, not at the mapping.
TEST_F(RemoteTables, MappedZonesNeedAGroupArbitratedSomewhere)
{
    struct Case {
        const char* name;
        int group;
        std::function<void(Tzk46db&)> setup;
        test::check_outcome expected;
    };
    // Groups run from 0 to 127, so 128 has no row to look up. It must be handled before any row is
    // read and gives the same error as a group arbitrated nowhere.
    const Case cases[] = {
        {"group 0", 0, [](Tzk46db&) {},
         fails("Zone 4 mapped to remote zone but assigned to Control Group 0.", mapping::control_group, 3)},
        {"a group arbitrated nowhere", 2, [](Tzk46db&) {},
         fails("Zone 4 mapped to remote zone but assigned to Control Group with no Arbitrating SID assigned.",
               mapping::control_group, 3)},
        {"group 128, which has no row", 128, [](Tzk46db&) {},
         fails("Zone 4 mapped to remote zone but assigned to Control Group with no Arbitrating SID assigned.",
               mapping::control_group, 3)},
        {"a group arbitrated here", 2,
         [](Tzk46db& d) { d.group_control.set_cell_value(1, groups::arbitrated_here, 2); }, passes()},
        {"a group arbitrated at a SID", 2,
         [](Tzk46db& d) { d.group_control.set_cell_value(5, groups::arbitrating_sid, 2); }, passes()},
        {"a zone without a name", 2,
         [](Tzk46db& d) {
             // The group is made valid first, so that the missing name is all that is left, and
             // that is a warning rather than an error.
             d.group_control.set_cell_value(1, groups::arbitrated_here, 2);
             d.zones.set_cell_text("", Tzk46zone_table::zone_name, 3);
         },
         passes({"Zone 4 mapped to remote zone, but has empty name, thus doesn't appear on MUI."})},
        {"mapped only at a SID no longer in use", 0,
         [](Tzk46db& d) {
             // The SID must be in the slot before it is cleared, or there would be no former SID
             // to name in the line. Emptying slot 0's cell then leaves zone 4 mapped only in an
             // unused column, which no longer demands a group.
             slot(d, 2, 6);
             map_zone(d, 4, 2, "6");
             slot(d, 2, 0);
             map_zone(d, 4, 0, "");
         },
         passes({"Remote Zone Mapping: 1 local zone(s) mapped at SID 6 will not be saved, as that SID is not in use"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        network(d);
        slot(d, 0, 5);
        name_zones(d, 4);
        map_zone(d, 4, 0, "6");
        d.zone_mapping.set_cell_value(c.group, mapping::control_group, 3);
        // Runs after the common setup so that a case can override it, as the last one does with
        // the mapping.
        c.setup(d);
        EXPECT_EQ(run_check(d.zone_mapping), c.expected);
    }
}

// Zones 1 and 2 are in group 3 and mapped at SIDs 5 and 7, giving {5, 7}. Zone 3 is in group 4 and
// mapped at SID 5 alone.
TEST_F(RemoteTables, GroupsCollectTheSidsMappedIntoThem)
{
    network(doc);
    slot(doc, 0, 5);
    slot(doc, 1, 7);
    slot(doc, 2, 9);
    doc.zone_mapping.set_cell_value(3, mapping::control_group, 0);
    doc.zone_mapping.set_cell_value(3, mapping::control_group, 1);
    doc.zone_mapping.set_cell_value(4, mapping::control_group, 2);
    map_zone(doc, 1, 0, "1");
    map_zone(doc, 2, 1, "2");
    // Mapped and then emptied again: SID 9 must not stay in the set for group 4, so an empty cell
    // counts as no mapping.
    map_zone(doc, 3, 2, "5");
    map_zone(doc, 3, 2, "");
    map_zone(doc, 3, 0, "3");
    const std::vector<std::set<int>> remote = doc.zone_mapping.group_remote_sids();
    // One set for each group, indexed by group number, with empty sets for groups without mapped
    // zones.
    ASSERT_EQ(remote.size(), 128u);
    EXPECT_EQ(remote[3], (std::set<int>{5, 7}));
    EXPECT_EQ(remote[4], (std::set<int>{5}));
    EXPECT_TRUE(remote[0].empty());
}

// Each case brings out one step of the check. Unknown SIDs make it fail at a cell; doubtful
// settings add lines and let it pass, and one group may give several.
TEST_F(RemoteTables, GroupControlCheckStepByStep)
{
    struct Case {
        const char* name;
        const char* network_type;
        std::function<void(Tzk46db&)> setup;
        test::check_outcome expected;
    };
    auto group_of_zone = [](Tzk46db& d, int zone, int g) {
        d.zone_mapping.set_cell_value(g, mapping::control_group, zone - 1);
    };
    // The same setting can read differently by network: a group arbitrated here with an empty
    // priority list is remarked on with copper, but not with "None", where there are no other SIDs
    // to rank.
    const Case cases[] = {
        {"group 0 with the zones", "None", [](Tzk46db&) {}, passes()},
        {"reset without silence warning", "None",
         [](Tzk46db& d) { d.group_control.set_cell_value(0, groups::follow_silence_warning, 3); },
         passes({"Group 3: reset is disallowed if silence warning is not asserted"})},
        {"an arbitrating SID not in Remote SIDs", copper,
         [](Tzk46db& d) { d.group_control.set_cell_value(9, groups::arbitrating_sid, 4); },
         fails("Arbitrating SID 9 not configured in Remote SIDs table.", groups::arbitrating_sid, 4)},
        {"an arbitrating SID in Remote SIDs", copper,
         [](Tzk46db& d) {
             slot(d, 0, 9);
             d.group_control.set_cell_value(9, groups::arbitrating_sid, 4);
         },
         passes()},
        {"a priority SID not in Remote SIDs", copper,
         [&](Tzk46db& d) {
             slot(d, 0, 7);
             d.group_control.set_cell_value(1, groups::arbitrated_here, 5);
             // Entries are parted by a comma or an equals sign. SID 1 has no slot and is accepted
             // as the local one, 7 is in slot 0, so 8 is the one reported.
             d.group_control.set_cell_text("1, 7=8", groups::sid_priority, 5);
             group_of_zone(d, 2, 5);
         },
         fails("SID 8 in priority list not configured in Remote SIDs table.", groups::sid_priority, 5)},
        {"a mapped SID missing from the priority list", copper,
         [&](Tzk46db& d) {
             slot(d, 0, 7);
             slot(d, 1, 8);
             d.group_control.set_cell_value(1, groups::arbitrated_here, 5);
             d.group_control.set_cell_text("7", groups::sid_priority, 5);
             group_of_zone(d, 2, 5);
             // Both SIDs map into zone 2 of group 5. SID 7 is in the list, so just SID 8 is named.
             map_zone(d, 2, 1, "4");
             map_zone(d, 2, 0, "4");
         },
         passes({"Group 5: SID 8 not in priority list, but it has zone(s) mapping to local zone(s) in this group."})},
        {"arbitrated here without priorities or zones", copper,
         [](Tzk46db& d) { d.group_control.set_cell_value(1, groups::arbitrated_here, 6); },
         passes({"Group 6: SID priority list empty, but arbitrated here",
                 "Group 6: Group arbitrated here, but has no zones assigned"})},
        {"arbitrated here without a network, no zones", "None",
         [](Tzk46db& d) { d.group_control.set_cell_value(1, groups::arbitrated_here, 7); },
         passes({"Group 7: Group arbitrated here, but has no zones assigned"})},
        {"a zone's own delay", "None",
         [](Tzk46db& d) {
             // The zone's own delay applies only with the global one switched off, so both cells
             // are needed to reach the warning.
             d.phasing_zone_options.set_cell_value(0, Tzk46_phasing_zone_options_table::use_global_delay, 1);
             d.phasing_zone_options.set_cell_value(5, Tzk46_phasing_zone_options_table::delay, 1);
         },
         passes({"Group 0: does not have delay mode on by default, but has zones that use phasing delay before "
                 "action."})},
        {"the global delay with delay mode on", "None",
         [](Tzk46db& d) {
             // Here the delay comes from the defaults. With delay mode on for group 0 a delay is
             // expected there, and no line is given.
             d.phasing_defaults.set_cell_value(3, Tzk46_phasing_defaults_table::delay, 0);
             d.group_control.set_cell_value(1, groups::delay_mode_default, 0);
         },
         passes()},
        {"zones in a group arbitrated nowhere", "None", [&](Tzk46db& d) { group_of_zone(d, 1, 2); },
         passes({"Group 2: neither arbitrated here or at a remote SID, yet has zones assigned"})},
        {"all zones in a group arbitrated nowhere", "None",
         [&](Tzk46db& d) {
             // Moving both named zones empties group 0, which is arbitrated here without being
             // told to, so it is reported along with group 2, in group order.
             group_of_zone(d, 1, 2);
             group_of_zone(d, 2, 2);
         },
         passes({"Group 0: Group arbitrated here, but has no zones assigned",
                 "Group 2: neither arbitrated here or at a remote SID, yet has zones assigned"})},
        {"zones in a group arbitrated at a SID", copper,
         [&](Tzk46db& d) {
             // The SID must have a slot, or the check would fail on the arbitrating SID before it
             // looked at the zones.
             slot(d, 0, 9);
             d.group_control.set_cell_value(9, groups::arbitrating_sid, 2);
             group_of_zone(d, 1, 2);
         },
         passes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tzk46db d;
        network(d, c.network_type);
        name_zones(d, 2);
        c.setup(d);
        EXPECT_EQ(run_check(d.group_control), c.expected);
    }
}

// Group 0 is fixed as arbitrated here, so contrary values in a file are overridden on reading
// instead of making the read fail.
TEST_F(RemoteTables, GroupZeroStaysArbitratedHereWhateverAFileSays)
{
    network(doc);
    // Group 1 carries a setting that must be kept, which shows that the rows were really read and
    // only group 0 was overruled.
    const std::string json = R"({"GroupControl": [{"Group": 0, "AutoManualArbitrationAndControlHere": false,
        "ArbitratingSID": 9}, {"Group": 1, "AutoManualArbitrationAndControlHere": true}]})";
    memory_stream in(json);
    ASSERT_TRUE(doc.read_config_json(in, static_cast<std::int64_t>(json.size())));
    EXPECT_EQ(doc.group_control.value(groups::arbitrated_here, 0), 1);
    EXPECT_EQ(doc.group_control.value(groups::arbitrating_sid, 0), 0);
    EXPECT_EQ(doc.group_control.value(groups::arbitrated_here, 1), 1);
}

}  // namespace
}  // namespace zk46
