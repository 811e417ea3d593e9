// The console program's TCP trace on Windows: each request is a
// non-blocking connect with its time-to-live set (IP_TTL, IPV6_UNICAST_HOPS)
// from a port of its own. A router's time exceeded or unreachable reaches
// the trace two ways: from Windows 10 version 2004 a connect asked to
// (TCP_FAIL_CONNECT_ON_ICMP_ERROR) fails on it and names its sender, type
// and code (TCP_ICMP_ERROR_INFO), for every user; and an administrator's
// raw ICMP socket reads it, known by the ports it quotes ("TCP/IP raw
// sockets"), where the firewall lets it in. Where neither may be had the
// trace says so rather than show a path without its routers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calls.h"
#include "probes/hoprequests.h"
#include "winsock.h"

class TWinTcpPathProbe : public TTcpPathProbe {
public:
    explicit TWinTcpPathProbe(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    ~TWinTcpPathProbe() override { Close(); }
    void UsePort(uint16_t port) override { port_ = port; }
    std::string SilentRoutersAdvice(bool v6) const override;
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TSendEnd Send(uint32_t probe, int ttl) override;
    void Forget(uint32_t probe) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    struct TConnect {
        uint32_t Probe = 0;
        uint16_t LocalPort = 0;
        uint64_t SentUs = 0;
    };
    bool ConnectsNameRouters();
    std::string OpenRawSocket();
    SOCKET NewConnect(int ttl, uint16_t& localPort);
    void MakeRoom();
    void Reached(uint32_t probe, std::vector<THopAnswer>& answers);
    void ReadRouterAnswers(std::vector<THopAnswer>& answers);
    void TakeConnect(SOCKET s, uint32_t probe, std::vector<THopAnswer>& answers);
    bool ReadIcmpError(SOCKET s, uint32_t probe, THopAnswer& answer);

    const TWin32Calls& calls_;
    std::optional<TWinsockStart> winsock_;
    TNetAddress target_;
    uint16_t port_ = 80;
    uint64_t longestWaitUs_ = 0;
    sockaddr_storage local_ = {};  // the address that reaches the target
    SOCKET raw_ = INVALID_SOCKET;
    bool failOnIcmp_ = false;  // each connect fails on a router's error and names it
    bool askRetransmissions_ = true;
    std::map<SOCKET, TConnect> connects_;
    std::vector<THopAnswer> atOnce_;
};
