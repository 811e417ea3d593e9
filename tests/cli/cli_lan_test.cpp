// lanwick-cli natively on a LAN as users have it (see rig/lan.sh): names
// from a DNS server 20 ms away, a firewall that drops connects, a host that
// refuses them, and a DNS server that never answers.
#include <gtest/gtest.h>

#include <fstream>

#include "support/process.h"

namespace {

// The sandbox's resolver asks this server from the next lookup on.
void UseDnsServer(const char* address)
{
    std::ofstream("/etc/resolv.conf", std::ios::trunc) << "nameserver " << address
                                                       << "\noptions timeout:2 attempts:1\n";
}

class ConsoleLan : public ::testing::Test {
protected:
    void SetUp() override { UseDnsServer("10.77.2.53"); }
    void TearDown() override { UseDnsServer("10.77.2.53"); }
};

TEST_F(ConsoleLan, ScanIPListsTheNamedAddressesInOrder)
{
    TProcessRun run = RunCli({"scanip", "10.77.2", "0", "255"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("10.77.2.1     gateway.lan.test\n10.77.2.5     nas.lan.test\n10.77.2.9     printer.lan.test\n"
              "10.77.2.53    dns.lan.test\n10.77.2.60    pc-1.lan.test\n10.77.2.61    pc-2.lan.test\n"
              "10.77.2.62    pc-3.lan.test\n10.77.2.63    pc-4.lan.test\n10.77.2.100   laptop.lan.test\n"
              "10.77.2.128   phone.lan.test\n10.77.2.200   tv.lan.test\n10.77.2.254   ap.lan.test\n",
              run.Out);
}

// The firewall's silent ports are given up after their 1000 ms, all in
// flight at once: the scan ends within a few seconds or is killed.
TEST_F(ConsoleLan, ScanPortListsTheOpenPortsOfAFirewalledAndARefusingHost)
{
    TProcessOptions deadline;
    deadline.KillAfterMs = 5000;
    for (const char* host : {"10.77.3.10", "10.77.4.11"}) {
        SCOPED_TRACE(host);
        TProcessRun run = RunCli({"scanport", host}, deadline);
        EXPECT_EQ(0, run.Status);
        EXPECT_EQ("  22     ssh\n  80     http\n  443    https\n", run.Out);
    }
}

// Each lookup waits the resolver's 2 s for a server that never answers; the
// eight of the range wait together.
TEST_F(ConsoleLan, ASilentDnsServerGivesNoNames)
{
    UseDnsServer("10.77.2.54");
    TProcessRun run = RunCli({"scanip", "10.77.2", "0", "7"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("", run.Out);
}

// Ctrl+C during a lookup that waits on the silent server: the lookup is
// abandoned at once and claims nothing.
TEST_F(ConsoleLan, CtrlCDuringALookupEndsAtOnceAndClaimsNothing)
{
    UseDnsServer("10.77.2.54");
    TProcessOptions options;
    options.InterruptAfterMs = 300;
    for (std::vector<std::string> arguments : {std::vector<std::string>{"host", "nas.lan.test"},
                                               {"host", "10.77.2.5"}, {"ping", "nas.lan.test"}}) {
        TProcessRun run = RunCli(arguments, options);
        EXPECT_EQ(130, run.Status) << arguments[1];
        EXPECT_LT(run.MsAfterInterrupt, 1000) << arguments[1];
        EXPECT_EQ("", run.Out) << arguments[1];
        EXPECT_EQ("lanwick-cli: stopped\n", run.Err) << arguments[1];
    }
}

} // namespace
