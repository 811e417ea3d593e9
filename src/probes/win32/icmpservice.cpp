#include "icmpservice.h"

#include <iphlpapi.h>
#include <icmpapi.h>
#include <winternl.h>

#include <cstring>

#include "core/echoreply.h"
#include "probes/echo.h"
#include "core/waits.h"

namespace {

// "RequestData: a pointer to a buffer" even when it holds no byte.
char NoData = 0;
// How long past its own timeout the service may take to signal before the
// request counts as lost.
const uint32_t CompletionGrace = 2000;

} // namespace

size_t ServiceReplySize(size_t dataSize)
{
    const size_t errorMessage = 8;
    return sizeof(ICMP_ECHO_REPLY) + dataSize + errorMessage + sizeof(IO_STATUS_BLOCK);
}

bool HasRoute(const TAddressBytes& destination)
{
    IPAddr address;
    std::memcpy(&address, destination.data(), sizeof address);
    DWORD index = 0;
    return GetBestInterface(address, &index) == NO_ERROR;
}

bool IsIpStatus(DWORD code)
{
    return code >= IP_STATUS_BASE && code <= IP_GENERAL_FAILURE;
}

bool IsUnreachableStatus(uint32_t status)
{
    switch (status) {
    case IpStatus::DestNetUnreachable:
    case IpStatus::DestHostUnreachable:
    case IpStatus::DestProtUnreachable:
    case IpStatus::DestPortUnreachable:
    case IpStatus::BadRoute:
    case IpStatus::BadDestination:
    case IpStatus::DestUnreachable:
        return true;
    default:
        return false;
    }
}

bool WaitPumping(HANDLE event, uint32_t limitMs, TPump& pump)
{
    const TSlicedWait wait(GetTickCount(), static_cast<int32_t>(limitMs));
    for (;;) {
        DWORD slice = static_cast<DWORD>(wait.Slice(GetTickCount()));
        DWORD woke = MsgWaitForMultipleObjectsEx(event ? 1 : 0, event ? &event : nullptr, slice, QS_ALLINPUT, 0);
        if (event && woke == WAIT_OBJECT_0)
            return true;
        if (woke == WAIT_FAILED || wait.Remaining(GetTickCount()) == 0)
            return false;
        pump.Pump();
        if (pump.Ending())
            return false;
    }
}

void CloseIcmpHandles(HANDLE& handle, HANDLE& event)
{
    if (handle != INVALID_HANDLE_VALUE)
        IcmpCloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    if (event)
        CloseHandle(event);
    event = nullptr;
}

void TIcmpService::Open()
{
    handle_ = IcmpCreateFile();
    event_ = calls_.NewEvent(nullptr, FALSE, FALSE, nullptr);
}

void TIcmpService::Close()
{
    CloseIcmpHandles(handle_, event_);
}

// A send that fails without touching the record must not show the previous
// request's values: the record starts each send as a general failure.
// Without an event the service would answer synchronously, blocking the
// window for the whole wait: nothing is sent then. The wait for the event
// is the program's own ("Icmp6SendEcho2 function": the service does not
// use its timeout when an event is given).
void TIcmpService::Send(const TAddressBytes& destination, const std::vector<char>& data, uint8_t ttl, uint32_t timeoutMs,
                        TPump& pump)
{
    ICMP_ECHO_REPLY& record = *reinterpret_cast<ICMP_ECHO_REPLY*>(reply_.data());
    record.Status = IP_GENERAL_FAILURE;
    record.RoundTripTime = 0;
    record.DataSize = 0;
    if (!event_)
        return;
    // "IcmpSendEcho function": a 64-bit system may read the options as
    // IP_OPTION_INFORMATION32, whose options pointer sits where this form
    // has padding; every byte is zeroed, not just the members.
    IP_OPTION_INFORMATION options;
    std::memset(&options, 0, sizeof options);
    options.Ttl = ttl;
    IPAddr address;
    std::memcpy(&address, destination.data(), sizeof address);
    DWORD answers = calls_.SendEcho(handle_, event_, nullptr, nullptr, address,
                                  data.empty() ? &NoData : const_cast<char*>(data.data()),
                                  static_cast<WORD>(data.size()), ttl ? &options : nullptr, reply_.data(),
                                  static_cast<DWORD>(reply_.size()), timeoutMs);
    // "IcmpSendEcho2 function": called with an event it returns
    // ERROR_IO_PENDING while the request is under way; the system may say
    // so as the return value or, returning 0, through GetLastError. The
    // reply is read once the event is signalled, in either form.
    if (answers != 0 || GetLastError() == ERROR_IO_PENDING) {
        if (!WaitPumping(event_, timeoutMs + CompletionGrace, pump)) {
            // Closing the handle cancels the request; the next one gets a new handle.
            Close();
            Open();
            record.Status = IP_REQ_TIMED_OUT;
            return;
        }
        answers = IcmpParseReplies(reply_.data(), static_cast<DWORD>(reply_.size()));
    }
    if (answers == 0 && IsIpStatus(GetLastError()))
        record.Status = GetLastError();
}

TIcmpAnswer TIcmpService::Echo(const TAddressBytes& destination, const std::vector<char>& data, uint8_t ttl,
                               uint32_t timeoutMs, TPump& pump)
{
    size_t replySize = ServiceReplySize(data.size());
    if (reply_.size() != replySize)
        reply_.assign(replySize, 0);
    Send(destination, data, ttl, timeoutMs, pump);

    // "IcmpParseReplies function": on a 64-bit system the buffer may hold
    // ICMP_ECHO_REPLY32 records, whose options sit elsewhere.
    TEchoRecord record;
    if (!ReadEchoRecord(reinterpret_cast<const uint8_t*>(reply_.data()), reply_.size(), record))
        record.Status = IP_GENERAL_FAILURE;
    TIcmpAnswer answer;
    answer.Status = record.Status;
    answer.Address = record.Address;
    answer.RoundTripTime = record.RoundTripTime;
    answer.DataSize = record.DataSize;
    answer.Ttl = record.Ttl;
    if (answer.Status == IP_GENERAL_FAILURE && !HasRoute(destination)) {
        answer.Status = IP_DEST_NET_UNREACHABLE;
        answer.NoRoute = true;
    }
    return answer;
}
