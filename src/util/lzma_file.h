#pragma once

#include "util/vec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk46 {

class anonymous_temp_file;

// A compressed document: a 13-byte header (the LZMA properties byte, the
// 32-bit dictionary size, the 64-bit uncompressed size, all little-endian)
// and the raw LZMA stream, with or without an end marker. A size of all ones
// means the writer did not know it (streaming compressors write that): the
// end marker then ends the stream, and the reader's bound on the document
// applies to what it expands to.
inline constexpr std::size_t lzma_header_bytes = 13;
inline constexpr std::uint64_t lzma_unknown_size = ~std::uint64_t{0};
// No document comes near this; a header that claims more is damaged or hostile.
inline constexpr std::uint64_t max_lzma_document_bytes = std::uint64_t{1} << 30;
// The decoder's dictionary never exceeds the document, so this bounds it too.
inline constexpr std::uint64_t lzma_decoder_memory_limit_bytes = max_lzma_document_bytes + (std::uint64_t{16} << 20);

// Results besides 0 (success) and liblzma's own lzma_ret codes.
inline constexpr int lzma_file_too_short = -1;
inline constexpr int lzma_file_too_large = -2;

// Compresses the whole source file into the target (replaced atomically).
// 0 on success, else liblzma's error code and the target is not written.
// A file that cannot be read or written raises file_error.
[[nodiscard]] int lzma_compress_file(const std::string& source, const std::string& target);

// Expands a compressed file into the target (replaced atomically). 0 on
// success; lzma_file_too_short for fewer than 13 bytes; else liblzma's error
// code (LZMA_MEMLIMIT_ERROR for a size beyond max_lzma_document_bytes) and the
// target is not written. A file that cannot be read or written raises
// file_error.
[[nodiscard]] int lzma_decompress_file(const std::string& source, const std::string& target);

// Expands a compressed file into an unnamed temporary file. A file whose
// header states more than max_bytes is refused with lzma_file_too_large
// before anything is expanded, and one without a stated size as soon as it
// expands beyond max_bytes; else as lzma_decompress_file (what was written
// stays in the file, which its owner throws away).
[[nodiscard]] int lzma_expand_file(const std::string& source, anonymous_temp_file& target, std::uint64_t max_bytes);

// The same on bytes in memory; out is replaced and is empty after a failure.
[[nodiscard]] int lzma_compress_bytes(std::span<const char> in, std::vector<char>& out);
[[nodiscard]] int lzma_expand_bytes(std::span<const char> in, std::vector<char>& out,
                                    std::uint64_t max_bytes = max_lzma_document_bytes);

// True when byte 1 (the low byte of the dictionary size, 0 for every size our
// encoder writes) of a file's first bytes is 0 and byte 9 is 0 (a size below
// 4 GiB) or bytes 5 to 12 are all ones (a size not known). A header shorter
// than 10 bytes raises the checked vector's range error.
[[nodiscard]] bool is_lzma_header(const vec<char>& header);

}  // namespace zk46
