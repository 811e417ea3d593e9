// The discovery run over a fake probe: which addresses are asked when, how
// the ways a device showed itself are merged, what a dead address costs,
// Ctrl+C, and the lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/waits.h"
#include "discover/discover.h"
#include "support/fakes.h"

namespace {

const uint32_t Net = 0x0A5F0000;  // 10.95.0.0
const TMac PiMac = {0xb8, 0x27, 0xeb, 0, 0, 0x10};
const TMac OtherMac = {0x00, 0x1a, 0x11, 0, 0, 0x11};

class Discovery : public ::testing::Test {
protected:
    // A run on the fake clock that never ends fails here, not at the test
    // runner's limit.
    std::vector<TDevice> Run(uint32_t first, uint32_t last, int32_t waitMs = 1000)
    {
        TDiscoverSettings settings;
        settings.WaitMs = waitMs;
        TWatchdog watchdog(std::chrono::seconds(5), "a discovery on the fake clock");
        return DiscoverDevices(probe, first, last, settings, pump, progress);
    }
    // Addresses in flight when each was asked: asked before it and not yet
    // given up.
    size_t MostAtOnce() const
    {
        size_t most = 0;
        for (size_t i = 0; i < probe.Asked.size(); ++i) {
            size_t givenUp = std::count_if(probe.Forgotten.begin(), probe.Forgotten.end(), [&](const auto& forgotten) {
                return forgotten.AtUs <= probe.Asked[i].AtUs;
            });
            most = std::max(most, i + 1 - givenUp);
        }
        return most;
    }

