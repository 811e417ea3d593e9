// The Trace tab over real raw sockets, and through the ICMP service for a
// user who may not open one, across routers in the test's own namespaces
// (see topology.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "IdStack/IdStackWinsock.h"
#include "Unit1/Unit1.h"
#include "probes/win32/traceprobe.h"
#include "support/support.h"
#include "trace/trace.h"

namespace {

const char Header[] = "IP               Time    TTL   Status";
const char MaxHopsLine[] = "0.0.0.0          0       0     MAX HOPS EXCEEDED";

// The number of raw sockets open in the sandbox.
size_t RawSockets()
{
    std::ifstream raw("Z:\\proc\\net\\raw");
    std::string line;
    size_t lines = 0;
    while (std::getline(raw, line))
        ++lines;
    return lines > 0 ? lines - 1 : 0;
}

// A hop line without its Time column, which varies.
std::string TraceTabHop(const std::string& line)
{
    return line.substr(0, 17) + "|" + line.substr(25);
}

class TraceTab : public ::testing::Test {
protected:
    void SetUp() override { form = CreateForm1(); }

    std::vector<std::string> Trace(const char* host, const char* timeout = "1000", const char* maxHops = "40")
    {
        f().TraceHostEdit->SetText(host);
        f().TraceTimeoutEdit->SetText(timeout);
        f().TraceMaxHopsEdit->SetText(maxHops);
        Click(*f().TraceStartButton);
        return Lines(*f().TraceList);
    }

