#include <gtest/gtest.h>

#include "controls/textrules.h"

TEST(TextToInt, FollowsTheNumberRule)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},          {"-", 0},         {"+", 0},           {"+7", 7},
        {" 5", 0},        {"3x", 3},        {"x3", 0},          {"007", 7},
        {"-1", -1},       {"--1", 0},       {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},          {"-2147483648", INT32_MIN},
        {"4294967296", 0}, {"4294967301", 5}, {"65500", 65500},  {"12 34", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, TextToInt(c.text)) << '"' << c.text << '"';
}

TEST(IntToText, IsPlainSignedDecimal)
{
    EXPECT_EQ("0", IntToText(0));
    EXPECT_EQ("-5", IntToText(-5));
    EXPECT_EQ("1023", IntToText(1023));
    EXPECT_EQ("-2147483648", IntToText(INT32_MIN));
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds)
{
    const struct {
        std::string text, trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t host \r\n", "host"},
        {"a b", "a b"},
        {std::string("\x01x\x1f", 3), "x"},
        {"\x7f", "\x7f"},
        {"\xa0name", "\xa0name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.trimmed, Trim(c.text)) << '"' << c.text << '"';
}

TEST(AddressText, IsDottedDecimalWithoutLeadingZeros)
{
    const unsigned char loopback[4] = {127, 0, 0, 1};
    const unsigned char widest[4] = {255, 255, 255, 255};
    const unsigned char mixed[4] = {10, 0, 200, 9};
    EXPECT_EQ("127.0.0.1", AddressText(loopback));
    EXPECT_EQ("255.255.255.255", AddressText(widest));
    EXPECT_EQ("10.0.200.9", AddressText(mixed));
}
