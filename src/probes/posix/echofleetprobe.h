// Echo requests to many hosts over one ICMP socket per family (raw, or
// the unprivileged datagram socket), each known by its sequence number.
#pragma once

#include <map>

#include "icmpsocket.h"
#include "probes/echofleet.h"

class TPosixEchoFleetProbe : public TEchoFleetProbe {
public:
    void Open(int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TEchoSend Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize) override;
    void Forget(uint32_t probe) override;
    std::vector<TEchoAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    TIcmpSocket& SocketFor(TFamily family);
    void Read(TIcmpSocket& socket, std::vector<TEchoAnswer>& answers);

    struct TRequest {
        uint32_t Probe;
        TNetAddress Target;
    };
    TIcmpSocket sockets_[2];  // IPv4, IPv6: opened at their first request
    std::map<uint16_t, TRequest> requests_;  // by the sequence each was sent with
};
