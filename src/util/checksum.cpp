/*
 * Computes CRC-16 from a table built at compile time and CRC-32 through zlib. Both update
 * functions take the previous result and return the next, so data can be fed in pieces; the stream
 * function does this block by block.
 */
#include "util/checksum.h"

#include "platform/byte_stream.h"

#include <zlib.h>

#include <array>

namespace zk46 {

namespace {

constexpr std::array<std::uint16_t, 256> make_crc16_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        // One shift per bit of the index. 0xA001 is 0x8005 with its bits reversed, as the low bit
        // goes first here.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crc16_table = make_crc16_table();
static_assert(crc16_table[1] == 0xC0C1 && crc16_table[255] == 0x4040);

constexpr std::size_t stream_block_bytes = 32768;

}  // namespace

std::uint16_t crc16_update(const void* data, std::size_t length, std::uint16_t start)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned crc = start;
    for (std::size_t i = 0; i < length; ++i)
        crc = crc16_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return static_cast<std::uint16_t>(crc);
}

std::uint32_t crc32_update(const void* data, std::size_t length, std::uint32_t previous)
{
    // zlib returns 0 for a null pointer whatever the previous value, so an empty buffer without
    // data would otherwise lose the running CRC.
    if (length == 0)
        return previous;
    return static_cast<std::uint32_t>(::crc32_z(previous, static_cast<const Bytef*>(data), length));
}

stream_crc stream_crc32(byte_stream& stream)
{
    stream.seek(0);
    std::array<char, stream_block_bytes> block;
    stream_crc result;
    for (;;) {
        const std::size_t got = stream.read(block.data(), block.size());
        if (got == 0)
            break;
        result.crc = crc32_update(block.data(), got, result.crc);
        result.size += got;
    }
    stream.seek(0);
    return result;
}

}  // namespace zk46
