#include "platform/files.h"

#include "platform/fd_owner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zk46 {

namespace {

// A chain of symbolic links longer than this is taken for a loop.
constexpr int max_link_hops = 40;
// Reads go in blocks of this size when the file does not say how long it is
// (a pipe, a /proc file).
constexpr std::size_t read_block_bytes = 65536;

std::string reading_message(const std::string& path)
{
    return "Error reading file " + path;
}

std::string writing_message(const std::string& path)
{
    return "Error writing file " + path;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows a chain of symbolic links to the file it names; a name that does not
// exist (yet) is returned as it is. errno is set when the result is empty.
std::string follow_links(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return current;
            return {};
        }
        if (!S_ISLNK(info.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) >= link.size()) {
            // The link changed under us; read it again on the next hop.
            continue;
        }
        link.resize(static_cast<std::size_t>(length));
        if (!link.empty() && link.front() == '/')
            current = std::move(link);
        else
            current = folder_of(current) + "/" + link;
    }
    errno = ELOOP;
    return {};
}

// read() that goes on after an interrupting signal.
ssize_t read_some(int fd, char* buffer, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool write_all(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// What a save's sibling is called: the target's name, this, and a random
// suffix.
constexpr std::string_view sibling_infix = ".saving.";
// The copy that the archive library made beside a sibling when older saves
// handed it the sibling's name: six random letters and digits.
constexpr std::size_t archive_copy_suffix_length = 6;
constexpr int max_sibling_attempts = 100;
const char* const read_only_reason = "The file is read-only";
constexpr std::string_view random_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string random_suffix()
{
    unsigned char bytes[sibling_suffix_length];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Uniqueness comes from O_EXCL; randomness only makes collisions rare.
        static std::atomic<unsigned> counter{0};
        const unsigned mixed = static_cast<unsigned>(::getpid()) * 2654435761U + counter++;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(mixed >> (i * 4));
    }
    std::string suffix(sizeof bytes, 'x');
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        suffix[i] = random_letters[bytes[i] % random_letters.size()];
    return suffix;
}

// Locks a new sibling for the life of its save. False when a cleaner of
// abandoned siblings removed it before the lock was taken. A file system
// without locks still saves; only its abandoned siblings stay.
bool lock_while_alive(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return true;
    }
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

// A rename is durable only once the folder holding the name is on disk. Some
// file systems cannot sync a folder; the rename has happened either way.
void sync_folder(const std::string& path)
{
    const fd_owner folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

}  // namespace

file_error::file_error(std::string message, std::string reason, int error_number)
    : Exception(std::move(message)), why(std::move(reason)), number(error_number)
{
}

std::string system_error_text(int error_number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
    return text && *text ? text : "Unknown error";
}

std::string read_file_head(const std::string& path, std::size_t count)
{
    const fd_owner file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw file_error(reading_message(path), system_error_text(errno), errno);
    std::string head(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read_some(file.get(), head.data() + filled, count - filled);
        if (got < 0)
            throw file_error(reading_message(path), system_error_text(errno), errno);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    head.resize(filled);
    return head;
}

void read_whole_file(const std::string& path, std::vector<char>& out, std::size_t max_bytes)
{
    out.clear();
    const auto fail = [&](const std::string& why, int error_number) {
        out.clear();
        throw file_error(reading_message(path), why, error_number);
    };
    const fd_owner file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        fail(system_error_text(errno), errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        fail(system_error_text(errno), errno);
    if (S_ISDIR(info.st_mode))
        fail(system_error_text(EISDIR), EISDIR);
    const auto stated = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    if (stated > max_bytes)
        fail("the file has " + std::to_string(stated) + " bytes, more than the limit of " + std::to_string(max_bytes),
             0);

    // Read to the end rather than trusting the stated size: a file may grow
    // while it is read, and special files state 0.
    out.resize(stated > 0 ? stated : std::min(read_block_bytes, max_bytes));
    std::size_t filled = 0;
    for (;;) {
        if (filled < out.size()) {
            const ssize_t got = read_some(file.get(), out.data() + filled, out.size() - filled);
            if (got < 0)
                fail(system_error_text(errno), errno);
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
            continue;
        }
        // The buffer is full. A small read tells whether the file goes on,
        // so the usual file of the size it states is never copied to a
        // larger buffer just to meet its end.
        char probe[4096];
        const ssize_t got = read_some(file.get(), probe, sizeof probe);
        if (got < 0)
            fail(system_error_text(errno), errno);
        if (got == 0)
            break;
        const auto more = static_cast<std::size_t>(got);
        if (more > max_bytes - filled)
            fail("the file has more than " + std::to_string(max_bytes) + " bytes, the limit", 0);
        out.resize(std::min(std::max(filled * 2, filled + read_block_bytes), max_bytes));
        std::memcpy(out.data() + filled, probe, more);
        filled += more;
    }
    out.resize(filled);
}

void write_whole_file(const std::string& path, std::span<const char> bytes)
{
    file_replacement replacement(path);
    replacement.write(bytes);
    replacement.commit();
}

file_replacement::file_replacement(const std::string& target_name) : target(target_name)
{
    if (target.empty())
        fail(system_error_text(ENOENT), ENOENT);
    resolved = follow_links(target);
    if (resolved.empty())
        fail(system_error_text(errno), errno);
    struct stat info {};
    if (::stat(resolved.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            fail("it is not a regular file", 0);
        // Its owner marked it read-only: that holds for the administrator too,
        // who may write anything.
        if ((info.st_mode & S_IWUSR) == 0)
            fail(read_only_reason, EACCES);
        // The folder may let us put a new file in its place, but a file the
        // user may not write is not the user's to replace.
        if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0)
            fail(errno == EACCES || errno == EROFS ? read_only_reason : system_error_text(errno), errno);
        target_exists = true;
        target_mode = info.st_mode & 07777;
        target_owner = info.st_uid;
        target_group = info.st_gid;
    } else if (errno != ENOENT) {
        fail(system_error_text(errno), errno);
    }

    remove_abandoned_siblings(resolved);
    // Private while it is written when the target has a mode to keep; a new
    // file gets the usual mode (the umask applies) from the start.
    const mode_t create_mode = target_exists ? 0600 : 0666;
    const std::string stem = resolved + std::string(sibling_infix);
    for (int attempt = 0; fd < 0; ++attempt) {
        sibling = stem + random_suffix();
        fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, create_mode);
        if (fd < 0) {
            const int error = errno;
            sibling.clear();
            if (error == EEXIST && attempt < max_sibling_attempts)
                continue;
            fail(system_error_text(error), error);
        }
        // Held until the sibling is in place or gone: another save of the
        // same file sees that this one is alive and leaves it alone.
        if (!lock_while_alive(fd)) {
            // Another save took the new file for one left by a killed save.
            ::close(std::exchange(fd, -1));
            sibling.clear();
            if (attempt >= max_sibling_attempts)
                fail("another save keeps removing the new file", 0);
        }
    }
}

file_replacement::~file_replacement()
{
    if (!committed && !sibling.empty())
        ::unlink(sibling.c_str());
    if (fd >= 0)
        ::close(fd);
}

void file_replacement::fail(const std::string& why, int error_number) const
{
    throw file_error(writing_message(target), why, error_number);
}

void file_replacement::write(std::span<const char> bytes)
{
    if (fd < 0)
        fail("the file is already closed", 0);
    if (!write_all(fd, bytes.data(), bytes.size()))
        fail(system_error_text(errno), errno);
}

void file_replacement::commit()
{
    if (committed || fd < 0)
        fail("the file is already replaced", 0);
    if (target_exists) {
        // The owner and group only where the user may give them; the mode
        // after them, as a change of owner clears the set-id bits.
        if (::fchown(fd, static_cast<uid_t>(target_owner), static_cast<gid_t>(target_group)) != 0)
            ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(target_group));
        if (::fchmod(fd, target_mode) != 0)
            fail(system_error_text(errno), errno);
    }
    if (::fsync(fd) != 0)
        fail(system_error_text(errno), errno);
    // What goes in place is what this descriptor wrote: the name must still
    // be its file.
    struct stat written {};
    struct stat named {};
    if (::fstat(fd, &written) != 0)
        fail(system_error_text(errno), errno);
    if (::lstat(sibling.c_str(), &named) != 0)
        fail(system_error_text(errno), errno);
    if (written.st_dev != named.st_dev || written.st_ino != named.st_ino)
        fail("the new file was replaced before it was put in place", 0);
    if (::rename(sibling.c_str(), resolved.c_str()) != 0)
        fail(system_error_text(errno), errno);
    committed = true;
    held = fd_owner(std::exchange(fd, -1));
    sync_folder(resolved);
}

bool is_random_name_part(std::string_view text, std::size_t length)
{
    return text.size() == length && text.find_first_not_of(random_letters) == std::string_view::npos;
}

bool is_sibling_name(std::string_view name, std::string_view target_name)
{
    if (name.size() <= target_name.size() + sibling_infix.size() || !name.starts_with(target_name) ||
        name.substr(target_name.size(), sibling_infix.size()) != sibling_infix)
        return false;
    const std::string_view suffix = name.substr(target_name.size() + sibling_infix.size());
    return is_random_name_part(suffix, sibling_suffix_length) ||
           is_random_name_part(suffix, archive_copy_suffix_length);
}

void remove_abandoned_file(const std::string& path)
{
    const fd_owner file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    // Locked means a living process is writing it; a file replaced meanwhile
    // is someone else's.
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return;
    ::unlink(path.c_str());
}

void remove_abandoned_siblings(const std::string& target)
{
    const std::string resolved = follow_links(target);
    if (resolved.empty())
        return;
    const std::string folder = folder_of(resolved);
    const std::string name = resolved.substr(resolved.rfind('/') + 1);
    DIR* const dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(dir))
        if (is_sibling_name(entry->d_name, name))
            abandoned.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& candidate : abandoned)
        remove_abandoned_file(folder + "/" + candidate);
}

