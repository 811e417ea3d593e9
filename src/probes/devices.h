// The ways a device of a network shows itself, as discovery asks them: an
// echo request, TCP connects to a few common ports (a refusal shows a device
// as well as an accepted connect), and on the local segment ARP, or the
// system's neighbour table where ARP may not be sent.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/linklayer.h"

enum TSeenBy : uint8_t {
    KnownMac = 0,  // not a way: the MAC of a device that showed itself otherwise
    SeenByEcho = 1,
    SeenByTcp = 2,
    SeenByArp = 4,  // its ARP answer, or the neighbour table's entry
};

// A device showed itself.
struct TSighting {
    uint32_t Address = 0;  // IPv4, host order
    TSeenBy By = SeenByEcho;
    uint64_t AtUs = 0;     // on the probe's clock
    uint64_t SentUs = 0;   // when the request it answers left, if not when the run asked
    bool HasMac = false;
    TMac Mac = {};
    // The system's neighbour table's entry rather than an answer: it shows
    // the device only if the system had the device confirm it is there (its
    // ARP answer, a TCP peer's acknowledgement) since the run began, at
    // ConfirmedUs on the probe's clock (0: not known to have); otherwise an
    // entry may be a device that has left, and only gives its MAC to a
    // device that answered.
    bool InTable = false;
    uint64_t ConfirmedUs = 0;
};

// The neighbour table's entry for an address, confirmed at confirmedUs (0:
// not known to have been since the run began).
inline TSighting TableSighting(uint32_t address, const TMac& mac, uint64_t confirmedUs)
{
    TSighting entry;
    entry.Address = address;
    entry.By = SeenByArp;
    entry.HasMac = true;
    entry.Mac = mac;
    entry.InTable = true;
    entry.ConfirmedUs = confirmedUs;
    return entry;
}

// How fast a sweep may ask: what the host's neighbour table and the
// segment's queues take.
struct TDevicePace {
    // At most Room addresses asked within any HoldUs (an address being
    // resolved holds a neighbour entry that long, answered or not); a Room
    // of 0 is no limit.
    size_t Room = 0;
    uint64_t HoldUs = 0;
    uint64_t GapUs = 0;       // between two asks, on average
    bool AsksAgain = false;   // a dropped request is the probe's to ask again
};

// The ports a connect is tried on: web, secure web, SSH, SMB, NetBIOS
// session, remote desktop.
const int DevicePorts[] = {80, 443, 22, 445, 139, 3389};

class TDeviceProbe {
public:
    virtual ~TDeviceProbe() = default;
    // Makes ready to ask the addresses first to last (host order), none
    // waited for longer than waitMs. Throws, with the system's reason, when
    // none of the ways may be had.
    virtual void Open(uint32_t first, uint32_t last, int32_t waitMs) = 0;
    // Gives up everything in flight.
    virtual void Close() = 0;
    // How many addresses may be asked at once.
    virtual int MostInFlight() = 0;
    // After Open: the pace of the asking.
    virtual TDevicePace Pace() = 0;
    // Asks an address every way the probe has, without waiting; again, what
    // may have been dropped on the way.
    virtual void Ask(uint32_t address, bool again) = 0;
    // Waits up to waitMs (0 polls) for answers: the sightings that came.
    virtual std::vector<TSighting> Await(int32_t waitMs) = 0;
    // Gives up what is still in flight to the address.
    virtual void Forget(uint32_t address) = 0;
    // After the asking: the entries of the range the system's neighbour
    // table holds with a MAC, each with when it was last confirmed; none off
    // the local segment.
    virtual std::vector<TSighting> Neighbours() = 0;
    // Microseconds of a clock that only goes forward.
    virtual uint64_t NowUs() = 0;
};

// Closes, with close, each connect in flight to the address: the probes
// keep their sockets by socket, each with the address it connects to.
template <typename TSocket, typename TClose>
void CloseConnectsTo(std::map<TSocket, uint32_t>& connects, uint32_t address, TClose close)
{
    for (auto connect = connects.begin(); connect != connects.end();) {
        if (connect->second == address) {
            close(connect->first);
            connect = connects.erase(connect);
        } else {
            ++connect;
        }
    }
}
