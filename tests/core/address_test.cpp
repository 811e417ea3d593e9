// Addresses of either family as text, both ways.
#include <gtest/gtest.h>

#include "core/address.h"

namespace {

TEST(AddressText, WritesIpv6AsRfc5952Does)
{
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"::", "::"},
        {"::1", "::1"},
        {"1::", "1::"},
        {"fd00:92::2", "fd00:92::2"},
        {"FD00:0092:0000:0000:0000:0000:0000:0002", "fd00:92::2"},
        // The longest run of zeros, the first of two as long; one alone stays.
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
        {"fe80::1:2:3:4", "fe80::1:2:3:4"},
        {"10.0.0.1", "10.0.0.1"},
    };
    for (const auto& c : cases) {
        TNetAddress address;
        ASSERT_TRUE(ParseAddressLiteral(c.text, address)) << c.text;
        EXPECT_EQ(c.shown, AddressText(address)) << c.text;
    }
}

TEST(AddressText, RefusesWhatIsNoAddress)
{
    for (const char* text : {"", ":", ":::", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9", "1::2::3", "12345::", "g::1",
                             "1.2.3.4::", "::1.2.3", "10.0.0", "10.0.0.256", "fe80::1%eth0", "host.test"}) {
        TNetAddress address;
        EXPECT_FALSE(ParseAddressLiteral(text, address)) << text;
    }
}

TEST(AddressText, TheUnspecifiedAddressOfEachFamily)
{
    TNetAddress address;
    ASSERT_TRUE(ParseAddressLiteral("::", address));
    EXPECT_TRUE(address.IsUnspecified());
    EXPECT_EQ("::", NoAddressText(TFamily::V6));
    EXPECT_EQ("0.0.0.0", NoAddressText(TFamily::V4));
    EXPECT_TRUE(TNetAddress::V4({0, 0, 0, 0}).IsUnspecified());
    EXPECT_FALSE(TNetAddress::V4({0, 0, 0, 1}).IsUnspecified());
}

} // namespace
