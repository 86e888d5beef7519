/*
 * Tests how recordings travel through copy, paste and clear in the Messages table, and the rule
 * that a message has both a name and audio or neither. The fixture puts one recording in message 0
 * and binds the table to an in-memory grid. The tests then go through the selection and the
 * clipboard, or hand paste_cell a byte item built by audio_item. The outcome is read from the
 * row's cells, the number of recordings in doc.audio and the modified flag.
 */
#include "zk46db/zk46db.h"

#include "support/memory_clipboard.h"
#include "support/memory_views.h"
#include "support/scripted_ui.h"
#include "table/byte_vector.h"
#include "zk46db/audio_store.h"
#include "zk46db/wave_format.h"

#include <gtest/gtest.h>

#include <string>

namespace zk46 {
namespace {

using M = Tzk46_messages_table;

// The sample byte fills the whole sound, so two letters give two different recordings with names
// of their own.
std::string wave_of(std::size_t pcm_bytes, char sample)
{
    return wave_header(static_cast<std::uint32_t>(pcm_bytes)) + std::string(pcm_bytes, sample);
}

// An audio-data item as any program may put it on the clipboard.
byte_vector audio_item(std::string_view name, std::uint32_t duration_ms, std::string_view audio)
{
    // Name and audio are both preceded by their length, with the duration between them: name "ab"
    // with 3 audio bytes makes 4 + 2 + 4 + 4 + 3 = 17 bytes. The lengths always fit the arguments,
    // so a wrong one has to be made by altering the item.
    byte_vector item;
    byte_vector_append_u32(item, static_cast<std::uint32_t>(name.size()));
    item.insert(item.end(), name.begin(), name.end());
    byte_vector_append_u32(item, duration_ms);
    byte_vector_append_u32(item, static_cast<std::uint32_t>(audio.size()));
    item.insert(item.end(), audio.begin(), audio.end());
    return item;
}

// The Messages table shown in a grid: a header row, no fixed columns.
class MessageClipboard : public ::testing::Test {
protected:
    MessageClipboard()
    {
        grid.set_row_count(M::row_total + 1);
        grid.set_col_count(M::column_total);
        grid.set_fixed_rows(1);
        messages().set_grid(&grid);
        give_recording(0, "Fire", wave_of(3200, 'f'), 100);
        doc.set_modified(false);
    }
    ~MessageClipboard() override { messages().set_grid(nullptr); }

    M& messages() { return doc.messages; }
    void give_recording(int row, const std::string& name, const std::string& wave, std::int32_t duration_ms)
    {
        const std::string entry = audio_file_name(wave) + ".wav";
        store_audio(doc.audio, entry, std::make_shared<const audio_data>(wave));
        messages().cell(M::name, row).text = name;
        messages().cell(M::filename, row).text = entry;
        messages().cell(M::duration, row).value = duration_ms;
    }
    // Takes a grid row, which is one more than the message row because of the header: message 3 is
    // grid row 4. The table has a cursor of its own, so it is set along with the grid's.
    void select(int col, int grid_row)
    {
        grid.set_col(col);
        grid.set_row(grid_row);
        grid.set_selection({col, grid_row, col, grid_row});
        messages().cursor_col = col;
        messages().cursor_row = grid_row;
    }
    // Row, Filename and Duration of a message, as one text.
    std::string row_state(int row)
    {
        // An empty row reads "||0".
        return messages().cell(M::name, row).text + "|" + messages().cell(M::filename, row).text + "|" +
               std::to_string(messages().value(M::duration, row));
    }

