/*
 * Saves documents to real files in a temporary folder and opens them again, checking that
 * contents, CRC and modified flag hold up and that failures leave the old file intact. Each
 * document goes through as_opened before it is saved or loaded. A save of a modified document asks
 * for a change entry, so the tests queue the answer in the scripted UI beforehand. Repeated saves
 * are compared by their tables alone, because the change log grows each time.
 */
#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/zip_file.h"
#include "support/file_users.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_document.h"
#include "util/results.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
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

// The cells of the relay output modules, one entry each.
std::vector<std::string> relay_modules_of(Tzk46db& doc)
{
    std::vector<std::string> texts = test::document_texts(doc);
    const std::string table = doc.roms.get_title() + " ";
    std::erase_if(texts, [&](const std::string& text) { return !text.starts_with(table); });
    return texts;
}

// The configuration the document saves, without the change log and the
// save's own details, which every save changes.
std::string saved_tables_of(Tzk46db& doc)
{
    memory_stream out;
    doc.write_config_json(out, "x");
    const std::string json(out.view());
    // Everything from the change log onwards is dropped, so a table written after it would not be
    // compared. Without that key, find gives npos and the whole text is kept.
    return json.substr(0, json.find("\n\t\"ChangeLog\": "));
}

// GoogleTest builds a new fixture for each test, so queued answers and recorded messages do not
// pass from one test to the next.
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
    // Row 2 is zone 3, the highest zone in use, which the zone and tab counts below depend on.
    doc.zones.set_cell_text("Foyer", Tzk46zone_table::zone_name, 2);
    doc.main_script.text_control->set_text("LOCAL $x = 1\nIF $x THEN OUT 3");
    doc.wip_button_mapping.set_cell_text("Lift", Tzk46wip_button_mapping_table::label_column(3), 4);
    doc.phasing_matrix.set_evac_stage(2, 3, 4);
    doc.modified = true;
    ui.answer_change_entry(true, "Kim", "First zones");

    ASSERT_TRUE(doc.save());
    EXPECT_FALSE(doc.modified);
    // Taken after the save, so that it covers the state that went into the file, and compared with
    // the CRC of the reopened document.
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
    // Stages are set by zone number but read by index from 0, so alarm zone 2 and zone 3 are found
    // at 1 and 2.
    EXPECT_EQ(reopened.phasing_matrix.zone_cells(1)[2].evac, 4);
    EXPECT_EQ(reopened.modification_record.get_cell_text(1, 0), "Kim");
    EXPECT_EQ(reopened.dump_tables().first, saved_crc) << "Show CRC answers the same before and after reopening";
    EXPECT_EQ(reopened.phasing_matrix.get_tab_count(), 3) << "tabs up to the highest zone in use";
}

// A relay output entry whose key no row has ("0, VAD2") is read into the row
// at its place; what is saved then must open as the same tables, again and
// again, and the rows read from the file stay where they were read.
TEST_F(Zk46DocumentFile, AnEntryPlacedByPositionReopensAsTheSameTables)
{
    const std::string path = folder.file("relays.zk46");
    {
        zip_writer archive(path);
        archive.add("config,1.json",
                    test::file_content(std::string(ZK46_TEST_DATA_DIR) + "/zk46db/relay-entry-placed-by-position.json"),
                    ZIP_CM_DEFLATE);
        // The archive comment equals the panel marker that as_opened gives the document.
        archive.set_comment("ZK46");
        archive.commit();
    }
    Tzk46db first;
    as_opened(first, path);
    ASSERT_TRUE(first.load_from_file(path, false));
    EXPECT_EQ(first.roms.get_cell_text(Tzk46_roms_table::mode, 2), "Zone Active");
    // Recorded before the first save, so every later round is held against what the original file
    // gave, not against an already rewritten one.
    const std::vector<std::string> read = relay_modules_of(first);
    ui.answer_change_entry(true, "", "");
    first.modified = true;
    ASSERT_TRUE(first.save());

    std::string previous;
    // Round 1 opens the file saved above and round 2 the one saved by round 1. The full tables can
    // be compared only from round 2 on, when there is an earlier result.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Tzk46db reopened;
        as_opened(reopened, path);
        ASSERT_TRUE(reopened.load_from_file(path, false));
        EXPECT_EQ(results_lines(), std::vector<std::string>{});
        EXPECT_EQ(relay_modules_of(reopened), read);
        const std::string tables = saved_tables_of(reopened);
        if (round > 1) {
            EXPECT_EQ(tables, previous);
        }
        previous = tables;
        ui.answer_change_entry(true, "", "");
        reopened.modified = true;
        ASSERT_TRUE(reopened.save());
    }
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

    // Starts as true so that the check below passes only if save itself returned false.
    bool saved = true;
    {
        // A file size limit stands in for a full disk, which is why the expected message says
        // "File too large". It leaves 100 bytes beyond the old file and is lifted at the end of
        // the block, before the results are examined.
        const test::file_size_limit full_disk(old_file.size() + 100);
        saved = doc.save();
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(ui.message_texts(),
              std::vector<std::string>{"Could not write archive " + path + ": Write error: File too large"});
    EXPECT_EQ(test::file_content(path), old_file);
    // No partly written file may stay behind, and the document stays modified so that the user's
    // changes still count as unsaved.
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
    // The streamed text is evaluated only on failure, when there is at least one message, so
    // front() is never called on an empty list.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

TEST_F(Zk46DocumentFile, AFileThatIsNoConfigurationIsRefusedWithAMessage)
{
    const std::string path = folder.file("old.cfg");
    // The text starts like a configuration but ends inside an attribute value, so it has to be
    // refused while parsing.
    write_whole_file(path, std::string("<ZK46>\r\n<System SystemName=\"cut off"));
    Tzk46db doc;
    as_opened(doc, path);
    EXPECT_FALSE(doc.load_from_file(path, true));
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "The file " + path + " could not be read as a ZK46 configuration");
}

}  // namespace
}  // namespace zk46
