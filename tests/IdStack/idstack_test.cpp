// The socket layer's address rules, and host resolution through the real
// stack against the sandbox's hosts file.
#include <gtest/gtest.h>

#include "IdStack/IdComponent.h"
#include "IdStack/IdGlobal.h"
#include "IdStack/IdStack.h"

namespace {

TEST(Fetch, TakesUpToTheFirstDelimiter)
{
    std::string text = "1.2.3";
    EXPECT_EQ("1", Fetch(text));
    EXPECT_EQ("2.3", text);
    EXPECT_EQ("2", Fetch(text));
    EXPECT_EQ("3", Fetch(text));
    EXPECT_EQ("", text);
    EXPECT_EQ("", Fetch(text));
}

TEST(IsDottedAddress, ReadsFourFieldsTheLastBeingTheRest)
{
    const struct {
        const char* text;
        bool dotted;
    } cases[] = {
        {"192.168.0.1", true}, {"", true},          {"1.2.3.4.5", true}, {"300.1.1.1", false},
        {"1.2.3.256", false},  {"1.2.3.-1", false}, {"localhost", true}, {"a.b.c.d", true},
        {"0.0.0.255", true},   {"1.2", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.dotted, IsDottedAddress(c.text)) << c.text;
}

TEST(TextToAddress, TakesTheLowByteOfFourFields)
{
    const struct {
        const char* text;
        TAddressBytes bytes;
    } cases[] = {
        {"10.0.0.1", {10, 0, 0, 1}},   {"", {0, 0, 0, 0}},          {"1.2.3.4.5", {1, 2, 3, 4}},
        {"256.1.1.1", {0, 1, 1, 1}},   {"1.2", {1, 2, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, TextToAddress(c.text)) << c.text;
}

TEST(AddressToText, JoinsUnsignedBytes)
{
    EXPECT_EQ("10.0.0.1", AddressToText({10, 0, 0, 1}));
    EXPECT_EQ("0.0.0.0", AddressToText({0, 0, 0, 0}));
    EXPECT_EQ("255.254.0.7", AddressToText({255, 254, 0, 7}));
}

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
        timeval value = {};
        EXPECT_EQ(c.limited, WaitTimeValue(c.ms, value)) << c.ms;
        EXPECT_EQ(c.seconds, value.tv_sec) << c.ms;
        EXPECT_EQ(c.microseconds, value.tv_usec) << c.ms;
    }
}

// The sandbox's hosts file maps "localhost" to 127.0.0.2, so a lookup would
// show in the answer. A name whose fields hold no digits reads as four zero
// fields and so counts as dotted; only a field above 255 sends a text to the
// resolver.
TEST(ResolveHost, AnswersLocalhostAndDottedTextWithoutALookup)
{
    TIdStack& stack = EnsureSocketStack();
    const struct {
        const char* text;
        const char* resolved;
    } cases[] = {
        {"localhost", "127.0.0.1"},   {"LocalHost", "127.0.0.1"},     {"LOCALHOST", "127.0.0.1"},
        {"192.168.0.1", "192.168.0.1"}, {"", ""},                     {"1.2.3.4.5", "1.2.3.4.5"},
        {"named.lanwick.test", "named.lanwick.test"}, {"300x.lanwick.test", "127.0.0.3"},
        {"999.nosuch.test", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.resolved, stack.ResolveHost(c.text)) << c.text;
}

TEST(SocketStack, IsCreatedOnceAndShared)
{
    TIdStack& first = EnsureSocketStack();
    EXPECT_EQ(&first, &EnsureSocketStack());
    EXPECT_EQ(&first, SocketStack);
}

} // namespace
