// lanwick-cli discover and host natively, as root and as an unprivileged
// user, on LANs whose devices name themselves with the real
// implementations (rig/real-names.sh: avahi-daemon, samba's nmbd,
// systemd-resolved's LLMNR), with odd names, a device that answers late and
// ghosts in the neighbour table, and on a segment of 150 devices that name
// themselves all at once (rig/crowd.sh).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/realnames.h"
#include "support/process.h"

namespace {

class RealNames : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AllowUnprivilegedPing(); }
    TProcessRun Run(const std::vector<std::string>& arguments)
    {
        TProcessOptions options;
        options.Unprivileged = GetParam();
        options.KillAfterMs = 30000;
        return RunCli(arguments, options);
    }
};

// avahi's multicast DNS name (UTF-8 intact), nmbd's NetBIOS name,
// resolved's LLMNR name, and the labels holding a backslash or a dot in a
// DNS name's presentation form; and no ghost: a stale entry nobody owns, a
// device that left, a multicast group's MAC and the broadcast address are
// no devices.
TEST_P(RealNames, DiscoverNamesEveryDeviceAndListsNoGhost)
{
    TProcessRun run = Run({"--json", "discover", RealNetwork});
    ASSERT_EQ(0, run.Status) << run.Err;
    ExpectEveryRealDeviceNamed(run.Out);
    EXPECT_EQ(RealAnswering(), AddressesOf(ResultsByAddress(run.Out))) << "ghosts listed";
}

// The text: each name in the last column, as the JSON has it, NetBIOS's
// and LLMNR's marked.
TEST_P(RealNames, DiscoverTextShowsEachName)
{
    TProcessRun run = Run({"discover", RealNetwork});
    ASSERT_EQ(0, run.Status) << run.Err;
    for (const auto& [address, expected] : RealDevices)
        EXPECT_NE(std::string::npos, run.Out.find(std::string("  ") + expected.shown + "\n"))
            << address << "\n" << run.Out;
}

// host waits for a name as long as it means to: the late device too.
TEST_P(RealNames, HostNamesEachDevice)
{
    std::map<std::string, std::string> shown = {{LateDevice, LateName}};
    for (const auto& [address, expected] : RealDevices)
        shown[address] = expected.shown;
    for (const auto& [address, name] : shown) {
        TProcessRun run = Run({"host", address});
        EXPECT_EQ(0, run.Status) << address << ": " << run.Err;
        EXPECT_EQ(name + "\n", run.Out) << address;
    }
}

// 150 devices answering at once: every one named both ways.
TEST_P(RealNames, DiscoverNamesEveryDeviceOfACrowdedSegment)
{
    TProcessRun run = Run({"--json", "discover", CrowdNetwork});
    ASSERT_EQ(0, run.Status) << run.Err;
    ExpectEveryCrowdDeviceNamed(run.Out);
}

INSTANTIATE_TEST_SUITE_P(RootAndNot, RealNames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Unprivileged" : "Root";
                         });

} // namespace
