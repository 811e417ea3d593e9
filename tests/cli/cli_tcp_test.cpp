// lanwick-cli's TCP trace where paths are less kind (rig/lossy.sh), started
// as a real process as root and as an unprivileged user, over IPv4 and
// IPv6: a first router that loses every second time-exceeded (no hop timed
// from a SYN the system sent again, the report showing the real loss), a
// target that refuses with its own unreachable (the path's end, reached),
// and a long report past a silent target under a limit of 256 open files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <tuple>

#include "support/process.h"

namespace {

// An answer to a SYN the system sent again comes a second or more after
// the first; the rig's round trips are well under a millisecond.
const long RetransmissionMs = 500;

struct THopLine {
    std::string Address;
    long Ms = -1;
    int Ttl = -1;
    std::string Status;
};

THopLine HopOf(const std::string& line)
{
    THopLine hop;
    std::istringstream fields(line);
    fields >> hop.Address >> hop.Ms >> hop.Ttl >> std::ws;
    std::getline(fields, hop.Status);
    return hop;
}

class ConsoleTcpPath : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    bool V6() const { return std::get<1>(GetParam()); }
    std::string Target() const { return V6() ? "fd00:95:5::2" : "10.95.5.2"; }
    std::string Router(int hop) const
    {
        return (V6() ? "fd00:95:1" : "10.95.1") + std::to_string(hop - 1) + (V6() ? "::2" : ".2");
    }
    TProcessRun Trace(const std::vector<std::string>& arguments, int deadlineMs, rlim_t openFiles = 0)
    {
        TProcessOptions options;
        options.Unprivileged = std::get<0>(GetParam());
        options.KillAfterMs = deadlineMs;
        options.OpenFiles = openFiles;
        std::vector<std::string> command = {"trace", Target(), "--tcp"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCli(command, options);
    }
    static std::vector<THopLine> Hops(const TProcessRun& run)
    {
        std::vector<std::string> lines = SplitLines(run.Out);
        std::vector<THopLine> hops;
        for (size_t i = 1; i < lines.size(); ++i)
            hops.push_back(HopOf(lines[i]));
        return hops;
    }
};

// Two traces in a row: the first router's answer comes to one of them and
// is lost to the other, which shows that hop silent, never timed from the
// SYN the system would send again a second later.
TEST_P(ConsoleTcpPath, ALostAnswerIsAHopsTimeoutNeverARetransmissionsTime)
{
    int lost = 0;
    for (int run = 0; run < 2; ++run) {
        TProcessRun trace = Trace({"-p", "443", "-w", "2000"}, 8000);
        std::vector<THopLine> hops = Hops(trace);
        ASSERT_FALSE(hops.empty()) << trace.Out << trace.Err;
        if (hops[0].Status == "TIMEOUT") {
            ++lost;
            EXPECT_EQ(1, trace.Status);
            continue;
        }
        EXPECT_EQ(0, trace.Status) << trace.Out;
        EXPECT_EQ(Router(1), hops[0].Address);
        for (const THopLine& hop : hops)
            EXPECT_LT(hop.Ms, RetransmissionMs) << trace.Out;
    }
    EXPECT_GE(lost, 1);
}

// The report shows the router's loss as it is, a half, and only the times
// of answers to the SYNs that were sent once.
TEST_P(ConsoleTcpPath, TheReportShowsALossyRoutersRealLossWithRealTimes)
{
    TProcessRun run = Trace({"-p", "443", "--report", "-c", "6", "-w", "1500", "--json"}, 30000);
    ASSERT_EQ(0, run.Status) << run.Err;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    ASSERT_EQ(3u, results.size()) << run.Out;
    EXPECT_EQ(Router(1), results[0]["address"]);
    EXPECT_GE(results[0]["loss_percent"].get<double>(), 30.0) << results[0];
    EXPECT_LE(results[0]["loss_percent"].get<double>(), 70.0) << results[0];
    EXPECT_EQ(0.0, results[1]["loss_percent"]) << results[1];
    EXPECT_EQ(Target(), results[2]["address"]);
    EXPECT_EQ(0.0, results[2]["loss_percent"]) << results[2];
    for (const auto& hop : results)
        EXPECT_LT(hop["worst_ms"].get<double>(), RetransmissionMs) << hop;
}

// A target whose firewall rejects the port answers unreachable from its own
// address: the trace ends there, reached (status 0), the code beside it as
// traceroute -T marks it (port unreachable unmarked, as from a target with
// nothing listening); the report marks the target's line with it.
TEST_P(ConsoleTcpPath, ARejectingTargetEndsThePathReachedWithItsCode)
{
    for (const auto& [port, mark] : {std::pair<std::string, std::string>{"82", ""}, {"83", " !X"}}) {
        SCOPED_TRACE(port);
        TProcessRun run = Trace({"-p", port, "--keep-going", "-w", "2000"}, 8000);
        EXPECT_EQ(0, run.Status) << run.Out << run.Err;
        std::vector<THopLine> hops = Hops(run);
        ASSERT_EQ(3u, hops.size()) << run.Out;
        EXPECT_EQ(Target(), hops[2].Address);
        EXPECT_EQ(62, hops[2].Ttl);
        EXPECT_EQ("OK" + mark, hops[2].Status);

        run = Trace({"-p", port, "--report", "-c", "3", "-w", "1000"}, 15000);
        EXPECT_EQ(0, run.Status) << run.Out << run.Err;
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_EQ(4u, lines.size()) << run.Out;
        EXPECT_EQ(0u, lines[3].find("  3  " + Target() + mark + " ")) << lines[3];
        EXPECT_EQ(mark.empty(), lines[3].find('!') == std::string::npos) << lines[3];
    }
}

// Under a limit of 256 open files, a long report past a silent target
// (the first round asks up to hop 249) loses nothing at the hops that
// answer: each request's socket is let go once it is given up.
TEST_P(ConsoleTcpPath, ALongReportPastASilentTargetUnderALimitOf256Files)
{
    TProcessRun run = Trace({"-p", "22", "--report", "-c", "12", "-h", "250", "-w", "500", "--json"}, 60000, 256);
    EXPECT_EQ(1, run.Status) << run.Err;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    ASSERT_EQ(5u, results.size()) << run.Out;
    EXPECT_EQ(12, results[1]["sent"]);
    EXPECT_EQ(Router(2), results[1]["address"]);
    EXPECT_EQ(0.0, results[1]["loss_percent"]) << results[1];
    EXPECT_LE(results[0]["loss_percent"].get<double>(), 70.0) << results[0];
    EXPECT_EQ(100.0, results[2]["loss_percent"]);
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsoleTcpPath, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Unprivileged" : "Root") +
                                    (std::get<1>(info.param) ? "Ipv6" : "Ipv4");
                         });

} // namespace
