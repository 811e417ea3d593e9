// The socket layer's address rules.
#include <gtest/gtest.h>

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

} // namespace
