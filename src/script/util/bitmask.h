#pragma once

#include <type_traits>

namespace zk46::script {

// Raised when a flag set is built with a bit its mask does not allow.
[[noreturn]] void FailBitmaskBits(unsigned bits, unsigned mask);

// A set of flags of the enumeration E, limited to the bits of Mask. Building a
// set with any other bit is a fault of the engine: at compile time (constexpr
// tables) it does not compile, at run time it raises ScriptError.
template <typename E, std::underlying_type_t<E> Mask>
class bitmask {
public:
    using bits_type = std::underlying_type_t<E>;
    static_assert(std::is_unsigned_v<bits_type>, "flag sets are built over unsigned enumerations");

    constexpr bitmask() noexcept = default;

    template <typename... Es>
        requires(std::is_same_v<Es, E> && ...)
    constexpr bitmask(E first, Es... rest)  // NOLINT(google-explicit-constructor): a flag is a set
        : bits(Checked(static_cast<bits_type>((static_cast<bits_type>(first) | ... | static_cast<bits_type>(rest)))))
    {
    }

    [[nodiscard]] constexpr bitmask operator&(E flag) const { return FromBits(bits & Checked(static_cast<bits_type>(flag))); }
    [[nodiscard]] constexpr bool any() const noexcept { return bits != 0; }
    [[nodiscard]] constexpr bits_type value() const noexcept { return bits; }

    friend constexpr bool operator==(bitmask, bitmask) noexcept = default;

private:
    static constexpr bits_type Checked(bits_type value)
    {
        if ((value & static_cast<bits_type>(~Mask)) != 0)
            FailBitmaskBits(value, Mask);
        return value;
    }
    static constexpr bitmask FromBits(bits_type value) noexcept
    {
        bitmask set;
        set.bits = value;
        return set;
    }

    bits_type bits = 0;
};

}  // namespace zk46::script
