// Echo requests with chosen time-to-live values, many in flight at once, as
// the console program's trace sends them: each answer is known by the
// number its request was sent with.
#pragma once

#include <cstdint>
#include <vector>

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/address.h"

// An answer to one request.
struct THopAnswer {
    uint32_t Probe = 0;  // the request's number
    TReplyKind Kind = TReplyKind::ReplyError;  // an echo reply, time exceeded, unreachable, or another error
    TNetAddress Source;
    uint8_t Ttl = 0;     // the answer's own time-to-live (hop limit)
    uint64_t AtUs = 0;   // when it arrived, on the probe's clock
    // An unreachable answer's ICMP code (ICMPv6's on an IPv6 path).
    uint8_t Code = 0;
    // The target itself refused a connection request with an unreachable
    // answer from its own address (a firewall's REJECT): the path's end,
    // reached. Only a probe that knows the answer's sender says so.
    bool Refused = false;
};

// How a request left.
enum class TSendEnd : uint8_t {
    Sent,     // on its way (or lost on the way: only its wait tells)
    NoRoute,  // the system has no route to the target: nothing was sent
};

class TPathProbe {
public:
    virtual ~TPathProbe() = default;
    // Makes ready for requests to target, none waited for longer than
    // longestWaitMs. Throws, with the system's reason, when no ICMP may be
    // had.
    virtual void Open(const TNetAddress& target, int32_t longestWaitMs) = 0;
    // Gives up every request still in flight.
    virtual void Close() = 0;
    // How many requests may be in flight at once.
    virtual int MostInFlight() = 0;
    // Throws, with the system's reason, when the request cannot be made
    // (no socket may be had): an error of the run, not a request lost.
    virtual TSendEnd Send(uint32_t probe, int ttl) = 0;
    // Gives one request up: its answer is no longer wanted, and what it
    // holds is let go at once. An echo request holds nothing.
    virtual void Forget(uint32_t /*probe*/) {}
    // Waits up to waitMs (0 polls) for answers to the requests in flight:
    // the answers that came, late and repeated ones included.
    virtual std::vector<THopAnswer> Await(int32_t waitMs) = 0;
    // Microseconds of a clock that only goes forward.
    virtual uint64_t NowUs() = 0;
};

// Connection requests to a port of the target in place of echo requests:
// a router's time exceeded names its hop; the target's acceptance or
// reset is its answer, as an echo reply would be. Every connection is
// reset as soon as it is answered or given up.
class TTcpPathProbe : public TPathProbe {
public:
    // Before Open: the port connected to.
    virtual void UsePort(uint16_t port) = 0;
};
