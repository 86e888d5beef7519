/*
 * Finds out what kind of document a file holds, loads it and gives it a window, and supplies the
 * paths and template lists for the Open and New menus. An open runs from recognition through
 * building and loading the document to showing it, and a failure before the window stage leaves no
 * window behind. The type table drives each of these steps. While loading, the new document is
 * temporarily the current one, so the earlier current and terminal documents are saved first and
 * put back if the load fails.
 */
#include "app/document_opener.h"

#include "table/db_types.h"
#include "util/program.h"
#include "util/file_names.h"
#include "util/lzma_file.h"
#include "util/text_case.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/window_view.h"
#include "table/gendb.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <system_error>

namespace zk46 {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null.
struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// Folders and devices are no documents; a pipe would even wait for a writer.
// Null with why in reason when the file cannot be read.
file_handle open_for_read(const std::string& path, std::string& reason)
{
    std::error_code error;
    // status() follows links, so a link to a regular file passes and one to a folder is refused.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        reason = error.message();
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        reason = "it is a folder";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "it is not a file";
        return nullptr;
    }
    file_handle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        reason = std::strerror(errno);
    return file;
}

std::string cannot_open(const std::string& path, const std::string& reason)
{
    return "Could not open " + path + " for reading: " + reason;
}

std::string damaged(const std::string& path, std::string_view what)
{
    return "The file " + path + " is damaged: " + std::string(what);
}

