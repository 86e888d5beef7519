/*
 * Builds the texts that name the program and its operating system and keeps them in three globals.
 * load_version_texts fills them: it hands the contents of /etc/os-release to os_release_name,
 * which looks keys up line by line, and adds the date from file_date_text to the build's version.
 * Until that call the globals are empty.
 */
#include "util/version_info.h"

#include "build_info.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace zk46 {

std::string program_version;
std::string program_version_date;
std::string windows_version;

namespace {

// The value of KEY=value or KEY="value" in an os-release text.
std::string os_release_value(std::string_view text, std::string_view key)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The size test comes first so that line[key.size()] exists. Requiring '=' right after the
        // key keeps a longer key that merely starts the same from matching.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
            continue;
        std::string_view value = line.substr(key.size() + 1);
        // Quotes are removed only as a matching pair; the size test stops a lone quote from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return {};
}

}  // namespace

std::string os_release_name(std::string_view os_release)
{
    std::string pretty = os_release_value(os_release, "PRETTY_NAME");
    if (!pretty.empty())
        return pretty;
    std::string name = os_release_value(os_release, "NAME");
    const std::string version = os_release_value(os_release, "VERSION");
    if (!name.empty() && !version.empty())
        name += " " + version;
    return name;
}

std::string file_date_text(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "Can't get date of file " + path;
    std::tm local {};
    localtime_r(&info.st_mtime, &local);
    char buffer[128];
    // The user's own short date, whatever its year digits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%x %X", &local);
#pragma GCC diagnostic pop
    return std::string(buffer, n);
}

void load_version_texts()
{
    std::ifstream release("/etc/os-release");
    std::ostringstream text;
    text << release.rdbuf();
    // Reading through rdbuf leaves the stream's own state alone, so this tests whether the file
    // opened.
    windows_version = release ? os_release_name(text.str()) : std::string();
    program_version = ZK46_VERSION;
    // stat follows this link to the running executable, wherever it was started from.
    program_version_date = program_version + "     " + file_date_text("/proc/self/exe");
}

}  // namespace zk46
