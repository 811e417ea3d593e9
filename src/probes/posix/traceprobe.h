// Trace's echo requests over an ICMP socket, answered as the echo client
// would decode them.
#pragma once

#include <string>

#include "icmpsocket.h"
#include "probes/hops.h"

class TPosixTraceProbe : public TTraceProbe {
public:
    void Open(const std::string& target) override;
    void Close() override { socket_.Close(); }
    TReplyStatus Echo(int32_t ttl, int32_t timeoutMs, TPump& pump) override;
    uint32_t TickCount() override { return MonotonicMs(); }

private:
    TIcmpSocket socket_;
    TAddressBytes target_ = {0, 0, 0, 0};
    uint16_t sequence_ = 0;
};
