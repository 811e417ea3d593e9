// The console program's TCP trace on Linux: a non-blocking connect per
// request with its time-to-live set, and the router's answer read from the
// socket's error queue (IP_RECVERR), as traceroute's unprivileged TCP
// method reads it. No privilege needed; IPv4 and IPv6. The system resends
// a SYN that got no answer (after its first retransmission timeout, about
// a second): no round trip can be timed from an answer then (RFC 6298 §3),
// so a request is lost and let go just before, or once it was resent.
#pragma once

#include <map>
#include <vector>

#include "icmpsocket.h"
#include "probes/hoprequests.h"

class TPosixTcpPathProbe : public TTcpPathProbe {
public:
    ~TPosixTcpPathProbe() override { Close(); }
    void UsePort(uint16_t port) override { port_ = port; }
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TSendEnd Send(uint32_t probe, int ttl) override;
    void Forget(uint32_t probe) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    enum class TQueued { None, Read, Unreadable };
    TQueued ReadIcmpAnswer(int s, THopAnswer& answer);
    THopAnswer AnswerOf(int s, uint32_t probe);
    void LetGo(int s);

    TNetAddress target_;
    uint16_t port_ = 80;
    struct TConnect {
        uint32_t Probe;
        uint64_t SentUs;
    };
    std::map<int, TConnect> connects_;  // by socket
    std::vector<THopAnswer> atOnce_;    // connects answered as they started
};
