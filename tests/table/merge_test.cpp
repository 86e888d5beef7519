/*
 * Merges one small text file into a document of three tables and checks what the two boxes of the
 * merge dialog, keep and merge, do to the rows already there. The fixture writes the file before
 * each test; a test then builds a merge_document, queues the dialog's answer on scripted_ui and
 * calls merge_from_file. The answer must be queued before that call, because a merge that finds
 * none counts as cancelled. Outcomes are read back as cell texts, note lines and the modified
 * flag. A file that cannot be read to its end must change nothing.
 */
#include "util/results.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "support/test_table.h"
#include "table/base_table.h"
#include "table/gendb.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zk46 {
namespace {

using test::test_table;

constexpr column_def zone_columns[] = {
    {.name = "Zone No", .type = ft_int, .flags = cf_key | 600},
    {.name = "Zone Name", .type = ft_string, .flags = 40},
};

// No column has cf_key here; the key is named through key_column in profile_table instead.
constexpr column_def profile_columns[] = {
    {.name = "Name", .type = ft_string, .flags = 20},
    {.name = "Delay", .type = ft_int, .flags = 99},
};

// Profiles are offered only in advanced mode, so a merge takes the file's by default.
struct profile_table : test_table {
    // With the name column as key, a merge finds "Night" in row 0 and updates it, while the
    // unknown "Evening" goes to a row of its own.
    profile_table() : test_table("Profiles", profile_columns, 4) { key_column = 0; }
    bool is_shown_in_basic_mode() override { return false; }
};

// Zones are numbered from 1 in their rows, also after a reset.
struct zone_table : test_table {
    zone_table() : test_table("Zones", zone_columns, 3) {}
    int get_default_value(int col, int row) override
    {
        // Row 2 gets 3 again after a reset, so a later ZoneNo still finds its row.
        return col == 0 ? row + 1 : test_table::get_default_value(col, row);
    }
};

// The order of the add calls is the order of the tables in the dialog and of the box pairs in each
// answer: Zones, Profiles, Notes. Members are initialised in the order they are declared, so
// moving the references below would change it.
struct merge_document : test::test_document {
    merge_document()
        : zones(add<zone_table>()), profiles(add<profile_table>()),
          notes(add_text_table("Notes"))
    {
        panel_marker = "ZK46";
        // The arguments are value, column, row. Row 1 gets zone number 2, which is where the
        // file's ZoneNo="2" lands.
        for (int r = 0; r < 3; ++r)
            zones.set_cell_value(r + 1, 0, r);
        zones.set_cell_text("Foyer", 1, 0);
        profiles.set_cell_text("Night", 0, 0);
        profiles.set_cell_value(5, 1, 0);
        profiles.set_cell_text("Day", 0, 1);
        profiles.set_cell_value(6, 1, 1);
        notes.text_control->append_line("own note");
    }

    // Gives each row as "name=delay". An unused row reads "=0", since its name is empty and its
    // delay is 0.
    std::vector<std::string> profile_rows()
    {
        std::vector<std::string> rows;
        for (int r = 0; r < profiles.get_row_count(); ++r)
            rows.push_back(profiles.get_cell_text(0, r) + "=" + profiles.get_cell_text(1, r));
        return rows;
    }

    zone_table& zones;
    profile_table& profiles;
    test_table& notes;
};

// Every table has something to offer: a name for zone 2, one known and one new profile, and two
// note lines. The eqntop line goes above the document's own notes, the eqn line below them.
constexpr const char* merge_file_text =
    "<ZK46>\r\n"
    "<Zones ZoneNo=\"2\" ZoneName=\"Hall\" />\r\n"
    "<Profiles Name=\"Night\" Delay=\"9\" />\r\n"
    "<Profiles Name=\"Evening\" Delay=\"7\" />\r\n"
    "<Notes eqntop=\"merged first\"/>\r\n"
    "<Notes eqn=\"merged last\"/>\r\n"
    "</ZK46>\r\n";

class Merge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result lines outlive a test, and ReportsOfTheFileFollowTheMerge counts exactly one.
        results_clear();
        test::put_file(path, merge_file_text);
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    // Built from folder, so it has to stay declared after it.
    std::string path = folder.file("other.zk46");
};

