/*
 * Checks output_drained, which decides from the bytes pulled, the time played, the buffer's size
 * and the dry time whether playback has ended.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zk46 {
namespace {

// 16000 samples per second: 32 bytes per millisecond.
TEST(OutputDrained, EndsOnceThePlayedCountReachesThePulledOrTheBufferHasSurelyPlayed)
{
    // 32000 bytes last 1000 ms, and a 3200-byte buffer 100 ms. With the played count stuck at 0,
    // 1100 ms is not enough and 1101 is: the buffer plus 1000 ms must be exceeded. The short
    // recording has 10 ms left, so 1011 will do.
    struct Case {
        std::string_view name;
        std::int64_t pulled_bytes;
        std::int64_t played_us;
        std::int64_t buffer_bytes;
        std::int64_t dry_ms;
        bool drained;
    } cases[] = {
        {"all played", 32000, 1000000, 3200, 0, true},
        {"the buffer still playing", 32000, 900000, 3200, 50, false},
        {"a device that stopped counting, within its buffer and the grace", 32000, 0, 3200, 1100, false},
        {"a device that stopped counting, past its buffer and the grace", 32000, 0, 3200, 1101, true},
        {"a short recording ends by what is left, not by the buffer", 320, 0, 32000, 1011, true},
        {"nothing pulled", 0, 0, 3200, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(output_drained(c.pulled_bytes, c.played_us, c.buffer_bytes, c.dry_ms, 16000), c.drained);
    }
}

}  // namespace
}  // namespace zk46
