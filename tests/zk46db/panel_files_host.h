#pragma once

#include "util/file_names.h"
#include "zk46db/network_files.h"
#include "zk46db/zk46db.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zk46::test {

// As the program's opener prepares a document of the type.
inline void as_opened(Tzk46db& doc, const std::string& path)
{
    doc.type_name = "ZK46";
    doc.panel_marker = "ZK46";
    doc.extension = ".zk46";
    doc.file_name = path;
}

// Opens panel files as documents of its own, in the order asked, and
// answers the job folder from a table. Documents given to it count as open.
class panel_files_host final : public Tnetwork_file_host {
public:
    std::string job_folder_path(const std::string& path) override
    {
        job_folder_asked.push_back(file_name_part(path));
        const auto found = job_folders.find(file_name_part(path));
        return found == job_folders.end() ? std::string() : found->second;
    }
    bool is_file_open(const std::string& path) override
    {
        for (const Tzk46db* doc : open)
            if (same_file(doc->file_name, path))
                return true;
        return false;
    }
    Tgendb* open_file(const std::string& path) override
    {
        opened_names.push_back(file_name_part(path));
        auto doc = std::make_unique<Tzk46db>();
        as_opened(*doc, path);
        if (!doc->load_from_file(path, false))
            return nullptr;
        open.push_back(doc.get());
        owned.push_back(std::move(doc));
        return owned.back().get();
    }

    static bool same_file(const std::string& a, const std::string& b)
    {
        std::error_code error;
        return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
    }
    // The document opened from a file of this name; null when none was.
    Tzk46db* opened(const std::string& name)
    {
        for (const auto& doc : owned)
            if (file_name_part(doc->file_name) == name)
                return doc.get();
        return nullptr;
    }

    std::vector<Tzk46db*> open;
    std::vector<std::unique_ptr<Tzk46db>> owned;
    std::vector<std::string> opened_names;
    std::vector<std::string> job_folder_asked;
    // File name -> where the job folder keeps it.
    std::map<std::string, std::string> job_folders;
};

}  // namespace zk46::test
