/*
 * Turns a document's tables and its recordings into a zip archive and back. Writing puts the JSON
 * in memory, takes its CRC and stores it with the referenced recordings. Reading goes in steps
 * that share the reader's state: the constructor refuses a foreign archive comment, read_config
 * picks the highest version and sets the running CRC, and read_volumes builds on both, so it comes
 * after. Sizes claimed by the archive are held against a limit before a buffer is allocated for
 * them.
 */
#include "zk46db/config_archive.h"

#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/zip_file.h"
#include "table/gendb.h"
#include "util/checksum.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

namespace zk46 {

namespace {

constexpr std::string_view config_prefix = "config,";
constexpr std::string_view config_suffix = ".json";

std::string size_text(std::uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<int> config_member_version(std::string_view name)
{
    if (!name.starts_with(config_prefix) || !name.ends_with(config_suffix))
        return std::nullopt;
    // Prefix and suffix cannot overlap, since no tail of "config," begins ".json"; the subtraction
    // therefore never wraps, and "config,.json" gives empty digits.
    const std::string_view digits = name.substr(config_prefix.size(),
                                                name.size() - config_prefix.size() - config_suffix.size());
    // from_chars would take a minus sign, so "config,-1.json" has to be turned away here.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for int, such as 99999999999, ends here as a range error.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

int find_config_version(const std::vector<std::string>& names)
{
    // 0 doubles as the answer for no match; read_config settles it by looking for the member
    // itself.
    int highest = 0;
    for (const std::string& name : names)
        if (const std::optional<int> version = config_member_version(name))
            highest = std::max(highest, *version);
    return highest;
}

std::string config_member_name(int version)
{
    return std::string(config_prefix) + std::to_string(version) + std::string(config_suffix);
}

std::string volumes_member_name(int version)
{
    return "volumes," + std::to_string(version) + ".bin";
}

std::vector<volume_setting> read_volume_settings(std::string_view bytes, std::vector<std::string>& remarks)
{
    std::vector<volume_setting> settings;
    if (bytes.size() > volume_outputs)
        remarks.push_back("The volumes hold " + std::to_string(bytes.size()) + " bytes; only the first " +
                          std::to_string(volume_outputs) + " name amplifier outputs and were read");
    const std::size_t count = std::min(bytes.size(), volume_outputs);
    for (std::size_t i = 0; i < count; ++i) {
        // Through unsigned char, a byte of 128 or more stays positive in the shift: 151 has bit 0
        // set and carries 75, 255 carries 127 and becomes 100, 1 carries 0 and becomes 1.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 1U) == 0)
            continue;
        const int carried = byte >> 1;
        // The Volume column takes 1 to 100: anything else would fail the
        // table's check until the user edits it.
        const int volume = std::clamp(carried, min_output_volume, max_output_volume);
        if (volume != carried)
            remarks.push_back("Volume " + std::to_string(carried) + " of amplifier " + std::to_string(i / 4 + 1) +
                              "." + std::to_string(i % 4 + 1) + " is set to " + std::to_string(volume));
        // Bytes without the bit leave no entry, so the index goes along; index 5 is amplifier 2.2.
        settings.push_back({static_cast<int>(i), volume});
    }
    return settings;
}

std::uint32_t write_config_archive(Tgendb& document, const std::string& path, const audio_store& store,
                                   const std::set<std::string>& referenced, int compression)
{
    memory_stream json;
    // The CRC and the archive member come from the same bytes; json must live until commit because
    // json_bytes only points into it.
    document.write_config_json(json, path);
    const std::string_view json_bytes = json.view();
    const std::uint32_t crc = crc32_update(json_bytes.data(), json_bytes.size(), 0);

    zip_writer archive(path);
    archive.set_no_attributes();
    archive.add_view(config_member_name(1), json_bytes, compression);
    // A referenced name with no recording in the store is left out without an error. The name test
    // matches the one in read_audio, so no recording is written that would be skipped on reading.
    for (const auto& [name, wave] : store)
        if (wave && referenced.contains(name) && is_audio_entry_name(name))
            archive.add_view(name, *wave, compression);
    archive.set_comment(config_archive_comment);
    archive.commit();
    return crc;
}

config_archive_reader::config_archive_reader(const std::string& path) : archive(std::make_unique<zip_reader>(path))
{
    check_comment();
}

config_archive_reader::config_archive_reader(std::string_view bytes)
    : archive(std::make_unique<zip_reader>(bytes, "in memory"))
{
    check_comment();
}

// Defined here, where zip_reader is a complete type, as unique_ptr needs to delete it.
config_archive_reader::~config_archive_reader() = default;

void config_archive_reader::check_comment()
{
    if (archive->comment() != config_archive_comment)
        throw Exception("The archive is no configuration file: its comment is not \"" +
                        std::string(config_archive_comment) + "\"");
}

std::string config_archive_reader::read_member(const std::string& name, std::uint64_t limit)
{
    const zip_member_info info = checked_member_info(name, limit);
    // The claimed size has passed the limit by now, so the limit bounds this allocation.
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    read_member_into(name, info, bytes.data());
    return bytes;
}

zip_member_info config_archive_reader::checked_member_info(const std::string& name, std::uint64_t limit) const
{
    const zip_member_info info = archive->member_info(name);
    if (info.size > limit)
        throw Exception("Archive member " + name + " claims " + size_text(info.size) + ", more than the " +
                        size_text(limit) + " allowed");
    return info;
}

void config_archive_reader::read_member_into(const std::string& name, const zip_member_info& info, char* buffer)
{
    const std::unique_ptr<byte_stream> stream = archive->open_member(name);
    const auto size = static_cast<std::size_t>(info.size);
    std::size_t done = 0;
    // A read may bring fewer bytes than asked for; 0 means the member ended early, which the
    // length test below turns into an exception.
    while (done < size) {
        const std::size_t got = stream->read(buffer + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    // One more byte: the member must end where the directory says, with its CRC.
    char extra = 0;
    if (done != size || stream->read(&extra, 1) != 0)
        throw Exception("Archive member " + name + " is not " + size_text(info.size) + " long as its header says");
}

std::string config_archive_reader::read_config()
{
    // Kept for read_volumes, which must look for the same number.
    config_version = find_config_version(archive->member_names());
    const std::string name = config_member_name(config_version);
    if (!archive->has_member(name))
        throw Exception("The archive holds no configuration (no member \"config,N.json\")");
    std::string json = read_member(name, max_config_member_bytes);
    config_crc = archive->member_info(name).crc;
    return json;
}

std::optional<std::string> config_archive_reader::read_volumes()
{
    const std::string name = volumes_member_name(config_version);
    if (!archive->has_member(name))
        return std::nullopt;
    std::string bytes = read_member(name, max_volumes_member_bytes);
    const std::uint32_t volumes_crc = crc32_update(bytes.data(), bytes.size(), 0);
    // Gives the CRC of the JSON followed by the volumes without needing the JSON again, only the
    // length of the volumes. A second call would fold the volumes in twice.
    config_crc = static_cast<std::uint32_t>(
        ::crc32_combine(config_crc, volumes_crc, static_cast<z_off_t>(bytes.size())));
    return bytes;
}

std::vector<std::pair<std::string, audio_bytes>> config_archive_reader::read_audio(
    const std::set<std::string>& wanted, std::vector<std::string>& remarks)
{
    std::vector<std::pair<std::string, audio_bytes>> found;
    // Goes through the wanted names, so a bad name is reported even when the archive lacks it; a
    // well-formed name that is missing brings no remark.
    for (const std::string& name : wanted)
        if (!is_audio_entry_name(name))
            remarks.push_back("The recording name \"" + name + "\" is not one this program makes; it was skipped");
    // Every size is checked before the first recording is inflated.
    std::vector<std::string> names;
    std::uint64_t total = 0;
    for (std::string& name : archive->member_names()) {
        if (!wanted.contains(name) || !is_audio_entry_name(name))
            continue;
        const std::uint64_t size = archive->member_info(name).size;
        if (size > max_audio_member_bytes)
            throw Exception("Archive member " + name + " claims " + size_text(size) + ", more than the " +
                            size_text(max_audio_member_bytes) + " allowed");
        // Four recordings of 64 MiB reach the total limit exactly and pass; one more byte is
        // refused.
        total += size;
        names.push_back(std::move(name));
    }
    if (total > max_archive_audio_bytes)
        throw Exception("The archive's recordings come to " + size_text(total) + ", more than the " +
                        size_text(max_archive_audio_bytes) + " (" + std::to_string(max_archive_audio_bytes >> 20) +
                        " MiB) a configuration may hold");
    found.reserve(names.size());
    for (std::string& name : names) {
        // Read straight into the recording's own buffer.
        const zip_member_info info = checked_member_info(name, max_audio_member_bytes);
        std::shared_ptr<audio_data> wave = audio_data::for_overwrite(static_cast<std::size_t>(info.size));
        read_member_into(name, info, wave->data());
        found.emplace_back(std::move(name), std::move(wave));
    }
    return found;
}

// Archive trouble leaves as an exception from read_config; false comes from the document's JSON
// reader alone. Afterwards the same reader can go on to the volumes and recordings, its version
// being chosen.
bool read_config_into(Tgendb& document, config_archive_reader& reader)
{
    const std::string json = reader.read_config();
    memory_stream stream(json);
    return document.read_config_json(stream, static_cast<std::int64_t>(json.size()));
}

}  // namespace zk46
