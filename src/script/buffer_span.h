#pragma once

#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace zk46::script {

// Raised by the checked accesses of BufferSpan; in every build, so that a token
// handler reading a parameter its token does not have never reads past the stack.
[[noreturn]] void FailSpanIndex(const char* what, std::uint32_t index, std::uint32_t size);

// Non-owning view of a run of elements: the parameters of one token access
// (they live on the machine's stack and are valid only until it next changes),
// a machine's code, or one row of the phasing matrix. Whoever built the span
// keeps the elements alive.
template <typename T>
class BufferSpan {
public:
    constexpr BufferSpan() noexcept = default;
    constexpr BufferSpan(T* first, std::uint32_t count) noexcept : elements(first), numParams(count) {}

    // A span of T converts to a span of const T.
    template <typename U>
        requires std::is_convertible_v<U (*)[], T (*)[]>
    constexpr BufferSpan(BufferSpan<U> other) noexcept  // NOLINT(google-explicit-constructor)
        : elements(other.begin()), numParams(other.size())
    {
    }

    [[nodiscard]] constexpr std::uint32_t size() const noexcept { return numParams; }
    [[nodiscard]] constexpr bool empty() const noexcept { return numParams == 0; }
    [[nodiscard]] constexpr T* begin() const noexcept { return elements; }
    [[nodiscard]] constexpr T* end() const noexcept { return elements + numParams; }

    // Out of range: the standard out-of-range exception, with an empty message.
    [[nodiscard]] T& at(std::uint32_t i) const
    {
        if (i >= numParams)
            throw std::out_of_range("");
        return elements[i];
    }

    // Out of range: a fault of the engine, raised as ScriptError.
    [[nodiscard]] T& operator[](std::uint32_t i) const
    {
        if (i >= numParams)
            FailSpanIndex("Span index", i, numParams);
        return elements[i];
    }

    // The elements from i to the end; i must lie inside, so the result is never empty.
    [[nodiscard]] BufferSpan Subspan(std::uint32_t i) const
    {
        if (i >= numParams)
            FailSpanIndex("Subspan start", i, numParams);
        return BufferSpan(elements + i, numParams - i);
    }

private:
    T* elements = nullptr;
    std::uint32_t numParams = 0;
};

// The parameters of a token access, first parameter first.
using ParamSpan = BufferSpan<const std::int16_t>;

}  // namespace zk46::script
