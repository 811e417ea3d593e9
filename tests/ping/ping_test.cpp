// The Ping tab driven through its buttons: real ICMP through the system's
// ICMP service, to loopback and to the hosts of the test's own namespaces.
#include <gtest/gtest.h>

#include <thread>

#include "Unit1/Unit1.h"
#include "ping/ping.h"
#include "support/support.h"

namespace {

const char SilentHost[] = "10.77.2.2";       // drops every echo request
const char UnreachableHost[] = "10.77.3.3";  // the router answers unreachable

class PingTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    std::vector<std::string> Run(const char* host, const char* bytes, const char* packets, const char* timeout)
    {
        f().PingHostEdit->SetText(host);
        f().PingBytesEdit->SetText(bytes);
        f().PingPacketsEdit->SetText(packets);
        f().PingTimeoutEdit->SetText(timeout);
        Click(*f().PingStartButton);
        return Lines(*f().PingList);
    }

    void ExpectIdle()
    {
        EXPECT_TRUE(f().PingStartButton->GetEnabled());
        EXPECT_FALSE(f().PingStopButton->GetEnabled());
        for (TControl* field : {f().PingHostEdit, f().PingBytesEdit, f().PingPacketsEdit, f().PingTimeoutEdit})
            EXPECT_TRUE(field->GetEnabled());
    }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

const char Header[] = "IP                Bytes   RTT    Satus";

TEST_F(PingTab, DefaultsGiveTheHeaderAndFourOkLines)
{
    Click(*f().PingStartButton);
    std::vector<std::string> lines = Lines(*f().PingList);
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(Header, lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_GE(lines[i].size(), 35u);
        EXPECT_EQ("127.0.0.1         ", lines[i].substr(0, 18));
        EXPECT_EQ("32      ", lines[i].substr(18, 8));
        std::string rtt = lines[i].substr(26, 7);
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(rtt[0])));
        EXPECT_EQ(rtt.find_first_not_of("0123456789"), rtt.find(' '));
        EXPECT_EQ("OK", lines[i].substr(33));
    }
    EXPECT_EQ(4, SendMessageA(f().PingList->Handle(), LB_GETCURSEL, 0, 0));
    EXPECT_EQ("127.0.0.1", PingTargetIP);
    ExpectIdle();
}

