// lanwick-cli scanport natively over a network and over every port of a
// firewalled host (see rig/segment.sh and rig/lan.sh).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <tuple>
#include <vector>

#include "support/process.h"

namespace {

using TJson = nlohmann::json;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Every host of the segment asked on three ports at once: the open ports of
// the devices that accept; with --all, those that refuse or drop too.
TEST(ConsolePorts, ScanPortListsTheOpenPortsOfEveryHostOfANetwork)
{
    TProcessRun run = RunCli({"--json", "scanport", "10.95.0.0/24", "-p", "22,80,443"});
    EXPECT_EQ(0, run.Status) << run.Err;
    std::set<std::tuple<std::string, int, std::string>> found;
    const TJson document = TJson::parse(run.Out);
    for (const TJson& result : document["results"])
        found.insert({result["host"].get<std::string>(), result["port"].get<int>(), result["service"].get<std::string>()});
    EXPECT_EQ((std::set<std::tuple<std::string, int, std::string>>{{"10.95.0.10", 22, "ssh"},
                                                                   {"10.95.0.13", 443, "https"}}),
              found);

    run = RunCli({"scanport", "10.95.0", "10", "14", "-p", "22,80,443", "--all"});
    EXPECT_EQ(0, run.Status);
    std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(5u, lines.size()) << run.Out;
    EXPECT_EQ("10.95.0.10      22     ssh", lines[0].substr(0, 26));
    EXPECT_EQ("10.95.0.11      no open port (3 refused, 0 silent)", lines[1]);
    EXPECT_EQ("10.95.0.12      no open port (0 refused, 3 silent)", lines[2]);
    EXPECT_EQ("10.95.0.13      443    https", lines[3].substr(0, 28));
    EXPECT_EQ("10.95.0.14      no open port (3 refused, 0 silent)", lines[4]);
}

// Without -w the firewall's silent ports are given up at a few of its round
// trips once its open ports answered: the whole run's wait for each of
// 65 536 ports, 1024 at a time, would take over a minute.
TEST(ConsolePorts, ScanPortFindsTheOpenPortsOfAFirewalledHostAmongAllPorts)
{
    TProcessOptions deadline;
    deadline.KillAfterMs = 45000;
    TProcessRun run = RunCli({"scanport", "10.77.3.10", "-p", "0-65535"}, deadline);
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("  22     ssh\n  80     http\n  443    https\n", run.Out);
}

TEST(ConsolePorts, AScanThatFindsNoOpenPortSaysHowItsPortsEnded)
{
    TProcessRun run = RunCli({"scanport", "10.77.4.11", "-p", "1000-1099"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_EQ("lanwick-cli: scanport: 10.77.4.11: none of 100 ports open (100 refused, 0 silent)\n", run.Err);
    run = RunCli({"scanport", "10.77.3.10", "-p", "1000-1009", "-w", "300"});
    EXPECT_EQ("lanwick-cli: scanport: 10.77.3.10: none of 10 ports open (0 refused, 10 silent)\n", run.Err);
}

} // namespace
