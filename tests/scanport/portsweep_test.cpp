// A scan's connection tests over the fake probe: the wait each host's
// answers teach, its floor and ceiling, a host that never answers, a host
// whose answers slow down, the neighbour table's room.
#include <gtest/gtest.h>

#include "scanport/portsweep.h"
#include "scanport/scanport.h"
#include "support/fakes.h"

namespace {

using TAnswer = TFakePortProbe::TAnswer;

TNetAddress Host(uint8_t last)
{
    return TNetAddress::V4({10, 0, 0, last});
}

class PortSweep : public ::testing::Test {
protected:
    void SetUp() override { pump.Limit = 1000000; }
    void TearDown() override { EXPECT_FALSE(pump.Overran) << "the sweep did not end on its own"; }
    // Runs the whole sweep: each place's outcome.
    std::vector<TPortOutcome> Sweep(TWaitRule wait)
    {
        TPortSweep sweep(probe, hosts, ports, wait, 16);
        EXPECT_TRUE(sweep.AwaitThrough(sweep.Places() - 1, pump));
        std::vector<TPortOutcome> outcomes;
        for (size_t place = 0; place < sweep.Places(); ++place)
            outcomes.push_back(*sweep.Outcome(place));
        EXPECT_TRUE(probe.InFlight.empty());
        return outcomes;
    }
    // The waits of the ports given up, from their latest connect, by host.
    std::map<std::string, std::set<uint32_t>> GivenUpAfter()
    {
        std::map<std::string, std::set<uint32_t>> waits;
        for (const auto& [tag, at] : probe.TagAbandonedAt)
            waits[AddressText(hosts[tag / ports.size()])].insert(at - probe.TagConnectedAt[tag]);
        return waits;
    }
    // Records when each host's ports were connected.
    void Watch(std::function<std::optional<TAnswer>(const TNetAddress&, int, uint32_t)> respond)
    {
        probe.Respond = [this, respond](const TNetAddress& host, int port, uint32_t now) {
            connected[{AddressText(host), port}] = now;
            return respond(host, port, now);
        };
    }

    TFakePortProbe probe;
    TFakePump pump;
    std::vector<TNetAddress> hosts = {Host(1)};
    std::vector<int> ports = PortSpan(1, 400);
    std::map<std::pair<std::string, int>, uint32_t> connected;
    uint32_t ConnectedAt(const std::string& host, int port) { return connected[{host, port}]; }
};

// Once a host answered, its silent ports are given up at four of its round
// trips, never under the floor, never over the run's wait; -w keeps the
// run's wait.
TEST_F(PortSweep, ASilentPortIsGivenUpAtAFewOfItsHostsRoundTripsWithinTheFloorAndTheWait)
{
    const struct {
        uint32_t rttMs;
        TWaitRule wait;
        uint32_t givenUpAt;
    } cases[] = {
        {1, {1000, true}, LearnedWaitFloorMs},
        {100, {1000, true}, 400},
        {400, {1000, true}, 1000},
        {1, {100, true}, 100},
        {1, {1000, false}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rttMs) + " ms, wait " + std::to_string(c.wait.WaitMs));
        probe = TFakePortProbe();
        // Every seventh port is silent, the others refuse.
        Watch([&c](const TNetAddress&, int port, uint32_t) -> std::optional<TAnswer> {
            if (port % 7 == 0)
                return std::nullopt;
            return TAnswer{c.rttMs, TConnectEnd::Closed};
        });
        std::vector<TPortOutcome> outcomes = Sweep(c.wait);
        for (size_t place = 0; place < outcomes.size(); ++place)
            ASSERT_EQ(ports[place] % 7 == 0 ? TPortEnd::Silent : TPortEnd::Refused, outcomes[place].End) << ports[place];
        EXPECT_EQ(c.rttMs, outcomes[0].RttMs);
        EXPECT_EQ(std::set<uint32_t>{c.givenUpAt}, GivenUpAfter()["10.0.0.1"]);
    }
}

