// lanwick-cli.exe's scanport under Wine over a network and over every port
// of a firewalled host (see rig/segment.sh and rig/lan.sh), through Winsock.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

// The first three CSV columns of each row (the fourth, the round trip,
// differs from run to run).
std::vector<std::string> HostPortService(const std::vector<std::string>& rows)
{
    std::vector<std::string> kept;
    for (const std::string& row : rows)
        kept.push_back(row.substr(0, row.rfind(',')));
    return kept;
}

TEST(ConsolePortsUnderWine, ScanPortListsTheOpenPortsOfEveryHostOfANetwork)
{
    TCliRun run = RunCli("--csv scanport 10.95.0.0/24 -p 22,80,443");
    EXPECT_EQ(0u, run.Status) << run.Err;
    EXPECT_EQ((std::vector<std::string>{"host,port,service", "10.95.0.10,22,ssh", "10.95.0.13,443,https"}),
              HostPortService(run.Lines()));
    run = RunCli("scanport 10.95.0 11 12 -p 22,80,443 --all");
    EXPECT_EQ((std::vector<std::string>{"10.95.0.11      no open port (3 refused, 0 silent)",
                                        "10.95.0.12      no open port (0 refused, 3 silent)"}),
              run.Lines());
    EXPECT_EQ(1u, run.Status);
}

// Without -w the firewall's silent ports are given up at a few of its round
// trips once its open ports answered. (A quarter of the ports: under Wine
// every socket call goes through the wine server, and all of them would
// take the run past the harness's two minutes.)
TEST(ConsolePortsUnderWine, ScanPortFindsTheOpenPortsOfAFirewalledHostAmongManyPorts)
{
    TCliRun run = RunCli("scanport 10.77.3.10 -p 0-16383");
    EXPECT_EQ(0u, run.Status);
    EXPECT_EQ((std::vector<std::string>{"  22     ssh", "  80     http", "  443    https"}), run.Lines());
}

TEST(ConsolePortsUnderWine, AScanThatFindsNoOpenPortSaysHowItsPortsEnded)
{
    TCliRun run = RunCli("scanport 10.77.4.11 -p 1000-1099");
    EXPECT_EQ(1u, run.Status);
    EXPECT_EQ("", run.Out);
    EXPECT_NE(std::string::npos, run.Err.find("scanport: 10.77.4.11: none of 100 ports open (100 refused, 0 silent)"))
        << run.Err;
}

} // namespace
