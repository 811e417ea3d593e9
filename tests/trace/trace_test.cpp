// The Trace tab over real raw sockets, across routers in the test's own
// namespaces (see topology.sh).
#include <gtest/gtest.h>

#include <fstream>

#include "Unit1/Unit1.h"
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

    // A hop line without its Time column, which varies.
    static std::string Hop(const std::string& line) { return line.substr(0, 17) + "|" + line.substr(25); }

    TForm1& f() { return *form; }
    std::unique_ptr<TForm1> form;
};

TEST_F(TraceTab, AcrossTwoRoutersToTheTarget)
{
    size_t socketsBefore = RawSockets();
    std::vector<std::string> lines = Trace("10.78.3.2");
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(Header, lines[0]);
    EXPECT_EQ("10.78.1.2        |64    OK", Hop(lines[1]));
    EXPECT_EQ("10.78.2.2        |63    OK", Hop(lines[2]));
    EXPECT_EQ("10.78.3.2        |62    OK", Hop(lines[3]));
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string time = lines[i].substr(17, 8);
        EXPECT_TRUE(isdigit(static_cast<unsigned char>(time[0]))) << lines[i];
    }
    EXPECT_EQ(socketsBefore, RawSockets());
    for (TControl* control : {f().TraceHostEdit, f().TraceTimeoutEdit, f().TraceMaxHopsEdit, f().TraceStartButton})
        EXPECT_TRUE(control->GetEnabled());
}

TEST_F(TraceTab, UnreachableEndsWithTheRoutersAddress)
{
    std::vector<std::string> lines = Trace("10.78.9.9");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("10.78.1.2        |64    OK", Hop(lines[1]));
    EXPECT_EQ("10.78.5.2        |63    UNREACHABLE", Hop(lines[2]));
}

TEST_F(TraceTab, SilentTargetEndsWithATimeoutLine)
{
    std::vector<std::string> lines = Trace("10.78.4.2", "300");
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("10.78.1.2        |64    OK", Hop(lines[1]));
    EXPECT_EQ("10.78.2.2        |63    OK", Hop(lines[2]));
    EXPECT_EQ("0.0.0.0          |0     TIMEOUT", Hop(lines[3]));
    EXPECT_GE(std::stoi(lines[3].substr(17, 8)), 250);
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

TEST_F(TraceTab, LoopbackAnswersAtTheFirstHop)
{
    std::vector<std::string> lines = Trace("127.0.0.1");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("127.0.0.1        |64    OK", Hop(lines[1]));
    lines = Trace("LocalHost");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("127.0.0.1        |64    OK", Hop(lines[1]));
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

TEST_F(TraceTab, UnresolvableHostSendsNothingAndTimesOut)
{
    long sentBefore = IcmpCounter("OutEchos");
    std::vector<std::string> lines = Trace("nosuch.lanwick.test", "200");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("0.0.0.0          |0     TIMEOUT", Hop(lines[1]));
    EXPECT_GE(std::stoi(lines[1].substr(17, 8)), 150);
    EXPECT_EQ(sentBefore, IcmpCounter("OutEchos"));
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
