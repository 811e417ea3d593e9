// The console program's TCP trace on Linux: a non-blocking connect per
// request with its time-to-live set, and the router's answer read from the
// socket's error queue (IP_RECVERR), as traceroute's unprivileged TCP
// method reads it. No privilege needed; IPv4 and IPv6.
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
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    bool ReadRouterAnswer(int s, THopAnswer& answer);
    THopAnswer AnswerOf(int s, uint32_t probe);

    TNetAddress target_;
    uint16_t port_ = 80;
    std::map<int, uint32_t> connects_;  // request number by socket
    std::vector<THopAnswer> atOnce_;    // connects answered as they started
};