// A whole zip archive ends with its central directory's end record, after
// at most a 64 KiB comment; a cut or broken one has none.
bool has_zip_end_record(std::FILE* file)
{
    // The end record has 22 fixed bytes and a comment of at most 65535, so it starts within the
    // last 65557 bytes. For a file of 100000 bytes reading starts at 34443; a file of 100 bytes is
    // read whole.
    constexpr long tail_bytes = 22 + 0xFFFF;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    const long start = size > tail_bytes ? size - tail_bytes : 0;
    // This also catches a failed ftell, whose -1 is below 22, before the size is used for the
    // buffer.
    if (size < 22 || std::fseek(file, start, SEEK_SET) != 0)
        return false;
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    if (std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return false;
    return tail.rfind(std::string_view("PK\5\6", 4)) != std::string::npos;
}

// Does no range check: callers pass an index from a loop over the table, from a recognised format,
// or one they vouch for themselves.
const Tdb_type& type_at(int index)
{
    return db_types.entries[static_cast<std::size_t>(index)];
}

bool has_text(const char* text)
{
    return text && *text;
}

// type_index keeps its default of -1. Callers tell failure from success by whether error is empty.
Tfile_format format_error(std::string text)
{
    Tfile_format format;
    format.error = std::move(text);
    return format;
}

std::string unrecognised()
{
    return "Unrecognised file format";
}

// The zip archive's type: the first zip-tagged type whose name ends the file.
Tfile_format zip_archive_type(std::FILE* file, const std::string& path)
{
    for (int i = 0; i < db_types.count; ++i) {
        const Tdb_type& type = type_at(i);
        if (!type.zip_tagged || !has_text(type.name))
            continue;
        const std::size_t n = std::strlen(type.name);
        // Seeking back by the name's length fails when the file is shorter than the name; that
        // only rules out this type. The comparison is exact, including case.
        if (std::fseek(file, -static_cast<long>(n), SEEK_END) != 0)
            continue;
        std::string tail(n, '\0');
        if (std::fread(tail.data(), 1, n, file) == n && tail == type.name) {
            Tfile_format format;
            format.type_index = i;
            format.load_path = path;
            return format;
        }
    }
    // No type's name ended the file. The end record now separates a cut or broken archive from a
    // whole one that belongs to no known type, so the user gets the fitting message.
    if (!has_zip_end_record(file))
        return format_error(damaged(path, "the archive is incomplete or broken"));
    return format_error(unrecognised());
}

// The first type whose marker or header line shows in the file's first lines.
Tfile_format scan_lines(std::FILE* file, const std::string& load_path)
{
    // One extra char holds the terminator, so fgets takes up to 198 characters at a time. A line
    // of 400 characters and its newline comes as pieces of 198, 198 and 5, using three of the 500
    // turns.
    std::array<char, format_scan_piece_chars + 1> piece{};
    for (int lines = 0; lines < max_format_scan_lines; ++lines) {
        if (!std::fgets(piece.data(), static_cast<int>(piece.size()), file))
            break;
        const std::string_view line(piece.data());
        // The earliest matching line decides; table order matters only between types that match
        // the same line. Within a type the marker is tried before the header lines, so a line with
        // both is not treated as an import.
        for (int i = 0; i < db_types.count; ++i) {
            const Tdb_type& type = type_at(i);
            Tfile_format format;
            format.type_index = i;
            format.load_path = load_path;
            if (has_text(type.panel_marker) && line.find(type.panel_marker) != std::string_view::npos)
                return format;
            format.import = (has_text(type.header_line) && begins_ignoring_case(line, type.header_line)) ||
                            (has_text(type.header_line_2) && begins_ignoring_case(line, type.header_line_2));
            if (format.import)
                return format;
        }
    }
    return format_error(unrecognised());
}

bool is_q(char c)
{
    return ascii_upper(c) == 'Q';
}

bool is_x(char c)
{
    return ascii_upper(c) == 'X';
}

// The template path's type when the template itself cannot be read.
int type_of_template(const std::string& path)
{
    // An unreadable template has no content to scan, so only its extension can tell the type.
    const std::string extension = file_extension(path);
    for (int i = 0; i < db_types.count; ++i) {
        const Tdb_type& type = type_at(i);
        if (has_text(type.template_file) && equal_ignoring_case(file_extension(type.template_file), extension))
            return i;
    }
    return -1;
}

// The factory's document with the fields that tie it to its type; null when
// no window can show documents of the type.
std::unique_ptr<Tgendb> create_document(int type_index, const std::string& document_name)
{
    const Tdb_type& type = type_at(type_index);
    // Checked before the document is built, so nothing is loaded that could not be shown.
    if (!type.window_factory) {
        show_error(std::string("No window can show ") + type.name + " documents");
        return nullptr;
    }
    std::unique_ptr<Tgendb> db = new_db(type_index);
    // The table holds the extension without its dot, while the document keeps it with one.
    db->extension = std::string(".") + type.extension;
    db->template_extension = has_text(type.template_file) ? file_extension(type.template_file) : "";
    db->panel_marker = has_text(type.panel_marker) ? type.panel_marker : "";
    // is_file_open compares against this name, so for a file it is the canonical path and for a
    // template the new document's name.
    db->file_name = document_name;
    return db;
}

// The documents current before a load began.
struct Tcurrent_documents {
    // The initialisers copy the globals at construction, so an object must be made before
    // set_current_db is called for the new document.
    Tgendb* current = current_db;
    Tgendb* terminal = terminal_db;
};

// The document failed to load: it goes, and nothing refers to it any more.
// The window in front is still the one before, and no activation follows:
// its document stays the one the commands act on.
void discard_document(std::unique_ptr<Tgendb> document, const Tcurrent_documents& before)
{
    // The order matters: forgetting clears any global that points at the document, then the
    // document is destroyed, and only then are the saved pointers put back. Both are restored
    // because set_current_db may have moved the terminal's document as well.
    forget_document(document.get());
    document.reset();
    current_db = before.current;
    terminal_db = before.terminal;
}

// Only a document that is ready gets its window: built once, then shown once.
Tgendb* show_opened(int type_index, std::unique_ptr<Tgendb> document, Topen_host& host)
{
    // The raw pointer is taken first because ownership moves into the window factory below.
    Tgendb* db = document.get();
    set_current_db(db);
    Twindow_view* window = nullptr;
    try {
        window = type_at(type_index).window_factory(std::move(document));
    } catch (...) {
        // Ownership went into the call that threw, so the globals must let go of the document
        // before the exception passes on.
        forget_document(db);
        current_db = nullptr;
        throw;
    }
    // The factory may have linked the document to its window already; that link is kept.
    if (!db->window)
        db->window = window;
    add_open_document(*db);
    window->clear_back_history();
    window->update_caption();
    host.window_opened(*window, *db);
    return db;
}

}  // namespace

// The part of the path that exists is resolved on disk and the rest only by its text, so a file
// not yet there still gets a comparable name. On an error the path comes back unchanged.
std::string canonical_path(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : resolved.string();
}

bool is_file_open(const std::string& path)
{
    // Both sides are resolved at the time of the call, with relative names counted from the
    // current folder.
    const std::string wanted = canonical_path(path);
    return std::any_of(open_documents().begin(), open_documents().end(),
                       [&](const Tgendb* db) { return canonical_path(db->file_name) == wanted; });
}

