/*
 * Reads and writes ZIP archives through libzip, turning its error codes into exceptions that name
 * the archive or member. A reader opens with consistency checks and hands out members as
 * forward-only streams that verify length and CRC as they reach the end. A writer only collects
 * members at first: libzip pulls their bytes and writes the archive during commit(), through
 * replacement_source into the sibling file, and the target is replaced last. Bytes given as views
 * must therefore stay in place until commit() is over, and a writer dropped before that leaves the
 * target as it was.
 */
#include "platform/zip_file.h"

#include "platform/exception.h"
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <set>

namespace zk46 {

namespace {

// What libzip says of a file that is there but is no whole archive.
bool is_damage(int code)
{
    // A missing or unopenable file is not damage, and neither are duplicate names (ZIP_ER_EXISTS),
    // which get their own text.
    return code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_EOF || code == ZIP_ER_CRC;
}

std::string open_error_text(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Reads the archive through one descriptor: given a path, libzip looks at the
// file by name more than once (its size, then its bytes), so a save that
// replaces the file in between made a whole file read as inconsistent.
zip_t* open_archive_file(const std::string& path, int flags, int& code)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        code = errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
        return nullptr;
    }
    // On success libzip takes over the descriptor; on failure it still belongs to this function
    // and has to be closed here.
    zip_t* archive = zip_fdopen(fd, flags, &code);
    if (!archive)
        ::close(fd);
    return archive;
}

// One member read from start to end. The running position is compared with the size in the
// archive's directory, so that both a short and an overlong member raise an exception instead of
// passing as whole.
class zip_member_stream final : public byte_stream {
public:
    zip_member_stream(zip_file_t* file, std::string name, zip_member_info info)
        : file(file), name(std::move(name)), info(info)
    {
    }
    ~zip_member_stream() override { zip_fclose(file); }
    zip_member_stream(const zip_member_stream&) = delete;
    zip_member_stream& operator=(const zip_member_stream&) = delete;

