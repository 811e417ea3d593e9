#include <gtest/gtest.h>

#include "core/textrules.h"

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

TEST(AddressToText, IsDottedDecimalWithoutLeadingZeros)
{
    EXPECT_EQ("127.0.0.1", AddressToText({127, 0, 0, 1}));
    EXPECT_EQ("255.255.255.255", AddressToText({255, 255, 255, 255}));
    EXPECT_EQ("10.0.200.9", AddressToText({10, 0, 200, 9}));
    EXPECT_EQ("0.0.0.0", AddressToText({0, 0, 0, 0}));
}

TEST(ParseDottedQuad, TakesExactlyFourFieldsOfZeroTo255)
{
    const struct {
        const char* text;
        bool parsed;
        TAddressBytes bytes;
    } cases[] = {
        {"127.0.0.1", true, {127, 0, 0, 1}}, {"255.255.255.255", true, {255, 255, 255, 255}},
        {"0.0.0.0", true, {0, 0, 0, 0}},     {"010.1.1.1", true, {10, 1, 1, 1}},
        {"256.1.1.1", false, {}},            {"1.2.3", false, {}},
        {"1.2.3.4.", false, {}},             {"1.2.3.4.5", false, {}},
        {"1..2.3", false, {}},               {" 1.2.3.4", false, {}},
        {"1.2.3.4 ", false, {}},             {"localhost", false, {}},
        {"", false, {}},                     {"1.2.3.0004", false, {}},
        {"-1.2.3.4", false, {}},
    };
    for (const auto& c : cases) {
        TAddressBytes bytes = {9, 9, 9, 9};
        EXPECT_EQ(c.parsed, ParseDottedQuad(c.text, bytes)) << c.text;
        if (c.parsed) {
            EXPECT_EQ(c.bytes, bytes) << c.text;
        }
    }
}
