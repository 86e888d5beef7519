// The action cells of the Messages table: importing, deleting and playing a
// message's recording.

#include "zk46db/message_tables.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "table/undo_step.h"
#include "util/file_names.h"
#include "util/int_text.h"
#include "zk46db/audio_converter.h"
#include "zk46db/audio_player.h"
#include "zk46db/wave_format.h"
#include "zk46db/zk46db.h"

#include <cstdio>

namespace zk46 {

namespace {

// Recordings longer than this ask before they are imported.
constexpr std::int32_t max_quiet_import_seconds = 30;

// Works in whole seconds, so 95,500 ms is taken as 95 and reads "1 mins, 35 secs".
std::string length_question(std::int32_t duration_ms)
{
    const long seconds = duration_ms / 1000;
    char text[100];
    std::snprintf(text, sizeof text, "Audio file is %ld mins, %ld secs in length. Continue?", seconds / 60,
                  seconds % 60);
    return text;
}

}  // namespace

// Gives the panel document or throws, so callers need no null test of their own. It hides the base
// table's member of the same name, which delete_message_audio therefore reaches as
// Tbase_table::document.
Tzk46db& Tzk46_messages_table::document()
{
    if (!db)
        throw Exception("The Messages table belongs to no panel document");
    return *db;
}

void Tzk46_messages_table::goto_related_table(int col, int row)
{
    switch (col) {
    case import_action: import_message_audio(row); break;
    case delete_action: delete_message_audio(row); break;
    case play_action: play_audio_file(row); break;
    default: Tzk46_cell_table::goto_related_table(col, row);
    }
}

void Tzk46_messages_table::import_message_audio(int row)
{
    std::string path;
    if (!file_dialog(path, "Supported Audio Files|*.AAC;*.M4A;*.MP3;*.WAV;*.WMA|All Files|*.*", "",
                     "Select wave file to import", "", false))
        return;
    std::vector<char> file;
    read_whole_file(path, file, max_audio_file_bytes);

    // Nothing changes until the recording is whole.
    auto wave = std::make_shared<memory_stream>();
    std::int32_t length_ms = 0;
    try {
        audio_converter converter;
        converter.open(std::string_view(file.data(), file.size()));
        length_ms = converter.duration_ms();
        // The division drops the fraction: 30,999 ms still counts as 30 and is imported unasked,
        // 31,000 ms asks. An answer other than 0, the first button, leaves the row, the store and
        // the undo records as they were.
        if (length_ms / 1000 > max_quiet_import_seconds &&
            message_dialog(length_question(length_ms), "Yes|No", "", 1, -1, icon_question) != 0)
            return;
        converter.convert_to_wave(*wave, panel_sample_rate);
    } catch (const audio_converter_error& e) {
        show_error("Conversion failure: " + path + " cannot be converted.\n" + e.what());
        return;
    }
    auto bytes = std::make_shared<const audio_data>(wave->view());
    // The name comes from the converted bytes, not from the chosen path, and has to be made before
    // the bytes are moved into the store.
    const std::string name = audio_file_name(*bytes) + ".wav";
    Tzk46db& doc = document();
    const Tundo_step step(&doc, "Import");
    // The old name and length must be recorded before the cells are overwritten below.
    record_audio_undo(row);
    store_audio(doc.audio, name, std::move(bytes));
    cell(filename, row).text = name;
    // This is the length the converter reported for the source, the same figure the question used.
    cell(duration, row).value = length_ms;
    doc.set_modified(true);
    show_row(row);
}

// Writes the cells directly and records nothing, so callers run record_audio_undo first. The Name
// cell stays, which leaves a named row invalid until it gets a recording again.
void Tzk46_messages_table::take_audio(int row)
{
    cell(filename, row).text.clear();
    cell(duration, row).value = 0;
    // The saved file would lose the recording: the change is worth saving.
    document().set_modified(true);
}

void Tzk46_messages_table::record_audio_undo(int row)
{
    // The store keeps every recording, so its name and length bring it back.
    push_undo(cell(filename, row).text, filename, row);
    // The carried text is the exact milliseconds, such as "95500"; the shown "01:35" would lose
    // the half second.
    push_undo(get_carried_text(duration, row), duration, row);
}

void Tzk46_messages_table::delete_message_audio(int row)
{
    const Tundo_step step(Tbase_table::document, "Delete");
    record_audio_undo(row);
    take_audio(row);
    show_row(row);
}

void Tzk46_messages_table::play_audio_file(int row)
{
    // The recording is looked up by the trimmed Filename, as copy_cell does; the Name cell has no
    // part in finding it.
    play_installed_wave(cell(name, row).text,
                        find_audio(document().audio, std::string(trimmed(cell(filename, row).text))));
}

}  // namespace zk46
