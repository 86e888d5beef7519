#pragma once

#include <string>
#include <string_view>

namespace zk46 {

// "a.b.c.d", written into saved configurations.
extern std::string program_version;
// program_version, five spaces, the program file's date and time.
extern std::string program_version_date;
// The operating system's name, "" when unknown.
extern std::string windows_version;

// Fills the three texts from the build's version, the program file and /etc/os-release.
void load_version_texts();

// The file's modification date and time in the user's locale, or
// "Can't get date of file " + path.
[[nodiscard]] std::string file_date_text(const std::string& path);

// PRETTY_NAME of an os-release file's text (else NAME VERSION, else "").
[[nodiscard]] std::string os_release_name(std::string_view os_release);

}  // namespace zk46
