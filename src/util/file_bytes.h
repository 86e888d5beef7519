#pragma once

#include "util/vec.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace zk46 {

// Whole-file reads are refused beyond this unless the caller names its own limit.
inline constexpr std::size_t max_file_bytes = std::size_t{1} << 30;

// Reads the whole file into out; on any failure out is left empty. With
// raise_on_error an empty result (an empty file included) raises file_error
// "Error reading file " + path.
void read_file_bytes(const std::string& path, vec<char>& out, bool raise_on_error,
                     std::size_t max_bytes = max_file_bytes);

// Creates or replaces the file (atomically) with the bytes; true when all of
// them reached the disk.
[[nodiscard]] bool write_file(const std::string& path, const char* bytes, std::size_t count);
// The same for a whole vector; a failure raises file_error "Error writing file " + path.
void write_file_bytes(const std::string& path, const vec<char>& bytes);

// Closes the file when there is one and forgets it; closing twice is harmless.
void close_file(std::FILE*& file);

}  // namespace zk46
