#pragma once

#include <cstdint>

// A fast, fixed sequence of pseudo-random words for benchmark inputs, so
// that every run measures the same bytes.
class xorshift32 {
public:
    explicit xorshift32(std::uint32_t seed = 2463534242u) : x(seed) {}

    std::uint32_t operator()()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

private:
    std::uint32_t x;
};
