// One echo request with a chosen time-to-live, as Trace uses it.
#pragma once

#include <cstdint>
#include <string>

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/pump.h"

// The time-to-live an IP header can carry for a hop number: 1 to 255.
inline uint8_t HopTtl(int32_t hop)
{
    return static_cast<uint8_t>(hop < 1 ? 1 : (hop > 255 ? 255 : hop));
}

class TTraceProbe {
public:
    virtual ~TTraceProbe() = default;
    // Makes ready for a trace to target, a dotted text or empty when the
    // host did not resolve. Throws when the socket library cannot be had.
    virtual void Open(const std::string& target) = 0;
    virtual void Close() = 0;
    // One echo request with this time-to-live; waits up to timeoutMs (a
    // negative wait polls once) for its answer, running the pump a frame at a
    // time meanwhile. sentTick is the tick count taken before the request;
    // a probe that asks again another way moves it to that request, so that
    // the hop's time is the answer's own.
    virtual TReplyStatus Echo(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick) = 0;
    // The system's millisecond tick count, for the hop lines' times.
    virtual uint32_t TickCount() = 0;
};
