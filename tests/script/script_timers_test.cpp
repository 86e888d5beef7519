/*
 * Checks the two script timers against a panel whose millisecond clock, now_ms, is set by hand. A
 * GeneralTimer is started for a number of seconds and reads 1 until they have passed; an
 * ElapsedTimer counts whole seconds up from its start. The clock is a 32-bit count that wraps, so
 * several cases start just before 2^31 or 2^32.
 */
#include "script/script_timers.h"

#include "support/recording_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace zk46::script {
namespace {

constexpr std::uint32_t kWrap31 = 0x8000'0000;

TEST(GeneralTimer, StartForNoSecondsLeavesItStopped)
{
    test::recording_panel panel(1);
    GeneralTimer timer;
    EXPECT_EQ(timer.Read(panel), 0);
    timer.Start(panel, 0);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Read(panel), 0);
    timer.Start(panel, 3);
    // Replaces the 3 s just started: a negative time also leaves the timer stopped, with a word of
    // 0.
    timer.Start(panel, -1);
    EXPECT_EQ(timer.Word(), 0U);
}

// Started for 5 s at `start`: reads 1 just before the expiry, 0 from it on,
// and the read that finds it run out stops it. Also across the clock's wraps.
TEST(GeneralTimer, ReadsOneUntilItsSecondsHavePassed)
{
    struct Case {
        std::string_view name;
        std::uint32_t start;
    };
    // Across 2^32 the start is 1000 ms before the wrap, so the expiry falls at clock value 4000.
    const Case cases[] = {
        {"from 0", 0},
        {"across 2^31", kWrap31 - 1000},
        {"started on 2^31", kWrap31},
        {"across 2^32", 0xFFFF'FFFFU - 999},
        {"late in the first half", kWrap31 - 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::recording_panel panel(1);
        GeneralTimer timer;
        panel.now_ms = c.start;
        timer.Start(panel, 5);
        EXPECT_EQ(timer.Read(panel), 1);
        panel.now_ms = c.start + 4999;
        EXPECT_EQ(timer.Read(panel), 1);
        EXPECT_TRUE(timer.Running());
        panel.now_ms = c.start + 5000;
        EXPECT_EQ(timer.Read(panel), 0);
        EXPECT_FALSE(timer.Running());
        // Back within the 5 s, yet still 0: the read above stopped the timer.
        panel.now_ms = c.start + 1000;
        EXPECT_EQ(timer.Read(panel), 0);
    }
}

TEST(GeneralTimer, LongestTimerRunsItsFullTime)
{
    test::recording_panel panel(1);
    GeneralTimer timer;
    panel.now_ms = kWrap31 - 10;
    timer.Start(panel, 32767);
    // 32767 s are 32767000 ms, so this is 1 ms before the expiry.
    panel.now_ms += 32'766'999;
    EXPECT_EQ(timer.Read(panel), 1);
    panel.now_ms += 1;
    EXPECT_EQ(timer.Read(panel), 0);
}

TEST(ElapsedTimer, ReadsWholeSecondsSinceItsStart)
{
    struct Case {
        std::string_view name;
        std::uint32_t start;
    };
    const Case cases[] = {
        {"from 0", 0},
        {"across 2^31", kWrap31 - 1500},
        {"across 2^32", 0xFFFF'FFFFU - 1499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::recording_panel panel(1);
        ElapsedTimer timer;
        EXPECT_EQ(timer.Read(panel), 0);
        panel.now_ms = c.start;
        timer.Start(panel);
        EXPECT_EQ(timer.Read(panel), 0);
        // 2999 ms read as 2: part seconds are dropped.
        panel.now_ms = c.start + 2999;
        EXPECT_EQ(timer.Read(panel), 2);
        panel.now_ms = c.start + 3000;
        EXPECT_EQ(timer.Read(panel), 3);
        timer.Stop();
        EXPECT_EQ(timer.Read(panel), 0);
    }
}

}  // namespace
}  // namespace zk46::script
