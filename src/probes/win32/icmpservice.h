// The system's ICMP service: echo requests whose answers are awaited with
// the host's pump running.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "calls.h"
#include "core/pump.h"
#include "core/textrules.h"

// Waits until event is signalled (none: the whole limit), running the pump at
// least once a frame meanwhile: false when the limit passed first, or the
// pump's host is ending.
bool WaitPumping(HANDLE event, uint32_t limitMs, TPump& pump);

// "IcmpSendEcho2 function": the reply buffer holds an ICMP_ECHO_REPLY, the
// request's data, 8 more bytes for an ICMP error message, and an
// IO_STATUS_BLOCK; with less the call may fail with IP_BUF_TOO_SMALL.
size_t ServiceReplySize(size_t dataSize);
// Whether the route table has a way to destination ("GetBestInterface
// function"): the service says no more of a request it could not send than
// IP_GENERAL_FAILURE.
bool HasRoute(const TAddressBytes& destination);
// The service's statuses that say the destination cannot be reached.
bool IsUnreachableStatus(uint32_t status);
// Whether a failure's code is one of the service's IP statuses.
bool IsIpStatus(DWORD code);

// The service's record of one echo request.
struct TIcmpAnswer {
    uint32_t Status = 0;
    TAddressBytes Address = {0, 0, 0, 0};
    uint32_t RoundTripTime = 0;
    uint16_t DataSize = 0;
    uint8_t Ttl = 0;
    bool NoRoute = false;  // the system has no route to the destination: nothing was sent
};

// Closes an ICMP service's handle and the event its requests signal, and
// leaves both unset: either may never have been made.
void CloseIcmpHandles(HANDLE& handle, HANDLE& event);

class TIcmpService {
public:
    explicit TIcmpService(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    ~TIcmpService() { Close(); }
    void Open();
    void Close();
    // One echo request carrying data, with this time-to-live (0: the
    // service's default IP options), answered within timeoutMs.
    TIcmpAnswer Echo(const TAddressBytes& destination, const std::vector<char>& data, uint8_t ttl,
                     uint32_t timeoutMs, TPump& pump);

private:
    void Send(const TAddressBytes& destination, const std::vector<char>& data, uint8_t ttl, uint32_t timeoutMs, TPump& pump);

    const TWin32Calls& calls_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    std::vector<char> reply_;
};