bool is_lzma_file(std::FILE* file)
{
    constexpr std::size_t header_bytes = 20;
    vec<char> header(header_bytes);
    const std::size_t read = std::fread(header.data(), 1, header_bytes, file);
    std::rewind(file);
    return read == header_bytes && is_lzma_header(header);
}

// The tests run from the most specific to the least: compressed, then zip, then text. Each test
// leaves the file at its start for the next one. A non-empty error means that the other fields are
// not to be used.
Tfile_format recognise_file_format(const std::string& path)
{
    std::string reason;
    file_handle file = open_for_read(path, reason);
    if (!file)
        return format_error(cannot_open(path, reason));

    if (is_lzma_file(file.get())) {
        // The file is closed here because the expansion works from the path, not from this handle.
        file.reset();
        std::unique_ptr<anonymous_temp_file> expanded;
        int result = 0;
        try {
            expanded = std::make_unique<anonymous_temp_file>();
            result = lzma_expand_file(path, *expanded, Tgendb::max_xml_bytes);
        } catch (const file_error& e) {
            return format_error(e.what() + ("\n" + e.reason()));
        }
        // Shifting right by 20 divides by 1048576, turning bytes into megabytes: 67108864 would
        // show as 64.
        if (result == lzma_file_too_large)
            return format_error("The file " + path + " expands to more than the " +
                                std::to_string(Tgendb::max_xml_bytes >> 20) + " MB a document may hold");
        if (result != 0)
            return format_error(damaged(path, "its compressed data cannot be expanded (error " +
                                                  std::to_string(result) + ")"));
        file = open_for_read(expanded->path(), reason);
        if (!file)
            return format_error(cannot_open(expanded->path(), reason));
        // An expanded file goes straight to the line scan, never to the zip test.
        Tfile_format format = scan_lines(file.get(), expanded->path());
        // load_path names the expanded copy, so the copy travels with the format and stays
        // readable as long as the format lives. On an error it goes when this function returns.
        if (format.error.empty())
            format.expanded = std::move(expanded);
        return format;
    }

    std::array<char, 4> signature{};
    // A file shorter than four bytes fails the size test and is scanned as text, after the rewind
    // takes back what was read.
    if (std::fread(signature.data(), 1, signature.size(), file.get()) == signature.size() &&
        signature == std::array<char, 4>{'P', 'K', 3, 4})
        return zip_archive_type(file.get(), path);
    std::rewind(file.get());
    return scan_lines(file.get(), path);
}

// With QA1234.zk46 in /sites/QA56XX, the folder's digits are replaced and the result is
// /sites/QA12XX/QA1234.zk46. In plain /sites the folder is made from the name instead, giving
// /sites/QA12xx/QA1234.zk46. The path is only composed; whether it exists is for the caller to
// test.
std::string site_file_path(std::string_view path, std::string_view default_extension)
{
    const std::string folder = file_folder(path);
    const std::string name = file_name_part(path);
    // The length test comes first, so that indexes up to 5 are valid. The second character may be
    // anything.
    if (name.size() <= 5 || !is_q(name[0]) || !is_ascii_digit(name[2]) || !is_ascii_digit(name[3]) || !is_ascii_digit(name[4]) ||
        !is_ascii_digit(name[5]))
        return "";

    std::string result;
    std::string last = file_name_part(folder);
    if (last.size() > 5 && is_q(last[0]) && is_ascii_digit(last[2]) && is_ascii_digit(last[3]) && is_x(last[4]) && is_x(last[5])) {
        // Only the two digits change, so the folder keeps its case and whatever follows its sixth
        // character.
        last[2] = name[2];
        last[3] = name[3];
        result = join_path(join_path(file_folder(folder), last), name);
    } else {
        std::string stem = name.substr(0, 6);
        stem[4] = 'x';
        stem[5] = 'x';
        result = join_path(join_path(folder, stem), name);
    }
    if (file_extension(result).empty())
        result += default_extension;
    return result;
}