TEST_F(PingTab, OutOfRangeFieldsAreCorrectedAndWrittenBack)
{
    const struct {
        const char *bytes, *packets, *timeout;
        size_t requests;
        const char* bytesColumn;
        const char *bytesLeft, *packetsLeft, *timeoutLeft;
    } cases[] = {
        {"0", "256", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "257", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "0", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "-3", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "abc", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", " 5", "5000", 256, "0       ", "0", "256", "5000"},
        {"0", "3x", "5000", 3, "0       ", "0", "3x", "5000"},
        {"70000", "1", "5000", 1, "65500   ", "65500", "1", "5000"},
        {"-1", "1", "5000", 1, "65500   ", "65500", "1", "5000"},
        {"", "1", "5000", 1, "0       ", "", "1", "5000"},
        {"7y", "1", "5000", 1, "7       ", "7y", "1", "5000"},
        {"32", "1", "20000", 1, "32      ", "32", "1", "10000"},
        {"32", "1", "-5", 1, "32      ", "32", "1", "10000"},
        {"32", "1", "9999", 1, "32      ", "32", "1", "9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " / " << c.packets << " / " << c.timeout);
        std::vector<std::string> lines = Run("127.0.0.1", c.bytes, c.packets, c.timeout);
        ASSERT_EQ(c.requests + 1, lines.size());
        EXPECT_EQ(c.bytesColumn, lines.back().substr(18, 8));
        EXPECT_EQ("OK", lines.back().substr(33));
        EXPECT_EQ(c.bytesLeft, f().PingBytesEdit->GetText());
        EXPECT_EQ(c.packetsLeft, f().PingPacketsEdit->GetText());
        EXPECT_EQ(c.timeoutLeft, f().PingTimeoutEdit->GetText());
    }
}

TEST_F(PingTab, UnresolvedHostGivesOneLineAndLeavesPacketsAndTimeoutAsTyped)
{
    ASSERT_EQ(5u, Run("LocalHost", "32", "4", "5000").size());
    std::vector<std::string> lines = Run("nosuch.lanwick.test", "70000", "0", "20000");
    EXPECT_EQ(std::vector<std::string>{"Unknow nosuch.lanwick.test"}, lines);
    EXPECT_EQ("65500", f().PingBytesEdit->GetText());
    EXPECT_EQ("0", f().PingPacketsEdit->GetText());
    EXPECT_EQ("20000", f().PingTimeoutEdit->GetText());
    ExpectIdle();
}

TEST_F(PingTab, SilentHostGivesTimeoutLinesWithZeroRtt)
{
    std::vector<std::string> lines = Run(SilentHost, "32", "2", "300");
    ASSERT_EQ(3u, lines.size());
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ("10.77.2.2         ", lines[i].substr(0, 18));
        EXPECT_EQ("0      TIMEOUT", lines[i].substr(26));
    }
}

TEST_F(PingTab, UnreachableHostGivesAnErrorLineWithZeroRttAndTheTargetsAddress)
{
    std::vector<std::string> lines = Run(UnreachableHost, "32", "1", "2000");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("10.77.3.3         ", lines[1].substr(0, 18));
    EXPECT_EQ("0      ERROR (11003)", lines[1].substr(26));
}

// The sandbox has no route to 10.99.0.0: nothing can be sent, and each
// request says the network is unreachable at once.
TEST_F(PingTab, AHostWithoutARouteGivesTheUnreachableLineAtOnce)
{
    DWORD started = GetTickCount();
    std::vector<std::string> lines = Run("10.99.99.99", "32", "2", "5000");
    EXPECT_LT(GetTickCount() - started, 1000u);
    EXPECT_EQ((std::vector<std::string>{"IP                Bytes   RTT    Satus", "10.99.99.99       0       0      ERROR (11002)",
                                        "10.99.99.99       0       0      ERROR (11002)"}),
              lines);
}

TEST_F(PingTab, StopEndsTheRunAfterTheCurrentRequest)
{
    // The click waits in the queue until the run's first pump, when Stop is on.
    PostMessageA(f().PingStopButton->Handle(), BM_CLICK, 0, 0);
    long sentBefore = IcmpCounter("OutEchos");
    std::vector<std::string> lines = Run("127.0.0.1", "32", "256", "5000");
    EXPECT_EQ(2u, lines.size());
    EXPECT_EQ(sentBefore + 1, IcmpCounter("OutEchos"));
    ExpectIdle();
}

TEST_F(PingTab, AnotherToolRunsInsideThePingsPumpAndThePingGoesOn)
{
    f().HostToIPEdit->SetText("five.lanwick.test");
    PostMessageA(f().GetIPButton->Handle(), BM_CLICK, 0, 0);
    std::vector<std::string> lines = Run("127.0.0.1", "32", "4", "5000");
    EXPECT_EQ("127.0.0.5", f().IPResultEdit->GetText());
    EXPECT_EQ(5u, lines.size());
}

// The window is closed once the first request is on its way, as a user
// would close it: the run ends with that request, nothing more is sent.
TEST_F(PingTab, ClosingTheWindowDuringARunStopsIt)
{
    ShowWindow(f().Window->Handle(), SW_SHOW);
    long sentBefore = IcmpCounter("OutEchos");
    ASSERT_GE(sentBefore, 0);
    HWND window = f().Window->Handle();
    std::thread closer([window, sentBefore] {
        for (int waited = 0; waited < 10000 && IcmpCounter("OutEchos") == sentBefore; ++waited)
            Sleep(1);
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    Run(SilentHost, "32", "256", "5000");
    closer.join();
    EXPECT_EQ(sentBefore + 1, IcmpCounter("OutEchos"));
    EXPECT_TRUE(AppTerminated());
    EXPECT_EQ(nullptr, f().Window->Handle());
}

// The real program: a ping to a silent host is running when the window is
// closed; the process ends with 0 after the request in flight.
TEST(PingProcess, ClosingDuringARunEndsTheProcessWithZero)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick));
    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    HWND host = FindChild(window, "Edit", "LocalHost");
    HWND timeout = FindChild(window, "Edit", "5000");
    HWND packets = FindChild(window, "Edit", "4");
    HWND start = FindChild(window, "Button", "Start");
    HWND stop = FindChild(window, "Button", "Stop");
    ASSERT_TRUE(host && timeout && packets && start && stop);
    SendMessageA(host, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(SilentHost));
    SendMessageA(packets, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("256"));
    long sentBefore = IcmpCounter("OutEchos");

    // Closed once the first request is on its way (the run is then waiting
    // for its answer, 5 s at most).
    PostMessageA(start, BM_CLICK, 0, 0);
    for (int i = 0; i < 2000 && IcmpCounter("OutEchos") == sentBefore; ++i)
        Sleep(1);
    ASSERT_TRUE(IsWindowEnabled(stop));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, lanwick.WaitForExit(10000));
    EXPECT_EQ(1, IcmpCounter("OutEchos") - sentBefore);
}

} // namespace
