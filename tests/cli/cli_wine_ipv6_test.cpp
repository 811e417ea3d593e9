// lanwick-cli.exe over IPv6 under Wine (rig/ipv6.sh, names from hosts6):
// scanport and host through Winsock; ping and trace need the ICMPv6
// service, which Wine has only as stubs: the program says so, status 2.
#include <gtest/gtest.h>

#include "support/support.h"

namespace {

TEST(ConsoleIpv6UnderWine, ScanPortAndHostGoOverIpv6)
{
    TCliRun run = RunCli("scanport fd00:92::2 -p 1-100");
    EXPECT_EQ(0u, run.Status) << run.Err;
    EXPECT_EQ((std::vector<std::string>{"  22     ssh", "  80     http"}), run.Lines());
    run = RunCli("host v6host.lan.test");
    EXPECT_EQ(0u, run.Status) << run.Err;
    EXPECT_EQ("fd00:92::2\r\n", run.Out);
    run = RunCli("host fd00:92::2");
    EXPECT_EQ(0u, run.Status) << run.Err;
    EXPECT_EQ("v6host.lan.test\r\n", run.Out);
}

TEST(ConsoleIpv6UnderWine, WithoutAnIcmpV6ServicePingAndTraceSaySo)
{
    for (const char* command : {"ping", "trace"}) {
        SCOPED_TRACE(command);
        TCliRun run = RunCli(std::string(command) + " fd00:92::2");
        EXPECT_EQ(2u, run.Status);
        EXPECT_EQ("", run.Out);
        EXPECT_EQ(0u, run.Err.rfind(std::string("lanwick-cli: ") + command + ": no ICMPv6 service (", 0)) << run.Err;
    }
}

} // namespace
