// lanwick-cli's trace on a chain of six routers (chain.sh), started as a
// real process as root (raw socket) and as an unprivileged user (ICMP
// datagram socket): two silent routers crossed without waiting them out, a
// silent tail, an unreachable answer, the tab's rule without --keep-going,
// the report in text, CSV and JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsolePath, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

} // namespace
