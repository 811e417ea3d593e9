// What discover and host should find on the LANs of rig/real-names.sh and
// rig/crowd.sh, natively and under Wine alike: each device named as the
// real implementations name it, odd names in a DNS name's presentation
// form, no ghost, and every device of a crowded segment.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>

#include "cli/segment.h"

// The devices that answer, by the name each is shown by (host's text,
// discover's last column), where it came from, and the one of its ways
// that named it.
struct TRealDevice {
    const char* name;
    const char* shown;
    const char* source;
    const char* field;
};
inline const char RealNetwork[] = "10.97.0.0/24";
inline const std::map<std::string, TRealDevice> RealDevices = {
    {"10.97.0.10", {"K\xc3\xbc" "chen Radio.local", "K\xc3\xbc" "chen Radio.local", "mdns", "mdns_name"}},  // avahi-daemon
    {"10.97.0.11", {"FILESERVER", "FILESERVER (NetBIOS)", "netbios", "netbios_name"}},                   // nmbd
    {"10.97.0.12", {"resolved-pc", "resolved-pc (LLMNR)", "llmnr", "llmnr_name"}},                       // systemd-resolved
    {"10.97.0.13", {"Flur\\\\Licht.local", "Flur\\\\Licht.local", "mdns", "mdns_name"}},
    {"10.97.0.14", {"printer-v1\\.2.local", "printer-v1\\.2.local", "mdns", "mdns_name"}},
};
// It answers multicast DNS 450 ms late, as a phone asleep in power save.
inline const char LateDevice[] = "10.97.0.15";
inline const char LateName[] = "sleepy-phone.local";
inline const char RealSelf[] = "10.97.0.1";

// Every address that answers: the devices, the late one and this machine.
// The ghosts (a stale entry nobody owns, a device that left, a group MAC's
// and the broadcast address's permanent entries) are not among them.
inline std::set<std::string> RealAnswering()
{
    std::set<std::string> answering = {RealSelf, LateDevice};
    for (const auto& [address, device] : RealDevices)
        answering.insert(address);
    return answering;
}

inline std::set<std::string> AddressesOf(const std::map<std::string, nlohmann::json>& found)
{
    std::set<std::string> addresses;
    for (const auto& [address, device] : found)
        addresses.insert(address);
    return addresses;
}

// A sweep of rig/real-names.sh named each device as it names itself.
inline void ExpectEveryRealDeviceNamed(const std::string& document)
{
    std::map<std::string, nlohmann::json> found = ResultsByAddress(document);
    for (const auto& [address, expected] : RealDevices) {
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address)) << document;
        const nlohmann::json& device = found[address];
        EXPECT_EQ(std::string(expected.name), device["name"]);
        EXPECT_EQ(std::string(expected.source), device["name_source"]);
        EXPECT_EQ(std::string(expected.name), device[expected.field]);
    }
}

// The crowded segment of rig/crowd.sh: 150 devices, each naming itself by
// multicast DNS and NetBIOS.
inline const char CrowdNetwork[] = "10.98.0.0/24";
inline const int CrowdFirst = 10, CrowdLast = 159;

inline void ExpectEveryCrowdDeviceNamed(const std::string& document)
{
    std::map<std::string, nlohmann::json> found = ResultsByAddress(document);
    int named = 0;
    for (int number = CrowdFirst; number <= CrowdLast; ++number) {
        const std::string address = "10.98.0." + std::to_string(number);
        SCOPED_TRACE(address);
        ASSERT_EQ(1u, found.count(address));
        const nlohmann::json& device = found[address];
        EXPECT_EQ("crowd-" + std::to_string(number) + ".local", device["mdns_name"]);
        EXPECT_EQ("CROWD-" + std::to_string(number), device["netbios_name"]);
        named += device["mdns_name"].is_string() && device["netbios_name"].is_string() ? 1 : 0;
    }
    EXPECT_EQ(CrowdLast - CrowdFirst + 1, named);
}