bool is_regular_file(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool publish_as_new_file(const std::string& from, const std::string& to)
{
    // link() never replaces a file, unlike rename(): a name taken meanwhile stays as it is.
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST)
            return false;
        throw file_error(writing_message(to), system_error_text(error), error);
    }
    ::unlink(from.c_str());
    return true;
}

bool is_folder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string temp_folder()
{
    if (const char* env = std::getenv("TMPDIR"); env && *env == '/') {
        if (is_folder(env)) {
            std::string folder(env);
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            return folder;
        }
    }
    return "/tmp";
}

std::string private_temp_dir()
{
    const std::string folder = temp_folder() + "/zk46config-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw file_error(writing_message(folder), system_error_text(errno), errno);
    // The name is predictable, so whatever holds it must be ours alone.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw file_error(writing_message(folder), system_error_text(errno), errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        throw file_error(writing_message(folder), "Not a private folder of this user", 0);
    return folder;
}

private_temp_file::private_temp_file()
{
    std::string name = temp_folder() + "/zk46config-XXXXXX.tmp";
    constexpr int suffix_length = 4;
    const int file = ::mkstemps(name.data(), suffix_length);
    if (file < 0)
        throw file_error(writing_message(name), system_error_text(errno), errno);
    // mkstemp already makes it 0600; say so in case an old C library does not.
    ::fchmod(file, 0600);
    ::close(file);
    file_path = std::move(name);
}

private_temp_file::~private_temp_file()
{
    ::unlink(file_path.c_str());
}

anonymous_temp_file::anonymous_temp_file()
{
    const std::string folder = temp_folder();
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = folder + "/zk46config-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            throw file_error(writing_message(name), system_error_text(errno), errno);
        ::unlink(name.c_str());
    }
    file_path = "/proc/self/fd/" + std::to_string(fd);
}

anonymous_temp_file::~anonymous_temp_file()
{
    ::close(fd);
}

void anonymous_temp_file::write(std::span<const char> bytes)
{
    if (!write_all(fd, bytes.data(), bytes.size()))
        throw file_error(writing_message(file_path), system_error_text(errno), errno);
}

}  // namespace zk46
