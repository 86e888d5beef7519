#pragma once

#include <cstddef>
#include <cstdint>

namespace zk46 {

class byte_stream;

// CRC-16/ARC: reflected polynomial 0x8005, no final XOR. The start value is
// the caller's (the program passes 0); the result of one buffer is the start
// value of the next.
std::uint16_t crc16_update(const void* data, std::size_t length, std::uint16_t start);

// The IEEE 802.3 CRC-32 (zlib's). A run starts from 0, and chained calls over
// consecutive buffers give the CRC of their concatenation.
std::uint32_t crc32_update(const void* data, std::size_t length, std::uint32_t previous);

// The CRC-32 of everything a stream holds and how many bytes that is.
struct stream_crc {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};
// Reads the whole stream from its start in 32 KiB blocks and leaves it at
// position 0. A failing read or seek raises zk46::Exception (file_error for
// a file).
[[nodiscard]] stream_crc stream_crc32(byte_stream& stream);

}  // namespace zk46