Tgendb* open_database_file(const std::string& path, bool is_template, Topen_host& host)
{
    const Tbusy_cursor busy;
    // A template is only read, and its document gets a new name, so its path is used as given.
    const std::string file = is_template ? path : canonical_path(path);
    if (is_file_open(file)) {
        show_error("That file is already open");
        return nullptr;
    }
    const std::string document_name = is_template ? next_new_document_name() : file;
    if (!is_template)
        remove_abandoned_siblings(file);

    std::string reason;
    // The file is opened only to test it, and the temporary handle closes at once. A template that
    // cannot be read still yields a document if its extension names a type; it is shown without
    // any load.
    if (is_template && !open_for_read(file, reason)) {
        show_warning("Could not open template file, initial data NOT correct");
        const int type_index = type_of_template(file);
        if (type_index < 0)
            return nullptr;
        std::unique_ptr<Tgendb> document = create_document(type_index, document_name);
        if (!document)
            return nullptr;
        return show_opened(type_index, std::move(document), host);
    }

    // This must stay alive until the load is over, since it owns the expanded copy that load_path
    // may name.
    const Tfile_format format = recognise_file_format(file);
    if (!format.error.empty()) {
        show_error(format.error);
        return nullptr;
    }
    std::unique_ptr<Tgendb> document = create_document(format.type_index, document_name);
    if (!document)
        return nullptr;
    // The load may ask which document is current (Results lines, messages).
    const Tcurrent_documents before;
    // Comes after the snapshot above, or the snapshot would hold the new document and a failed
    // load would restore a dangling pointer.
    set_current_db(document.get());
    bool loaded = false;
    try {
        loaded = document->load_from_file(format.load_path, format.import);
    } catch (...) {
        discard_document(std::move(document), before);
        throw;
    }
    // A load that returns false is undone like one that throws, but the caller gets null and no
    // message is added here.
    if (!loaded) {
        discard_document(std::move(document), before);
        return nullptr;
    }
    Tgendb* db = show_opened(format.type_index, std::move(document), host);
    // Names containing the new-document stem are left out of the recent files, as they stand for
    // documents not saved under a name yet.
    if (document_name.find(new_document_stem) == std::string::npos)
        host.add_recent_file(document_name);
    return db;
}

std::string ask_open_path(std::string_view filter, std::string& last_open_dir)
{
    std::string path;
    for (;;) {
        if (!file_dialog(path, filter, "", "", last_open_dir, false, nullptr, true))
            return "";
        if (is_regular_file(path))
            break;
        // For a name not of the Q form this becomes empty, the test below fails and the dialog is
        // shown again. Only a regular file or Cancel ends the loop.
        path = site_file_path(path, ".zk46");
        if (is_regular_file(path))
            break;
    }
    last_open_dir = with_trailing_slash(file_folder(path));
    return path;
}

std::string no_templates_caption()
{
    return std::string("No pre-defined template(s) found. Re-install ") + program_name;
}

namespace {

std::vector<Ttemplate_item> templates_in(const std::string& folder, std::string_view extension, int tag)
{
    std::vector<Ttemplate_item> items;
    if (folder.empty() || extension.empty())
        return items;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be read gives an empty list instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !equal_ignoring_case(file_extension(name), extension))
            continue;
        Ttemplate_item item;
        item.caption = name;
        item.path = join_path(folder, name);
        item.tag = tag;
        // Only installed templates, tag 0, can be the default by name; case does not matter, so
        // "Normal.x" counts.
        item.is_default = tag == 0 && begins_ignoring_case(name, "normal.");
        items.push_back(std::move(item));
    }
    // Directory order is unspecified, so the list is sorted. The comparison goes by character
    // codes, which puts "B" before "a".
    std::sort(items.begin(), items.end(),
              [](const Ttemplate_item& a, const Ttemplate_item& b) { return a.caption < b.caption; });
    return items;
}

}  // namespace

// type_index must be a registered type, as it is not checked. A type without a template file has
// an empty extension, which makes both lists empty.
Tnew_menu new_menu_items(int type_index, const std::string& installed_dir, const std::string& data_folder)
{
    const Tdb_type& type = type_at(type_index);
    const std::string extension = has_text(type.template_file) ? file_extension(type.template_file) : std::string();
    Tnew_menu menu;
    menu.installed = templates_in(installed_dir, extension, 0);
    // A lone installed template is the default whatever its name. Those in the data folder never
    // are.
    if (menu.installed.size() == 1)
        menu.installed.front().is_default = true;
    menu.in_data_folder = templates_in(data_folder, extension, 1);
    return menu;
}

}  // namespace zk46
