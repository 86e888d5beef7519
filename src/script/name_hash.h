#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace zk46::script {

// Names in scripts (tokens, variables) are a few characters long: hashing
// and comparing them inline costs less than the library's calls for
// arbitrary lengths (std::hash, memcmp), and the compiler looks names up on
// nearly every line.

// Eight bytes of the name at a time, each block mixed in by one
// multiplication: a byte at a time (FNV) makes a chain of a multiplication
// per character, which the lookup of a long token name waits on. Every byte
// counts, so names that differ anywhere rarely share a hash.
[[nodiscard]] constexpr std::uint32_t NameHash(std::string_view name) noexcept
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = name.size();
    for (std::size_t at = 0; at < name.size(); at += 8) {
        const std::size_t count = name.size() - at < 8 ? name.size() - at : 8;
        std::uint64_t block = 0;
        if (!std::is_constant_evaluated() && count == 8 && std::endian::native == std::endian::little)
            std::memcpy(&block, name.data() + at, 8);
        else
            for (std::size_t i = 0; i < count; ++i)
                block |= std::uint64_t{static_cast<unsigned char>(name[at + i])} << (8 * i);
        hash = (hash ^ block) * kMultiplier;
    }
    // A byte moves only the bits of the product from its own upwards: folding
    // the top half down and multiplying again lets the last bytes reach the
    // low bits that pick a slot.
    hash = (hash ^ (hash >> 32)) * kMultiplier;
    return static_cast<std::uint32_t>(hash >> 32);
}

// The two names are the same, byte for byte.
[[nodiscard]] constexpr bool SameName(std::string_view left, std::string_view right) noexcept
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i])
            return false;
    return true;
}

}  // namespace zk46::script
