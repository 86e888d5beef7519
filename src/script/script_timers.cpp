/*
 * Packs a panel clock time and a run bit into one word at start, then unpacks and compares it with
 * the clock on each read; no word changes between calls.
 */
#include "script/script_timers.h"

#include "script/script_panel.h"

namespace zk46::script {

namespace {

constexpr std::uint32_t kTimeMask = 0x7FFF'FFFF;  // the clock modulo 2^31
// A difference of times modulo 2^31 with this bit set lies in the past.
constexpr std::uint32_t kPastBit = 0x4000'0000;
constexpr std::uint32_t kMsPerSecond = 1000;

std::uint32_t StampOf(std::uint32_t word)
{
    return word >> 1;
}

std::uint32_t RunningWord(std::uint32_t stamp)
{
    return ((stamp & kTimeMask) << 1) | 1;
}

}  // namespace

void GeneralTimer::Start(ScriptPanel& panel, std::int16_t seconds)
{
    if (seconds <= 0) {
        Stop();
        return;
    }
    // Starting 5 seconds at clock 1000 stores expiry 6000 as word 12001.
    word = RunningWord(panel.GetTimeMs() + static_cast<std::uint32_t>(seconds) * kMsPerSecond);
}

std::int16_t GeneralTimer::Read(ScriptPanel& panel)
{
    if (!Running())
        return 0;
    const std::uint32_t left = MsBetween(panel.GetTimeMs(), StampOf(word));
    // The longest wait, 32767000 ms, stays below kPastBit, while an expiry 1 ms ago gives
    // 0x7FFFFFFF, which has it set.
    if (left == 0 || (left & kPastBit) != 0) {
        // Only the run bit goes; Word() still holds the expiry time.
        word &= ~kRunning;
        return 0;
    }
    return 1;
}

void ElapsedTimer::Start(ScriptPanel& panel)
{
    word = RunningWord(panel.GetTimeMs());
}

std::int16_t ElapsedTimer::Read(ScriptPanel& panel) const
{
    if (!Running())
        return 0;
    const std::uint32_t elapsed = MsBetween(StampOf(word), panel.GetTimeMs());
    return static_cast<std::int16_t>(elapsed / kMsPerSecond);
}

}  // namespace zk46::script