    test::scripted_ui ui;
    test::memory_clipboard clipboard;
    test::memory_grid grid;
    Tzk46db doc;
};

TEST_F(MessageClipboard, ANameAndARecordingGoTogether)
{
    struct Case {
        std::string_view name;
        std::string typed;
        bool recording;
        bool valid;
    };
    const Case cases[] = {
        {"neither", "", false, true},
        {"both", "Evacuate", true, true},
        {"a name alone", "Evacuate", false, false},
        {"a recording alone", "", true, false},
        {"a recording and blanks", "   ", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages().cell(M::name, 4).text = c.typed;
        // Borrows message 0's recording, so the name is one the store holds. Message 0 itself is
        // complete, which leaves message 4 to decide check_cells.
        messages().cell(M::filename, 4).text = c.recording ? messages().cell(M::filename, 0).text : "";
        EXPECT_EQ(messages().is_cell_valid(M::name, 4), c.valid);
        EXPECT_EQ(messages().validate_cell(M::name, 4), c.valid ? "" : "Message needs both a name and audio");
        ui.messages.clear();
        EXPECT_EQ(messages().check_cells(), c.valid);
        EXPECT_EQ(ui.message_texts(),
                  c.valid ? std::vector<std::string>{} : std::vector<std::string>{"Message needs both a name and audio"});
    }
}

TEST_F(MessageClipboard, DurationCopiedIntoAnotherRowsNameCarriesTheRecording)
{
    messages().cell(M::name, 3).text = "Alert";
    select(M::duration, 1);
    messages().copy_selection(false);
    // The cursor is on the name, yet the recording lands in Filename and Duration, and the name
    // "Alert" stays.
    select(M::name, 4);
    messages().paste();
    EXPECT_EQ(row_state(3), "Alert|" + messages().cell(M::filename, 0).text + "|100");
    EXPECT_EQ(doc.audio.size(), 1U);
    EXPECT_TRUE(doc.modified);
}

TEST_F(MessageClipboard, APastedRecordingIsNamedFromItsOwnBytes)
{
    const std::string wave = wave_of(640, 'w');
    const std::string expected = audio_file_name(wave) + ".wav";
    // A path, no name, and a name that belongs to other bytes: when the item brings audio, the
    // claimed name is not used.
    for (const std::string_view claimed : {"../x.wav", "", "AAAAAAAAAAAAAAAAAAAAAAAAAAA.wav"}) {
        SCOPED_TRACE(claimed);
        doc.set_modified(false);
        ASSERT_TRUE(messages().paste_cell(M::duration, 5, Eclipboard_type::audio_data,
                                          audio_item(claimed, 20, wave)));
        EXPECT_EQ(row_state(5), "|" + expected + "|20");
        ASSERT_TRUE(find_audio(doc.audio, expected));
        EXPECT_EQ(*find_audio(doc.audio, expected), wave);
        EXPECT_TRUE(doc.modified);
    }
    // Three pastes of the same bytes add one recording to the fixture's.
    EXPECT_EQ(doc.audio.size(), 2U);
}

TEST_F(MessageClipboard, AnItemThatCannotBeTrustedChangesNothing)
{
    const std::string wave = wave_of(640, 'w');
    std::string stereo = wave;
    // Byte 22 of a WAVE header is the low byte of the channel count.
    stereo[22] = 2;
    const std::string stored = messages().cell(M::filename, 0).text;
    byte_vector past_end = audio_item("", 20, wave);
    past_end.pop_back();
    // The second item promises 40 characters where 1 follows, two bytes cannot make a 32-bit
    // number, and 0x80000000 is 2147483648, one more than a signed 32-bit cell holds. The last two
    // items bring no audio, so their names would have to be found in the store.
    struct Case {
        std::string_view name;
        byte_vector item;
    } cases[] = {
        {"audio size past the end", past_end},
        {"name length past the end", {40, 0, 0, 0, 'a'}},
        {"cut inside a number", {0, 0}},
        {"stereo recording", audio_item("", 20, stereo)},
        {"no WAVE at all", audio_item("", 20, "RIFF....text")},
        {"duration beyond a cell", audio_item("", 0x80000000U, wave)},
        {"a name this document does not hold", audio_item("BBBBBBBBBBBBBBBBBBBBBBBBBBB.wav", 20, "")},
        {"a name not of the store's form", audio_item("../" + stored, 20, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(messages().paste_cell(M::duration, 2, Eclipboard_type::audio_data, c.item));
        EXPECT_EQ(row_state(2), "||0");
        EXPECT_EQ(doc.audio.size(), 1U);
        EXPECT_FALSE(doc.modified);
    }
}

TEST_F(MessageClipboard, ANameWithoutAudioIsTakenWhenTheDocumentHoldsIt)
{
    const std::string stored = messages().cell(M::filename, 0).text;
    // Without audio bytes, the name is a reference to a recording already stored.
    ASSERT_TRUE(messages().paste_cell(M::duration, 2, Eclipboard_type::audio_data, audio_item(stored, 100, "")));
    EXPECT_EQ(row_state(2), "|" + stored + "|100");
    // An empty row's item empties the row it is pasted on.
    ASSERT_TRUE(messages().paste_cell(M::duration, 2, Eclipboard_type::audio_data, audio_item("", 0, "")));
    EXPECT_EQ(row_state(2), "||0");
}

TEST_F(MessageClipboard, OnlyTheDurationColumnTakesRecordings)
{
    EXPECT_TRUE(messages().accepts_clipboard_format(M::duration, Eclipboard_type::audio_data));
    EXPECT_FALSE(messages().accepts_clipboard_format(M::duration, Eclipboard_type::text));
    EXPECT_TRUE(messages().accepts_clipboard_format(M::name, Eclipboard_type::text));
    EXPECT_FALSE(messages().accepts_clipboard_format(M::name, Eclipboard_type::audio_data));
    // A recording pasted on Filename is sent to Duration, the column that takes it; text stays
    // where it was aimed.
    EXPECT_EQ(messages().get_paste_column(Eclipboard_type::audio_data, M::filename), M::duration);
    EXPECT_EQ(messages().get_paste_column(Eclipboard_type::text, M::filename), M::filename);
}

TEST_F(MessageClipboard, ClearingTheDurationTakesTheRecordingAndMarksTheDocument)
{
    select(M::duration, 1);
    messages().delete_selection();
    // Filename goes with the duration but the name stays, which leaves the message incomplete
    // until it has audio again. The store keeps the bytes.
    EXPECT_EQ(row_state(0), "Fire||0");
    EXPECT_EQ(doc.audio.size(), 1U);
    EXPECT_TRUE(doc.modified);
}

}  // namespace
}  // namespace zk46
