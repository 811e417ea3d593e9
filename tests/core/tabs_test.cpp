// What every run does with its tab: the running state on every way out, and
// number fields corrected within their limits.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/tabs.h"
#include "support/fakes.h"

namespace {

TEST(ReadNumberField, ReplacesAValueOutsideTheLimitByItsMaximumAndWritesItBack)
{
    const TLimit packets = {1, 256}, hops = {NoLowerLimit, 1000};
    const struct {
        TLimit limit;
        const char* text;
        int32_t value;
        const char* shown;
    } cases[] = {
        {packets, "1", 1, "1"},       {packets, "256", 256, "256"}, {packets, "257", 256, "256"},
        {packets, "0", 256, "256"},   {packets, "-3", 256, "256"},  {packets, "", 256, "256"},
        {packets, "3x", 3, "3x"},     {packets, " 5", 256, "256"},  {hops, "-5", -5, "-5"},
        {hops, "1001", 1000, "1000"}, {hops, "4294967297", 1, "4294967297"},
    };
    for (const auto& c : cases) {
        TFakeWidget field(c.text);
        EXPECT_EQ(c.value, ReadNumberField(field, c.limit)) << c.text;
        EXPECT_EQ(c.shown, field.Text) << c.text;
        EXPECT_EQ(field.Written.empty(), std::string(c.text) == c.shown) << c.text;
    }
}

TEST(RunningTab, IsIdleAgainAndShownOnEveryWayOutOfARun)
{
    TFakeWidget start, stop("Stop", false), host, count;
    TFakePump pump;
    try {
        TRunningTab running(start, &stop, {&host, &count}, pump);
        EXPECT_FALSE(start.Enabled);
        EXPECT_TRUE(stop.Enabled);
        EXPECT_FALSE(host.Enabled);
        EXPECT_FALSE(count.Enabled);
        throw std::runtime_error("a failed run");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(start.Enabled);
    EXPECT_FALSE(stop.Enabled);
    EXPECT_TRUE(host.Enabled);
    EXPECT_TRUE(count.Enabled);
    EXPECT_EQ(1, pump.Flushes);

    // A tab without a Stop button.
    {
        TRunningTab running(start, nullptr, {&host}, pump);
        EXPECT_FALSE(start.Enabled);
    }
    EXPECT_TRUE(start.Enabled);
    EXPECT_EQ(2, pump.Flushes);
}

} // namespace
