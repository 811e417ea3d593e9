// lanwick-cli.exe discover under Wine on the LANs of rig/segment.sh and
// rig/wide.sh:
// echo requests through the ICMP service, Winsock connects and the
// neighbour table (GetIpNetTable2), with the vendors' table the release
// carries beside the program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "cli/segment.h"
#include "support/support.h"

namespace {

// The devices that left keep stale entries with their MACs (Wine shows
// every entry that holds one as reachable): neither is listed. First, while
// their entries are as rig/segment.sh made them.
TEST(ConsoleDiscoverUnderWine, ListsNoDeviceThatLeft)
{
    TCliRun run = RunCli("discover 10.95.0. 90 99 -w 300");
    EXPECT_EQ(1u, run.Status) << run.Err;
    EXPECT_EQ("", run.Out);
}

// This machine's own address answers echo and connects; Windows' table
// holds no entry for it. The devices that left are not listed.
TEST(ConsoleDiscoverUnderWine, FindsEveryDeviceWithItsMacAndVendor)
{
    TCliRun run = RunCli("--json discover 10.95.0.0/24");
    ASSERT_EQ(0u, run.Status) << run.Err;
    std::map<std::string, nlohmann::json> found = ResultsByAddress(run.Out);
    ASSERT_EQ(SegmentDevices.size() + 1, found.size()) << run.Out;
    for (const auto& [address, expected] : SegmentDevices) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        ExpectFoundAs(expected, found[address]);
    }
    EXPECT_EQ("nas.segment.test", found[SegmentNamed]["name"]);
    EXPECT_TRUE(found[SegmentSelf]["mac"].is_null());
    EXPECT_EQ("echo,tcp", found[SegmentSelf]["seen_by"]);
}

// A /20 through the ICMP service and Winsock, within what the system's
// neighbour cache holds.
TEST(ConsoleDiscoverUnderWine, FindsEveryDeviceOfAWideNetwork)
{
    TCliRun run = RunCli(std::string("--json discover ") + WideNetwork);
    ASSERT_EQ(0u, run.Status) << run.Err;
    ExpectEveryWideDevice(run.Out);
}

// Names over Winsock's UDP: multicast DNS, NetBIOS and LLMNR, each device
// as it names itself; and host for one device.
TEST(ConsoleDiscoverUnderWine, NamesEveryDeviceThatNamesItself)
{
    TCliRun run = RunCli(std::string("--json discover ") + NamesNetwork);
    ASSERT_EQ(0u, run.Status) << run.Err;
    ExpectEveryDeviceNamed(run.Out);
    run = RunCli("host 10.96.0.11");
    EXPECT_EQ(0u, run.Status) << run.Err;
    EXPECT_EQ("OFFICE-PC (NetBIOS)\r\n", run.Out);
}

TEST(ConsoleDiscoverUnderWine, NothingFoundIsStatus1)
{
    TCliRun run = RunCli("discover 10.95.0. 90 99 -w 300");
    EXPECT_EQ(1u, run.Status) << run.Err;
    EXPECT_EQ("", run.Out);
}

} // namespace
