// Discovery's ways on Windows: echo requests through the system's ICMP
// service (IcmpSendEcho2, an event per request), non-blocking Winsock
// connects waited for with select, and after them the system's neighbour
// table (GetIpNetTable2). No raw socket and no administrator.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "calls.h"
#include "probes/devices.h"
#include "winsock.h"

class TWinDeviceProbe : public TDeviceProbe {
public:
    explicit TWinDeviceProbe(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    ~TWinDeviceProbe() override { Close(); }
    void Open(uint32_t first, uint32_t last, int32_t waitMs) override;
    void Close() override;
    int MostInFlight() override;
    TDevicePace Pace() override;
    void Ask(uint32_t address, bool again) override;
    std::vector<TSighting> Await(int32_t waitMs) override;
    void Forget(uint32_t address) override;
    std::vector<TSighting> Neighbours() override;
    uint64_t NowUs() override;

private:
    // One echo request: its event and the buffer the service writes its
    // reply to, kept until it has completed or the service is closed
    // (given up, it is no longer looked at, but kept until it completes).
    struct TEcho {
        uint32_t Address = 0;
        uint64_t SentUs = 0;
        HANDLE Event = nullptr;
        std::vector<char> Reply;
        ~TEcho();
    };
    void SendEcho(uint32_t address);
    void Connect(uint32_t address, int port);
    void TakeEchoes(std::vector<TSighting>& seen);
    void ReleaseEndedRequests();
    void TakeConnects(std::vector<TSighting>& seen, int32_t waitMs);

    const TWin32Calls& calls_;
    std::optional<TWinsockStart> sockets_;
    HANDLE service_ = INVALID_HANDLE_VALUE;
    uint32_t first_ = 0, last_ = 0;
    uint32_t waitMs_ = 0;
    std::vector<std::unique_ptr<TEcho>> echoes_;
    std::vector<std::unique_ptr<TEcho>> givenUp_;
    std::map<SOCKET, uint32_t> connects_;  // by the address they connect to
    std::vector<TSighting> atOnce_;
    bool askRetransmissions_ = true;
    std::set<uint32_t> resolvedAtOpen_;  // the addresses whose entries held a MAC then
};
