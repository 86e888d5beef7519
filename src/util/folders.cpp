/*
 * Finds the folders the program works with. The data folder comes from the stored setting or,
 * failing that, from a chain: home folder, user-dirs text, Documents folder, then a folder made
 * below it. Installed data is instead looked for from the path of the running program. The two
 * program-derived folders are worked out once and kept, while the data folder is shared state that
 * starts empty and changes with set_data_dir; choose_data_dir only returns its choice, so start-up
 * has to set it.
 */
#include "util/folders.h"

#include "util/program.h"
#include "util/file_names.h"
#include "util/system_error.h"
#include "build_info.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/ui.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace zk46 {

namespace {

// Folders we make are the user's own: readable by others, writable by none
// but the user, whatever the umask says.
constexpr mode_t folder_mode = 0755;
// The user-dirs file is a few lines; anything bigger is not it.
constexpr std::size_t max_user_dirs_bytes = 64 * 1024;

std::string& data_dir_store()
{
    // Built on the first call, so it is ready even for code that runs before main.
    static std::string folder;
    return folder;
}

// Makes the folder and any missing parents; false with errno set on failure.
bool make_folders(const std::string& path)
{
    if (is_folder(path))
        return true;
    // Parents come first, as mkdir makes one level only; a path that is its own parent ends the
    // recursion.
    const std::string parent = file_folder(path);
    if (!parent.empty() && parent != path && !make_folders(parent))
        return false;
    if (::mkdir(path.c_str(), folder_mode) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    // Made meanwhile by someone else: as good. Else a file is in the way.
    if (is_folder(path))
        return true;
    // Callers report errno, so it names the real obstacle instead of EEXIST.
    errno = ENOTDIR;
    return false;
}

std::string home_dir()
{
    // An empty or relative HOME counts as unset, and the password database is asked.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return strip_trailing_slashes(home);
    // sysconf gives -1 when it has no figure to suggest.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with found left null, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return strip_trailing_slashes(found->pw_dir);
    return "";
}

std::string user_dirs_path(const std::string& home)
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return strip_trailing_slashes(config) + "/user-dirs.dirs";
    return home + "/.config/user-dirs.dirs";
}

// The value of a line XDG_DOCUMENTS_DIR="..." with its shell escapes undone;
// nothing when the line is another one or is malformed.
std::optional<std::string> documents_value(std::string_view line)
{
    constexpr std::string_view name = "XDG_DOCUMENTS_DIR=\"";
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    if (!line.starts_with(name))
        return std::nullopt;
    line.remove_prefix(name.size());
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The first unescaped quote ends the value; the rest of the line is ignored.
        if (line[i] == '"')
            return value;
        // A backslash yields to the character after it, so a\"b is read as a"b.
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value += line[i];
    }
    // No closing quote: the line is malformed.
    return std::nullopt;
}

}  // namespace

const std::string& app_dir()
{
    static const std::string folder = [] {
        std::vector<char> buffer(4096);
        for (;;) {
            // readlink adds no terminator and cuts a long path silently, so a result that fills
            // the buffer may be incomplete and is read again with twice the room.
            const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0)
                return std::string();
            if (static_cast<std::size_t>(length) < buffer.size())
                return with_trailing_slash(file_folder(std::string_view(buffer.data(), static_cast<std::size_t>(length))));
            buffer.resize(buffer.size() * 2);
        }
    }();
    return folder;
}

std::string installed_data_dir_for(std::string_view program_dir, std::string_view build_share_dir)
{
    // Without its final slash, /opt/x/bin/ leads to /opt/x as the prefix.
    const std::string prefix = file_folder(strip_trailing_slashes(program_dir));
    if (!prefix.empty()) {
        const std::string installed = with_trailing_slash(prefix) + ZK46_INSTALL_SHARE_SUFFIX;
        if (is_folder(installed))
            return installed + "/";
    }
    return with_trailing_slash(build_share_dir);
}

const std::string& installed_data_dir()
{
    static const std::string folder = installed_data_dir_for(app_dir(), ZK46_BUILD_SHARE_DIR);
    return folder;
}

const std::string& data_dir()
{
    return data_dir_store();
}

void set_data_dir(std::string folder)
{
    data_dir_store() = std::move(folder);
}

std::string choose_data_dir(const settings_store& store)
{
    const std::string chosen = store.read_string(default_dir_key, "");
    if (is_folder(chosen))
        return chosen;
    return common_data_dir();
}

void remember_data_dir(settings_store& store, const std::string& folder)
{
    set_data_dir(folder);
    store.write_string(default_dir_key, folder);
}

std::string documents_dir_from(std::string_view home, std::string_view user_dirs)
{
    if (home.empty())
        return "";
    const std::string home_folder = with_trailing_slash(home);
    std::string documents = home_folder + "Documents";
    // Like the shell that reads the file, the last assignment holds.
    while (!user_dirs.empty()) {
        // A last line without a newline gives npos, which takes the whole rest here and empties
        // the text below.
        const std::size_t end = user_dirs.find('\n');
        const std::optional<std::string> value = documents_value(user_dirs.substr(0, end));
        user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
        if (!value)
            continue;
        constexpr std::string_view home_mark = "$HOME";
        // $HOME must end there or at a slash, so $HOMER/x is passed over. $HOME/Docs loses six
        // characters and Docs joins home_folder; a bare $HOME has five, and min keeps substr
        // within the text, leaving the home folder itself. A relative value changes nothing.
        if (value->starts_with(home_mark) && (value->size() == home_mark.size() || (*value)[home_mark.size()] == '/'))
            documents = strip_trailing_slashes(home_folder + value->substr(std::min(value->size(), home_mark.size() + 1)));
        else if (value->starts_with('/'))
            documents = strip_trailing_slashes(*value);
    }
    return documents;
}

std::string documents_dir()
{
    const std::string home = home_dir();
    if (home.empty())
        return "";
    std::vector<char> user_dirs;
    try {
        read_whole_file(user_dirs_path(home), user_dirs, max_user_dirs_bytes);
    } catch (const file_error&) {
        // Most systems without a desktop have no such file: the default holds.
        user_dirs.clear();
    }
    return documents_dir_from(home, std::string_view(user_dirs.data(), user_dirs.size()));
}

std::string common_data_dir()
{
    return common_data_dir_in(documents_dir());
}

std::string common_data_dir_in(const std::string& documents)
{
    if (documents.empty()) {
        show_error("Common Documents Folder not found. Consult Ostervan");
        ui().exit_program(1);
    }
    const std::string folder = with_trailing_slash(documents) + program_name;
    if (!make_folders(folder))
        show_last_error("Unable to make data dir");
    return folder;
}

}  // namespace zk46
