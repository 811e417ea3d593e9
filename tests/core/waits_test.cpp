#include <gtest/gtest.h>

#include "core/waits.h"

namespace {

TEST(WaitTimeValue, SplitsMillisecondsIntoSecondsAndMicroseconds)
{
    const struct {
        int32_t ms;
        bool limited;
        long seconds, microseconds;
    } cases[] = {
        {1500, true, 1, 500000}, {0, true, 0, 0}, {999, true, 0, 999000},
        {10000, true, 10, 0},    {-2, false, 0, 0}, {-1500, true, -1, -500000},
    };
    for (const auto& c : cases) {
        TTimeValue value;
        EXPECT_EQ(c.limited, WaitTimeValue(c.ms, value)) << c.ms;
        EXPECT_EQ(c.seconds, value.Seconds) << c.ms;
        EXPECT_EQ(c.microseconds, value.Microseconds) << c.ms;
    }
}

TEST(SlicedWait, TakesTheWaitAFrameAtATime)
{
    const TSlicedWait wait(1000, 40);
    const struct {
        uint32_t now;
        int32_t remaining, slice;
    } cases[] = {
        {1000, 40, 16}, {1020, 20, 16}, {1030, 10, 10}, {1040, 0, 0}, {5000, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.remaining, wait.Remaining(c.now)) << c.now;
        EXPECT_EQ(c.slice, wait.Slice(c.now)) << c.now;
    }
}

TEST(SlicedWait, SurvivesTheTickCountWrappingAndPollsForNoTime)
{
    const TSlicedWait wrapping(0xFFFFFFF0u, 100);
    EXPECT_EQ(100 - 0x20, wrapping.Remaining(0x10));
    EXPECT_EQ(0, TSlicedWait(7, 0).Remaining(7));
    EXPECT_EQ(0, TSlicedWait(7, -5).Slice(7));
}

} // namespace
