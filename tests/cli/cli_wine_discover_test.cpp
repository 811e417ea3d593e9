// lanwick-cli.exe discover under Wine on the LAN segment of rig/segment.sh:
// echo requests through the ICMP service, Winsock connects and the
// neighbour table (GetIpNetTable2), with the vendors' table the release
// carries beside the program.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "support/support.h"

namespace {

struct TExpectedDevice {
    const char* mac;  // empty: none is known for this machine's own address
    const char* vendor;
    const char* seenBy;
};

// The device that drops every IP packet shows only in the neighbour table,
// which the other requests filled.
const std::map<std::string, TExpectedDevice> Segment = {
    {"10.95.0.1", {"", "", "echo,tcp"}},
    {"10.95.0.10", {"b8:27:eb:00:00:10", "Raspberry Pi Foundation", "echo,tcp,arp"}},
    {"10.95.0.11", {"00:1a:11:00:00:11", "Google, Inc.", "echo,tcp,arp"}},
    {"10.95.0.12", {"dc:a6:32:00:00:12", "Raspberry Pi Trading Ltd", "arp"}},
    {"10.95.0.13", {"70:b3:d5:f2:f0:13", "TELEPLATFORMS", "tcp,arp"}},
    {"10.95.0.14", {"02:00:00:00:00:14", "(locally administered)", "tcp,arp"}},
};

TEST(ConsoleDiscoverUnderWine, FindsEveryDeviceWithItsMacAndVendor)
{
    TCliRun run = RunCli("--json discover 10.95.0.0/24");
    ASSERT_EQ(0u, run.Status) << run.Err;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    std::map<std::string, nlohmann::json> found;
    for (const auto& device : results)
        found[device["address"]] = device;
    ASSERT_EQ(Segment.size(), found.size()) << results.dump(1);
    for (const auto& [address, expected] : Segment) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        const nlohmann::json& device = found[address];
        if (*expected.mac) {
            EXPECT_EQ(expected.mac, device["mac"]);
        } else {
            EXPECT_TRUE(device["mac"].is_null());
        }
        EXPECT_EQ(expected.vendor, device["vendor"]);
        EXPECT_EQ(expected.seenBy, device["seen_by"]);
    }
    EXPECT_EQ("nas.segment.test", found["10.95.0.10"]["name"]);
}

TEST(ConsoleDiscoverUnderWine, NothingFoundIsStatus1)
{
    TCliRun run = RunCli("discover 10.95.0. 90 99 -w 300");
    EXPECT_EQ(1u, run.Status) << run.Err;
    EXPECT_EQ("", run.Out);
}

} // namespace
