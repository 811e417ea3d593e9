#include "icmp6service.h"

#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstring>
#include <string>

#include "core/echoreply.h"
#include "icmpservice.h"
#include "probes/echo.h"
#include "probes/sockaddress.h"

namespace {

// "Icmp6SendEcho2 function": the reply buffer holds an ICMPV6_ECHO_REPLY,
// the request's data, 8 more bytes for an ICMP error message, and an
// IO_STATUS_BLOCK.
size_t ReplySize(size_t dataSize)
{
    const size_t errorMessage = 8, ioStatusBlock = 2 * sizeof(void*);
    return Echo6RecordField::Size + dataSize + errorMessage + ioStatusBlock;
}

// How long past its own timeout the service may take to signal.
const uint32_t CompletionGrace = 2000;

} // namespace

void TIcmp6Service::Open()
{
    Close();
    if (!calls_.Icmp6Create || !calls_.Icmp6Send || !calls_.Icmp6Parse)
        throw TNoIcmp6Service("iphlpapi.dll lacks Icmp6CreateFile, Icmp6SendEcho2 or Icmp6ParseReplies");
    handle_ = calls_.Icmp6Create();
    if (handle_ == INVALID_HANDLE_VALUE)
        throw TNoIcmp6Service("Icmp6CreateFile failed with error " + std::to_string(GetLastError()));
    event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void TIcmp6Service::Close()
{
    CloseIcmpHandles(handle_, event_);
}

// "Icmp6SendEcho2 function": the source is the unspecified address, which
// lets the system choose; the options carry the hop limit as their Ttl,
// every other byte zeroed.
bool TIcmp6Service::Send(const TNetAddress& destination, const std::vector<char>& data, uint8_t hopLimit,
                         HANDLE event, std::vector<char>& reply, uint32_t timeoutMs, uint32_t& failure)
{
    reply.assign(ReplySize(data.size()), 0);
    std::memcpy(reply.data() + Echo6RecordField::Status, &IpStatus::GeneralFailure, sizeof(uint32_t));
    sockaddr_storage source = {}, target;
    source.ss_family = AF_INET6;
    ToSocketAddress(destination, 0, target);
    IP_OPTION_INFORMATION options;
    std::memset(&options, 0, sizeof options);
    options.Ttl = hopLimit;
    static char noData = 0;
    DWORD answers = calls_.Icmp6Send(handle_, event, nullptr, nullptr, reinterpret_cast<sockaddr_in6*>(&source),
                                      reinterpret_cast<sockaddr_in6*>(&target),
                                      data.empty() ? &noData : const_cast<char*>(data.data()),
                                      static_cast<WORD>(data.size()), hopLimit ? &options : nullptr, reply.data(),
                                      static_cast<DWORD>(reply.size()), timeoutMs);
    failure = answers == 0 && GetLastError() != ERROR_IO_PENDING ? GetLastError() : 0;
    return failure == 0;
}

TIcmp6Answer TIcmp6Service::Read(std::vector<char>& reply)
{
    DWORD parsed = calls_.Icmp6Parse(reply.data(), static_cast<DWORD>(reply.size()));
    DWORD failure = GetLastError();
    TEcho6Record record;
    TIcmp6Answer answer;
    if (!ReadEcho6Record(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), record)) {
        answer.Status = IpStatus::GeneralFailure;
        return answer;
    }
    answer.Status = parsed == 0 && IsIpStatus(failure) ? failure : record.Status;
    answer.Address = record.Address;
    answer.RoundTripTime = record.RoundTripTime;
    return answer;
}

TIcmp6Answer TIcmp6Service::Echo(const TNetAddress& destination, const std::vector<char>& data, uint8_t hopLimit,
                                 uint32_t timeoutMs, TPump& pump)
{
    TIcmp6Answer answer;
    uint32_t failure = 0;
    // Without an event the service would answer synchronously, blocking for
    // the whole wait: nothing is sent then.
    if (!event_) {
        answer.Status = IpStatus::GeneralFailure;
        return answer;
    }
    if (!Send(destination, data, hopLimit, event_, reply_, timeoutMs, failure)) {
        answer.Status = IsIpStatus(failure) ? failure : IpStatus::GeneralFailure;
        return answer;
    }
    if (!WaitPumping(event_, timeoutMs + CompletionGrace, pump)) {
        // Closing the handle ends the request; the next one gets a new handle.
        Close();
        Open();
        answer.Status = IpStatus::ReqTimedOut;
        return answer;
    }
    return Read(reply_);
}
