// A port scan's connection tests: every port of every host, many in flight
// at once within what the machine holds (the probe's sockets, the neighbour
// table's room for new addresses), each port's outcome kept by its place:
// host after host, each host's ports in order.
//
// A connect is waited for the run's wait; with a learned wait, each host's
// round trip is learned from its answers (a connect accepted or refused),
// and once it has answered, a silent port of it is given up at a few round
// trips, never under a floor that covers a slow LAN nor over the run's wait.
// When a host that answered most of its ports stops answering (a firewall
// limiting its answers, a host slowing down), the ports given up early since
// its last answer are asked again with the whole wait, it keeps the whole
// wait until it answers again, and half as many of its connects are in
// flight, one more with each answer. A host silent on most ports (a
// firewall that drops) keeps every connect the probe allows in flight.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/address.h"
#include "core/pump.h"
#include "probes/connects.h"

struct TWaitRule {
    int32_t WaitMs = 1000;  // the longest a connect is waited for
    bool Learned = false;   // each host's from its answers
};

// The least wait a host that answered is given: the round trip of a busy
// wireless LAN, and some.
const int32_t LearnedWaitFloorMs = 250;
// A silent port is given up at this many of its host's round trips.
const int32_t RoundTripsWaited = 4;
// Silent ports in a row that say a host that answered has stopped
// answering.
const size_t SilentRunOfStoppedHost = 16;
// The fewest connects in flight to a host that stopped answering.
const size_t FewestInFlight = 8;

enum class TPortEnd : uint8_t {
    Open,     // accepted
    Refused,  // refused, or failed
    Silent,   // no answer within its wait
    NoRoute,  // the system has no route to the host
};

struct TPortOutcome {
    TPortEnd End = TPortEnd::Silent;
    uint32_t RttMs = 0;  // of an answer
};

class TPortSweep {
public:
    // Connects at most stepConnects times between two looks at the host of
    // the run (and gives up as many).
    TPortSweep(TPortProbe& probe, const std::vector<TNetAddress>& hosts, const std::vector<int>& ports, TWaitRule wait,
               int stepConnects);

    // Waits until every place up to last has its outcome, keeping connects
    // in flight meanwhile: false when the host of the run went away first.
    bool AwaitThrough(size_t last, TPump& pump);
    const std::optional<TPortOutcome>& Outcome(size_t place) const { return outcomes_[place]; }
    size_t Places() const { return outcomes_.size(); }
    size_t Decided() const { return decidedCount_; }
    // A run that ends with connects in flight closes them a step's worth at
    // a time, its host answering between.
    void GiveUpAll(TPump& pump);
    // Some connects were made, and every one ended for lack of a route.
    bool NoRouteOnly() const { return decidedCount_ > 0 && noRoute_ == decidedCount_; }
    // The wait a new connect to the host is given now.
    int32_t WaitOf(size_t host) const;
    // How many connects to the host may be in flight now.
    size_t WindowOf(size_t host) const { return hosts_[host].Window; }

private:
    struct THost {
        size_t NextPort = 0;   // the next port asked the first time
        std::deque<size_t> Again;  // places to ask again with the whole wait
        size_t InFlight = 0;
        size_t Window = 0;
        bool Answered = false;
        double SmoothedMs = 0;  // RFC 6298's round trip and its variation
        double VariationMs = 0;
        bool WholeWait = false;  // stopped answering: until it answers again
        size_t Answers = 0, Silences = 0;
        size_t SilentRun = 0;
        uint32_t LatestAnswered = 0;  // when the latest connect it answered was made
        std::vector<std::pair<size_t, uint32_t>> Doubtful;  // given up early: place, when connected
    };
    struct TFlight {
        uint32_t StartedAt;
        bool WholeWait;
    };

    bool StartMore();
    bool StartNext(size_t host);
    bool MayTakeNewHost(uint32_t now);
    void Connect(size_t place, bool wholeWait);
    bool GiveUpOverdue();
    int32_t FlightWait(size_t place, const TFlight& flight) const;
    int32_t NextWake(uint32_t now) const;
    void Ended(size_t place, TConnectEnd end);
    void GiveUp(size_t place);
    void Learn(THost& host, uint32_t rttMs);
    bool MostlyAnswers(const THost& host) const;
    void StoppedAnswering(THost& host);
    void AskDoubtfulAgain(size_t host);
    void Decide(size_t place, TPortEnd end, uint32_t rttMs);
    size_t HostOf(size_t place) const { return place / ports_.size(); }

    TPortProbe& probe_;
    const std::vector<TNetAddress>& addresses_;
    const std::vector<int>& ports_;
    TWaitRule wait_;
    int stepConnects_;
    size_t most_;
    TNeighbourRoom room_;
    std::vector<THost> hosts_;
    std::vector<std::optional<TPortOutcome>> outcomes_;  // by place
    std::map<size_t, TFlight> inFlight_;                 // by place
    std::set<size_t> asking_;     // hosts with ports to ask
    size_t nextHost_ = 0;         // the next host to take up
    std::deque<uint32_t> hostsTaken_;  // when, within the neighbour room's hold
    size_t decided_ = 0;  // every place before this one has its outcome
    size_t decidedCount_ = 0;
    size_t noRoute_ = 0;
};
