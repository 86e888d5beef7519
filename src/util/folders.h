#pragma once

#include <string>
#include <string_view>

namespace zk46 {

class settings_store;

// The setting that names the data folder; "" (or a folder that is gone) means
// the default, common_data_dir().
inline constexpr std::string_view default_dir_key = "DefaultDir";

// The folder of the program file, ending in '/'.
[[nodiscard]] const std::string& app_dir();

// Where the installed data (templates, help, manuals) lives, ending in '/':
// <prefix>/share/zk46config beside <prefix>/bin, else the build tree's share folder.
[[nodiscard]] const std::string& installed_data_dir();
// The rule behind it, for a given program folder and build-tree share folder.
[[nodiscard]] std::string installed_data_dir_for(std::string_view program_dir, std::string_view build_share_dir);

// The folder that holds the user's documents and templates; "" until start-up sets it.
[[nodiscard]] const std::string& data_dir();
void set_data_dir(std::string folder);

// The data folder at start-up: the setting when it names an existing folder,
// else common_data_dir().
[[nodiscard]] std::string choose_data_dir(const settings_store& store);
// Makes the folder the data folder and keeps it in the settings.
void remember_data_dir(settings_store& store, const std::string& folder);

// The user's Documents folder + "/ZK46Config", without a trailing '/', made
// (never world-writable) when missing. A folder that cannot be made is
// reported with the system's text ("Unable to make data dir") and returned
// all the same. With no home folder at all the program shows
// "Common Documents Folder not found. Consult Ostervan" and ends with code 1.
[[nodiscard]] std::string common_data_dir();
// The rule behind it, for a given Documents folder ("" when there is none).
[[nodiscard]] std::string common_data_dir_in(const std::string& documents);

// The user's Documents folder from the XDG user-dirs file, else home +
// "/Documents"; "" when there is no home folder.
[[nodiscard]] std::string documents_dir();
// The rule behind it, for a home folder and the text of the user-dirs file.
[[nodiscard]] std::string documents_dir_from(std::string_view home, std::string_view user_dirs);

}  // namespace zk46
