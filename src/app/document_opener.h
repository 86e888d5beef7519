#pragma once

#include "platform/files.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

class Tgendb;
class Twindow_view;

// The absolute path with links, "." and ".." resolved as far as the path
// exists: two spellings of one file give the same text.
[[nodiscard]] std::string canonical_path(const std::string& path);

// True when an open document carries this file name (compared as canonical
// paths, case-sensitively: on Linux "A.zk46" and "a.zk46" are two files).
[[nodiscard]] bool is_file_open(const std::string& path);

// Reads up to 20 bytes, puts the file back at its start with its error and
// end-of-file state cleared, and answers whether all 20 were read and they
// begin like a compressed document.
[[nodiscard]] bool is_lzma_file(std::FILE* file);

// What a file's first bytes and lines say it is.
struct Tfile_format {
    // Index in the document-type table; -1 when error is set.
    int type_index = -1;
    // The file the document reads: the path, or the expanded copy of a
    // compressed file.
    std::string load_path;
    // Found by a header line of the type's import form.
    bool import = false;
    // "" on success; else the message for the user.
    std::string error;
    // The expanded copy of a compressed file, in no folder; gone with the
    // format.
    std::unique_ptr<anonymous_temp_file> expanded;
};

// A text file is searched this far for a marker or header line.
inline constexpr int max_format_scan_lines = 500;
// Longer lines are read in pieces of this many characters, each counting as a line.
inline constexpr int format_scan_piece_chars = 198;

// Recognises the document type of a file: a compressed file is expanded and
// its text scanned; a zip archive belongs to the first zip-tagged type whose
// name ends the file; a text file to the first type whose panel marker
// (anywhere in a line) or header line (at its start, without case) shows in
// its first lines.
[[nodiscard]] Tfile_format recognise_file_format(const std::string& path);

// Site documents live in folders named after their number range: QA1234
// belongs in QA12XX. For a name of the Q form (Q, any character, four
// digits, more after), the path where it would be kept: in the sibling
// range folder when the path's folder is itself a range folder, else in a
// range sub-folder of it; the default extension is added to a name without
// one. "" for a name not of the Q form: there is no other place to look.
[[nodiscard]] std::string site_file_path(std::string_view path, std::string_view default_extension);

// What the main window does around an open; tests record it.
class Topen_host {
public:
    virtual ~Topen_host() = default;
    // A loaded document's new window, built hidden with its first table laid
    // out: give it its tab and show it.
    virtual void window_opened(Twindow_view& window, Tgendb& document) = 0;
    virtual void add_recent_file(const std::string& path) = 0;
};

// Opens a document in a new window of its type: a file, or for a template a
// new unnamed document with the template's content. The document is built
// and loaded first; only a loaded one gets its window. Refuses a file already
// open and files of no known type, reporting why; null when nothing opened.
// An exception from the document's load passes on after the document has gone.
Tgendb* open_database_file(const std::string& path, bool is_template, Topen_host& host);

// The File > Open dialog: a name that is no file is looked for as a site
// document; a name found nowhere brings the dialog back. The chosen path,
// or "" on Cancel. last_open_dir follows the folder of the path chosen.
[[nodiscard]] std::string ask_open_path(std::string_view filter, std::string& last_open_dir);

// One template a New item offers.
struct Ttemplate_item {
    // The file name; the item's caption.
    std::string caption;
    // Where the template is; the item keeps it.
    std::string path;
    // 0: installed with the program; 1: in the data folder.
    int tag = 0;
    bool is_default = false;
};

// What File > New offers for a type: the installed templates with its
// template's extension (the one named "normal.*" is the default, a single one
// anyway), then those in the data folder. Each list is sorted by name.
struct Tnew_menu {
    std::vector<Ttemplate_item> installed;
    std::vector<Ttemplate_item> in_data_folder;
};
[[nodiscard]] Tnew_menu new_menu_items(int type_index, const std::string& installed_dir, const std::string& data_folder);
// Shown instead of the installed templates when there are none.
[[nodiscard]] std::string no_templates_caption();

}  // namespace zk46
