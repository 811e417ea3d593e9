// The one resolver every tool uses, and the Host&IP handlers, over a fake
// system resolver answering from the lookups' worker threads.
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
        BindResolver(sharedResolver);
        BindHostIPTab({ip, host, getHost, name, address, getIP, pump});
    }
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakeWidget ip{"127.0.0.1"}, host, getHost{"Get Host"}, name{"LocalHost"}, address, getIP{"Get IP"};
    TFakePump pump;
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
        EXPECT_EQ(c.found, HostToIP(c.name, ipText, pump)) << c.name;
        EXPECT_EQ(c.ipText, ipText) << c.name;
    }
}

TEST_F(Lookups, ANameLongerThan255CharactersIsRefusedWithoutAskingTheResolver)
{
    resolver.Addresses[std::string(255, 'a')] = {1, 2, 3, 4};
    resolver.Addresses[std::string(256, 'a')] = {1, 2, 3, 4};
    std::string ipText;
    EXPECT_TRUE(HostToIP(std::string(255, 'a'), ipText, pump));
    EXPECT_EQ(1u, resolver.Asked().size());
    TAddressBytes bytes;
    EXPECT_EQ(TLookupEnd::NotFound, ResolveHostAddress(std::string(256, 'a'), bytes, pump));
    EXPECT_FALSE(HostToIP(std::string(100000, 'b'), ipText, pump));
    EXPECT_EQ(1u, resolver.Asked().size());
}

TEST_F(Lookups, TheTabsHandlersTrimTheirInputAndEmptyTheOutputOnFailure)
{
    name.Text = " \t five \r\n";
    address.Text = "1.2.3.4";
    GetIPClick();
    EXPECT_EQ("127.0.0.5", address.Text);
    EXPECT_EQ("five", resolver.Asked().back());
    name.Text = "nosuch";
    GetIPClick();
    EXPECT_EQ("", address.Text);

    ip.Text = " 127.0.0.5 ";
    host.Text = "stale";
    GetHostClick();
    EXPECT_EQ("five.lanwick.test", host.Text);
    ip.Text = "127.0.0.9";
    GetHostClick();
    EXPECT_EQ("", host.Text);
}

// While the resolver is slow the pump runs: the window answers, and the
// button of the lookup under way stays disabled until its answer is shown.
TEST_F(Lookups, AButtonIsDisabledWhileItsLookupWaitsWithThePumpRunning)
{
    resolver.Hold({"five", "127.0.0.5"});
    std::vector<std::string> seen;
    pump.OnPump = [&] {
        seen.push_back(std::string(getIP.Enabled ? "ip on" : "ip off") + (getHost.Enabled ? ", host on" : ", host off"));
        if (pump.Pumps == 3)
            resolver.Release();
    };
    name.Text = "five";
    GetIPClick();
    EXPECT_EQ("127.0.0.5", address.Text);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ("ip off, host on", seen[0]);
    EXPECT_TRUE(getIP.Enabled);
    EXPECT_EQ(1, pump.Flushes);

    resolver.Hold({"127.0.0.5"});
    seen.clear();
    pump.Pumps = 0;
    ip.Text = "127.0.0.5";
    GetHostClick();
    EXPECT_EQ("five.lanwick.test", host.Text);
    EXPECT_EQ("ip on, host off", seen[0]);
    EXPECT_TRUE(getHost.Enabled);
}

// The host goes away (its window is closed) while the resolver has not
// answered: the lookup is abandoned at once and claims nothing.
TEST_F(Lookups, ALookupWhoseHostGoesAwayIsAbandonedAtOnce)
{
    resolver.Hold({"five"});
    pump.OnPump = [this] { pump.Gone = true; };
    TAddressBytes bytes = {9, 9, 9, 9};
    EXPECT_EQ(TLookupEnd::Abandoned, ResolveHostAddress("five", bytes, pump));
    EXPECT_EQ((TAddressBytes{9, 9, 9, 9}), bytes);
    EXPECT_EQ(1, pump.Pumps);
    resolver.Release();
}

} // namespace
