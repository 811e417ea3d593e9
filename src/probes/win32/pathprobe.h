// The console program's trace requests through the system's ICMP service
// (its ICMPv6 service for an IPv6 target): IcmpSendEcho2 or Icmp6SendEcho2
// with an event per request, many in flight at once, which needs no
// administrator and no firewall exception.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "calls.h"
#include "icmp6service.h"
#include "probes/hoprequests.h"

class TWinPathProbe : public TPathProbe {
public:
    // stopping tells whether the program is being stopped (Ctrl+C): the
    // requests still pending are then not waited for.
    using TStopping = bool (*)();
    explicit TWinPathProbe(const TWin32Calls& calls = SystemCalls(), TStopping stopping = nullptr)
        : calls_(calls), service6_(calls), stopping_(stopping)
    {
    }
    ~TWinPathProbe() override { Close(); }
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TSendEnd Send(uint32_t probe, int ttl) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    // One request: its event and the buffer the service writes its reply
    // to, both kept until it has completed or the service is closed.
    struct TRequest {
        uint32_t Probe = 0;
        HANDLE Event = nullptr;
        std::vector<char> Reply;
        ~TRequest();
    };
    std::vector<THopAnswer> TakeCompleted();
    bool Stopping() const { return stopping_ && stopping_(); }
    void LetPendingEnd();

    // How the request left, and whether it is under way (one the service
    // refused at once is not).
    TSendEnd Send4(TRequest& request, int ttl, bool& pending);
    THopAnswer Read4(TRequest& request, bool& answered);
    THopAnswer Read6(TRequest& request, bool& answered);

    const TWin32Calls& calls_;
    HANDLE service_ = INVALID_HANDLE_VALUE;
    TIcmp6Service service6_;
    TStopping stopping_;
    TNetAddress target_;
    uint32_t timeoutMs_ = 0;
    std::vector<std::unique_ptr<TRequest>> pending_;
};
