/*
 * Drives the import, delete and play actions of the Messages table through goto_related_table,
 * with file dialogs and message boxes answered from a script. An answer has to be queued before
 * the action that asks for it. An import puts a WAVE recording in doc.audio under a name made from
 * its bytes and writes that name and the duration to the row. Deleting changes the row and leaves
 * the store, so undo and a later save can still find the recording. Some tests save doc as a ZIP
 * archive and load it into a second document to compare.
 */
#include "zk46db/zk46db.h"

#include "platform/audio.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "zk46db/audio_player.h"
#include "zk46db/wave_format.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace zk46 {
namespace {

using M = Tzk46_messages_table;

std::string audio_path(const std::string& name)
{
    return std::string(ZK46_TEST_DATA_DIR) + "/audio/" + name;
}

class MessageActions : public ::testing::Test {
protected:
    // The dialog's answer is queued first, because the import action asks for the file while it
    // runs.
    void import(int row, const std::string& file)
    {
        ui.answer_file_dialog(file_dialog_answer{audio_path(file), 1});
        doc.messages.goto_related_table(M::import_action, row);
    }
    // Saves the document and reads the file into read_back.
    void save_and_reopen()
    {
        doc.extension = ".zk46";
        doc.file_name = folder.file("site.zk46");
        // save() asks for a change entry, so the answer must be waiting. ASSERT_TRUE returns from
        // the enclosing function, which is why this helper returns void.
        ui.answer_change_entry(true, "Kim", "Messages");
        ASSERT_TRUE(doc.save());
        read_back.extension = ".zk46";
        ASSERT_TRUE(read_back.load_from_file(doc.file_name, false));
    }

    test::scripted_ui ui;
    test::fixed_clock clock;
    test::temp_folder folder;
    Tzk46db doc;
    Tzk46db read_back;
};

TEST_F(MessageActions, ImportNamesTheRecordingFromItsBytesAndSharesIt)
{
    import(0, "tone.mp3");
    import(3, "tone.mp3");
    const std::string name = doc.messages.cell(M::filename, 0).text;
    EXPECT_EQ(ui.file_dialogs.at(0).title, "Select wave file to import");
    // The 27 characters made from the bytes plus the 4 of ".wav".
    ASSERT_EQ(name.size(), 31U);
    EXPECT_EQ(doc.messages.cell(M::filename, 3).text, name);
    ASSERT_EQ(doc.audio.size(), 1U);
    const audio_bytes wave = find_audio(doc.audio, name);
    ASSERT_TRUE(wave);
    EXPECT_EQ(name, audio_file_name(*wave) + ".wav");
    // Duration counts the sound alone, so the header comes off before the bytes are divided into
    // milliseconds.
    EXPECT_EQ(static_cast<std::size_t>(doc.messages.value(M::duration, 0)),
              (wave->size() - wave_header_bytes) / panel_bytes_per_ms);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MessageActions, ConversionFailureLeavesRowAndStore)
{
    import(1, "text.mp3");
    // The box names the file and gives FFmpeg's reason.
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{"Conversion failure: " + audio_path("text.mp3") +
                                                           " cannot be converted.\n"
                                                           "Invalid data found when processing input"});
    EXPECT_EQ(doc.messages.cell(M::filename, 1).text, "");
    EXPECT_EQ(doc.messages.value(M::duration, 1), 0);
    EXPECT_TRUE(doc.audio.empty());
    EXPECT_FALSE(doc.modified);
}

TEST_F(MessageActions, LongRecordingAsksFirst)
{
    // Answers are button indexes into "Yes|No", so 1 refuses and 0 accepts.
    ui.answer(1);  // No
    import(2, "long.mp3");
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_EQ(ui.messages[0].text, "Audio file is 0 mins, 31 secs in length. Continue?");
    EXPECT_EQ(ui.messages[0].buttons, "Yes|No");
    EXPECT_TRUE(doc.audio.empty());
    ui.answer(0);  // Yes
    import(2, "long.mp3");
    EXPECT_EQ(doc.audio.size(), 1U);
    // The box shows whole seconds; a recording of 31 seconds and a fraction lasts 31000 ms or a
    // little more.
    EXPECT_GE(doc.messages.value(M::duration, 2), 31000);
}

TEST_F(MessageActions, DeleteThenSaveDropsTheRecordingAndReopens)
{
    import(0, "tone.wav");
    import(1, "odd_list.wav");
    doc.messages.set_cell_text("Fire", M::name, 0);
    doc.messages.set_cell_text("Chime", M::name, 1);
    // Importing is a change too, so the flag is lowered to show that the delete raises it by
    // itself.
    doc.modified = false;
    doc.messages.goto_related_table(M::delete_action, 1);
    EXPECT_EQ(doc.messages.cell(M::filename, 1).text, "");
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.audio.size(), 2U) << "the store keeps what was deleted";

    doc.extension = ".zk46";
    doc.file_name = folder.file("site.zk46");
    ui.answer_change_entry(true, "Kim", "Messages");
    ASSERT_TRUE(doc.save());
    int error = 0;
    zip_t* archive = zip_open(doc.file_name.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    // One entry for the tables and one for the recording a row still names. The deleted one stays
    // in memory but is not written.
    EXPECT_EQ(zip_get_num_entries(archive, 0), 2);
    EXPECT_STREQ(zip_get_name(archive, 0, 0), "config,1.json");
    EXPECT_EQ(zip_get_name(archive, 1, 0), doc.messages.cell(M::filename, 0).text);
    zip_discard(archive);

    Tzk46db reopened;
    reopened.extension = ".zk46";
    ASSERT_TRUE(reopened.load_from_file(doc.file_name, false));
    EXPECT_FALSE(reopened.modified);
    EXPECT_EQ(reopened.messages.cell(M::name, 0).text, "Fire");
    EXPECT_EQ(reopened.messages.value(M::duration, 0), doc.messages.value(M::duration, 0));
    ASSERT_EQ(reopened.audio.size(), 1U);
    EXPECT_EQ(*find_audio(reopened.audio, doc.messages.cell(M::filename, 0).text),
              *find_audio(doc.audio, doc.messages.cell(M::filename, 0).text));
    EXPECT_EQ(reopened.dump_tables().first, doc.dump_tables().first);
}

