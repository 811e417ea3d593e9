// lanwick-cli discover natively on a LAN segment of the test's own (see
// rig/segment.sh), as root (ARP on a packet socket, raw ICMP) and as an
// unprivileged user (ICMP datagram sockets, the kernel's neighbour table):
// every device and nothing else, each MAC and vendor right.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "support/process.h"

namespace {

struct TExpectedDevice {
    const char* name;
    const char* mac;  // empty: this machine's own, read from the system
    const char* vendor;
    const char* seenBy;
};

// This machine answers its own echo and connects; its MAC is the kernel's
// and says nothing of how it was seen.
const std::map<std::string, TExpectedDevice> Segment = {
    {"10.95.0.1", {"", "", "(locally administered)", "echo,tcp"}},
    {"10.95.0.10", {"nas.segment.test", "b8:27:eb:00:00:10", "Raspberry Pi Foundation", "echo,tcp,arp"}},
    {"10.95.0.11", {"", "00:1a:11:00:00:11", "Google, Inc.", "echo,tcp,arp"}},
    {"10.95.0.12", {"", "dc:a6:32:00:00:12", "Raspberry Pi Trading Ltd", "arp"}},
    {"10.95.0.13", {"", "70:b3:d5:f2:f0:13", "TELEPLATFORMS", "tcp,arp"}},
    {"10.95.0.14", {"", "02:00:00:00:00:14", "(locally administered)", "tcp,arp"}},
};

// The MAC of this sandbox's port on the segment (sysfs shows another
// namespace's interfaces: the kernel is asked).
std::string OwnMac()
{
    ifreq request = {};
    std::strcpy(request.ifr_name, "s0");
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    bool known = ioctl(s, SIOCGIFHWADDR, &request) == 0;
    close(s);
    char text[18] = {};
    const auto* mac = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
    if (known)
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

class ConsoleDiscover : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowUnprivilegedPing(); }
    TProcessRun Run(const std::vector<std::string>& arguments)
    {
        TProcessOptions options;
        options.Unprivileged = GetParam();
        options.KillAfterMs = 20000;
        return RunCli(arguments, options);
    }
};

TEST_P(ConsoleDiscover, FindsEveryDeviceOfTheSegmentAndNothingElse)
{
    TProcessRun run = Run({"--json", "discover", "10.95.0.0/24"});
    ASSERT_EQ(0, run.Status) << run.Err;
    nlohmann::json results = nlohmann::json::parse(run.Out)["results"];
    std::map<std::string, nlohmann::json> found;
    for (const auto& device : results)
        found[device["address"]] = device;
    ASSERT_EQ(Segment.size(), found.size()) << results.dump(1);
    for (const auto& [address, expected] : Segment) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        const nlohmann::json& device = found[address];
        EXPECT_EQ(expected.name, device["name"]);
        EXPECT_EQ(*expected.mac ? std::string(expected.mac) : OwnMac(), device["mac"]);
        EXPECT_EQ(expected.vendor, device["vendor"]);
        EXPECT_EQ(expected.seenBy, device["seen_by"]);
        // Only the kernel's table, which keeps no time, shows a device to
        // an unprivileged user that answers nothing but ARP.
        bool timed = std::string(expected.seenBy) != "arp" || !GetParam();
        EXPECT_EQ(timed, device["rtt_ms"].is_number());
    }
}

// The text: the devices in address order under the header.
TEST_P(ConsoleDiscover, TextListsTheDevicesInAddressOrder)
{
    TProcessRun run = Run({"discover", "10.95.0.", "10", "20", "-w", "500"});
    ASSERT_EQ(0, run.Status) << run.Err;
    std::vector<std::string> lines = SplitLines(run.Out);
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ(0u, lines[0].find("IP          MAC                Vendor"));
    const char* order[] = {"10.95.0.10 ", "10.95.0.11 ", "10.95.0.12 ", "10.95.0.13 ", "10.95.0.14 "};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(0u, lines[i + 1].find(order[i])) << lines[i + 1];
    EXPECT_NE(std::string::npos, lines[1].find("nas.segment.test"));
}

// A range where nothing lives: status 1, nothing on standard output.
TEST_P(ConsoleDiscover, NothingFoundIsStatus1)
{
    TProcessRun run = Run({"discover", "10.95.0.", "90", "99", "-w", "300"});
    EXPECT_EQ(1, run.Status) << run.Err;
    EXPECT_EQ("", run.Out);
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, ConsoleDiscover, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

} // namespace
