#include "zk46db/zk46db.h"

#include "platform/byte_stream.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "util/checksum.h"
#include "util/file_names.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zk46 {

namespace {

// The folder of the last export, for documents that have no file yet.
constexpr std::string_view export_folder_key = "ExportJsonDir";

std::string last_export_folder()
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

bool Tzk46db::export_json(int destination)
{
    if (!analyse(true, true, 0, nullptr))
        return false;
    const std::filesystem::path document(file_name);
    std::filesystem::path beside = document;
    beside.replace_extension(".json");
    std::string path;
    if (destination == export_beside_document) {
        if (file_name.empty())
            throw Exception("The document has no file to export beside");
        path = beside.string();
    } else {
        const std::string folder = file_name.empty() ? last_export_folder() : document.parent_path().string();
        if (!file_name.empty())
            path = beside.filename().string();
        if (!file_dialog(path, "ZK46 JSON File|*.json", "json", "Export ZK46 JSON file...", folder, true))
            return false;
    }
    const std::string crc_path = write_json_export(path);
    settings().write_string(export_folder_key, std::filesystem::path(path).parent_path().string());
    // A batch run ends quietly when its work is done.
    if (destination != export_beside_document)
        show_info("Exported the configuration to " + path + " and its CRC to " + crc_path);
    return true;
}

std::string Tzk46db::write_json_export(const std::string& path)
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
    return crc_path.string();
}

}  // namespace zk46
