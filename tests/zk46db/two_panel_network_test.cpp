/*
 * Builds two panel documents that name each other, saves them, and checks that they still agree
 * after being loaded from disk. build_panel fills both documents from mirrored arguments, so the
 * expectations can be worked out from the panel's index. The fixture holds the UI, clock, folder,
 * file host and byte source that the documents rely on. Control runs from analysing and saving,
 * through opening the first panel and letting it load its network, to analysing both reopened
 * documents. A last edit on the second panel then has to make its check fail.
 */
#include "zk46db/zk46db.h"

#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "util/password.h"
#include "zk46db/panel_files_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

using sids = Tzk46_sids_table;
using mapping = Tzk46_zone_mapping_table;
using groups = Tzk46_group_control_table;
using buttons = Tzk46wip_button_mapping_table;
using pw = Tzk46_passwords_table;

// One panel of a two-panel copper network: its own SID, the other panel
// in Remote SIDs, two of its three zones mapped onto the other panel's
// zones under group 1, which is arbitrated here with both SIDs in priority.
void build_panel(Tzk46db& doc, int own_sid, int other_sid, const std::string& other_id)
{
    // SID cells take numbers while names and lists go in as text; the SID is turned into text
    // wherever it is part of a label or list.
    doc.sys.set_cell_text("Panel " + std::to_string(own_sid), Tzk46sys_table::system_name, 0);
    doc.net.set_cell_text("RS485 (Copper) only", Tzk46net_table::type, 0);
    doc.net.set_cell_value(own_sid, Tzk46net_table::sid, 0);
    doc.sids.set_cell_value(other_sid, sids::sid_number, 0);
    doc.sids.set_cell_text(other_id, sids::panel_id, 0);
    doc.sids.set_cell_text("1", sids::audio_segments, 0);
    doc.sids.set_cell_value(1, sids::accept_reset, 0);

    const char* names[] = {"Foyer", "Hall", "Store"};
    for (int z = 0; z < 3; ++z)
        doc.zones.set_cell_text(names[z], Tzk46zone_table::zone_name, z);
    // Rows count from zero, so rows 0 and 1 are the first two zones. The third zone is named but
    // left unmapped.
    doc.zone_mapping.set_cell_value(1, mapping::control_group, 0);
    doc.zone_mapping.set_cell_value(1, mapping::control_group, 1);
    // The first SID column belongs to row 0 of Remote SIDs, which was filled above. Its key
    // therefore becomes ZonesAtSID2 on panel 1 and ZonesAtSID1 on panel 2, as the test checks
    // after reopening.
    doc.zone_mapping.set_cell_text("1", mapping::first_sid_column, 0);
    doc.zone_mapping.set_cell_text("1, 2", mapping::first_sid_column, 1);
    // The group control table starts at group 0, so row 1 is group 1, the group used in the zone
    // mapping above. For panel 1 the priority text becomes "1=2".
    doc.group_control.set_cell_value(1, groups::arbitrated_here, 1);
    doc.group_control.set_cell_text(std::to_string(own_sid) + "=" + std::to_string(other_sid), groups::sid_priority,
                                    1);

    doc.wip_button_mapping.set_cell_text("Call " + other_id, buttons::label_column(1), 0);
    doc.wip_button_mapping.set_cell_text("ECP" + std::to_string(other_sid) + ".1.1",
                                         buttons::remote_buttons_column(1), 0);

    doc.passwords.set_cell_text("Engineer", pw::user_name, 0);
    doc.passwords.set_cell_text("Abcdef1!", pw::password, 0);
    doc.passwords.set_cell_text("Abcdef1!", pw::password_confirm, 0);
    doc.passwords.set_cell_value(1, pw::site_configuration, 0);
    doc.update_all_links();
}

