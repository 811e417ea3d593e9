// Host&IP against the sandbox's own hosts file; every other name or address
// fails at once, since the sandbox's resolver points at nothing.
#include <gtest/gtest.h>

#include "HostIP/HostIP.h"
#include "Unit1/Unit1.h"
#include "probes/win32/lookup.h"
#include "support/support.h"

namespace {

// Nothing waits in these tests: the lookups answer from the hosts file.
class TNoWindow : public TPump {
public:
    void Pump() override {}
    bool Ending() const override { return false; }
    void Flush() override {}
} NoWindow;

// The lookups below go through the system's resolver, as the window's do.
class SystemResolver : public ::testing::Environment {
public:
    void SetUp() override { BindResolver(std::make_shared<TWinLookup>()); }
};
const auto* const Resolver = ::testing::AddGlobalTestEnvironment(new SystemResolver);

// A socket library that will not start: as WSAStartup fails when the
// system's networking is not ready.
int WSAAPI RefusedStart(WORD, LPWSADATA)
{
    return WSASYSNOTREADY;
}

// A lookup without the library fails, and does not release a start it did
// not get: another holder's socket stays open.
TEST(WinsockStart, AFailedStartIsNotReleased)
{
    TWinsockStart held(MAKEWORD(2, 2));
    ASSERT_TRUE(held.Started());
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(INVALID_SOCKET, s);
    {
        TWinsockStart refused(MAKEWORD(2, 2), RefusedStart);
        EXPECT_FALSE(refused.Started());
    }
    TWinLookup lookup(RefusedStart);
    TAddressBytes address;
    EXPECT_FALSE(lookup.FirstAddress("localhost", address));
    EXPECT_EQ("", lookup.HostName("127.0.0.1"));
    int type = 0, length = sizeof type;
    EXPECT_EQ(0, getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length));
    EXPECT_EQ(SOCK_STREAM, type);
    closesocket(s);
}

TEST(HostToIP, GivesTheFirstAddressOrLeavesTheOutputAlone)
{
    const struct {
        std::string name;
        bool found;
        const char* address;
    } cases[] = {
        {"LocalHost", true, "127.0.0.1"},
        {"five.lanwick.test", true, "127.0.0.5"},
        {"five", true, "127.0.0.5"},
        {"multi.lanwick.test", true, "127.0.0.6"},
        {"127.0.0.9", true, "127.0.0.9"},
        {"nosuch.lanwick.test", false, "untouched"},
        {"", false, "untouched"},
        {std::string(255, 'a'), false, "untouched"},
        {std::string(256, 'a'), false, "untouched"},
        {std::string(300, 'b'), false, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        std::string ipText = "untouched";
        EXPECT_EQ(c.found, HostToIP(c.name, ipText, NoWindow));
        EXPECT_EQ(c.address, ipText);
    }
}

TEST(IPToHost, GivesTheOfficialNameOrEmptyText)
{
    const struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"127.0.0.1", "localhost"},
        {"127.0.0.5", "five.lanwick.test"},
        {"127.0.0.6", "multi.lanwick.test"},
        {"127.0.0.9", ""},
        {"not an address", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string name = "stale";
        IPToHost(c.address, name, NoWindow);
        EXPECT_EQ(c.name, name);
    }
}

class HostIPTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }
    std::unique_ptr<TForm1> form;
};

TEST_F(HostIPTab, GetIPShowsTheAddressOrEmptiesTheOutput)
{
    TForm1& f = *form;
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"LocalHost", "127.0.0.1"},
        {"nosuch.lanwick.test", ""},
        {" \t five.lanwick.test  ", "127.0.0.5"},
        {"127.0.0.9", "127.0.0.9"},
        {"  127.0.0.8 ", "127.0.0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f.IPResultEdit->SetText("1.2.3.4");
        f.HostToIPEdit->SetText(c.typed);
        Click(*f.GetIPButton);
        EXPECT_EQ(c.shown, f.IPResultEdit->GetText());
    }
}

TEST_F(HostIPTab, GetIPRefusesAnOverlongNameWithoutCrashing)
{
    TForm1& f = *form;
    f.IPResultEdit->SetText("127.0.0.1");
    f.HostToIPEdit->SetText(std::string(300, 'x'));
    Click(*f.GetIPButton);
    EXPECT_EQ("", f.IPResultEdit->GetText());
}

TEST_F(HostIPTab, GetHostShowsTheNameOrEmptiesTheOutput)
{
    TForm1& f = *form;
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"127.0.0.1", "localhost"},
        {"127.0.0.9", ""},
        {" 127.0.0.5\t", "five.lanwick.test"},
        {"1.2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        f.HostResultEdit->SetText("stale.name");
        f.IPToHostEdit->SetText(c.typed);
        Click(*f.GetHostButton);
        EXPECT_EQ(c.shown, f.HostResultEdit->GetText());
    }
}

} // namespace
