#pragma once

#include <cstdint>

namespace zk46::script {

class ScriptPanel;

// The script timers keep one 32-bit word each: bit 0 says the timer runs, bits
// 1 to 31 hold a time of the panel clock taken modulo 2^31. Differences are
// taken modulo 2^31 as well, so a timer set just before the clock passes 2^31
// reads right just after it. A word of 0 is a stopped timer.

// Milliseconds from one time of the panel clock to a later one, modulo 2^31:
// right across the clock's wrap, whether it wraps at 2^31 or at 2^32.
[[nodiscard]] constexpr std::uint32_t MsBetween(std::uint32_t from, std::uint32_t to) noexcept
{
    return (to - from) & 0x7FFF'FFFF;
}

// TA to TZ: started for a number of seconds, reads 1 until they have passed.
class GeneralTimer {
public:
    void Stop() noexcept { word = 0; }
    // Seconds of 0 or less stop the timer.
    void Start(ScriptPanel& panel, std::int16_t seconds);
    // 1 while running and the expiry is not yet reached, else 0. The first read
    // at or after the expiry stops the timer.
    [[nodiscard]] std::int16_t Read(ScriptPanel& panel);

    [[nodiscard]] bool Running() const noexcept { return (word & kRunning) != 0; }
    [[nodiscard]] std::uint32_t Word() const noexcept { return word; }

private:
    static constexpr std::uint32_t kRunning = 1;
    std::uint32_t word = 0;
};

// T(1) to T(200): counts up from its start and reads the whole seconds since.
class ElapsedTimer {
public:
    void Stop() noexcept { word = 0; }
    void Start(ScriptPanel& panel);
    // Whole seconds since the start, 0 when stopped.
    [[nodiscard]] std::int16_t Read(ScriptPanel& panel) const;

    [[nodiscard]] bool Running() const noexcept { return (word & kRunning) != 0; }
    [[nodiscard]] std::uint32_t Word() const noexcept { return word; }

private:
    static constexpr std::uint32_t kRunning = 1;
    std::uint32_t word = 0;
};

}  // namespace zk46::script
