// The system's ICMPv6 service: Icmp6CreateFile, Icmp6SendEcho2 and
// Icmp6ParseReplies, found in iphlpapi.dll at run time (calls.h), so that a
// system without them (Wine has none) still runs the program and says so.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "calls.h"
#include "core/address.h"
#include "core/pump.h"

// The system has no ICMPv6 service: what() says why.
class TNoIcmp6Service : public std::exception {
public:
    explicit TNoIcmp6Service(std::string reason) : reason_("no ICMPv6 service (" + std::move(reason) + ")") {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// What the service says of one request.
struct TIcmp6Answer {
    uint32_t Status = 0;
    TNetAddress Address;
    uint32_t RoundTripTime = 0;  // ms
};

class TIcmp6Service {
public:
    explicit TIcmp6Service(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    ~TIcmp6Service() { Close(); }
    // Throws TNoIcmp6Service when the system has none.
    void Open();
    void Close();
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // A request with this hop limit (0: the system's), its reply written to
    // reply (sized here) and event signalled when it completes: false when
    // the service refused it at once, with its status in failure.
    bool Send(const TNetAddress& destination, const std::vector<char>& data, uint8_t hopLimit, HANDLE event,
              std::vector<char>& reply, uint32_t timeoutMs, uint32_t& failure);
    // The completed request's answer.
    TIcmp6Answer Read(std::vector<char>& reply);
    // One request answered within timeoutMs, the pump running meanwhile.
    TIcmp6Answer Echo(const TNetAddress& destination, const std::vector<char>& data, uint8_t hopLimit,
                      uint32_t timeoutMs, TPump& pump);

private:
    const TWin32Calls& calls_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    std::vector<char> reply_;
};
