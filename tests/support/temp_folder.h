#pragma once

#include <string>
#include <string_view>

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

// Small file helpers for checking what the code under test wrote.
void put_file(const std::string& path, std::string_view content);
[[nodiscard]] std::string file_content(const std::string& path);
[[nodiscard]] bool file_exists(const std::string& path);

}  // namespace zk46::test
