#pragma once

#include "platform/ui.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// Paths use '/' only and compare case-sensitively.

// The folder with its trailing '/'s replaced by exactly one ("" gives "/").
[[nodiscard]] std::string with_trailing_slash(std::string_view folder);
// The folder without trailing '/'s; the root "/" stays "/".
[[nodiscard]] std::string strip_trailing_slashes(std::string_view folder);
// Everything up to the last '/', without that '/' unless it is the root:
// "/x/y.txt" gives "/x", "/y.txt" gives "/", "y.txt" gives "".
[[nodiscard]] std::string file_folder(std::string_view path);
// The name in the folder: folder + '/' + name, with the folder's trailing
// '/'s made one; just the name when the folder is "".
[[nodiscard]] std::string join_path(std::string_view folder, std::string_view name);
// The name after the last '/'.
[[nodiscard]] std::string file_name_part(std::string_view path);
// The last '.' of the name part and what follows ("/x/site.zk46" gives
// ".zk46"); "" when the name has no '.'.
[[nodiscard]] std::string file_extension(std::string_view path);
// The file name with each '&' doubled, to show it literally in a menu or tab.
[[nodiscard]] std::string file_name_caption(std::string_view path);

// What the name of a document that was never saved starts with.
inline constexpr std::string_view new_document_stem = "NONAME";
// The data folder + new_document_stem + a number counted from 1 in each run.
// No file is made.
[[nodiscard]] std::string next_new_document_name();
// Starts the numbering again from 1 (tests).
void restart_new_document_names();

// The program's one-line filter "name|pattern|name|pattern" as dialog filters.
// Patterns of one entry are separated by ';'; "*.*" means every file ("*").
// A trailing "(*...)" that repeats the patterns in a name is dropped from it.
[[nodiscard]] std::vector<file_filter> parse_file_filter(std::string_view filter);
// Filters as a file dialog lists them: "Documents (*.zk46 *.zk46t);;All Files (*)".
[[nodiscard]] std::string dialog_filter_text(const std::vector<file_filter>& filters);

// The Open or Save As dialog. path is the initial file name and receives the
// chosen one; an empty title becomes "Open" or "Save As". filter_index (when
// given) receives the 1-based index of the filter chosen in a Save As. False
// on Cancel, with path unchanged.
bool file_dialog(std::string& path, std::string_view filter, std::string_view default_extension,
                 std::string_view title, std::string_view initial_folder, bool save, int* filter_index = nullptr,
                 bool allow_new_file = false);

// The folder chooser; "" when cancelled.
[[nodiscard]] std::string browse_for_folder(const std::string& title, const std::string& start_folder);

}  // namespace zk46
