// lanwick-cli discover natively on LANs of the test's own (see
// rig/segment.sh and rig/wide.sh), as root (ARP on a packet socket, raw ICMP) and as an
// unprivileged user (ICMP datagram sockets, the kernel's neighbour table):
// every device and nothing else, each MAC and vendor right.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "cli/segment.h"
#include "support/process.h"

namespace {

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

// Runs a command of the shell, as the test (root): the sandbox's own.
void Shell(const std::string& command)
{
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The ghosts' entries as a LAN's table keeps them long after the devices
// left: stale, with their MACs.
void PlantGhosts()
{
    for (const auto& [address, mac] : SegmentGhosts)
        Shell("ip neigh replace " + address + " lladdr " + mac + " dev s0 nud stale");
}

// The table of a machine that has just joined the segment: no entry of its
// devices, only the ghosts'.
void FreshTable()
{
    Shell("ip neigh flush dev s0");
    PlantGhosts();
}

// The MAC the table holds for an address, if any.
std::string TableMac(const std::string& address)
{
    std::string mac;
    FILE* table = popen(("ip -4 neigh show " + address + " dev s0").c_str(), "r");
    char line[256];
    while (table && std::fgets(line, sizeof line, table)) {
        const char* at = std::strstr(line, "lladdr ");
        if (at)
            mac.assign(at + 7, std::strcspn(at + 7, " \n"));
    }
    if (table)
        pclose(table);
    return mac;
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

// This machine answers its own echo and connects; its MAC is the kernel's
// and says nothing of how it was seen. The devices that left are not listed.
TEST_P(ConsoleDiscover, FindsEveryDeviceOfTheSegmentAndNothingElse)
{
    FreshTable();
    TProcessRun run = Run({"--json", "discover", "10.95.0.0/24"});
    ASSERT_EQ(0, run.Status) << run.Err;
    std::map<std::string, nlohmann::json> found = ResultsByAddress(run.Out);
    ASSERT_EQ(SegmentDevices.size() + 1, found.size()) << run.Out;
    for (const auto& [address, expected] : SegmentDevices) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        const nlohmann::json& device = found[address];
        ExpectFoundAs(expected, device);
        EXPECT_EQ(address == SegmentNamed ? "nas.segment.test" : "", device["name"]);
        // A round trip is an echo's or a connect's: a device that answers
        // nothing but ARP has none.
        EXPECT_EQ(std::string(expected.seenBy) != "arp", device["rtt_ms"].is_number());
    }
    const nlohmann::json& self = found[SegmentSelf];
    EXPECT_EQ(OwnMac(), self["mac"]);
    EXPECT_EQ("(locally administered)", self["vendor"]);
    EXPECT_EQ("echo,tcp", self["seen_by"]);
}

// The text: the devices in address order under the header.
TEST_P(ConsoleDiscover, TextListsTheDevicesInAddressOrder)
{
    FreshTable();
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

// The segment's devices whose neighbour entries are confirmed lately or
// about to be: reachable, or waiting out delay_first_probe_time (5 s) after
// a request met their stale entry, or probing.
size_t EntriesInUse()
{
    size_t inUse = 0;
    FILE* table = popen("ip -4 neigh show dev s0 nud reachable nud delay nud probe", "r");
    char line[256];
    while (table && std::fgets(line, sizeof line, table))
        inUse += SegmentDevices.count(std::strtok(line, " ")) ? 1 : 0;
    if (table)
        pclose(table);
    return inUse;
}

// Every device's entry made stale, as most of a LAN's table is, its MAC
// and its time of confirmation kept. A run's requests to an entry that went
// stale during it start its delay, which would end in a probe the device
// answers (confirming it) while a later run goes on.
void MakeSegmentEntriesStale()
{
    for (const auto& [address, expected] : SegmentDevices)
        ASSERT_EQ(0, std::system(("ip neigh change " + address + " dev s0 nud stale").c_str())) << address;
}

// A sweep's requests move stale entries to delay and probe, which an echo
// reply does not confirm: every entry that holds a MAC gives it to a device
// that answered. The device that answers only ARP is found as root; an
// unprivileged sweep cannot tell its stale entry from a ghost's.
TEST_P(ConsoleDiscover, StaleNeighbourEntriesStillGiveEveryMac)
{
    ASSERT_EQ(0, Run({"discover", "10.95.0.", "10", "14", "-w", "300"}).Status);
    MakeSegmentEntriesStale();
    ASSERT_EQ(0u, EntriesInUse());
    TProcessRun run = Run({"--json", "discover", "10.95.0.", "10", "14", "-w", "300"});
    ASSERT_EQ(0, run.Status) << run.Err;
    std::map<std::string, nlohmann::json> found = ResultsByAddress(run.Out);
    for (const auto& [address, expected] : SegmentDevices) {
        SCOPED_TRACE(address);
        bool arpOnly = std::string(expected.seenBy) == "arp";
        if (arpOnly && GetParam()) {
            EXPECT_EQ(0u, found.count(address));
            continue;
        }
        ASSERT_EQ(1u, found.count(address));
        EXPECT_EQ(expected.mac, found[address]["mac"]);
        EXPECT_EQ(expected.vendor, found[address]["vendor"]);
    }
}

// Devices that left keep stale entries with their MACs: as root ARP asks
// them and nothing answers, unprivileged their entries go to delay and
// probe; neither is listed, and their entries still hold their MACs.
TEST_P(ConsoleDiscover, ListsNoDeviceThatLeft)
{
    PlantGhosts();
    TProcessRun run = Run({"discover", "10.95.0.", "90", "99", "-w", "500"});
    EXPECT_EQ(1, run.Status) << run.Err;
    EXPECT_EQ("", run.Out);
    for (const auto& [address, mac] : SegmentGhosts)
        EXPECT_EQ(mac, TableMac(address)) << address;
}

// A /20 where the addresses being resolved at once would crowd the kernel's
// neighbour table out: every device all the same.
TEST_P(ConsoleDiscover, FindsEveryDeviceOfAWideNetwork)
{
    // As a machine that has just joined: the run before left the devices'
    // entries confirmed before this run began, and those show a device's
    // MAC but not that ARP saw it in this run.
    Shell("ip neigh flush dev w0");
    TProcessOptions options;
    options.Unprivileged = GetParam();
    options.KillAfterMs = 90000;
    TProcessRun run = RunCli({"--json", "discover", WideNetwork}, options);
    ASSERT_EQ(0, run.Status) << run.Err;
    ExpectEveryWideDevice(run.Out);
}

// Devices that reverse DNS does not name are named as they name
// themselves; the name with terminal escapes in it is written with them
// escaped in the text, and JSON encodes them.
TEST_P(ConsoleDiscover, NamesEveryDeviceThatNamesItself)
{
    TProcessRun run = Run({"--json", "discover", NamesNetwork});
    ASSERT_EQ(0, run.Status) << run.Err;
    ExpectEveryDeviceNamed(run.Out);
    EXPECT_EQ(std::string::npos, run.Out.find('\x1b'));

    run = Run({"discover", NamesNetwork});
    ASSERT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ(std::string::npos, run.Out.find('\x1b'));
    EXPECT_NE(std::string::npos, run.Out.find("  evil\\x1b[2J\\x1b]0;pwned\\x07.local\n")) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("  OFFICE-PC (NetBIOS)\n")) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("  WIN-LAPTOP (LLMNR)\n")) << run.Out;
}

// host falls back the same way for one device.
TEST_P(ConsoleDiscover, HostNamesADeviceThatNamesItself)
{
    TProcessRun run = Run({"host", "10.96.0.10"});
    EXPECT_EQ(0, run.Status) << run.Err;
    EXPECT_EQ("kitchen-speaker.local\n", run.Out);
    run = Run({"host", "10.96.0.14"});
    EXPECT_EQ(1, run.Status);
    EXPECT_EQ("lanwick-cli: host: 10.96.0.14 has no name\n", run.Err);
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
