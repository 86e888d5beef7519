#pragma once

#include "util/range_errors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zk46 {

// The growable byte sequence the table clipboard block is built in and read
// from. Numbers are 32-bit unsigned little-endian; every read is checked
// against the end, since blocks come from other programs.
using byte_vector = std::vector<std::uint8_t>;

inline void byte_vector_append_u8(byte_vector& bytes, std::uint8_t value)
{
    bytes.push_back(value);
}

inline void byte_vector_append_u32(byte_vector& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void byte_vector_append_bytes(byte_vector& bytes, std::span<const std::uint8_t> more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

[[noreturn]] inline void throw_byte_vector_read_error()
{
    throw RangeErrorException("Out of range byte vector read");
}

inline std::uint8_t byte_vector_peek_u8(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    if (pos >= bytes.size())
        throw_byte_vector_read_error();
    return bytes[pos];
}

inline std::uint8_t byte_vector_read_u8(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    const std::uint8_t value = byte_vector_peek_u8(bytes, pos);
    ++pos;
    return value;
}

inline std::uint32_t byte_vector_read_u32(std::span<const std::uint8_t> bytes, std::size_t& pos)
{
    if (pos > bytes.size() || bytes.size() - pos < 4)
        throw_byte_vector_read_error();
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
    pos += 4;
    return value;
}

// Zeroed 32-bit slots appended now and filled in once their values are known.
class Tbyte_vector_reservation {
public:
    Tbyte_vector_reservation(byte_vector& bytes, std::size_t count)
        : bytes(bytes), offset(bytes.size()), count(count)
    {
        bytes.resize(offset + 4 * count, 0);
    }
    void set(std::size_t slot, std::uint32_t value)
    {
        if (slot >= count)
            throw RangeErrorException("Out of range byte vector reservation access");
        for (std::size_t i = 0; i < 4; ++i)
            bytes[offset + 4 * slot + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

private:
    byte_vector& bytes;
    std::size_t offset;
    std::size_t count;
};

}  // namespace zk46
