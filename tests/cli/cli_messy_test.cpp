// lanwick-cli natively on what real networks send and a clean rig does not
// (messy.sh): a gateway's redirects, a firewall's rejections, silent
// routers, a path that slows in the middle of a run; as root (raw sockets)
// and as an unprivileged user (ICMP datagram sockets, whose every ICMP error
// fails the next send or read until it is read).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "support/process.h"

namespace {

// Each test has a target of its own behind the redirecting gateway, reached
// from an address of its own: the gateway's allowance of redirects is per
// sender.
const char* const PingRedirected[] = {"10.97.1.2", "10.97.1.3"};
const char* const TraceRedirected[] = {"10.97.1.4", "10.97.1.5"};
const char* const Rejecting[] = {"10.98.0.2", "10.98.0.3", "10.98.0.4", "10.98.0.5",
                                 "10.98.0.6", "10.98.0.7", "10.98.0.8"};
const char QuietTarget[] = "10.91.5.2";
const char SlowingTarget[] = "10.93.1.2";

// A hop line without its Time column, which varies.
std::string Untimed(const std::string& line)
{
    return line.substr(0, 17) + "|" + line.substr(25);
}

class ConsoleOnMessyNetworks : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowUnprivilegedPing(); }
    TProcessRun Run(const std::vector<std::string>& arguments, int deadlineMs = 20000)
    {
        TProcessOptions options;
        options.Unprivileged = GetParam();
        options.KillAfterMs = deadlineMs;
        return RunCli(arguments, options);
    }
    const char* Own(const char* const (&targets)[2]) const { return targets[GetParam() ? 1 : 0]; }
};

// Every request draws a redirect from the gateway, which forwards it all the
// same: the redirect is advice, and the echo reply is the answer.
TEST_P(ConsoleOnMessyNetworks, APingThroughARedirectingGatewayIsAnsweredEveryTime)
{
    TProcessRun run = Run({"ping", Own(PingRedirected), "-n", "4", "-i", "200", "-w", "1000"});
    EXPECT_EQ(0, run.Status) << run.Out;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(8u, lines.size()) << run.Out;
    for (size_t line = 1; line <= 4; ++line)
        EXPECT_EQ("OK", lines[line].substr(33)) << lines[line];
    EXPECT_EQ("Packets: sent 4, received 4, lost 0 (0% loss)", lines[6]);
}

TEST_P(ConsoleOnMessyNetworks, TraceAndReportThroughARedirectingGatewayReachTheTarget)
{
    const std::string target = Own(TraceRedirected);
    TProcessRun run = Run({"trace", target, "-w", "1000"});
    EXPECT_EQ(0, run.Status) << run.Out;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(4u, lines.size()) << run.Out;
    EXPECT_EQ("10.97.0.2        |64    OK", Untimed(lines[1]));
    EXPECT_EQ("10.97.0.3        |64    OK", Untimed(lines[2]));
    EXPECT_EQ(target + std::string(17 - target.size(), ' ') + "|63    OK", Untimed(lines[3]));

    run = Run({"--json", "trace", target, "--report", "-c", "3", "-w", "1000"});
    EXPECT_EQ(0, run.Status) << run.Out;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    ASSERT_EQ(3u, results.size()) << run.Out;
    EXPECT_EQ(target, results[2]["address"]);
    for (const auto& hop : results)
        EXPECT_EQ(0.0, hop["loss_percent"]) << hop;
}

// A firewall's rejection is an answer: unreachable at once, on every line,
// whichever code it uses, never a timeout.
TEST_P(ConsoleOnMessyNetworks, ARejectingHostIsUnreachableOnEveryLine)
{
    for (const char* address : Rejecting) {
        SCOPED_TRACE(address);
        TProcessRun run = Run({"--json", "ping", address, "-n", "3", "-w", "2000"}, 3000);
        EXPECT_EQ(1, run.Status);
        nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
        ASSERT_EQ(3u, results.size());
        for (const auto& line : results)
            EXPECT_NE(std::string::npos, line["status_text"].get<std::string>().find("unreachable")) << line;
        run = Run({"trace", address, "-w", "2000"}, 3000);
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_EQ(2u, lines.size()) << run.Out;
        EXPECT_EQ(std::string(address) + std::string(17 - std::strlen(address), ' ') + "|64    UNREACHABLE",
                  Untimed(lines[1]));
    }
}

// The report finds the path's end past four silent routers, as a trace that
// keeps going does.
TEST_P(ConsoleOnMessyNetworks, TheReportListsTheTargetBehindFourSilentRouters)
{
    TProcessRun run = Run({"trace", QuietTarget, "--report", "-c", "3", "-w", "1000"});
    EXPECT_EQ(0, run.Status) << run.Err;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(7u, lines.size()) << run.Out;
    EXPECT_EQ("  1  10.91.10.2        0.0%     3", lines[1].substr(0, 33));
    for (size_t hop = 2; hop <= 5; ++hop)
        EXPECT_EQ("  " + std::to_string(hop) + "  ???             100.0%     3", lines[hop]);
    EXPECT_EQ("  6  10.91.5.2         0.0%     3", lines[6].substr(0, 33));
}

// The wire becomes 200 ms slower once the first rounds are done: a slow
// answer within the request's wait is an answer, never a loss.
TEST_P(ConsoleOnMessyNetworks, APathThatSlowsMidRunLosesNothing)
{
    const pid_t wire = static_cast<pid_t>(std::atoi(std::getenv("WIRE_PID")));
    std::thread slowDown([wire] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(wire, SIGUSR1);
    });
    TProcessRun run = Run({"--json", "trace", SlowingTarget, "--report", "-c", "10", "-w", "1000"});
    slowDown.join();
    kill(wire, SIGUSR2);
    EXPECT_EQ(0, run.Status) << run.Err;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    ASSERT_EQ(2u, results.size()) << run.Out;
    for (const auto& hop : results) {
        EXPECT_EQ(0.0, hop["loss_percent"]) << hop;
        EXPECT_EQ(10, hop["sent"]) << hop;
        EXPECT_GE(hop["worst_ms"].get<double>(), 200.0) << hop;
    }
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsoleOnMessyNetworks, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

} // namespace
