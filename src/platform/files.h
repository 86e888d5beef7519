#pragma once

#include "platform/exception.h"
#include "platform/fd_owner.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk46 {

// A file that could not be read or written. what() is the program's own text
// ("Error reading file " or "Error writing file " + the path); reason() says
// why, in the system's words or ours.
class file_error : public Exception {
public:
    file_error(std::string message, std::string reason, int error_number);

    [[nodiscard]] const std::string& reason() const { return why; }
    // The errno behind the failure; 0 when it was not a system call.
    [[nodiscard]] int error_number() const { return number; }

private:
    std::string why;
    int number;
};

// Reads a whole file into out (replacing what it held). A file larger than
// max_bytes is refused before anything is allocated for it. Raises file_error.
void read_whole_file(const std::string& path, std::vector<char>& out, std::size_t max_bytes);

// The first bytes of a file, up to count (fewer when the file is shorter):
// enough to tell what kind of file it is without reading it all. Raises
// file_error.
[[nodiscard]] std::string read_file_head(const std::string& path, std::size_t count);

// Replaces the file with the bytes, atomically (see file_replacement).
void write_whole_file(const std::string& path, std::span<const char> bytes);

// Replaces a file without ever leaving it half-written. The new content goes
// into a sibling of a name no other save uses (target + ".saving." + a random
// suffix), created private and locked while the save lives; commit() flushes
// it to disk, gives it the target's mode (and owner and group, where the user
// may set them) and renames it over the target. A target that is a symbolic
// link is followed: the file it names is replaced and the link stays. An
// existing target the user may not write, or whose owner may not write it,
// is refused ("The file is read-only"), whatever the folder allows and
// whoever runs the program. The replaced file stays locked until the object
// goes, so that nothing takes it for a file left by a killed program while
// the caller still works on it. Without commit() (a failure, an
// exception on the way) the sibling is removed and the target is untouched.
// Siblings that saves killed on the way left beside the target are removed
// first. Raises file_error naming the target.
class file_replacement {
public:
    explicit file_replacement(const std::string& target);
    ~file_replacement();
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    // The file that commit() replaces (the target with its links followed).
    [[nodiscard]] const std::string& target_path() const { return resolved; }
    // The new file, for messages and tests; it is written only through
    // write() (and the descriptor), never reopened by name.
    [[nodiscard]] const std::string& sibling_path() const { return sibling; }
    // The sibling's descriptor, for writers that write and seek on their own
    // (an archive library); valid until commit().
    [[nodiscard]] int descriptor() const { return fd; }

    void write(std::span<const char> bytes);
    void commit();

private:
    [[noreturn]] void fail(const std::string& why, int error_number) const;

    std::string target;
    std::string resolved;
    std::string sibling;
    int fd = -1;
    bool target_exists = false;
    unsigned target_mode = 0;
    unsigned target_owner = 0;
    unsigned target_group = 0;
    bool committed = false;
    // The descriptor after commit(): it keeps the lock.
    fd_owner held;
};

// The random part of a save sibling's name.
inline constexpr std::size_t sibling_suffix_length = 8;

// Whether text is exactly length ASCII letters and digits: the random part of
// a name that this program or the C library's mkstemp made.
[[nodiscard]] bool is_random_name_part(std::string_view text, std::size_t length);

// Whether name is one that a save of the file target_name gives its sibling
// (target_name + ".saving." + the random suffix), or one that the archive
// library gave its copy of the sibling of an older save (six letters and
// digits after ".saving."). No other name is.
[[nodiscard]] bool is_sibling_name(std::string_view name, std::string_view target_name);

// Removes the file when it is a regular file of this user's that no living
// process holds locked; anything else is left alone. Never fails.
void remove_abandoned_file(const std::string& path);

// Removes what saves of the file (links followed) that were killed on the way
// left beside it: their siblings, and the archive library's copies of them
// (see is_sibling_name), each as remove_abandoned_file says. A file of
// another name, of another user's, or that a living save holds, stays.
// Never fails.
void remove_abandoned_siblings(const std::string& target);

// A private temporary file: unique (mkstemp), mode 0600, in the temporary
// folder, removed when the object goes. Raises file_error when it cannot be
// made.
class private_temp_file {
public:
    private_temp_file();
    ~private_temp_file();
    private_temp_file(const private_temp_file&) = delete;
    private_temp_file& operator=(const private_temp_file&) = delete;

    [[nodiscard]] const std::string& path() const { return file_path; }

private:
    std::string file_path;
};

// A private temporary file with no name in any folder (mode 0600, in the
// temporary folder's file system): however the program ends, nothing is left
// behind. path() reaches it through this process's open files
// (/proc/self/fd/N) for readers that want a path; it is written only through
// write(). Raises file_error when it cannot be made.
class anonymous_temp_file {
public:
    anonymous_temp_file();
    ~anonymous_temp_file();
    anonymous_temp_file(const anonymous_temp_file&) = delete;
    anonymous_temp_file& operator=(const anonymous_temp_file&) = delete;

    [[nodiscard]] const std::string& path() const { return file_path; }
    void write(std::span<const char> bytes);

private:
    int fd = -1;
    std::string file_path;
};

// Whether the path (links followed) names a regular file: folders, devices
// and pipes are no documents.
[[nodiscard]] bool is_regular_file(const std::string& path);
// Whether the path (links followed) names a folder.
[[nodiscard]] bool is_folder(const std::string& path);

// Gives the file at from the new name to and takes the old name away, unless
// something already has the name to: then false and nothing changes. Raises
// file_error on any other failure.
bool publish_as_new_file(const std::string& from, const std::string& to);

// $TMPDIR when it names a folder, else /tmp; no trailing '/'.
std::string temp_folder();

// The user's own folder inside the temporary folder (zk46config-<uid>, mode
// 0700), made when missing, for diagnostic files the user reads afterwards
// under a name that is always the same. A folder of that name that is a link,
// belongs to someone else or is open to others is refused. Raises file_error.
std::string private_temp_dir();

// The system's text for an errno value.
std::string system_error_text(int error_number);

}  // namespace zk46
