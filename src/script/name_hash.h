#pragma once

#include "util/text_case.h"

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

namespace name_hash_detail {

// count bytes of text from at as a little-endian number: one load at run time.
template <typename Word>
[[nodiscard]] constexpr Word Load(std::string_view text, std::size_t at) noexcept
{
    Word word = 0;
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        std::memcpy(&word, text.data() + at, sizeof(Word));
        return word;
    }
    for (std::size_t i = 0; i < sizeof(Word); ++i)
        word |= Word{static_cast<unsigned char>(text[at + i])} << (8 * i);
    return word;
}

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

[[nodiscard]] constexpr std::uint64_t Mix(std::uint64_t hash, std::uint64_t block) noexcept
{
    return (hash ^ block) * kMultiplier;
}

}  // namespace name_hash_detail

// Eight bytes of the name at a time, each block mixed in by one
// multiplication: a byte at a time (FNV) makes a chain of a multiplication
// per character, which the lookup of a long token name waits on. A name
// shorter than eight bytes is read in two overlapping halves (or its first,
// middle and last byte), and so is the tail of a longer one, so the work
// does not branch on every byte. Every byte counts and the length is mixed
// in, so names that differ anywhere rarely share a hash.
[[nodiscard]] constexpr std::uint32_t NameHash(std::string_view name) noexcept
{
    using name_hash_detail::Load;
    using name_hash_detail::Mix;
    const std::size_t size = name.size();
    std::uint64_t hash = size;
    if (size >= 8) {
        std::size_t at = 0;
        for (; at + 8 <= size; at += 8)
            hash = Mix(hash, Load<std::uint64_t>(name, at));
        if (at < size)
            hash = Mix(hash, Load<std::uint64_t>(name, size - 8));
    } else if (size >= 4) {
        hash = Mix(hash, Load<std::uint32_t>(name, 0) | std::uint64_t{Load<std::uint32_t>(name, size - 4)} << 32);
    } else if (size > 0) {
        const auto byte = [&name](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(name[at])}; };
        hash = Mix(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
    }
    // A byte moves only the bits of the product from its own upwards: folding
    // the top half down and multiplying again lets the last bytes reach the
    // low bits that pick a slot.
    hash = (hash ^ (hash >> 32)) * name_hash_detail::kMultiplier;
    return static_cast<std::uint32_t>(hash >> 32);
}

// The two names are the same, byte for byte.
[[nodiscard]] constexpr bool SameName(std::string_view left, std::string_view right) noexcept
{
    return same_bytes(left, right);
}

}  // namespace zk46::script
