/*
 * Wraps the platform's whole-file reads and writes and settles how a failure reaches the caller:
 * as an exception, as false or as an empty vector.
 */
#include "util/file_bytes.h"

#include "platform/files.h"

#include <span>

namespace zk46 {

void read_file_bytes(const std::string& path, vec<char>& out, bool raise_on_error, std::size_t max_bytes)
{
    try {
        read_whole_file(path, out, max_bytes);
    } catch (const file_error&) {
        // Cleared before the rethrow too, so a caller that catches the error finds no partial
        // content.
        out.clear();
        if (raise_on_error)
            throw;
        return;
    }
    // Without raise_on_error an empty file and a failed read look the same to the caller.
    if (out.empty() && raise_on_error)
        throw file_error("Error reading file " + path, "the file is empty", 0);
}

bool write_file(const std::string& path, const char* bytes, std::size_t count)
{
    try {
        write_whole_file(path, std::span<const char>(bytes, count));
        return true;
    } catch (const file_error&) {
        // Callers of this form test the result; the target is untouched.
        return false;
    }
}

void write_file_bytes(const std::string& path, const vec<char>& bytes)
{
    write_whole_file(path, bytes);
}

void close_file(std::FILE*& file)
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

}  // namespace zk46
