// What discover finds on the segment of rig/segment.sh, natively and under
// Wine alike: the devices beside this machine, each with its MAC, vendor and
// the ways it shows itself.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

struct TSegmentDevice {
    const char* mac;
    const char* vendor;
    const char* seenBy;
};

// The device that drops every IP packet shows itself only by ARP (or in
// the neighbour table the other requests filled).
inline const std::map<std::string, TSegmentDevice> SegmentDevices = {
    {"10.95.0.10", {"b8:27:eb:00:00:10", "Raspberry Pi Foundation", "echo,tcp,arp"}},
    {"10.95.0.11", {"00:1a:11:00:00:11", "Google, Inc.", "echo,tcp,arp"}},
    {"10.95.0.12", {"dc:a6:32:00:00:12", "Raspberry Pi Trading Ltd", "arp"}},
    {"10.95.0.13", {"70:b3:d5:f2:f0:13", "TELEPLATFORMS", "tcp,arp"}},
    {"10.95.0.14", {"02:00:00:00:00:14", "(locally administered)", "tcp,arp"}},
};
inline const char SegmentSelf[] = "10.95.0.1";
// The devices that left, whose stale entries keep their MACs, and the range
// that holds them and nothing else.
inline const std::map<std::string, std::string> SegmentGhosts = {
    {"10.95.0.97", "3c:22:fb:00:00:97"},
    {"10.95.0.98", "f0:18:98:00:00:98"},
};

// The devices of rig/wide.sh within its first /20, by their MACs, and this
// machine there.
inline const char WideNetwork[] = "10.100.0.0/20";
inline const std::map<std::string, std::string> WideDevices = {
    {"10.100.0.10", "b8:27:eb:64:00:0a"},
    {"10.100.3.77", "b8:27:eb:64:03:4d"},
    {"10.100.9.200", "00:1a:11:64:09:c8"},
    {"10.100.15.250", "dc:a6:32:64:0f:fa"},
};
inline const char WideSelf[] = "10.100.0.2";
inline const char SegmentNamed[] = "10.95.0.10";

// A JSON document's results by their address.
inline std::map<std::string, nlohmann::json> ResultsByAddress(const std::string& document)
{
    std::map<std::string, nlohmann::json> found;
    const nlohmann::json parsed = nlohmann::json::parse(document);
    for (const auto& device : parsed["results"])
        found[device["address"]] = device;
    return found;
}

// A sweep of the wide network found its devices, each with its MAC and
// every way (each answers echo and refuses connects), this machine, and
// nothing else.
inline void ExpectEveryWideDevice(const std::string& document)
{
    std::map<std::string, nlohmann::json> found = ResultsByAddress(document);
    EXPECT_EQ(WideDevices.size() + 1, found.size()) << document;
    EXPECT_EQ(1u, found.count(WideSelf));
    for (const auto& [address, mac] : WideDevices) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        EXPECT_EQ(mac, found[address]["mac"]);
        EXPECT_EQ("echo,tcp,arp", found[address]["seen_by"]);
    }
}

// The devices of rig/names.sh by the name each is shown by, where it came
// from, and every name it gave itself; the hostile one's name as written
// (its escapes are the output's to take care of).
struct TNamedDevice {
    const char* name;
    const char* source;
    const char* mdns;
    const char* netbios;
    const char* llmnr;
};
inline const char NamesNetwork[] = "10.96.0.0/24";
inline const std::map<std::string, TNamedDevice> NamedDevices = {
    {"10.96.0.10", {"kitchen-speaker.local", "mdns", "kitchen-speaker.local", nullptr, nullptr}},
    {"10.96.0.11", {"OFFICE-PC", "netbios", nullptr, "OFFICE-PC", nullptr}},
    {"10.96.0.12", {"nas.local", "mdns", "nas.local", "NAS", nullptr}},
    {"10.96.0.13", {"printer.names.test", "dns", nullptr, nullptr, nullptr}},
    {"10.96.0.14", {"", nullptr, nullptr, nullptr, nullptr}},
    {"10.96.0.15", {"evil\x1b[2J\x1b]0;pwned\x07.local", "mdns", "evil\x1b[2J\x1b]0;pwned\x07.local", nullptr, nullptr}},
    {"10.96.0.16", {"WIN-LAPTOP", "llmnr", nullptr, nullptr, "WIN-LAPTOP"}},
};

inline nlohmann::json TextOrNull(const char* text)
{
    return text ? nlohmann::json(text) : nlohmann::json(nullptr);
}

// A sweep of rig/names.sh named every device as it names itself.
inline void ExpectEveryDeviceNamed(const std::string& document)
{
    std::map<std::string, nlohmann::json> found = ResultsByAddress(document);
    for (const auto& [address, expected] : NamedDevices) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        const nlohmann::json& device = found[address];
        EXPECT_EQ(expected.name, device["name"]);
        EXPECT_EQ(TextOrNull(expected.source), device["name_source"]);
        EXPECT_EQ(TextOrNull(expected.mdns), device["mdns_name"]);
        EXPECT_EQ(TextOrNull(expected.netbios), device["netbios_name"]);
        EXPECT_EQ(TextOrNull(expected.llmnr), device["llmnr_name"]);
    }
}

// A found device shows the segment device's MAC, vendor and ways.
inline void ExpectFoundAs(const TSegmentDevice& expected, const nlohmann::json& device)
{
    EXPECT_EQ(expected.mac, device["mac"]);
    EXPECT_EQ(expected.vendor, device["vendor"]);
    EXPECT_EQ(expected.seenBy, device["seen_by"]);
}