    // Fills the buffer completely unless the member ends first, since zip_fread may return less
    // than was asked for. A result below size thus means the end.
    std::size_t read(char* buffer, std::size_t size) override
    {
        std::size_t done = 0;
        while (done < size) {
            const zip_int64_t got = zip_fread(file, buffer + done, size - done);
            if (got < 0)
                throw_read_error();
            if (got == 0) {
                at_end = true;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        pos += static_cast<std::int64_t>(done);
        // Ending early is fine only at the recorded size. For a member of 100 bytes, a second read
        // of 64 returns 36 and passes; if the data stops at 90, it raises "90 of 100 bytes".
        if (done < size && static_cast<std::uint64_t>(pos) != info.size)
            throw Exception("Archive member " + name + " is damaged (" + std::to_string(pos) + " of " +
                            std::to_string(info.size) + " bytes)");
        // at_end keeps the probe from running again on reads made after the end was found.
        if (static_cast<std::uint64_t>(pos) == info.size && !at_end)
            find_end();
        return done;
    }
    // libzip checks the member's CRC-32 when a read finds the member's end
    // (not on reading its last byte), so the end is looked for as soon as
    // the last byte is in: a reader that stops there has the check too.
    // Computing the CRC here as well cost a sixth of opening a configuration.
    void find_end()
    {
        char extra = 0;
        const zip_int64_t got = zip_fread(file, &extra, 1);
        if (got < 0)
            throw_read_error();
        if (got > 0)
            throw Exception("Archive member " + name + " is longer than its header says");
        at_end = true;
    }
    // libzip leaves out the check where it takes a shortcut (an empty member
    // is never read), so an empty member's recorded CRC-32 is checked here.
    void check_empty_crc() const
    {
        if (info.crc != 0)
            throw Exception("Archive member " + name + " could not be read: CRC error");
    }
    [[noreturn]] void throw_read_error() const
    {
        throw Exception("Archive member " + name + " could not be read: " + zip_file_strerror(file));
    }
    void write(const char*, std::size_t) override { throw Exception("Archive member " + name + " is read-only"); }
    [[nodiscard]] std::int64_t position() const override { return pos; }
    void seek(std::int64_t position) override
    {
        // Seeking to the present position is accepted as a no-op; every other target would need
        // data already passed or not yet read.
        if (position != pos)
            throw Exception("Archive member " + name + " is read forward only");
    }

private:
    // Owned and closed by the destructor. It reads through the reader's archive, so the zip_reader
    // has to outlive the stream.
    zip_file_t* file;
    std::string name;
    zip_member_info info;
    std::int64_t pos = 0;
    bool at_end = false;
};

}  // namespace

namespace {

// The archive library refuses two members of one name as "File already
// exists"; opened without its checks, the archive says which name it is.
std::string duplicate_member_text(zip_t* unchecked)
{
    // The views point at names held by the archive, which must stay open until this function has
    // copied the result.
    std::set<std::string_view> seen;
    const zip_int64_t count = zip_get_num_entries(unchecked, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(unchecked, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            name && !seen.insert(name).second)
            return std::string("it holds two members named ") + name;
    return "it holds two members of one name";
}

}  // namespace

zip_reader::zip_reader(const std::string& path) : path(path)
{
    int code = 0;
    archive = open_archive_file(path, ZIP_RDONLY | ZIP_CHECKCONS, code);
    if (archive)
        return;
    std::string reason = open_error_text(code);
    // Decided before the second open below, which may overwrite code.
    const bool damaged = is_damage(code);
    if (code == ZIP_ER_EXISTS) {
        // Without ZIP_CHECKCONS the duplicate names are not refused, so the directory can be
        // listed. If this open fails too, libzip's first wording stands.
        if (zip_t* unchecked = open_archive_file(path, ZIP_RDONLY, code)) {
            reason = duplicate_member_text(unchecked);
            zip_discard(unchecked);
        }
    }
    throw zip_open_error("Could not open archive " + path + ": " + reason, damaged);
}

zip_reader::zip_reader(std::string_view bytes, std::string name) : path(std::move(name))
{
    const auto open_bytes = [&](int flags, zip_error_t& error) -> zip_t* {
        // The 0 tells libzip not to free the bytes. They are not copied either, so the caller's
        // buffer has to outlive the reader.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (!source)
            return nullptr;
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_t* opened = zip_open_from_source(source, flags, &error);
        if (!opened)
            zip_source_free(source);
        return opened;
    };
    zip_error_t error;
    zip_error_init(&error);
    archive = open_bytes(ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (archive) {
        zip_error_fini(&error);
        return;
    }
    // Both the text and the damage flag are taken now because the second open reuses the same
    // error object.
    std::string reason = zip_error_strerror(&error);
    const bool damaged = is_damage(zip_error_code_zip(&error));
    if (zip_error_code_zip(&error) == ZIP_ER_EXISTS) {
        if (zip_t* unchecked = open_bytes(ZIP_RDONLY, error)) {
            reason = duplicate_member_text(unchecked);
            zip_discard(unchecked);
        }
    }
    zip_error_fini(&error);
    throw zip_open_error("Could not open archive " + path + ": " + reason, damaged);
}

zip_reader::~zip_reader()
{
    // Closes the archive without any attempt to write it.
    zip_discard(archive);
}

std::string zip_reader::comment() const
{
    int length = 0;
    // The comment comes with its length and may hold zero bytes, so it is not treated as a C
    // string.
    const char* text = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

std::vector<std::string> zip_reader::member_names() const
{
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            names.emplace_back(name);
    return names;
}

std::int64_t zip_reader::index_of(const std::string& name) const
{
    // Matches the raw name exactly, case included; -1 when there is no such member.
    return zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
}

bool zip_reader::has_member(const std::string& name) const
{
    return index_of(name) >= 0;
}

zip_member_info zip_reader::member_info(const std::string& name) const
{
    const std::int64_t index = index_of(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The index is tested first, so that a -1 is never cast to a huge unsigned index.
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw Exception("The archive " + path + " has no member " + name);
    return {stat.size, static_cast<std::uint32_t>(stat.crc)};
}

std::unique_ptr<byte_stream> zip_reader::open_member(const std::string& name) const
{
    // Raises for an unknown name, so the index looked up again on the next line is a valid one.
    const zip_member_info info = member_info(name);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index_of(name)), 0);
    if (!file)
        throw Exception("Archive member " + name + " could not be read: " + zip_strerror(archive));
    auto stream = std::make_unique<zip_member_stream>(file, name, info);
    // An empty member may be sent whole without one read.
    if (info.size == 0)
        stream->check_empty_crc();
    return stream;
}

// What replacement_source works on. libzip holds its bare address, so it lives on the heap and
// must outlast the archive; the writer's destructor discards the archive before its members go.
struct zip_writer::sink_state {
    explicit sink_state(const std::string& path) : output(path) { zip_error_init(&error); }
    ~sink_state() { zip_error_fini(&error); }
    sink_state(const sink_state&) = delete;
    sink_state& operator=(const sink_state&) = delete;

    file_replacement output;
    zip_error_t error;
    // Set when libzip asks for the archive to be deleted, as it does when there are no members to
    // write.
    bool removed = false;
};

namespace {

// The archive library writes the new archive through this source into the
// sibling of a file_replacement: no copy of its own beside the target, which
// a killed save would leave for good.
zip_int64_t replacement_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& sink = *static_cast<zip_writer::sink_state*>(state);
    const int fd = sink.output.descriptor();
    const auto failed = [&](int system_error) -> zip_int64_t {
        zip_error_set(&sink.error, ZIP_ER_WRITE, system_error);
        return -1;
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // libzip asks this first and treats the source as writable only if the write commands are
        // in the set.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    // The archive starts empty: nothing to read.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
        // For a read, 0 means end of data, in keeping with the size of 0 reported below.
        return 0;
    case ZIP_SOURCE_STAT: {
        // The macro checks that the passed block is large enough and sets the error itself when it
        // is not.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &sink.error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink.error, data, length);
    // Nothing to do at these points: the replacement of the target is left to
    // zip_writer::commit(), and the state belongs to the writer, so freeing the source must not
    // delete it.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_REMOVE:
        // Only noted here; commit() turns it into an exception.
        sink.removed = true;
        return 0;
    case ZIP_SOURCE_WRITE: {
        const auto* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        // A write may take only part of the bytes or be interrupted by a signal, so it goes on
        // until all are out. libzip would take a smaller count as a failure.
        while (done < length) {
            const ssize_t written = ::write(fd, bytes + done, length - done);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return failed(errno);
            }
            done += static_cast<zip_uint64_t>(written);
        }
        return static_cast<zip_int64_t>(done);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink.error);
        if (!seek)
            return -1;
        // The offset and whence follow lseek's own meaning. libzip seeks back to fill in a local
        // header once the member's sizes and CRC are known.
        if (::lseek(fd, seek->offset, seek->whence) < 0)
            return failed(errno);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        return at < 0 ? failed(errno) : static_cast<zip_int64_t>(at);
    }
    default:
        zip_error_set(&sink.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

zip_writer::zip_writer(const std::string& path) : path(path)
{
    try {
        // Opens the output first, because the source created below needs its descriptor as soon as
        // libzip calls it.
        sink = std::make_unique<sink_state>(path);
    } catch (const file_error& e) {
        throw Exception("Could not create archive " + path + ": " + e.reason());
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(replacement_source, sink.get(), &error);
    if (source)
        archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Covers both a source that could not be created and an archive that could not be opened; only
    // in the second case is there a source left to free.
    if (!archive) {
        if (source)
            zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Exception("Could not create archive " + path + ": " + reason);
    }
    zip_error_fini(&error);
}

zip_writer::~zip_writer()
{
    // Null after commit(), whether that succeeded or failed, so the archive is never discarded
    // twice.
    if (archive)
        zip_discard(archive);
}

void zip_writer::add(const std::string& name, std::string bytes, int compression)
{
    // libzip reads the bytes only in commit(), so the writer keeps them until then. Each string
    // has its own allocation: a short string holds its bytes inside the object, and a growing
    // vector of plain strings would move them.
    members.push_back(std::make_unique<std::string>(std::move(bytes)));
    add_view(name, *members.back(), compression);
}

// Takes no copy: the data must stay in place and unchanged until commit() has returned.
void zip_writer::add_view(const std::string& name, std::string_view data, int compression)
{
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source)
        throw Exception("Could not add " + name + " to " + path + ": " + zip_strerror(archive));
    // A name added twice replaces the earlier entry, so the archive never gets two members of one
    // name. On success the archive owns the source.
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw Exception("Could not add " + name + " to " + path + ": " + zip_strerror(archive));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Any value other than zip_deflated stores the member uncompressed; the last argument, 0,
    // picks the default level.
    zip_set_file_compression(archive, at, compression == zip_deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    // A regular file readable by everyone: unzip tools then make no odd modes.
    if (plain_attributes)
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, (0100644U) << 16);
    else
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_DOS, 0);
}

void zip_writer::set_comment(std::string_view comment)
{
    if (zip_set_archive_comment(archive, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        throw Exception("Could not set the comment of " + path + ": " + zip_strerror(archive));
}

void zip_writer::commit()
{
    // Compression and writing happen here, so errors from any member's data surface now. A failed
    // close leaves the archive open, and its error text must be copied before the discard frees
    // it.
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        archive = nullptr;
        throw Exception("Could not write archive " + path + ": " + reason);
    }
    archive = nullptr;
    // Raised before the output is committed, so an archive without members does not replace an
    // existing file.
    if (sink->removed)
        throw Exception("Could not write archive " + path + ": it holds no members");
    try {
        // Runs only once libzip has written the whole archive, so a failure before this point
        // leaves the old target in place.
        sink->output.commit();
    } catch (const file_error& e) {
        throw Exception("Could not write archive " + path + ": " + e.reason());
    }
}

}  // namespace zk46
