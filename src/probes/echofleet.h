// Echo requests to many hosts at once, as ping of several hosts sends them:
// each answer is known by the number its request was sent with.
#pragma once

#include <cstdint>
#include <vector>

#include "core/address.h"
#include "probes/echo.h"

// An answer to one request.
struct TEchoAnswer {
    uint32_t Probe = 0;                          // the request's number
    uint32_t Status = IpStatus::GeneralFailure;  // as the ICMP service words it
    uint64_t AtUs = 0;                           // when it arrived, on the probe's clock
};

// How a request left.
enum class TEchoSend : uint8_t {
    Sent,     // on its way (or lost on the way: only its wait tells)
    NoRoute,  // the system has no route to the host: nothing was sent
    Full,     // the system holds too many requests yet: ask again later
};

class TEchoFleetProbe {
public:
    virtual ~TEchoFleetProbe() = default;
    // Makes ready for requests, none waited for longer than longestWaitMs.
    virtual void Open(int32_t longestWaitMs) = 0;
    // Gives up every request still in flight.
    virtual void Close() = 0;
    // How many requests may be in flight at once.
    virtual int MostInFlight() = 0;
    // A request carrying dataSize zero bytes. Throws, with the system's
    // reason, when nothing may send to the target's family.
    virtual TEchoSend Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize) = 0;
    // Gives one request up: its answer is no longer wanted.
    virtual void Forget(uint32_t /*probe*/) {}
    // Waits up to waitMs (0 polls) for answers to the requests in flight.
    virtual std::vector<TEchoAnswer> Await(int32_t waitMs) = 0;
    // Microseconds of a clock that only goes forward.
    virtual uint64_t NowUs() = 0;
};