// Supplies the surroundings of the test and replaces the installed random source for its duration.
// Member order matters: next_byte and source are built before installed_source, and since members
// are destroyed in reverse order, the installation ends before the source it refers to is gone.
class TwoPanelNetwork : public ::testing::Test {
protected:
    TwoPanelNetwork()
        : source([this](std::span<char> out) {
              // The bytes count up 1, 2, 3 and so on across calls, so each run draws the same
              // sequence while successive draws within a run differ.
              for (char& c : out)
                  c = static_cast<char>(++next_byte);
          })
    {
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    test::panel_files_host host;
    int next_byte = 0;
    random_source source;
    Tinstalled<const random_source, none_installed::null>::scope installed_source{installed_random_source, source};
};

TEST_F(TwoPanelNetwork, SavedReopenedTogetherAndChecked)
{
    // Declared outside the block because the saved password texts must outlive the documents they
    // are copied from.
    std::string keys[2];
    {
        // Both documents are destroyed at the end of this block, so what is checked later comes
        // from the files and not from objects still in memory.
        Tzk46db first;
        Tzk46db second;
        test::as_opened(first, folder.file("PANEL1.zk46"));
        test::as_opened(second, folder.file("PANEL2.zk46"));
        build_panel(first, 1, 2, "PANEL2");
        build_panel(second, 2, 1, "PANEL1");
        for (Tzk46db* doc : {&first, &second}) {
            SCOPED_TRACE(doc->file_name);
            Tzk46_check_error error("", -1, -1, nullptr);
            EXPECT_TRUE(doc->analyse(true, false, 1, &error)) << error.message();
            ASSERT_TRUE(doc->save_to_file());
        }
        // Read after saving, as this is the text the reopened documents must reproduce.
        keys[0] = first.passwords.cell(pw::password, 0).text;
        keys[1] = second.passwords.cell(pw::password, 0).text;
    }

    // The first panel is opened; its network brings the second, once.
    Tzk46db* first = dynamic_cast<Tzk46db*>(host.open_file(folder.file("PANEL1.zk46")));
    ASSERT_NE(first, nullptr);
    ui.results_log.clear();
    // With no host installed this call must leave the list of opened files at one entry.
    first->load_network_files();
    EXPECT_TRUE(host.opened_names.size() == 1) << "no opener installed yet";
    {
        const auto installed = network_file_host.scoped(host);
        // Called twice on purpose: the second call finds PANEL2.zk46 already open and must not
        // open it again.
        first->load_network_files();
        first->load_network_files();
    }
    EXPECT_EQ(host.opened_names, (std::vector<std::string>{"PANEL1.zk46", "PANEL2.zk46"}));
    Tzk46db* second = host.opened("PANEL2.zk46");
    ASSERT_NE(second, nullptr);

    const Tzk46db* panels[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        // host.open runs in order of opening, so index 0 is panel 1 and its other SID is 2, while
        // index 1 is panel 2 and its other SID is 1.
        Tzk46db& doc = *host.open[static_cast<std::size_t>(i)];
        SCOPED_TRACE(doc.file_name);
        EXPECT_EQ(&doc, panels[i]);
        const int other = i == 0 ? 2 : 1;
        EXPECT_EQ(doc.sids.find_sid(other), 0);
        EXPECT_EQ(doc.zone_mapping.get_column_key(mapping::first_sid_column),
                  "ZonesAtSID" + std::to_string(other));
        EXPECT_EQ(doc.zone_mapping.get_cell_text(mapping::first_sid_column, 1), "1, 2");
        // The result is indexed by group number; entry 1 must hold the other panel's SID and
        // nothing else.
        EXPECT_EQ(doc.zone_mapping.group_remote_sids()[1], std::set<int>{other});
        EXPECT_EQ(doc.group_control.get_cell_text(groups::sid_priority, 1),
                  std::to_string(i + 1) + "=" + std::to_string(other));
        EXPECT_EQ(doc.wip_button_mapping.get_cell_text(buttons::remote_buttons_column(1), 0),
                  "ECP" + std::to_string(other) + ".1.1");
        EXPECT_EQ(doc.passwords.cell(pw::password, 0).text, keys[i]) << "key and salt byte for byte";
        EXPECT_TRUE(doc.passwords.is_cell_valid(pw::password_confirm, 0));

        // Emptied for each panel so that the comparison below sees this analysis alone. A run
        // without warnings leaves just the "clear" entry.
        ui.results_log.clear();
        Tzk46_check_error error("", -1, -1, nullptr);
        EXPECT_TRUE(doc.analyse(true, true, 1, &error)) << error.message();
        EXPECT_EQ(ui.results_log, std::vector<std::string>{"clear"}) << "no warnings";
    }

    // Each panel's check knows only its own Remote SIDs.
    second->group_control.set_cell_text("2=3", groups::sid_priority, 1);
    Tzk46_check_error error("", -1, -1, nullptr);
    // Panel 2 has its own SID 2 and lists SID 1 as remote, so 3 is unknown to it. The error must
    // point at the edited cell's table and row.
    EXPECT_FALSE(second->analyse(true, false, 1, &error));
    EXPECT_EQ(error.message(), "SID 3 in priority list not configured in Remote SIDs table.");
    EXPECT_EQ(error.table, &second->group_control);
    EXPECT_EQ(error.row, 1);
}

}  // namespace
}  // namespace zk46
