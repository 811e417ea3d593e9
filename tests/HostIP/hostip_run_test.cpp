// The one resolver every tool uses, and the Host&IP handlers, over a fake
// system resolver.
#include <gtest/gtest.h>

#include "HostIP/HostIP.h"
#include "support/fakes.h"

namespace {

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"LocalHost", {127, 0, 0, 1}}, {"five", {127, 0, 0, 5}}, {"10.0.0.1", {10, 0, 0, 1}}};
        resolver.Names = {{"127.0.0.5", "five.lanwick.test"}};
        BindResolver(resolver);
    }
    TFakeResolver resolver;
};

TEST_F(Lookups, HostToIPGivesTheDottedFirstAddressOrLeavesTheOutputAlone)
{
    const struct {
        std::string name;
        bool found;
        const char* ipText;
    } cases[] = {
        {"LocalHost", true, "127.0.0.1"}, {"10.0.0.1", true, "10.0.0.1"}, {"nosuch", false, "untouched"},
        {"", false, "untouched"},
    };
    for (const auto& c : cases) {
        std::string ipText = "untouched";
        EXPECT_EQ(c.found, HostToIP(c.name, ipText)) << c.name;
        EXPECT_EQ(c.ipText, ipText) << c.name;
    }
}

TEST_F(Lookups, ANameLongerThan255CharactersIsRefusedWithoutAskingTheResolver)
{
    resolver.Addresses[std::string(255, 'a')] = {1, 2, 3, 4};
    resolver.Addresses[std::string(256, 'a')] = {1, 2, 3, 4};
    std::string ipText;
    EXPECT_TRUE(HostToIP(std::string(255, 'a'), ipText));
    EXPECT_EQ(1u, resolver.Asked.size());
    TAddressBytes address;
    EXPECT_FALSE(ResolveHostAddress(std::string(256, 'a'), address));
    EXPECT_FALSE(HostToIP(std::string(100000, 'b'), ipText));
    EXPECT_EQ(1u, resolver.Asked.size());
}

TEST_F(Lookups, TheTabsHandlersTrimTheirInputAndEmptyTheOutputOnFailure)
{
    TFakeWidget name(" \t five \r\n"), address("1.2.3.4");
    GetIPClick(name, address);
    EXPECT_EQ("127.0.0.5", address.Text);
    EXPECT_EQ("five", resolver.Asked.back());
    name.Text = "nosuch";
    GetIPClick(name, address);
    EXPECT_EQ("", address.Text);

    TFakeWidget ip(" 127.0.0.5 "), host("stale");
    GetHostClick(ip, host);
    EXPECT_EQ("five.lanwick.test", host.Text);
    ip.Text = "127.0.0.9";
    GetHostClick(ip, host);
    EXPECT_EQ("", host.Text);
}

} // namespace
