#pragma once

#include "zk46db/audio_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk46 {

class Tgendb;
class zip_reader;
struct zip_member_info;

// What a configuration archive may hold, checked before anything is read.
inline constexpr std::uint64_t max_config_member_bytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t max_audio_member_bytes = std::uint64_t{64} << 20;
// Four times the recordings of the largest configuration a panel takes.
inline constexpr std::uint64_t max_archive_audio_bytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t max_volumes_member_bytes = std::uint64_t{1} << 16;
// Amplifier outputs a volumes member can address: 56 cards of 4.
inline constexpr std::size_t volume_outputs = 224;
// The volumes an amplifier output may take, in percent.
inline constexpr int min_output_volume = 1;
inline constexpr int max_output_volume = 100;
// The archive comment that marks a configuration file.
inline constexpr std::string_view config_archive_comment = "ZK46";

// N of a member named "config," + N + ".json" with N in decimal digits only;
// none for any other name.
[[nodiscard]] std::optional<int> config_member_version(std::string_view name);
// The highest such N among the names; 0 when there is none.
[[nodiscard]] int find_config_version(const std::vector<std::string>& names);
[[nodiscard]] std::string config_member_name(int version);
[[nodiscard]] std::string volumes_member_name(int version);

// One amplifier output's volume from a volumes member: output counts from
// 0 (card output / 4 + 1, output output % 4 + 1), volume in percent.
struct volume_setting {
    int output = 0;
    int volume = 0;
};
// The volumes that the member's bytes carry (bit 0 set), each brought into
// 1 to 100. A volume brought in, and bytes past the 224 outputs, are
// reported in remarks.
[[nodiscard]] std::vector<volume_setting> read_volume_settings(std::string_view bytes,
                                                                std::vector<std::string>& remarks);

// Writes a configuration archive: the document's JSON as "config,1.json",
// then every referenced recording of the store, all with the compression
// method, and the comment "ZK46". The file is written beside the target
// and swapped in only once complete (see zip_writer); on failure the target
// is as it was. Answers the CRC-32 of the JSON member. Raises
// zk46::Exception (file_error for the file).
std::uint32_t write_config_archive(Tgendb& document, const std::string& path, const audio_store& store,
                                   const std::set<std::string>& referenced, int compression);

// Reads a configuration archive in two steps: the configuration first (the
// tables are read), then the recordings that the tables name.
class config_archive_reader {
public:
    // Raises zk46::Exception when the file is no configuration archive.
    explicit config_archive_reader(const std::string& path);
    // An archive in memory; bytes must outlive the reader.
    explicit config_archive_reader(std::string_view bytes);
    ~config_archive_reader();
    config_archive_reader(const config_archive_reader&) = delete;
    config_archive_reader& operator=(const config_archive_reader&) = delete;

    // The N of the configuration member read; 0 until it is chosen.
    [[nodiscard]] int version() const { return config_version; }
    // The configuration JSON of the highest N; raises zk46::Exception when
    // there is none or it cannot be read whole.
    [[nodiscard]] std::string read_config();
    // The volumes member of the same N, or none. Reading it folds its CRC
    // into crc().
    [[nodiscard]] std::optional<std::string> read_volumes();
    // The configuration's CRC-32: its JSON member's, combined with the
    // volumes member's once that was read.
    [[nodiscard]] std::uint32_t crc() const { return config_crc; }
    // The recordings among wanted that the archive holds, in archive order.
    // Names not in the store's form are reported and skipped; a member too
    // large, or recordings larger together than max_archive_audio_bytes,
    // raise zk46::Exception before any is read.
    [[nodiscard]] std::vector<std::pair<std::string, audio_bytes>> read_audio(const std::set<std::string>& wanted,
                                                                              std::vector<std::string>& remarks);

private:
    void check_comment();
    [[nodiscard]] std::string read_member(const std::string& name, std::uint64_t limit);
    // The member's directory entry, refused when it claims more than limit.
    [[nodiscard]] zip_member_info checked_member_info(const std::string& name, std::uint64_t limit) const;
    // Reads the member whole into buffer (info.size bytes), its length and CRC-32 checked.
    void read_member_into(const std::string& name, const zip_member_info& info, char* buffer);

    std::unique_ptr<zip_reader> archive;
    int config_version = 0;
    std::uint32_t config_crc = 0;
};

// The archive's configuration JSON read into the document's tables; the rest
// is the document type's own. False when the JSON could not be read (the
// user has been told).
bool read_config_into(Tgendb& document, config_archive_reader& reader);

}  // namespace zk46