    TFakeDeviceProbe probe;
    TFakePump pump;
    TDiscoverProgress progress;
};

// Answers come out of order and several ways; the list is in address
// order, one entry per device, every way it showed itself, the round trip
// of its first timed answer, the MAC of its ARP answer.
TEST_F(Discovery, DevicesAreListedOnceInAddressOrderWithEveryWayTheyShowed)
{
    probe.Answers[Net + 20] = {{SeenByTcp, 3000}, {SeenByEcho, 900}};
    probe.Answers[Net + 10] = {{SeenByArp, 400, PiMac}, {SeenByTcp, 700}};
    probe.Answers[Net + 12] = {{SeenByArp, 500, OtherMac}};
    std::vector<TDevice> devices = Run(Net + 1, Net + 254);

    ASSERT_EQ(3u, devices.size());
    EXPECT_EQ(Net + 10, devices[0].Address);
    EXPECT_EQ(SeenByTcp | SeenByArp, devices[0].SeenBy);
    // An ARP packet, first as it may be, is no answer to a request of ours:
    // the round trip is the connect's.
    EXPECT_EQ(700u, devices[0].RttUs);
    EXPECT_TRUE(devices[0].HasMac);
    EXPECT_EQ(PiMac, devices[0].Mac);
    EXPECT_EQ(Net + 12, devices[1].Address);
    EXPECT_EQ(SeenByArp, devices[1].SeenBy);
    EXPECT_FALSE(devices[1].Answered);
    EXPECT_EQ(Net + 20, devices[2].Address);
    EXPECT_EQ(SeenByEcho | SeenByTcp, devices[2].SeenBy);
    EXPECT_EQ(900u, devices[2].RttUs);
    EXPECT_FALSE(devices[2].HasMac);
    EXPECT_EQ(3u, progress.Found);
    EXPECT_EQ(254u, progress.Asked);
}

// The neighbour table comes after the asking: it adds a device that showed
// itself no other way (untimed) and confirmed its entry during the run, and
// a MAC to one that did; a MAC alone (this machine's own) makes no device.
TEST_F(Discovery, TheNeighbourTableAddsDevicesAndMacs)
{
    probe.Answers[Net + 5] = {{SeenByTcp, 200}};
    TSighting tableOnly, macOfFive, macAlone;
    tableOnly.Address = Net + 7;
    tableOnly.By = SeenByArp;
    tableOnly.HasMac = true;
    tableOnly.Mac = OtherMac;
    tableOnly.InTable = true;
    tableOnly.ConfirmedUs = 300000;
    macOfFive.Address = Net + 5;
    macOfFive.By = KnownMac;
    macOfFive.HasMac = true;
    macOfFive.Mac = PiMac;
    macAlone = macOfFive;
    macAlone.Address = Net + 9;
    TSighting outside = tableOnly;
    outside.Address = Net + 300;
    probe.Table = {tableOnly, macOfFive, macAlone, outside};
    std::vector<TDevice> devices = Run(Net + 1, Net + 254);

    EXPECT_EQ(1, probe.NeighbourReads);
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(Net + 5, devices[0].Address);
    EXPECT_EQ(SeenByTcp, devices[0].SeenBy);
    EXPECT_EQ(PiMac, devices[0].Mac);
    EXPECT_TRUE(devices[0].Answered);
    EXPECT_EQ(Net + 7, devices[1].Address);
    EXPECT_EQ(SeenByArp, devices[1].SeenBy);
    EXPECT_FALSE(devices[1].Answered);
    EXPECT_FALSE(devices[1].Answered);
}

// An entry of the table that was not confirmed since the run began (stale,
// or being probed: a device that may have left) is no device by itself; it
// gives its MAC, and no way of being seen, to a device that answered. An
// entry confirmed during the run is a device.
TEST_F(Discovery, AnEntryNotConfirmedDuringTheRunIsNoDeviceByItself)
{
    const uint64_t startUs = 60000000;
    probe.Now = startUs;
    probe.Answers[Net + 5] = {{SeenByEcho, 200}};
    const struct {
        uint32_t address;
        uint64_t confirmedUs;
    } entries[] = {{Net + 5, startUs - 5000000},   // stale, of a device that answered
                   {Net + 6, startUs - 1},         // confirmed just before the run
                   {Net + 7, 0},                   // never confirmed
                   {Net + 8, startUs + 400000}};   // resolved during the run
    for (const auto& entry : entries) {
        TSighting seen;
        seen.Address = entry.address;
        seen.By = SeenByArp;
        seen.HasMac = true;
        seen.Mac = PiMac;
        seen.Mac[5] = static_cast<uint8_t>(entry.address);
        seen.InTable = true;
        seen.ConfirmedUs = entry.confirmedUs;
        probe.Table.push_back(seen);
    }
    std::vector<TDevice> devices = Run(Net + 1, Net + 254);

    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(Net + 5, devices[0].Address);
    EXPECT_EQ(SeenByEcho, devices[0].SeenBy);
    EXPECT_TRUE(devices[0].HasMac);
    EXPECT_EQ(5, devices[0].Mac[5]);
    EXPECT_EQ(Net + 8, devices[1].Address);
    EXPECT_EQ(SeenByArp, devices[1].SeenBy);
    EXPECT_EQ(8, devices[1].Mac[5]);
    EXPECT_EQ(2u, progress.Found);
}

// A broadcast or multicast MAC is no device's (Windows keeps entries for the
// broadcast address and multicast groups, confirmed or not; an ARP answer
// may lie): it neither makes a device nor gives one its MAC.
TEST_F(Discovery, AGroupMacIsNoDevice)
{
    const TMac broadcast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    const TMac multicast = {0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb};
    probe.Answers[Net + 5] = {{SeenByEcho, 200}};
    probe.Answers[Net + 9] = {{SeenByArp, 300, multicast}};
    const std::pair<uint32_t, TMac> entries[] = {{Net + 255, broadcast}, {Net + 251, multicast}, {Net + 5, broadcast}};
    for (const auto& [address, mac] : entries) {
        TSighting seen;
        seen.Address = address;
        seen.By = SeenByArp;
        seen.HasMac = true;
        seen.Mac = mac;
        seen.InTable = true;
        seen.ConfirmedUs = 1;
        probe.Table.push_back(seen);
    }
    std::vector<TDevice> devices = Run(Net, Net + 255);

    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(Net + 5, devices[0].Address);
    EXPECT_EQ(SeenByEcho, devices[0].SeenBy);
    EXPECT_FALSE(devices[0].HasMac);
}

// A range of dead addresses costs one wait per MostInFlight addresses, not
// one per address; each is given up exactly its wait after it was asked,
// and never more than MostInFlight are in flight.
TEST_F(Discovery, DeadAddressesCostOneWaitPerWidthOfAsking)
{
    const struct {
        int most;
        uint32_t count;
        uint64_t expectedUs;
    } cases[] = {{256, 254, 1000000}, {64, 256, 4000000}, {1, 3, 3000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.most);
        probe = TFakeDeviceProbe();
        probe.Most = c.most;
        EXPECT_TRUE(Run(Net, Net + c.count - 1).empty());
        EXPECT_EQ(c.expectedUs, probe.Now);
        ASSERT_EQ(c.count, probe.Asked.size());
        ASSERT_EQ(c.count, probe.Forgotten.size());
        for (size_t i = 0; i < probe.Asked.size(); ++i) {
            EXPECT_EQ(probe.Asked[i].Address, probe.Forgotten[i].Address);
            EXPECT_EQ(probe.Asked[i].AtUs + 1000000, probe.Forgotten[i].AtUs);
        }
        EXPECT_LE(MostAtOnce(), static_cast<size_t>(c.most));
    }
}

// Unresolved addresses hold neighbour entries for a while, answered or
// not: no window of HoldUs ever holds more than Room asks, however wide
// the range and however many the probe could keep in flight; every address
// is still asked, and given up exactly its wait after it was asked. What is
// left is told about as the run goes, and nothing at its end.
TEST_F(Discovery, NeverMoreAddressesBeingResolvedThanTheTableHasRoomFor)
{
    probe.Most = 1 << 16;
    probe.Paced.Room = 512;
    probe.Paced.HoldUs = 3500000;
    const uint32_t count = 4096;
    uint64_t leftAtTenSeconds = 0;
    probe.OnAwait = [&] {
        if (leftAtTenSeconds == 0 && probe.Now >= 10000000)
            leftAtTenSeconds = progress.LeftMs;
    };
    EXPECT_TRUE(Run(Net, Net + count - 1).empty());

    ASSERT_EQ(count, probe.Asked.size());
    for (size_t i = 0, from = 0; i < probe.Asked.size(); ++i) {
        while (probe.Asked[from].AtUs + probe.Paced.HoldUs <= probe.Asked[i].AtUs)
            ++from;
        ASSERT_LE(i + 1 - from, probe.Paced.Room) << "ask " << i;
    }
    ASSERT_EQ(count, probe.Forgotten.size());
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(probe.Asked[i].AtUs + 1000000, probe.Forgotten[i].AtUs);
    // Eight windows of 512, the last one's wait after it.
    EXPECT_EQ(7 * 3500000u + 1000000u, probe.Now);
    EXPECT_NEAR(25500 - 10000, static_cast<double>(leftAtTenSeconds), 0.25 * 15500);
    EXPECT_EQ(0u, progress.LeftMs);
}

// The segment's queues take a frame every GapUs: a burst of a few runs
// ahead of that, never more, so a /24 costs 256 gaps and its wait.
TEST_F(Discovery, AsksAreSpacedByTheGapBeyondAShortBurst)
{
    probe.Paced.GapUs = 500;
    EXPECT_TRUE(Run(Net, Net + 255).empty());
    ASSERT_EQ(256u, probe.Asked.size());
    for (size_t i = 0; i < probe.Asked.size(); ++i)
        for (size_t j = i + 1; j < probe.Asked.size(); ++j)
            ASSERT_GE(probe.Asked[j].AtUs - probe.Asked[i].AtUs + 8 * 500, (j - i) * 500) << i << " " << j;
    EXPECT_LE(probe.Now, 256 * 500 + 1000000 + 1000u);
}

// A long sweep reads the neighbour table as it goes: a device's entry the
// kernel dropped before the end has given its MAC all the same.
TEST_F(Discovery, ALongSweepReadsTheNeighbourTableAsItGoes)
{
    probe.Paced.Room = 64;
    probe.Paced.HoldUs = 3000000;
    probe.Answers[Net + 5] = {{SeenByTcp, 2000}};
    TSighting entry;
    entry.Address = Net + 5;
    entry.By = KnownMac;
    entry.HasMac = true;
    entry.Mac = PiMac;
    probe.Table = {entry};
    probe.OnAwait = [&] {
        if (probe.Now >= 4000000)
            probe.Table.clear();
    };
    std::vector<TDevice> devices = Run(Net, Net + 255);
    EXPECT_EQ(3 * 3000000u + 1000000u, probe.Now);
    ASSERT_EQ(1u, devices.size());
    EXPECT_TRUE(devices[0].HasMac);
    EXPECT_EQ(PiMac, devices[0].Mac);
}

// A probe that asks again: an address still silent halfway through its
// wait is asked once more, so a lost request does not hide a device; one
// that answered is not; the second ask does not move when it is given up.
TEST_F(Discovery, ASilentAddressIsAskedOnceMoreHalfwayThroughItsWait)
{
    probe.Paced.AsksAgain = true;
    probe.Answers[Net + 1] = {{SeenByArp, 2000, PiMac}};
    probe.DropsFirst.insert(Net + 1);
    probe.Answers[Net + 2] = {{SeenByArp, 2000, OtherMac}};
    std::vector<TDevice> devices = Run(Net, Net + 3);

    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(Net + 1, devices[0].Address);
    EXPECT_EQ(PiMac, devices[0].Mac);
    std::map<uint32_t, std::vector<TFakeDeviceProbe::TEvent>> asks;
    for (const auto& asked : probe.Asked)
        asks[asked.Address].push_back(asked);
    for (uint32_t address : {Net, Net + 1, Net + 3}) {
        SCOPED_TRACE(address - Net);
        ASSERT_EQ(2u, asks[address].size());
        EXPECT_FALSE(asks[address][0].Again);
        EXPECT_TRUE(asks[address][1].Again);
        EXPECT_EQ(asks[address][0].AtUs + 500000, asks[address][1].AtUs);
    }
    EXPECT_EQ(1u, asks[Net + 2].size());
    ASSERT_EQ(4u, probe.Forgotten.size());
    for (const auto& forgotten : probe.Forgotten)
        EXPECT_EQ(asks[forgotten.Address][0].AtUs + 1000000, forgotten.AtUs);
}

// A probe that sent its own request after the run's (an echo to a device
// that answered ARP) times the answer from its own.
TEST_F(Discovery, AnAnswerToTheProbesOwnRequestIsTimedFromIt)
{
    probe.Answers[Net + 1] = {{SeenByArp, 300, PiMac}, {SeenByEcho, 900}};
    probe.Stamp = [](TSighting& seen) {
        if (seen.By == SeenByEcho)
            seen.SentUs = seen.AtUs - 200;
    };
    std::vector<TDevice> devices = Run(Net, Net + 1);
    ASSERT_EQ(1u, devices.size());
    EXPECT_TRUE(devices[0].Answered);
    EXPECT_EQ(200u, devices[0].RttUs);
}

// The last address of all is asked once: the sweep's counter does not
// wrap around to 0.0.0.0.
TEST_F(Discovery, TheLastAddressOfAllEndsTheSweep)
{
    probe.Answers[0xFFFFFFFF] = {{SeenByEcho, 100}};
    std::vector<TDevice> devices = Run(0xFFFFFFFE, 0xFFFFFFFF, 10);
    ASSERT_EQ(2u, probe.Asked.size());
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(0xFFFFFFFFu, devices[0].Address);
}

// Ctrl+C during the waits: the run ends within the step, with what it
// found, and neither asks more nor reads the neighbour table.
TEST_F(Discovery, StopEndsTheRunWithWhatWasFound)
{
    probe.Most = 16;
    probe.Answers[Net + 2] = {{SeenByEcho, 100}};
    probe.Table = {TSighting()};
    probe.OnAwait = [&] { pump.Gone = probe.Now >= 500000; };
    std::vector<TDevice> devices = Run(Net + 1, Net + 254);
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(Net + 2, devices[0].Address);
    EXPECT_EQ(16u, probe.Asked.size());
    EXPECT_EQ(0, probe.NeighbourReads);
}

// The header and one line per device, each column as wide as its widest
// value (characters, not bytes), the name last; the record in its fields'
// order, with no round trip for a device that only the table showed.
// A device's own names, asked as it shows itself and gathered once the
// sweep is over, on the fake name probe's clock.
class OwnNaming : public ::testing::Test {
protected:
    // Gathers the names of the devices at these addresses, asked by now or
    // asked here: each device's names, by way.
    std::vector<TDevice> Gather(const std::vector<uint32_t>& addresses)
    {
        std::vector<TDevice> devices(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i)
            devices[i].Address = addresses[i];
        TWatchdog watchdog(std::chrono::seconds(5), "a gathering of names on the fake clock");
        naming.Gather(devices, pump);
        naming.Name(devices);
        return devices;
    }
    static std::string Mdns(const TDevice& device) { return device.OwnNames[static_cast<size_t>(TNameWay::Mdns)]; }