    static std::string Hop(const std::string& line) { return TraceTabHop(line); }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

// The routes that every way of probing must find alike, as hop lines
// without their Time column.
const struct {
    const char* host;
    int32_t timeout;
    std::vector<const char*> hops;
} Routes[] = {
    {"10.78.3.2", 1000, {"10.78.1.2        |64    OK", "10.78.2.2        |63    OK", "10.78.3.2        |62    OK"}},
    {"10.78.9.9", 1000, {"10.78.1.2        |64    OK", "10.78.5.2        |63    UNREACHABLE"}},
    {"10.78.4.2", 300, {"10.78.1.2        |64    OK", "10.78.2.2        |63    OK", "0.0.0.0          |0     TIMEOUT"}},
    {"127.0.0.1", 1000, {"127.0.0.1        |64    OK"}},
    {"LocalHost", 1000, {"127.0.0.1        |64    OK"}},
    // The gateway redirects each request to a router of its own segment, and
    // forwards it all the same: the redirect is advice, not an answer.
    {"10.97.1.2", 1000, {"10.97.0.2        |64    OK", "10.97.0.3        |64    OK", "10.97.1.2        |63    OK"}},
    // The sandbox has no route there: the send is refused, unreachable at once.
    {"10.99.99.99", 5000, {"0.0.0.0          |0     UNREACHABLE"}},
};

void ExpectRoutes(const std::function<std::vector<std::string>(const char*, const char*)>& trace)
{
    size_t socketsBefore = RawSockets();
    for (const auto& route : Routes) {
        SCOPED_TRACE(route.host);
        std::vector<std::string> lines = trace(route.host, std::to_string(route.timeout).c_str());
        ASSERT_EQ(route.hops.size() + 1, lines.size());
        EXPECT_EQ(Header, lines[0]);
        for (size_t hop = 0; hop < route.hops.size(); ++hop) {
            const std::string& line = lines[hop + 1];
            EXPECT_EQ(route.hops[hop], TraceTabHop(line));
            // A hop's time is its answer's, whichever way it was asked; a
            // silent hop's is its wait.
            int32_t time = std::stoi(line.substr(17, 8));
            if (line.find("TIMEOUT") != std::string::npos)
                EXPECT_GE(time, route.timeout * 8 / 10) << line;
            else
                EXPECT_LT(time, route.timeout) << line;
        }
    }
    EXPECT_EQ(socketsBefore, RawSockets());
}

// A name that does not exist is said so, as Ping and Scan Port say it, at
// once and without a probe.
TEST_F(TraceTab, AnUnknownHostIsSaidSoAtOnceAndNothingIsSent)
{
    long sentBefore = IcmpCounter("OutEchos");
    DWORD started = GetTickCount();
    EXPECT_EQ(std::vector<std::string>{"Unknow  nosuch.lanwick.test"}, Trace(" nosuch.lanwick.test", "5000"));
    EXPECT_LT(GetTickCount() - started, 1000u);
    EXPECT_EQ(sentBefore, IcmpCounter("OutEchos"));
    EXPECT_TRUE(f().TraceStartButton->GetEnabled());
}

TEST_F(TraceTab, TheRawSocketFindsEachRoute)
{
    ExpectRoutes([this](const char* host, const char* timeout) { return Trace(host, timeout); });
    for (TControl* control : {f().TraceHostEdit, f().TraceTimeoutEdit, f().TraceMaxHopsEdit, f().TraceStartButton})
        EXPECT_TRUE(control->GetEnabled());
}

// Windows refuses a raw socket to a user who is not an administrator
// (WSAEACCES); the socket layer here refuses it the same way.
class TRefusingStack : public TIdStackWinsock {
public:
    TSocket Socket(int, int, int) override
    {
        ++Refusals;
        return InvalidSocket;
    }
    int LastError() override { return WSAEACCES; }
    int Refusals = 0;
};

TEST_F(TraceTab, WithoutARawSocketTheIcmpServiceFindsTheSameRoutes)
{
    TRefusingStack stack;
    TWinTraceProbe probe([&stack]() -> TIdStack& { return stack; });
    BindTraceTab({*f().TraceHostEdit, *f().TraceTimeoutEdit, *f().TraceMaxHopsEdit, *f().TraceStartButton,
                  *f().TraceList, *f().Pump},
                 probe);
    ExpectRoutes([this, &stack](const char* host, const char* timeout) {
        stack.Refusals = 0;
        std::vector<std::string> lines = Trace(host, timeout);
        // Decided once per trace, at its first probe.
        EXPECT_EQ(1, stack.Refusals);
        return lines;
    });
    BindTools(f());
}

// Windows Defender Firewall drops the routers' answers to a raw socket that
// an administrator may open: here the socket layer's raw sockets send, but
// never become readable.
class TSilencingStack : public TIdStackWinsock {
public:
    int SendTo(TSocket handle, const char* buffer, int length, const TAddressBytes& address, uint16_t port) override
    {
        ++RawSends;
        return TIdStackWinsock::SendTo(handle, buffer, length, address, port);
    }
    int SelectReadable(TSocket, int32_t milliseconds) override
    {
        Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
        return 0;
    }
    int RawSends = 0;
};

TEST_F(TraceTab, BehindAFirewallThatSilencesRawSocketsTheIcmpServiceFindsTheSameRoutes)
{
    TSilencingStack stack;
    TWinTraceProbe probe([&stack]() -> TIdStack& { return stack; });
    BindTraceTab({*f().TraceHostEdit, *f().TraceTimeoutEdit, *f().TraceMaxHopsEdit, *f().TraceStartButton,
                  *f().TraceList, *f().Pump},
                 probe);
    ExpectRoutes([this, &stack](const char* host, const char* timeout) {
        stack.RawSends = 0;
        std::vector<std::string> lines = Trace(host, timeout);
        // The first silent hop that the service finds answering decides the
        // trace; a send refused for lack of a route needs no second look.
        EXPECT_EQ(1, stack.RawSends);
        return lines;
    });
    BindTools(f());
}

TEST_F(TraceTab, HopLimitEndsTheTraceAfterMaxHopsLessOneProbes)
{
    std::vector<std::string> lines = Trace("10.78.3.2", "1000", "3");
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("10.78.1.2        |64    OK", Hop(lines[1]));
    EXPECT_EQ("10.78.2.2        |63    OK", Hop(lines[2]));
    EXPECT_EQ(MaxHopsLine, lines[3]);
}

TEST_F(TraceTab, NoProbeIsSentBelowTwoHops)
{
    for (const char* maxHops : {"1", "0", "-5", "abc", ""}) {
        SCOPED_TRACE(maxHops);
        long sentBefore = IcmpCounter("OutEchos");
        ASSERT_GE(sentBefore, 0);
        std::vector<std::string> lines = Trace("10.78.3.2", "1000", maxHops);
        EXPECT_EQ((std::vector<std::string>{Header, MaxHopsLine}), lines);
        EXPECT_EQ(sentBefore, IcmpCounter("OutEchos"));
    }
}

TEST_F(TraceTab, FieldsAreCappedAndTheHostTrimmed)
{
    std::vector<std::string> lines = Trace(" \t10.78.3.2  ", "20000", "5000");
    EXPECT_EQ("10000", f().TraceTimeoutEdit->GetText());
    EXPECT_EQ("1000", f().TraceMaxHopsEdit->GetText());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("10.78.3.2        |62    OK", Hop(lines[3]));

    Trace("127.0.0.1", "-5", "40");
    EXPECT_EQ("-5", f().TraceTimeoutEdit->GetText());
}

TEST_F(TraceTab, NegativeTimeoutPollsOnceInsteadOfBlocking)
{
    // -2 would have the wait block without limit; each probe polls once and
    // the silent host ends the trace at once.
    std::vector<std::string> lines = Trace("10.78.4.2", "-2", "40");
    ASSERT_GE(lines.size(), 2u);
    ASSERT_LE(lines.size(), 4u);
    EXPECT_EQ("0.0.0.0          |0     TIMEOUT", Hop(lines.back()));
    EXPECT_EQ("-2", f().TraceTimeoutEdit->GetText());
}

TEST_F(TraceTab, ClosingTheWindowEndsTheTraceAndLeavesNoSocket)
{
    size_t socketsBefore = RawSockets();
    long sentBefore = IcmpCounter("OutEchos");
    ShowWindow(f().Window->Handle(), SW_SHOW);
    PostMessageA(f().Window->Handle(), WM_CLOSE, 0, 0);
    Trace("10.78.4.2", "300");
    EXPECT_TRUE(AppTerminated());
    EXPECT_EQ(sentBefore, IcmpCounter("OutEchos"));
    EXPECT_EQ(socketsBefore, RawSockets());
}

// The real program: the window closed while a trace waits on a silent host;
// the process ends with 0 after that probe.
TEST(TraceProcess, ClosingDuringATraceEndsTheProcessWithZero)
{
    TProgram lanwick;
    ASSERT_NO_FATAL_FAILURE(StartLanwick(lanwick));
    HWND window = WaitForVisibleWindow("Lanwick", 20000);
    ASSERT_NE(nullptr, window);
    std::vector<HWND> hosts = FindChildren(window, "Edit", "127.0.0.1");
    std::vector<HWND> starts = FindChildren(window, "Button", "Start");
    ASSERT_FALSE(hosts.empty());
    ASSERT_FALSE(starts.empty());
    std::vector<HWND> timeouts = FindChildren(window, "Edit", "5000");
    ASSERT_FALSE(timeouts.empty());
    HWND traceStart = starts.back();
    SendMessageA(hosts.back(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("10.78.4.2"));
    SendMessageA(timeouts.back(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1000"));

    PostMessageA(traceStart, BM_CLICK, 0, 0);
    for (int i = 0; i < 200 && IsWindowEnabled(traceStart); ++i)
        Sleep(10);
    ASSERT_FALSE(IsWindowEnabled(traceStart));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, lanwick.WaitForExit(15000));
}

} // namespace
