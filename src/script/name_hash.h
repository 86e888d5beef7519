#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zk46::script {

// Names in scripts (tokens, variables) are a few characters long: hashing
// and comparing them inline costs less than the library's calls for
// arbitrary lengths (std::hash, memcmp), and the compiler looks names up on
// nearly every line.

// FNV-1a over the bytes of the name.
[[nodiscard]] constexpr std::uint32_t NameHash(std::string_view name) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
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