// Each host its own: one that answers nothing keeps the whole wait while
// one that answers quickly has its silent ports given up at the floor.
TEST_F(PortSweep, AHostThatNeverAnswersKeepsTheWholeWait)
{
    hosts = {Host(1), Host(2)};
    Watch([](const TNetAddress& host, int port, uint32_t) -> std::optional<TAnswer> {
        if (host.Bytes[3] == 2 || port % 7 == 0)
            return std::nullopt;
        return TAnswer{2, TConnectEnd::Closed};
    });
    Sweep({1000, true});
    std::map<std::string, std::set<uint32_t>> waits = GivenUpAfter();
    EXPECT_EQ(std::set<uint32_t>{1000}, waits["10.0.0.2"]);
    EXPECT_EQ(std::set<uint32_t>{static_cast<uint32_t>(LearnedWaitFloorMs)}, waits["10.0.0.1"]);
}

// A host whose answers come slower from some moment on (a firewall that
// starts to hold them back): the ports given up early meanwhile are asked
// again with the whole wait, and none that answers within it is lost.
TEST_F(PortSweep, AHostWhoseAnswersSlowDownLosesNoAnswerThatCameWithinTheWait)
{
    ports = PortSpan(1, 3000);
    probe.Max = 200;
    Watch([](const TNetAddress&, int port, uint32_t now) -> std::optional<TAnswer> {
        return TAnswer{now < 10 ? 2u : 700u, port == 2500 ? TConnectEnd::Open : TConnectEnd::Closed};
    });
    std::vector<TPortOutcome> outcomes = Sweep({1000, true});
    for (size_t place = 0; place < outcomes.size(); ++place)
        ASSERT_EQ(ports[place] == 2500 ? TPortEnd::Open : TPortEnd::Refused, outcomes[place].End) << ports[place];
    EXPECT_EQ(700u, outcomes[2499].RttMs);
}

// Fewer connects in flight to a host that stopped answering; as many as
// the probe allows to one that answers, or to one that is silent on most
// ports.
TEST_F(PortSweep, AHostThatStopsAnsweringHasFewerConnectsInFlight)
{
    ports = PortSpan(1, 2000);
    probe.Max = 200;
    size_t mostInFlightLate = 0;
    Watch([](const TNetAddress&, int, uint32_t now) -> std::optional<TAnswer> {
        if (now >= 10)
            return std::nullopt;
        return TAnswer{2, TConnectEnd::Closed};
    });
    probe.OnAwait = [&] {
        if (probe.Now > 2000 && probe.Now < 5000)
            mostInFlightLate = std::max(mostInFlightLate, probe.InFlight.size());
    };
    TPortSweep sweep(probe, hosts, ports, {1000, true}, 16);
    ASSERT_TRUE(sweep.AwaitThrough(sweep.Places() - 1, pump));
    EXPECT_LE(mostInFlightLate, 100u);
    EXPECT_GT(mostInFlightLate, 0u);
}

// New hosts are taken up no faster than the neighbour table has room for:
// here two within three seconds.
TEST_F(PortSweep, NewHostsAreTakenUpWithinTheNeighbourTablesRoom)
{
    hosts = {Host(1), Host(2), Host(3), Host(4), Host(5)};
    ports = {22, 80};
    probe.NeighbourRoom = {2, 3000};
    Watch([](const TNetAddress&, int port, uint32_t) -> std::optional<TAnswer> {
        return TAnswer{5, port == 22 ? TConnectEnd::Open : TConnectEnd::Closed};
    });
    std::vector<TPortOutcome> outcomes = Sweep({1000, true});
    ASSERT_EQ(10u, outcomes.size());
    for (size_t place = 0; place < outcomes.size(); ++place)
        EXPECT_EQ(place % 2 == 0 ? TPortEnd::Open : TPortEnd::Refused, outcomes[place].End) << place;
    EXPECT_EQ(0u, ConnectedAt("10.0.0.2", 80));
    EXPECT_EQ(3000u, ConnectedAt("10.0.0.3", 22));
    EXPECT_EQ(3000u, ConnectedAt("10.0.0.4", 22));
    EXPECT_EQ(6000u, ConnectedAt("10.0.0.5", 22));
}

} // namespace
