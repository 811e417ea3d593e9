// One echo request through the system's ICMP service, as Ping uses it.
#pragma once

#include <cstdint>

#include "core/address.h"
#include "core/pump.h"
#include "core/textrules.h"

// IP status codes of the ICMP service.
namespace IpStatus {
const uint32_t Success = 0;
const uint32_t Base = 11000;
const uint32_t DestNetUnreachable = 11002;
const uint32_t DestHostUnreachable = 11003;
const uint32_t DestProtUnreachable = 11004;
const uint32_t DestPortUnreachable = 11005;
const uint32_t ReqTimedOut = 11010;
const uint32_t BadRoute = 11012;
const uint32_t TtlExpiredTransit = 11013;
const uint32_t TtlExpiredReassem = 11014;
const uint32_t ParamProblem = 11015;
const uint32_t SourceQuench = 11016;
const uint32_t BadDestination = 11018;
const uint32_t DestUnreachable = 11040;
const uint32_t GeneralFailure = 11050;
}

// What the service reports of one echo request.
struct TEchoReply {
    uint32_t Status = IpStatus::GeneralFailure;
    uint32_t RoundTripTime = 0;  // ms
    uint16_t DataSize = 0;       // echoed data bytes
    bool NoRoute = false;        // the system refused to send it: no route
};

class TPingProbe {
public:
    virtual ~TPingProbe() = default;
    // Opens the service for a run.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Makes ready for requests to an address of this family: throws, with
    // the reason, when the system has nothing to send them with.
    virtual void Prepare(TFamily family) = 0;
    // One echo request carrying dataSize zero bytes with the service's
    // default IP options; waits up to timeoutMs for its answer, running the
    // pump a frame at a time meanwhile, and no longer once the pump's host is
    // ending. A send the system refuses for lack of a route is answered at
    // once as unreachable.
    virtual TEchoReply Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs,
                            TPump& pump) = 0;
};
