// The console program's TCP trace on Windows: Winsock hands a connect no
// router's error, so each request is a non-blocking connect with its
// time-to-live set (IP_TTL, IPV6_UNICAST_HOPS) from a port of its own, and
// the routers' time exceeded and unreachable messages are read on a raw
// ICMP socket, known by the port they quote. A raw socket is an
// administrator's only ("TCP/IP raw sockets"): without one the trace says so
// rather than show a path without its routers.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "probes/hoprequests.h"
#include "winsock.h"

class TWinTcpPathProbe : public TTcpPathProbe {
public:
    ~TWinTcpPathProbe() override { Close(); }
    void UsePort(uint16_t port) override { port_ = port; }
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TSendEnd Send(uint32_t probe, int ttl) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    struct TConnect {
        uint32_t Probe = 0;
        uint16_t LocalPort = 0;
    };
    void ReadRouterAnswers(std::vector<THopAnswer>& answers);
    void TakeConnects(const fd_set& writable, const fd_set& failed, std::vector<THopAnswer>& answers);

    std::optional<TWinsockStart> winsock_;
    TNetAddress target_;
    uint16_t port_ = 80;
    sockaddr_storage local_ = {};  // the address that reaches the target
    SOCKET raw_ = INVALID_SOCKET;
    std::map<SOCKET, TConnect> connects_;
    std::vector<THopAnswer> atOnce_;
};