TEST_F(Merge, DialogOffersEveryTableWithItsDefaultBoxes)
{
    merge_document doc;
    doc.merge_from_file(path);

    ASSERT_EQ(ui.merge_dialogs.size(), 1u);
    EXPECT_EQ(ui.merge_captions[0], "ZK46Config Select Tables");
    const auto& shown = ui.merge_dialogs[0];
    ASSERT_EQ(shown.size(), 3u);
    const std::string titles[] = {"Zones", "Profiles", "Notes"};
    const bool keeps[] = {true, false, true};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(shown[i].title, titles[i]);
        EXPECT_EQ(shown[i].keep, keeps[i]);
        // By default the two boxes are opposites: Zones is kept and not merged, Profiles is merged
        // and not kept.
        EXPECT_EQ(shown[i].merge, !keeps[i]);
    }
    // Cancelled (nothing queued): the document is as it was.
    EXPECT_EQ(doc.profile_rows(), (std::vector<std::string>{"Night=5", "Day=6", "=0", "=0"}));
    EXPECT_FALSE(doc.modified);
}

TEST_F(Merge, BoxesDecideWhatEachTableKeepsAndTakes)
{
    using boxes = test::scripted_ui::merge_boxes;
    struct Case {
        const char* name;
        // An empty optional cancels the dialog; an empty list accepts it with the default boxes.
        // Only the second changes the document.
        std::optional<boxes> answer;
        std::vector<std::string> profiles;
        std::string zone_2_name;
        std::string zone_1_name;
        std::vector<std::string> notes;
        bool modified;
    };
    // Each pair is {keep, merge}. With both set, Night goes from 5 to 9 in row 0, Day stays in row
    // 1 and Evening takes row 2. With merge alone the table is emptied first, so Night and Evening
    // take rows 0 and 1 and Day is gone.
    const Case cases[] = {
        {"default boxes: profiles replaced by the file's",
         boxes{},
         {"Night=9", "Evening=7", "=0", "=0"},
         "",
         "Foyer",
         {"own note"},
         true},
        {"kept and merged: same name updated, new name after the last named row",
         boxes{{true, true}, {true, true}, {true, true}},
         {"Night=9", "Day=6", "Evening=7", "=0"},
         "Hall",
         "Foyer",
         {"merged first", "own note", "merged last"},
         true},
        {"kept only: nothing changes",
         boxes{{true, false}, {true, false}, {true, false}},
         {"Night=5", "Day=6", "=0", "=0"},
         "",
         "Foyer",
         {"own note"},
         false},
        {"neither box: tables reset",
         boxes{{false, false}, {false, false}, {false, false}},
         {"=0", "=0", "=0", "=0"},
         "",
         "",
         {},
         true},
        {"replaced from the file",
         boxes{{false, true}, {false, true}, {false, true}},
         {"Night=9", "Evening=7", "=0", "=0"},
         "Hall",
         "",
         {"merged first", "merged last"},
         true},
        {"cancelled", std::nullopt, {"Night=5", "Day=6", "=0", "=0"}, "", "Foyer", {"own note"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        merge_document doc;
        ui.answer_merge(c.answer);

        doc.merge_from_file(path);

        EXPECT_EQ(doc.profile_rows(), c.profiles);
        EXPECT_EQ(doc.zones.get_cell_text(1, 1), c.zone_2_name);
        EXPECT_EQ(doc.zones.get_cell_text(1, 0), c.zone_1_name);
        EXPECT_EQ(doc.zones.get_cell_text(0, 2), "3");  // key columns survive a reset
        EXPECT_EQ(doc.notes.text_control->lines(), c.notes);
        EXPECT_EQ(doc.modified, c.modified);
        // The skip marks serve a single merge. One left set would make a later read pass over that
        // table.
        for (int i = 0; i < doc.table_count; ++i)
            EXPECT_FALSE(doc.tables[static_cast<std::size_t>(i)]->merge_skip);
    }
}

TEST_F(Merge, UnreadableOrBrokenFileLeavesEveryTableAsItWas)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nothing: no such file
        std::string error;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, "Could not open file to be merged : " + folder.file("missing.zk46")},
        {"cut off", std::string("<ZK46>\r\n<Profiles Name=\"Evening\" Delay=\"7"), "Unexpected end of file"},
        {"no end tag", std::string("<ZK46>\r\n<Profiles Name=\"Evening\" Delay=\"7\" />\r\n"),
         "Unexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are taken from this object, so the messages must arrive here and not at
        // the fixture's ui. A new one for each case keeps the count at one.
        test::scripted_ui broken_ui;
        std::string file = folder.file("missing.zk46");
        if (c.content) {
            file = folder.file("broken.zk46");
            test::put_file(file, *c.content);
        }
        merge_document doc;
        // All texts are compared, since a partial read could have touched any table. The cut-off
        // file breaks inside a profile, the other one after a complete profile.
        const std::vector<std::string> before = test::document_texts(doc);
        // Every table was to be reset: none may be, as the file was not read.
        broken_ui.answer_merge(test::scripted_ui::merge_boxes{{false, true}, {false, false}, {false, true}});

        doc.merge_from_file(file);

        EXPECT_EQ(test::document_texts(doc), before);
        EXPECT_FALSE(doc.modified);
        ASSERT_EQ(broken_ui.messages.size(), 1u);
        EXPECT_EQ(broken_ui.messages[0].text, c.error);
    }
}

