/*
 * Keeps a fixed number of recent paths, newest first, and loads and saves them through the
 * settings store. Adding works on the list in memory only, so the caller has to save it
 * afterwards.
 */
#include "app/recent_files.h"

#include "platform/settings.h"

namespace zk46 {

namespace {

// Keys count from 1: index 0 is stored as "File1".
std::string recent_key(int index)
{
    return "File" + std::to_string(index + 1);
}

}  // namespace

void add_recent_file(Trecent_files& files, const std::string& path)
{
    if (path.empty())
        return;
    // The last entry is never searched: it drops out either way.
    int found = recent_file_count - 1;
    for (int i = 0; i < recent_file_count - 1; ++i) {
        if (files[static_cast<std::size_t>(i)] == path) {
            found = i;
            break;
        }
    }
    // Shifts only the entries before the found one: adding C to A, B, C, D gives C, A, B, D.
    for (int i = found; i > 0; --i)
        files[static_cast<std::size_t>(i)] = std::move(files[static_cast<std::size_t>(i - 1)]);
    files[0] = path;
}

Trecent_files load_recent_files(const settings_store& settings)
{
    Trecent_files files;
    // Entries not yet stored come back as empty strings.
    for (int i = 0; i < recent_file_count; ++i)
        files[static_cast<std::size_t>(i)] = settings.read_string(recent_key(i), "");
    return files;
}

void save_recent_files(settings_store& settings, const Trecent_files& files)
{
    for (int i = 0; i < recent_file_count; ++i)
        settings.write_string(recent_key(i), files[static_cast<std::size_t>(i)]);
}

}  // namespace zk46
