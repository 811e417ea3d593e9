// lanwick-cli.exe discover and host under Wine on LANs whose devices name
// themselves with the real implementations (rig/real-names.sh), with odd
// names, a device that answers late and ghosts in the neighbour table
// (Windows keeps permanent entries for the broadcast address and multicast
// groups), and on a segment of 150 devices (rig/crowd.sh): names read off
// the wire go out as they came, UTF-8 intact.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "cli/realnames.h"
#include "support/support.h"

namespace {

// The text output, as every console program's on Windows, is in the ANSI
// code page (the console shows it through WriteConsoleW); JSON is UTF-8.
std::string InSystemCodePage(const std::string& utf8)
{
    int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &text[0], wide);
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string system(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wide, &system[0], size, nullptr, nullptr);
    return system;
}

// avahi's multicast DNS name (UTF-8 intact), nmbd's NetBIOS name,
// resolved's LLMNR name, and the labels holding a backslash or a dot in a
// DNS name's presentation form; and no ghost: a stale entry nobody owns, a
// device that left, a multicast group's MAC and the broadcast address are
// no devices.
TEST(RealNamesUnderWine, DiscoverNamesEveryDeviceAndListsNoGhost)
{
    TCliRun run = RunCli(std::string("--json discover ") + RealNetwork);
    ASSERT_EQ(0u, run.Status) << run.Err;
    ExpectEveryRealDeviceNamed(run.Out);
    EXPECT_EQ(RealAnswering(), AddressesOf(ResultsByAddress(run.Out))) << "ghosts listed";
}

// The text: each name in the last column, as the JSON has it (in the
// system's code page), NetBIOS's and LLMNR's marked.
TEST(RealNamesUnderWine, DiscoverTextShowsEachName)
{
    TCliRun run = RunCli(std::string("discover ") + RealNetwork);
    ASSERT_EQ(0u, run.Status) << run.Err;
    for (const auto& [address, expected] : RealDevices)
        EXPECT_NE(std::string::npos, run.Out.find("  " + InSystemCodePage(expected.shown) + "\r\n"))
            << address << "\n" << run.Out;
}

TEST(RealNamesUnderWine, HostNamesEachDevice)
{
    std::map<std::string, std::string> shown = {{LateDevice, LateName}};
    for (const auto& [address, expected] : RealDevices)
        shown[address] = expected.shown;
    for (const auto& [address, name] : shown) {
        TCliRun run = RunCli("host " + address);
        EXPECT_EQ(0u, run.Status) << address << ": " << run.Err;
        EXPECT_EQ(InSystemCodePage(name) + "\r\n", run.Out) << address;
    }
}

TEST(RealNamesUnderWine, DiscoverNamesEveryDeviceOfACrowdedSegment)
{
    TCliRun run = RunCli(std::string("--json discover ") + CrowdNetwork);
    ASSERT_EQ(0u, run.Status) << run.Err;
    ExpectEveryCrowdDeviceNamed(run.Out);
}

} // namespace
