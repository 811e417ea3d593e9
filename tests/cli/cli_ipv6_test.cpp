// lanwick-cli over IPv6 in the test's own namespaces (rig/ipv6.sh, names
// from hosts6): ping, trace, scanport, host and scanip, as root (raw ICMPv6
// sockets) and as an unprivileged user (ICMPv6 datagram sockets).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {

const char PingHeader[] = "IP                                       Bytes   RTT    Satus";
const char TraceHeader[] = "IP                                       Time    TTL   Status";

class ConsoleIpv6 : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowUnprivilegedPing(); }
    TProcessRun Run(const std::vector<std::string>& arguments)
    {
        TProcessOptions options;
        options.Unprivileged = GetParam();
        options.KillAfterMs = 15000;
        return RunCli(arguments, options);
    }
};

// A column wide enough for any IPv6 address; the bytes, round trip and
// status where the window has them, shifted.
TEST_P(ConsoleIpv6, PingTakesIpv6AddressesAndNames)
{
    for (const char* host : {"::1", "fd00:92::2", "v6host.lan.test", "fe80::2%c6"}) {
        SCOPED_TRACE(host);
        TProcessRun run = Run({"ping", host, "-n", "2", "-w", "2000"});
        EXPECT_EQ(0, run.Status) << run.Err;
        std::vector<std::string> lines = SplitLines(run.Out);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(PingHeader, lines[0]);
        EXPECT_EQ(" OK", lines[1].substr(lines[1].size() - 3));
        EXPECT_EQ("32      ", lines[1].substr(41, 8));
    }
}

TEST_P(ConsoleIpv6, TraceCrossesTheRouterWithItsHopLimits)
{
    TProcessRun run = Run({"trace", "v6host.lan.test", "-w", "2000"});
    EXPECT_EQ(0, run.Status) << run.Err;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(TraceHeader, lines[0]);
    EXPECT_EQ("fd00:91::2", lines[1].substr(0, 10));
    EXPECT_EQ("64    OK", lines[1].substr(49));
    EXPECT_EQ("fd00:92::2", lines[2].substr(0, 10));
    EXPECT_EQ("63    OK", lines[2].substr(49));

    run = Run({"--json", "trace", "-6", "fd00:92::2", "--report", "-c", "2", "-w", "1000"});
    EXPECT_EQ(0, run.Status) << run.Err;
    nlohmann::json document = nlohmann::json::parse(run.Out);
    EXPECT_EQ("ipv6", document["parameters"]["family"]);
    ASSERT_EQ(2u, document["results"].size());
    EXPECT_EQ("fd00:92::2", document["results"][1]["address"]);
    EXPECT_EQ(0.0, document["results"][1]["loss_percent"]);
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsoleIpv6, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

TEST(ConsoleIpv6Scans, ScanPortConnectsToIpv6Ports)
{
    TProcessRun run = RunCli({"scanport", "fd00:92::2", "-p", "1-100"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("  22     ssh\n  80     http\n", run.Out);
    run = RunCli({"--json", "scanport", "-6", "v6host.lan.test", "-p", "80"});
    EXPECT_EQ("ipv6", nlohmann::json::parse(run.Out)["parameters"]["family"]);
}

// A name with both families gives IPv4 unless -6; one with only IPv6 gives
// that, but not with -4.
TEST(ConsoleIpv6Scans, HostLooksUpEitherFamily)
{
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* out;
    } cases[] = {
        {{"host", "fd00:92::2"}, 0, "v6host.lan.test\n"},
        {{"host", "v6host.lan.test"}, 0, "fd00:92::2\n"},
        {{"host", "dual.lan.test"}, 0, "127.0.0.1\n"},
        {{"host", "-6", "dual.lan.test"}, 0, "fd00:92::2\n"},
        {{"host", "-4", "v6host.lan.test"}, 2, ""},
        {{"host", "fd00:92::9"}, 1, ""},
    };
    for (const auto& c : cases) {
        TProcessRun run = RunCli(c.arguments);
        EXPECT_EQ(c.status, run.Status) << c.arguments.back();
        EXPECT_EQ(c.out, run.Out) << c.arguments.back();
    }
}

TEST(ConsoleIpv6Scans, ScanIPListsTheNamedAddressesOfAnIpv6Network)
{
    TProcessRun run = RunCli({"scanip", "fd00:92::/120"});
    EXPECT_EQ(0, run.Status);
    EXPECT_EQ("fd00:92::2                               v6host.lan.test\n"
              "fd00:92::5                               five.lan.test\n",
              run.Out);
    run = RunCli({"--csv", "scanip", "fd00:92::/120", "3", "9"});
    EXPECT_EQ("address,host_number,name\r\nfd00:92::5,5,five.lan.test\r\n", run.Out);
    run = RunCli({"scanip", "fd00:92::/104"});
    EXPECT_EQ(2, run.Status);
    EXPECT_EQ("lanwick-cli: scanip: the prefix length of an IPv6 network must be a whole number from 112 to 128, not "
              "'104'; see lanwick-cli scanip --help\n",
              run.Err);
}

} // namespace