TEST_F(MessageActions, ARecordingWithoutANameSurvivesSaveAndReopen)
{
    import(0, "tone.wav");
    doc.messages.set_cell_text("Fire", M::name, 0);
    import(2, "odd_list.wav");
    import(3, "tone.wav");
    save_and_reopen();
    EXPECT_EQ(ui.message_texts(), std::vector<std::string>{}) << "nothing of its own file surprises the reader";
    EXPECT_FALSE(read_back.modified);
    // Written rows come back one after another.
    for (int row = 0; row < 3; ++row) {
        // Row 1 is empty and is not written, so rows 0, 2 and 3 come back as 0, 1 and 2: row 1
        // pairs with 2, and row 2 with 3.
        const int saved = row == 0 ? 0 : row + 1;
        SCOPED_TRACE(saved);
        EXPECT_EQ(read_back.messages.cell(M::name, row).text, doc.messages.cell(M::name, saved).text);
        EXPECT_EQ(read_back.messages.cell(M::filename, row).text, doc.messages.cell(M::filename, saved).text);
        EXPECT_EQ(read_back.messages.value(M::duration, row), doc.messages.value(M::duration, saved));
    }
    // Rows 0 and 3 share tone.wav, so three messages need two recordings.
    EXPECT_EQ(read_back.audio.size(), 2U);
}

TEST_F(MessageActions, DeleteIsOneUndoStep)
{
    import(2, "tone.wav");
    doc.messages.set_cell_text("Fire", M::name, 2);
    const std::string name = doc.messages.cell(M::filename, 2).text;
    const std::int32_t length = doc.messages.value(M::duration, 2);
    const std::string shown = doc.messages.get_cell_text(M::duration, 2);
    // Drops the steps left by the import and the naming, so that a single undo must empty the
    // list.
    doc.clear_undo();
    doc.modified = false;

    doc.messages.goto_related_table(M::delete_action, 2);
    EXPECT_FALSE(doc.messages.has_audio(2));
    EXPECT_EQ(doc.get_undo_description(), "Delete");
    doc.messages.undo();
    EXPECT_EQ(doc.messages.cell(M::filename, 2).text, name);
    EXPECT_EQ(doc.messages.value(M::duration, 2), length);
    EXPECT_EQ(doc.messages.get_cell_text(M::duration, 2), shown);
    // Undo counts as a change of its own and does not bring back the lowered flag.
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.undo_size(), 0u);
    EXPECT_TRUE(ui.messages.empty());

    // The recording is still there to save.
    save_and_reopen();
    // Message 2 is the single one written, so it comes back as row 0.
    EXPECT_EQ(read_back.messages.cell(M::filename, 0).text, name);
    EXPECT_TRUE(find_audio(read_back.audio, name));
}

// Takes the place of the playing window: it notes the title and draws the sound at once, so
// run_modal returns without anyone closing it. It keeps a reference, so the output must outlive
// the view.
class recording_view final : public playing_audio_view {
public:
    explicit recording_view(null_audio_output& output) : output(output) {}
    void run_modal(const std::string& title, Taudio_player&) override
    {
        titles.push_back(title);
        output.pull(4096, 1 << 22);
    }
    void end_modal() override {}

    null_audio_output& output;
    std::vector<std::string> titles;
};

TEST_F(MessageActions, PlayPlaysTheStoredRecordingOrNothing)
{
    null_audio_output output;
    recording_view view(output);
    // Points the shared audio setup at two local objects, so it has to be emptied again before
    // they go out of scope.
    installed_audio() = {&output, &view};
    doc.messages.goto_related_table(M::play_action, 0);
    EXPECT_TRUE(view.titles.empty());

    import(0, "odd_list.wav");
    doc.messages.set_cell_text("Chime", M::name, 0);
    doc.messages.goto_related_table(M::play_action, 0);
    EXPECT_EQ(view.titles, std::vector<std::string>{"Chime"});
    EXPECT_EQ(output.played.size(), 16000U);

    installed_audio() = {};
    doc.messages.goto_related_table(M::play_action, 0);
    EXPECT_EQ(ui.message_texts().back(), "No sound output is available to play 'Chime'");
}

TEST_F(MessageActions, OpeningAMissingOrForeignFileSaysWhy)
{
    const std::string path = folder.file("plain.zk46");
    // Begins with the ZIP signature but has no archive after it.
    write_whole_file(path, std::string_view("PK\3\4 cut short"));
    EXPECT_FALSE(doc.load_from_file(path, false));
    ASSERT_EQ(ui.messages.size(), 1U);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Can't open archive\n\n")) << ui.messages[0].text;
}

}  // namespace
}  // namespace zk46