    TFakeNameProbe names;
    TFakePump pump;
    TOwnNaming naming{names, 1000, 1000};
};

// Every way answered: nothing more to wait for.
std::vector<TFakeNameProbe::TAnswer> EveryWay(const std::string& name, uint64_t afterUs)
{
    return {{TNameWay::Mdns, name + ".local", afterUs}, {TNameWay::NetBios, name, afterUs}, {TNameWay::Llmnr, name, afterUs}};
}

// A question or its answer may be lost: a device that gave no name by
// halfway through its wait is asked once more, and only once.
TEST_F(OwnNaming, ADeviceSilentHalfwayIsAskedOnceMore)
{
    names.Answers[Net + 10] = EveryWay("phone", 100000);
    names.DropsFirst = {Net + 10, Net + 11};
    std::vector<TDevice> devices = Gather({Net + 10, Net + 11});
    EXPECT_EQ("phone.local", Mdns(devices[0]));
    EXPECT_EQ("", Mdns(devices[1]));
    EXPECT_EQ((std::vector<uint32_t>{Net + 10, Net + 11, Net + 10, Net + 11}), names.Asked);
    EXPECT_EQ(1000000u, names.Now);  // the silent device's whole wait
}

// A question the system had no room for goes again a frame later.
TEST_F(OwnNaming, AQuestionThatCouldNotGoIsSentAgain)
{
    names.Answers[Net + 10] = EveryWay("phone", 1000);
    names.FailSends = 2;
    std::vector<TDevice> devices = Gather({Net + 10});
    EXPECT_EQ("phone.local", Mdns(devices[0]));
    EXPECT_EQ((std::vector<uint32_t>{Net + 10}), names.Asked);
    EXPECT_GE(names.Now, 2 * FrameMs * 1000u);
    EXPECT_LT(names.Now, 500000u);  // before it would have been asked again anyway
}

// Each device's names are waited for as long as its wait from when it was
// asked: a device found late in the sweep, or asked by host, is given the
// whole of it (a phone in power save answers after 300 to 600 ms); one
// asked long before is not waited for again.
TEST_F(OwnNaming, EachDeviceIsWaitedForItsWholeWaitFromItsAsking)
{
    names.Answers[Net + 10] = {{TNameWay::Mdns, "early.local", 2500000}};
    naming.Ask(Net + 10);
    names.Now = 900000;
    names.Answers[Net + 11] = {{TNameWay::Mdns, "late.local", 600000}};
    std::vector<TDevice> devices = Gather({Net + 10, Net + 11});
    EXPECT_EQ("", Mdns(devices[0]));
    EXPECT_EQ("late.local", Mdns(devices[1]));
    EXPECT_EQ(1900000u, names.Now);
}

// Names are gathered once the sweep is over, no longer than a short while
// past its end: a device that showed itself at the end and never names
// itself costs that while, not its whole wait; one that names itself
// within it is named, and so is every device that answered before.
TEST_F(OwnNaming, LateNamesAreWaitedForAShortWhileNotAWholeWait)
{
    names.Answers[Net + 1] = {{TNameWay::Mdns, "early.local", 2000}, {TNameWay::NetBios, "EARLY", 3000},
                              {TNameWay::Llmnr, "early", 4000}};
    names.Answers[Net + 3] = {{TNameWay::Mdns, "late.local", 100000}};
    TOwnNaming late(names, 5000, 600);  // a sweep's wait; names late by 600 ms at most
    late.Ask(Net + 1);
    names.Now = 4900000;  // the sweep went on, and showed two more at its end
    late.Ask(Net + 2);
    late.Ask(Net + 3);
    std::vector<TDevice> devices(3);
    for (uint32_t i = 0; i < 3; ++i)
        devices[i].Address = Net + 1 + i;
    const uint64_t sweepEnd = names.Now;
    {
        TWatchdog watchdog(std::chrono::seconds(5), "the names' gathering on the fake clock");
        late.Gather(devices, pump);
    }
    EXPECT_GE(names.Now, sweepEnd + 100000);
    EXPECT_LE(names.Now, sweepEnd + 1000000);
    late.Name(devices);
    EXPECT_EQ("early.local", devices[0].OwnNames[0]);
    EXPECT_EQ("EARLY", devices[0].OwnNames[1]);
    EXPECT_EQ("early", devices[0].OwnNames[2]);
    EXPECT_EQ("", devices[1].OwnNames[0]);
    EXPECT_EQ("late.local", devices[2].OwnNames[0]);
}

TEST(DiscoveryLines, ColumnsAreAsWideAsTheirWidestValue)
{
    TDevice named;
    named.Address = Net + 10;
    named.SeenBy = SeenByEcho | SeenByTcp | SeenByArp;
    named.Answered = true;
    named.RttUs = 1260;
    named.HasMac = true;
    named.Mac = PiMac;
    named.Vendor = "Soci\xc3\xa9t\xc3\xa9";
    named.Name = "nas.segment.test";
    TDevice bare;
    bare.Address = Net + 200;
    bare.SeenBy = SeenByArp;
    std::vector<TResultLine> lines = DeviceLines({named, bare});
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(TLineKind::Header, lines[0].Kind);
    EXPECT_EQ("IP           MAC                Vendor   Seen          RTT     Name", lines[0].Text);
    EXPECT_EQ("10.95.0.10   b8:27:eb:00:00:10  Soci\xc3\xa9t\xc3\xa9  echo,tcp,arp  1.3 ms  nas.segment.test",
              lines[1].Text);
    EXPECT_EQ("10.95.0.200                              arp", lines[2].Text);
    ASSERT_EQ(DiscoverFields.size(), lines[1].Record.size());
    EXPECT_EQ("nas.segment.test", std::get<std::string>(lines[1].Record[1].Value));
    EXPECT_EQ("b8:27:eb:00:00:10", std::get<std::string>(lines[1].Record[2].Value));
    EXPECT_EQ("echo,tcp,arp", std::get<std::string>(lines[1].Record[4].Value));
    EXPECT_DOUBLE_EQ(1.26, std::get<double>(lines[1].Record[5].Value));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lines[2].Record[2].Value));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lines[2].Record[5].Value));
}

} // namespace
