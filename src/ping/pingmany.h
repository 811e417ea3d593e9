// Many hosts pinged at once, as ping of several hosts does it: each host's
// requests at its interval, many in flight over one probe, and a row per
// host of what came back (fping's summary).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/echofleet.h"

struct TFleetHost {
    std::string Host;   // as it was given
    TNetAddress Address;
    std::string Error;  // why it is not pinged, such as "unknown host"; else empty
    uint32_t Sent = 0, Received = 0;
    uint32_t Waiting = 0;  // of those sent, still within their wait
    uint64_t BestUs = 0, WorstUs = 0, LastUs = 0;
    double SumUs = 0;
    uint32_t LastStatus = IpStatus::Success;  // the latest request's: an answer, a timeout, unreachable

    // Of the requests settled: one still within its wait is not lost yet.
    double LossPercent() const;
    double AverageMs() const;
};

struct TFleetSettings {
    int32_t Count = 4;  // requests per host; 0: until the run is stopped
    uint64_t IntervalUs = 1000000;
    uint64_t TimeoutUs = 5000000;
    uint32_t DataSize = 32;
};

// How many requests leave at most at once, and the gap after them: a sweep
// of hundreds of hosts neither fills the socket's buffer with requests
// whose neighbours are still being resolved nor spreads over a round.
namespace FleetPace {
const int Burst = 64;
const uint64_t GapUs = 1000;
// How long a system full of requests is let be before the next is sent.
const uint64_t FullWaitUs = 10000;
}

class TPingFleet {
public:
    TPingFleet(TEchoFleetProbe& probe, std::vector<TFleetHost> hosts, const TFleetSettings& settings);
    // Sends what is due, waits up to a frame for answers, and gives up the
    // requests whose wait is over.
    void Step();
    // Every host has sent its count and had each request answered or given up.
    bool Finished() const;
    // The counters from zero; the hosts' requests go on at their pace.
    void Restart();
    // Held, no request leaves; the answers still count.
    void Hold(bool held) { held_ = held; }
    const std::vector<TFleetHost>& Hosts() const { return hosts_; }
    uint64_t NowUs() { return probe_.NowUs(); }

private:
    bool Done(const TFleetHost& host) const;
    void SendDue(uint64_t now);
    void Take(const TEchoAnswer& answer);
    void GiveUpOverdue(uint64_t now);
    uint64_t NextEventUs(uint64_t now) const;

    struct TRequest {
        size_t Host;
        uint64_t SentUs;
    };
    TEchoFleetProbe& probe_;
    std::vector<TFleetHost> hosts_;
    TFleetSettings settings_;
    std::vector<uint64_t> dueUs_;  // each host's next request
    std::map<uint32_t, TRequest> inFlight_;
    uint32_t nextProbe_ = 0;
    uint64_t burstStartUs_ = 0;
    int burstSent_ = 0;
    bool held_ = false;
    uint64_t fullUntilUs_ = 0;
    int most_;
};

// The rows: host, address, sent, received, loss, and the shortest, average
// and longest round trip and the last in ms; a host that was not pinged
// says why. The address column is 16 characters wide, 40 when v6.
std::string FleetHeader(bool v6);
std::string FleetRow(const TFleetHost& host, bool v6);
std::vector<size_t> FleetColumnEnds(bool v6);
// The names of a row's values.
extern const std::vector<std::string> FleetFields;
std::vector<TResultLine> FleetLines(const std::vector<TFleetHost>& hosts, bool v6);
