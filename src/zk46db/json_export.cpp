#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "util/checksum.h"
#include "util/file_names.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zk46 {

namespace {

// The folder of the last export, for the next export dialog.
constexpr std::string_view export_folder_key = "ExportJsonDir";

std::string initial_export_folder()
{
    std::string folder = settings().read_string(export_folder_key, "");
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        const char* home = std::getenv("HOME");
        folder = home ? home : "";
    }
    return folder;
}

}  // namespace

bool Tzk46db::export_json(int /*unused*/)
{
    if (!analyse(true, true, 0, nullptr))
        return false;
    std::string path;
    if (!file_dialog(path, "ZK46 JSON File|*.json", "json", "Export ZK46 JSON file...", initial_export_folder(),
                     true))
        return false;
    write_json_export(path);
    settings().write_string(export_folder_key, std::filesystem::path(path).parent_path().string());
    return true;
}

void Tzk46db::write_json_export(const std::string& path)
{
    const std::filesystem::path json_path(path);
    memory_stream json;
    write_config_json(json, json_path.filename().string());
    const std::string_view bytes = json.view();
    char crc_text[10];
    std::snprintf(crc_text, sizeof crc_text, "%08X\n", crc32_update(bytes.data(), bytes.size(), 0));
    std::filesystem::path crc_path = json_path;
    crc_path.replace_extension(".crc32");

    // Both files are on the disk in full before either replaces its target:
    // a full disk leaves the last export and its CRC as they were.
    file_replacement json_file(path);
    json_file.write(bytes);
    file_replacement crc_file(crc_path.string());
    crc_file.write({crc_text, 9});
    json_file.commit();
    crc_file.commit();
}

}  // namespace zk46
