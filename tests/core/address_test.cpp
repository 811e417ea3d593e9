// Addresses of either family as text, both ways.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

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

// The system's own reader, inet_pton, is the measure: each text is taken or
// refused as it takes or refuses it, and what is taken is the same address.
// ("::" stands for one zero field or more, never for none.)
TEST(AddressText, TakesAndRefusesWhatInetPtonDoes)
{
    for (const char* text :
         {"::", "::1", "1::", "1:2:3:4:5:6:7:8", "1:2:3:4::5:6:7:8", "::1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8::",
          "1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8", "1:2:3::5:6:7:8", "1::3:4:5:6:7:8", ":1::", "1:::2", "1::2::3",
          "::ffff:1.2.3.4", "::1.2.3.4", "1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:7:1.2.3.4", "1::1.2.3.4",
          "1:2:3:4:5::1.2.3.4", "1:2:3:4:5:6::1.2.3.4", "::1.2.3", "1.2.3.4::", "12345::", "00001::", "01:2::",
          "1:2:3:4:5:6:7:8:9", "FE80::A", "1.2.3.4", "255.255.255.255", "1.2.3", "256.1.1.1", "1.2.3.4.5",
          " 1.2.3.4", "1.2.3.4 ", "0x1.2.3.4", "", ":", ":::"}) {
        uint8_t expected[16] = {};
        bool v6 = inet_pton(AF_INET6, text, expected) == 1;
        bool v4 = !v6 && inet_pton(AF_INET, text, expected) == 1;
        TNetAddress address;
        ASSERT_EQ(v6 || v4, ParseAddressLiteral(text, address)) << "'" << text << "'";
        if (v6 || v4) {
            EXPECT_EQ(0, std::memcmp(expected, address.Bytes.data(), v6 ? 16 : 4)) << text;
        }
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
