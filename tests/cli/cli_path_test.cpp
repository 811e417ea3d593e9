// lanwick-cli's trace on a chain of six routers (chain.sh), started as a
// real process as root (raw socket) and as an unprivileged user (ICMP
// datagram socket): two silent routers crossed without waiting them out, a
// silent tail, an unreachable answer, the tab's rule without --keep-going,
// the report in text, CSV and JSON; and the TCP trace to a server behind a
// firewall that drops ICMP (firewalled.sh), over IPv4 and IPv6.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>

#include "support/process.h"

namespace {

const char Header[] = "IP               Time    TTL   Status";
// The chain's answers, the Time column left out.
const std::vector<std::string> ToTheTarget = {
    "10.90.10.2       |64    OK",      "10.90.11.2       |63    OK", "0.0.0.0          |0     TIMEOUT",
    "0.0.0.0          |0     TIMEOUT", "10.90.14.2       |60    OK", "10.90.15.2       |59    OK",
    "10.90.5.2        |58    OK"};

std::string Untimed(const std::string& line)
{
    return line.substr(0, 17) + "|" + line.substr(25);
}

long TimeOf(const std::string& line)
{
    return std::stol(line.substr(17, 8));
}

class ConsolePath : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowUnprivilegedPing(); }
    // As root or not, killed at its deadline.
    TProcessRun Trace(const std::vector<std::string>& arguments, int deadlineMs)
    {
        TProcessOptions options;
        options.Unprivileged = GetParam();
        options.KillAfterMs = deadlineMs;
        std::vector<std::string> command = {"trace"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCli(command, options);
    }
    // The hop lines, untimed, after the header.
    static std::vector<std::string> Hops(const TProcessRun& run)
    {
        std::vector<std::string> lines = SplitLines(run.Out), hops;
        EXPECT_FALSE(lines.empty());
        if (lines.empty())
            return hops;
        EXPECT_EQ(Header, lines[0]);
        for (size_t i = 1; i < lines.size(); ++i)
            hops.push_back(Untimed(lines[i]));
        return hops;
    }
};

// Routers 3 and 4 are given up once router 5 has answered: the trace does
// not wait out their 5 s (it would be killed at 4 s).
TEST_P(ConsolePath, KeepGoingCrossesTwoSilentRoutersWithoutWaitingThemOut)
{
    TProcessRun run = Trace({"10.90.5.2", "--keep-going"}, 4000);
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ(ToTheTarget, Hops(run));
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(8u, lines.size());
    EXPECT_LT(TimeOf(lines[3]), 1000);
    EXPECT_LT(TimeOf(lines[4]), 1000);
}

TEST_P(ConsolePath, WithoutKeepGoingTheFirstSilentRouterEndsTheTraceAfterItsWait)
{
    TProcessRun run = Trace({"10.90.5.2", "-w", "300"}, 3000);
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ(std::vector<std::string>(ToTheTarget.begin(), ToTheTarget.begin() + 3), Hops(run));
    EXPECT_GE(TimeOf(SplitLines(run.Out).back()), 300);
}

// Router 6 drops the blackholed network silently, and nothing past it
// answers: every hop up to the limit waits at once, one wait in all (it
// would be killed at 3 s).
TEST_P(ConsolePath, ASilentTailCostsOneWait)
{
    TProcessRun run = Trace({"10.90.9.5", "--keep-going", "-w", "1000", "-h", "12"}, 3000);
    EXPECT_EQ(1, run.Status);
    std::vector<std::string> hops = Hops(run);
    ASSERT_EQ(12u, hops.size());
    EXPECT_EQ(ToTheTarget[4], hops[4]);
    for (size_t hop = 5; hop < 11; ++hop)
        EXPECT_EQ("0.0.0.0          |0     TIMEOUT", hops[hop]) << hop + 1;
    EXPECT_EQ("0.0.0.0          |0     MAX HOPS EXCEEDED", hops.back());
}

// Router 6 answers unreachable: the trace ends there, --keep-going or not
// past it.
TEST_P(ConsolePath, KeepGoingStopsAtAnUnreachableAnswer)
{
    TProcessRun run = Trace({"10.90.8.1", "--keep-going"}, 4000);
    EXPECT_EQ(1, run.Status);
    std::vector<std::string> hops = Hops(run);
    ASSERT_EQ(6u, hops.size());
    EXPECT_EQ("10.90.15.2       |59    UNREACHABLE", hops.back());
}

