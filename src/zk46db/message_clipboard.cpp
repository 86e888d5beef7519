// A message's recording on the table clipboard: the audio-data item of the
// Duration cell, and clearing that cell.

#include "zk46db/message_tables.h"

#include "table/byte_vector.h"
#include "zk46db/audio_store.h"
#include "zk46db/wave_format.h"
#include "zk46db/zk46db.h"

#include <limits>
#include <optional>

namespace zk46 {

namespace {

// The audio-data item: name length, name, duration in milliseconds, audio
// size, audio; the numbers u32 little-endian.
struct audio_item {
    std::string_view name;
    std::uint32_t duration_ms = 0;
    std::string_view audio;
};

// None when a length runs past the item's end.
std::optional<audio_item> read_audio_item(std::span<const std::uint8_t> bytes)
{
    const std::string_view item(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t pos = 0;
    const auto u32 = [&](std::uint32_t& value) {
        if (item.size() - pos < 4)
            return false;
        value = byte_vector_read_u32(bytes, pos);
        return true;
    };
    const auto text = [&](std::string_view& part) {
        std::uint32_t size = 0;
        if (!u32(size) || item.size() - pos < size)
            return false;
        part = item.substr(pos, size);
        pos += size;
        return true;
    };
    audio_item read;
    if (!text(read.name) || !u32(read.duration_ms) || !text(read.audio))
        return std::nullopt;
    return read;
}

}  // namespace

void Tzk46_messages_table::clear_cell(int col, int row)
{
    if (col == duration) {
        // The recording's name and length go with the cell, read-only as they are.
        record_audio_undo(row);
        take_audio(row);
    } else {
        Tzk46_cell_table::clear_cell(col, row);
    }
}

Tclipboard_cell Tzk46_messages_table::copy_cell(int col, int row)
{
    if (col != duration)
        return Tzk46_cell_table::copy_cell(col, row);
    const std::string& name = cell(filename, row).text;
    const audio_bytes wave = db ? find_audio(db->audio, std::string(trimmed(name))) : nullptr;
    const auto as_bytes = [](std::string_view text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    Tclipboard_cell item{Eclipboard_type::audio_data, {}};
    item.bytes.reserve(12 + name.size() + (wave ? wave->size() : 0));
    byte_vector_append_u32(item.bytes, static_cast<std::uint32_t>(name.size()));
    byte_vector_append_bytes(item.bytes, as_bytes(name));
    byte_vector_append_u32(item.bytes, static_cast<std::uint32_t>(value(duration, row)));
    byte_vector_append_u32(item.bytes, wave ? static_cast<std::uint32_t>(wave->size()) : 0);
    if (wave)
        byte_vector_append_bytes(item.bytes, as_bytes(*wave));
    return item;
}

bool Tzk46_messages_table::accepts_clipboard_format(int col, Eclipboard_type type)
{
    if (col == duration)
        return type == Eclipboard_type::audio_data;
    return Tzk46_cell_table::accepts_clipboard_format(col, type);
}

int Tzk46_messages_table::get_paste_column(Eclipboard_type type, int col)
{
    return type == Eclipboard_type::audio_data ? duration : col;
}

bool Tzk46_messages_table::paste_cell(int col, int row, Eclipboard_type type, std::span<const std::uint8_t> bytes)
{
    if (type != Eclipboard_type::audio_data)
        return Tzk46_cell_table::paste_cell(col, row, type, bytes);
    const std::optional<audio_item> item = read_audio_item(bytes);
    if (!item || item->duration_ms > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    Tzk46db& doc = document();
    std::string name;
    if (!item->audio.empty()) {
        // The clipboard is anyone's to write: the recording is taken only in
        // the panel's format, and named from its own bytes, never from the
        // name beside it.
        if (!find_wave_data(item->audio))
            return false;
        auto wave = std::make_shared<const audio_data>(item->audio);
        name = audio_file_name(*wave) + ".wav";
        store_audio(doc.audio, name, std::move(wave));
    } else if (!item->name.empty()) {
        // A row whose recording was missing: its name must be one this
        // document holds.
        name = item->name;
        if (!is_audio_entry_name(name) || !find_audio(doc.audio, name))
            return false;
    }
    record_audio_undo(row);
    cell(filename, row).text = name;
    cell(duration, row).value = name.empty() ? 0 : static_cast<std::int32_t>(item->duration_ms);
    doc.set_modified(true);
    return true;
}

}  // namespace zk46
