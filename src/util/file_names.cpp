/*
 * Cuts and joins paths as plain text, names new documents and turns one-line filters into file
 * dialog requests. The path helpers look only at the characters, so a path need not exist.
 * file_dialog parses the filter, fills a request, hands it to the ui and writes to its caller's
 * variables only once there is an answer.
 */
#include "util/file_names.h"

#include "util/folders.h"

#include <atomic>

namespace zk46 {

namespace {

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Drops a closing "(...)" only when it holds a '*': "Documents (*.zk46)" gives "Documents", while
// "Report (old)" stays whole. A name that is nothing but such a note is kept, as the entry would
// otherwise have no name.
std::string_view without_pattern_note(std::string_view name)
{
    name = trim_blanks(name);
    if (name.empty() || name.back() != ')')
        return name;
    const std::size_t open = name.rfind('(');
    if (open == std::string_view::npos || open == 0 || name.find('*', open) == std::string_view::npos)
        return name;
    return trim_blanks(name.substr(0, open));
}

std::vector<std::string> split_patterns(std::string_view patterns)
{
    std::vector<std::string> result;
    while (!patterns.empty()) {
        const std::size_t semicolon = patterns.find(';');
        // With no semicolon left, substr takes the whole rest. Pieces that are blank after
        // trimming are skipped, so "*.a; ;*.b" gives two patterns.
        const std::string_view pattern = trim_blanks(patterns.substr(0, semicolon));
        if (!pattern.empty())
            result.emplace_back(pattern == "*.*" ? "*" : pattern);
        if (semicolon == std::string_view::npos)
            break;
        patterns.remove_prefix(semicolon + 1);
    }
    return result;
}

}  // namespace

std::string with_trailing_slash(std::string_view folder)
{
    std::string result(folder);
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    result += '/';
    return result;
}

std::string strip_trailing_slashes(std::string_view folder)
{
    std::string result(folder);
    // Stopping at one character is what keeps the root: "//" becomes "/", not "".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

std::string join_path(std::string_view folder, std::string_view name)
{
    // Without this an empty folder would turn into "/" and make a relative name absolute.
    if (folder.empty())
        return std::string(name);
    std::string path = with_trailing_slash(folder);
    path += name;
    return path;
}

std::string file_folder(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string file_name_part(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string file_extension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "/x.d/file" gives "". A leading dot does
    // count: for ".profile" the whole name is returned.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "";
    return std::string(path.substr(dot));
}

std::string file_name_caption(std::string_view path)
{
    std::string caption;
    for (const char c : file_name_part(path)) {
        if (c == '&')
            caption += '&';
        caption += c;
    }
    return caption;
}

namespace {

// Atomic, so that two threads asking for a name at the same time get different numbers.
std::atomic<int> documents_named{0};

}  // namespace

void restart_new_document_names()
{
    documents_named = 0;
}

std::string next_new_document_name()
{
    std::string name = with_trailing_slash(data_dir());
    name += new_document_stem;
    // Counts up before use: the first name after a start or restart ends in 1.
    return name + std::to_string(++documents_named);
}

std::vector<file_filter> parse_file_filter(std::string_view filter)
{
    std::vector<file_filter> filters;
    while (!filter.empty()) {
        const std::size_t name_end = filter.find('|');
        // A name without its pattern lists nothing.
        if (name_end == std::string_view::npos)
            break;
        const std::string_view name = filter.substr(0, name_end);
        filter.remove_prefix(name_end + 1);
        // Searched after the name has been cut off, so this is the '|' that ends the pattern. The
        // last entry needs none: substr then takes the rest and the loop ends.
        const std::size_t patterns_end = filter.find('|');
        filters.push_back({std::string(without_pattern_note(name)), split_patterns(filter.substr(0, patterns_end))});
        if (patterns_end == std::string_view::npos)
            break;
        filter.remove_prefix(patterns_end + 1);
    }
    return filters;
}

std::string dialog_filter_text(const std::vector<file_filter>& filters)
{
    std::string text;
    for (const file_filter& entry : filters) {
        // The separator goes in front of each entry but the first, so none trails at the end.
        if (!text.empty())
            text += ";;";
        text += entry.name;
        text += " (";
        for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += entry.patterns[i];
        }
        text += ')';
    }
    return text;
}

bool file_dialog(std::string& path, std::string_view filter, std::string_view default_extension,
                 std::string_view title, std::string_view initial_folder, bool save, int* filter_index,
                 bool allow_new_file)
{
    file_dialog_request request;
    request.title = title.empty() ? (save ? "Save As" : "Open") : std::string(title);
    request.path = path;
    request.filters = parse_file_filter(filter);
    request.default_extension = default_extension;
    request.initial_folder = initial_folder;
    request.save = save;
    request.allow_new_file = allow_new_file;
    // No answer means the dialog was cancelled; returning here leaves path and filter_index as
    // they were.
    const std::optional<file_dialog_answer> answer = ui().file_dialog(request);
    if (!answer)
        return false;
    path = answer->path;
    // An Open never writes filter_index, even when the caller passes one.
    if (save && filter_index)
        *filter_index = answer->filter_index;
    return true;
}

std::string browse_for_folder(const std::string& title, const std::string& start_folder)
{
    return ui().browse_for_folder(title, start_folder);
}

}  // namespace zk46