TEST_P(ConsolePath, TheReportListsEveryHopWithItsLoss)
{
    TProcessRun run = Trace({"10.90.5.2", "--report", "-c", "3", "-w", "1000"}, 10000);
    EXPECT_EQ(0, run.Status);
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("Hop  Address          Loss%  Sent    Last     Avg    Best   Worst   StDev", lines[0]);
    EXPECT_EQ("  1  10.90.10.2        0.0%     3", lines[1].substr(0, 33));
    EXPECT_EQ("  3  ???             100.0%     3", lines[3]);
    EXPECT_EQ("  7  10.90.5.2         0.0%     3", lines[7].substr(0, 33));

    run = Trace({"10.90.5.2", "--report", "-c", "2", "-w", "1000", "--csv"}, 10000);
    lines = SplitLines(run.Out);
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ("hop,address,loss_percent,sent,last_ms,avg_ms,best_ms,worst_ms,stdev_ms\r", lines[0]);
    EXPECT_EQ("4,,100.0,2,,,,,\r", lines[4]);

    run = Trace({"10.90.5.2", "--report", "-c", "2", "-w", "1000", "--json"}, 10000);
    nlohmann::json document = nlohmann::json::parse(run.Out);
    ASSERT_EQ(7u, document["results"].size());
    EXPECT_EQ("10.90.5.2", document["results"][6]["address"]);
    EXPECT_TRUE(document["results"][2]["address"].is_null());
    EXPECT_EQ(100.0, document["results"][2]["loss_percent"]);
    EXPECT_EQ(2, document["parameters"]["count"]);
}

// The connections at the firewalled target that are not its listener:
// none once a TCP trace is over.
std::string ConnectionsLeftAtTheTarget()
{
    std::string left;
    FILE* table = popen("ip netns exec ft ss -Htan state all", "r");
    char line[256];
    while (table && std::fgets(line, sizeof line, table))
        if (!std::strstr(line, "LISTEN"))
            left += line;
    if (table)
        pclose(table);
    return left;
}

// A server behind a firewall that drops ICMP: the echo trace ends in
// silence, a TCP trace to its open port lists both routers and the target,
// to a port it resets as well; a dropped port stays silent. No connection
// stays behind at the target.
TEST_P(ConsolePath, ATcpTraceReachesATargetThatDropsEchoRequests)
{
    const std::vector<std::string> path = {"10.94.10.2       |64    OK", "10.94.11.2       |63    OK",
                                           "10.94.5.2        |0     OK"};
    EXPECT_EQ(1, Trace({"10.94.5.2", "-w", "300", "-h", "5"}, 4000).Status);
    for (const char* port : {"443", "81"}) {
        SCOPED_TRACE(port);
        TProcessRun run = Trace({"10.94.5.2", "--tcp", "-p", port}, 4000);
        EXPECT_EQ(0, run.Status) << run.Err;
        EXPECT_EQ(path, Hops(run));
        EXPECT_EQ("", ConnectionsLeftAtTheTarget());
    }
    TProcessRun dropped = Trace({"10.94.5.2", "--tcp", "-p", "22", "-w", "300", "-h", "5"}, 4000);
    EXPECT_EQ(1, dropped.Status);
    EXPECT_EQ((std::vector<std::string>{path[0], path[1], "0.0.0.0          |0     TIMEOUT"}), Hops(dropped));
}

// The report over TCP: the target at 0 % loss; JSON names the protocol.
TEST_P(ConsolePath, ATcpReportReachesTheTargetAndNamesItsProtocol)
{
    TProcessRun run = Trace({"10.94.5.2", "--tcp", "-p", "443", "--report", "-c", "3", "--json"}, 8000);
    ASSERT_EQ(0, run.Status) << run.Err;
    nlohmann::json document = nlohmann::json::parse(run.Out);
    EXPECT_EQ("tcp", document["parameters"]["protocol"]);
    EXPECT_EQ(443, document["parameters"]["port"]);
    ASSERT_EQ(3u, document["results"].size());
    EXPECT_EQ("10.94.5.2", document["results"][2]["address"]);
    EXPECT_EQ(0.0, document["results"][2]["loss_percent"]);
    EXPECT_EQ("", ConnectionsLeftAtTheTarget());
}

// Over IPv6: the router, then the host's open port.
TEST_P(ConsolePath, ATcpTraceOverIpv6)
{
    TProcessRun run = Trace({"fd00:92::2", "--tcp", "-p", "80"}, 4000);
    ASSERT_EQ(0, run.Status) << run.Err;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(3u, lines.size()) << run.Out;
    EXPECT_EQ(0u, lines[1].find("fd00:91::2 ")) << lines[1];
    EXPECT_EQ(0u, lines[2].find("fd00:92::2 ")) << lines[2];
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsolePath, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

} // namespace
