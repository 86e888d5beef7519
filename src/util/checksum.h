#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

namespace zk46 {

// CRC-16/ARC: reflected polynomial 0x8005, no final XOR. The start value is
// the caller's (the program passes 0); the result of one buffer is the start
// value of the next.
std::uint16_t crc16_update(const void* data, std::size_t length, std::uint16_t start);

// The IEEE 802.3 CRC-32 (zlib's). A run starts from 0, and chained calls over
// consecutive buffers give the CRC of their concatenation.
std::uint32_t crc32_update(const void* data, std::size_t length, std::uint32_t previous);

// CRC-32 of a whole seekable stream, read from its start in 32 KiB blocks.
// The stream is left at position 0. A failing read or seek raises
// zk46::Exception.
std::uint32_t stream_crc32(std::istream& stream);

}  // namespace zk46