// Zones is left out of the first merge and taken in the second, which leaves out Profiles instead.
// The final read then has to reach Profiles, where Day is still in row 1 and its delay becomes 1.
TEST_F(Merge, TableSkippedInOneMergeIsMergedInTheNext)
{
    merge_document doc;
    ui.answer_merge(test::scripted_ui::merge_boxes{{true, false}, {true, true}, {true, false}});
    doc.merge_from_file(path);
    EXPECT_EQ(doc.zones.get_cell_text(1, 1), "");

    ui.answer_merge(test::scripted_ui::merge_boxes{{true, true}, {true, false}, {true, false}});
    doc.merge_from_file(path);
    EXPECT_EQ(doc.zones.get_cell_text(1, 1), "Hall");
    // A plain read afterwards reads every table again.
    ASSERT_TRUE(doc.read_xml_text("<ZK46>\r\n<Profiles Name=\"Day\" Delay=\"1\" />\r\n</ZK46>\r\n", "ZK46", {}));
    EXPECT_EQ(doc.profiles.get_cell_text(1, 1), "1");
}

TEST_F(Merge, ReportsOfTheFileFollowTheMerge)
{
    // Zones has no Colour column, so this attribute gives the one line in the results.
    test::put_file(path, "<ZK46>\r\n<Zones ZoneNo=\"2\" Colour=\"red\" />\r\n</ZK46>\r\n");
    merge_document doc;
    ui.answer_merge(test::scripted_ui::merge_boxes{{true, true}, {true, false}, {true, false}});

    doc.merge_from_file(path);

    EXPECT_EQ(results_line_count(), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Finding the text at position 0 makes this a test of the message's beginning only.
    EXPECT_EQ(ui.messages[0].text.rfind("This file contains data that ZK46Config could not read", 0), 0u);
    // Unreadable data does not undo the merge: the document still counts as changed.
    EXPECT_TRUE(doc.modified);
}

}  // namespace
}  // namespace zk46
