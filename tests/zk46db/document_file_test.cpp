#include "zk46db/zk46db.h"

#include "platform/files.h"
#include "support/file_users.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "util/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk46 {
namespace {

// As the program's opener prepares a document of the type.
void as_opened(Tzk46db& doc, const std::string& path)
{
    doc.type_name = "ZK46";
    doc.panel_marker = "ZK46";
    doc.extension = ".zk46";
    doc.file_name = path;
}

class Zk46DocumentFile : public ::testing::Test {
protected:
    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
};

TEST_F(Zk46DocumentFile, SavesAndReopensWithTheSameCrc)
{
    const std::string path = folder.file("harbour.zk46");
    Tzk46db doc;
    as_opened(doc, path);
    doc.sys.set_cell_text("Harbour North", Tzk46sys_table::system_name, 0);
    doc.zones.set_cell_text("Foyer", Tzk46zone_table::zone_name, 2);
    doc.main_script.text_control->set_text("LOCAL $x = 1\nIF $x THEN OUT 3");
    doc.wip_button_mapping.set_cell_text("Lift", Tzk46wip_button_mapping_table::label_column(3), 4);
    doc.phasing_matrix.set_evac_stage(2, 3, 4);
    doc.modified = true;
    ui.answer_change_entry(true, "Kim", "First zones");

    ASSERT_TRUE(doc.save());
    EXPECT_FALSE(doc.modified);
    const std::uint32_t saved_crc = doc.dump_tables().first;

    Tzk46db reopened;
    as_opened(reopened, path);
    ASSERT_TRUE(reopened.load_from_file(path, false));
    EXPECT_FALSE(reopened.modified);
    EXPECT_EQ(reopened.get_system_name(), "Harbour North");
    EXPECT_EQ(reopened.zones.get_cell_text(Tzk46zone_table::zone_name, 2), "Foyer");
    EXPECT_EQ(reopened.zones.get_max_zone(), 3) << "links are brought up to date after loading";
    EXPECT_EQ(reopened.main_script.text_control->lines(),
              (std::vector<std::string>{"LOCAL $x = 1", "IF $x THEN OUT 3"}));
    EXPECT_EQ(reopened.wip_button_mapping.get_cell_text(Tzk46wip_button_mapping_table::label_column(3), 4), "Lift");
    EXPECT_EQ(reopened.wip_button_mapping.get_cell_text(Tzk46wip_button_mapping_table::label_column(1), 4), "");
    EXPECT_EQ(reopened.phasing_matrix.zone_cells(1)[2].evac, 4);
    EXPECT_EQ(reopened.modification_record.get_cell_text(1, 0), "Kim");
    EXPECT_EQ(reopened.dump_tables().first, saved_crc) << "Show CRC answers the same before and after reopening";
    EXPECT_EQ(reopened.phasing_matrix.get_tab_count(), 3) << "tabs up to the highest zone in use";
}

TEST_F(Zk46DocumentFile, AFullDiskKeepsTheOldFileAndNamesTheDocument)
{
    const std::string path = folder.file("harbour.zk46");
    Tzk46db doc;
    as_opened(doc, path);
    ASSERT_TRUE(doc.save());
    const std::string old_file = test::file_content(path);
    doc.notes.text_control->set_text(std::string(1 << 16, 'n'));
    doc.modified = true;
    ui.answer_change_entry(true, "", "");

    bool saved = true;
    {
        const test::file_size_limit full_disk(old_file.size() + 100);
        saved = doc.save();
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(ui.message_texts(),
              std::vector<std::string>{"Could not write archive " + path + ": Write error: File too large"});
    EXPECT_EQ(test::file_content(path), old_file);
    EXPECT_EQ(test::folder_entries(folder.path()), std::vector<std::string>{"harbour.zk46"});
    EXPECT_TRUE(doc.modified);
}

TEST_F(Zk46DocumentFile, ANewDocumentReopensWithoutRemarks)
{
    const std::string path = folder.file("new.zk46");
    Tzk46db doc;
    as_opened(doc, path);
    ASSERT_TRUE(doc.save());
    Tzk46db reopened;
    as_opened(reopened, path);
    ASSERT_TRUE(reopened.load_from_file(path, false));
    EXPECT_EQ(results_lines(), std::vector<std::string>{});
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

TEST_F(Zk46DocumentFile, AFileThatIsNoConfigurationIsRefusedWithAMessage)
{
    const std::string path = folder.file("old.cfg");
    write_whole_file(path, std::string("<ZK46>\r\n<System SystemName=\"cut off"));
    Tzk46db doc;
    as_opened(doc, path);
    EXPECT_FALSE(doc.load_from_file(path, true));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "The file " + path + " could not be read as a ZK46 configuration");
}

}  // namespace
}  // namespace zk46
