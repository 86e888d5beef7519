/*
 * Keeps byte streams over a growing memory block and over a file opened for reading. In memory,
 * pos <= used <= capacity holds: seek refuses positions past the end and write raises used to
 * cover pos, so read can subtract without wrapping and no write leaves a gap. The file stream
 * passes its own offset to pread, so the descriptor's offset plays no part, and checks seeks
 * against the size taken at opening.
 */
#include "platform/byte_stream.h"

#include "platform/exception.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zk46 {

namespace {

[[noreturn]] void throw_bad_position(std::int64_t position, std::int64_t size)
{
    throw Exception("Stream position " + std::to_string(position) + " is outside 0.." + std::to_string(size));
}

}  // namespace

memory_stream::memory_stream(std::string_view bytes)
{
    write(bytes.data(), bytes.size());
    // Writing left the position at the end; reading has to start at the first byte.
    pos = 0;
}

memory_stream::~memory_stream()
{
    std::free(data);
}

std::size_t memory_stream::read(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, used - pos);
    if (count > 0)
        std::memcpy(buffer, data + pos, count);
    pos += count;
    return count;
}

void memory_stream::reserve(std::size_t wanted)
{
    if (wanted <= capacity)
        return;
    // Growing by half plus 256 spares a run of small writes a realloc each: with 256 bytes held, a
    // need for 257 gives 640.
    const std::size_t grown = std::max(wanted, capacity + capacity / 2 + 256);
    char* const moved = static_cast<char*>(std::realloc(data, grown));
    // A failed realloc leaves the old block allocated, so the stream keeps its bytes and capacity.
    if (!moved)
        throw std::bad_alloc();
    data = moved;
    capacity = grown;
}

void memory_stream::write(const char* bytes, std::size_t size)
{
    if (size == 0)
        return;
    reserve(pos + size);
    std::memcpy(data + pos, bytes, size);
    pos += size;
    used = std::max(used, pos);
}

void memory_stream::seek(std::int64_t position)
{
    if (position < 0 || static_cast<std::uint64_t>(position) > used)
        throw_bad_position(position, static_cast<std::int64_t>(used));
    pos = static_cast<std::size_t>(position);
}

file_stream::file_stream(const std::string& path) : path(path)
{
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw file_error("Error reading file " + path, system_error_text(errno), errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // close may overwrite errno. The descriptor is closed by hand because a constructor that
        // throws runs no destructor.
        const int error = errno;
        ::close(fd);
        throw file_error("Error reading file " + path, system_error_text(error), error);
    }
    // Positions are checked against the size, which only a regular file has.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw file_error("Error reading file " + path, "Not a regular file", 0);
    }
    file_size = info.st_size;
}

file_stream::~file_stream()
{
    ::close(fd);
}

std::size_t file_stream::read(char* buffer, std::size_t size)
{
    std::size_t total = 0;
    while (total < size) {
        // pread may return less than asked before the end, hence the loop; only 0 means the end.
        const ssize_t got = ::pread(fd, buffer + total, size - total, pos);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw file_error("Error reading file " + path, system_error_text(errno), errno);
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
        pos += got;
    }
    return total;
}

void file_stream::write(const char*, std::size_t)
{
    throw Exception("File " + path + " is open for reading only");
}

void file_stream::seek(std::int64_t position)
{
    if (position < 0 || position > file_size)
        throw_bad_position(position, file_size);
    pos = position;
}

}  // namespace zk46
