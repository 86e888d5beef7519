/*
 * Turns a help topic and help file into a page under the installed data and opens it. help_page
 * only builds the path and anchor; show_help checks that the page is there before it is handed to
 * the desktop.
 */
#include "util/help.h"

#include "util/file_names.h"
#include "util/folders.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace zk46 {

namespace {

bool has_extension(std::string_view name)
{
    return !file_extension(name).empty();
}

}  // namespace

Thelp_page help_page(std::string_view topic, std::string_view file, std::string_view installed_dir)
{
    std::string book(file.empty() ? general_help_file : file);
    // The book's folder is named after the help file without its extension.
    if (has_extension(book))
        book.erase(book.find_last_of('.'));

    Thelp_page page;
    page.path = join_path(installed_dir, "help/" + book + "/");
    if (topic.empty()) {
        page.path += "index.htm";
        return page;
    }
    // The anchor is split off before the extension is tested, so a dot in it does not count:
    // TerminalWindow#TermOptions gives TerminalWindow.htm and TermOptions.
    const std::size_t hash = topic.find('#');
    std::string_view name = topic.substr(0, hash);
    if (hash != std::string_view::npos)
        page.anchor = std::string(topic.substr(hash + 1));
    page.path += std::string(name);
    if (!has_extension(name))
        page.path += ".htm";
    return page;
}

void show_help(const std::string& topic, const std::string& file)
{
    const Thelp_page page = help_page(topic, file, installed_data_dir());
    if (!is_regular_file(page.path)) {
        show_error("Help page not found: " + page.path);
        return;
    }
    ui().open_document(page.path, page.anchor);
}

void show_help(const Thelp_topic& page)
{
    show_help(std::string(page.topic), std::string(page.file));
}

}  // namespace zk46
