#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk46::test {

// A private folder for one test, removed with everything in it at the end.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    [[nodiscard]] const std::string& path() const { return folder; }
    // path() + "/" + name
    [[nodiscard]] std::string file(std::string_view name) const;

private:
    std::string folder;
};

// Points TMPDIR at a fresh temp_folder for its lifetime, then puts the
// variable back as it was.
class temp_dir_variable {
public:
    temp_dir_variable();
    ~temp_dir_variable();
    temp_dir_variable(const temp_dir_variable&) = delete;
    temp_dir_variable& operator=(const temp_dir_variable&) = delete;

    [[nodiscard]] const temp_folder& folder() const { return tmp; }

private:
    temp_folder tmp;
    std::optional<std::string> saved;
};

// Small file helpers for checking what the code under test wrote.
void put_file(const std::string& path, std::string_view content);
[[nodiscard]] std::string file_content(const std::string& path);
[[nodiscard]] bool file_exists(const std::string& path);
// The permission bits (07777) of the file, links followed.
[[nodiscard]] unsigned file_mode(const std::string& path);
// The names in a folder, sorted; none when it cannot be read.
[[nodiscard]] std::vector<std::string> folder_entries(const std::string& folder);

}  // namespace zk46::test
