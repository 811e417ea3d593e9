// lanwick-cli.exe's trace under Wine on the chain of six routers (chain.sh),
// through the ICMP service with many requests in flight: the same hops as
// natively, silent routers crossed without being waited out, the report;
// the TCP trace through the raw socket.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

std::string Untimed(const std::string& line)
{
    return line.size() < 25 ? line : line.substr(0, 17) + "|" + line.substr(25);
}

class ConsolePathUnderWine : public ::testing::Test {
protected:
    // Wine loads its ICMP service's driver on the prefix's first request,
    // which on a busy machine takes longer than a hop's whole wait; what
    // these tests time is the trace, so one request goes first.
    static void SetUpTestSuite() { RunCli("ping 10.90.10.2 -n 1 -w 5000"); }
};

TEST_F(ConsolePathUnderWine, KeepGoingCrossesTwoSilentRouters)
{
    TCliRun run = RunCli("trace 10.90.5.2 --keep-going -w 2000");
    EXPECT_EQ(0u, run.Status);
    std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(8u, lines.size()) << run.Out << run.Err;
    const std::vector<std::string> hops = {
        "10.90.10.2       |64    OK",      "10.90.11.2       |63    OK", "0.0.0.0          |0     TIMEOUT",
        "0.0.0.0          |0     TIMEOUT", "10.90.14.2       |60    OK", "10.90.15.2       |59    OK",
        "10.90.5.2        |58    OK"};
    for (size_t hop = 0; hop < hops.size(); ++hop)
        EXPECT_EQ(hops[hop], Untimed(lines[hop + 1]));
    // Given up once router 5 had answered, not after the 2 s.
    EXPECT_LT(std::stol(lines[3].substr(17, 8)), 1000);
    EXPECT_LT(std::stol(lines[4].substr(17, 8)), 1000);
}

TEST_F(ConsolePathUnderWine, TheReportListsEveryHop)
{
    TCliRun run = RunCli("--csv trace 10.90.5.2 --report -c 3 -w 1000");
    EXPECT_EQ(0u, run.Status);
    std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(8u, lines.size()) << run.Out << run.Err;
    EXPECT_EQ("1,10.90.10.2,0.0,3,", lines[1].substr(0, 19));
    EXPECT_EQ("3,,100.0,3,,,,,", lines[3]);
    EXPECT_EQ("7,10.90.5.2,0.0,3,", lines[7].substr(0, 18));
}

TEST_F(ConsolePathUnderWine, AnUnreachableAnswerEndsTheTrace)
{
    TCliRun run = RunCli("trace 10.90.8.1 --keep-going -w 1000");
    EXPECT_EQ(1u, run.Status);
    std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(7u, lines.size()) << run.Out << run.Err;
    EXPECT_EQ("10.90.15.2       |59    UNREACHABLE", Untimed(lines.back()));
}

// As administrator (the test runs as root): TTL-limited connects, the
// routers' answers read on a raw ICMP socket by the port they quote; the
// target that drops echo requests answers on its open port and its reset
// one.
TEST_F(ConsolePathUnderWine, ATcpTraceReachesATargetThatDropsEchoRequests)
{
    for (const char* port : {"443", "81"}) {
        SCOPED_TRACE(port);
        TCliRun run = RunCli(std::string("trace 10.94.5.2 --tcp -p ") + port + " -w 2000");
        EXPECT_EQ(0u, run.Status) << run.Err;
        std::vector<std::string> lines = run.Lines();
        ASSERT_EQ(4u, lines.size()) << run.Out << run.Err;
        EXPECT_EQ("10.94.10.2       |64    OK", Untimed(lines[1]));
        EXPECT_EQ("10.94.11.2       |63    OK", Untimed(lines[2]));
        EXPECT_EQ("10.94.5.2        |0     OK", Untimed(lines[3]));
    }
}

// As administrator, through the raw socket: a target whose firewall rejects
// the port answers unreachable from its own address, the path's end,
// reached and marked with the code as traceroute marks it (lossy.sh: TCP
// 83 administratively prohibited, !X; 82 port unreachable, no mark). Its first router loses every second
// time exceeded, so hop 1 may be silent.
TEST_F(ConsolePathUnderWine, ATcpTraceReadsATargetsRefusalWithItsCode)
{
    const struct {
        const char* port;
        const char* line;
    } cases[] = {{"83", "10.95.5.2        |62    OK !X"}, {"82", "10.95.5.2        |62    OK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        TCliRun run = RunCli(std::string("trace 10.95.5.2 --tcp --keep-going -w 1000 -p ") + c.port);
        EXPECT_EQ(0u, run.Status) << run.Err;
        std::vector<std::string> lines = run.Lines();
        ASSERT_EQ(4u, lines.size()) << run.Out << run.Err;
        EXPECT_EQ(c.line, Untimed(lines.back()));
    }
}

} // namespace
