/*
 * Gives tests throwaway folders and helpers to write, read and inspect files in them. A folder
 * lives exactly as long as its object, and temp_dir_variable owns one, which is deleted only after
 * its destructor body has restored TMPDIR. Failed writes, reads and stat calls throw, while
 * file_exists answers false on an error.
 */
#include "support/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zk46::test {

temp_folder::temp_folder()
{
    std::string name = (std::filesystem::temp_directory_path() / "zk46-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("cannot make a temporary folder");
    folder = std::move(name);
}

temp_folder::~temp_folder()
{
    std::error_code ignored;
    // A test may have taken away its own rights on a folder; give them back.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Rights are added before the iterator's next increment enters the folder, so its contents
        // can be reached. Links are skipped because permissions would follow them and change a
        // target outside this tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(folder, ignored);
}

temp_dir_variable::temp_dir_variable()
{
    // Copied, since setenv may invalidate the pointer. An empty optional means the variable was
    // unset, which differs from set but empty.
    if (const char* old = std::getenv("TMPDIR"))
        saved = old;
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
}

temp_dir_variable::~temp_dir_variable()
{
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

std::string temp_folder::file(std::string_view name) const
{
    return folder + "/" + std::string(name);
}

void put_file(const std::string& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string file_content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool file_exists(const std::string& path)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

unsigned file_mode(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    // The mask drops the file type bits: 0100644 becomes 0644.
    return info.st_mode & 07777;
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zk46::test
