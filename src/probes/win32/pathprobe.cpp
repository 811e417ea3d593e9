#include "pathprobe.h"

#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstring>
#include <system_error>

#include "core/echoreply.h"
#include "clock.h"
#include "core/threads.h"
#include "icmpservice.h"
#include "probes/echo.h"
#include "probes/hops.h"

namespace {

// The data of a request through the service, as the window's trace sends.
const size_t DataSize = 32;
const char DataByte = 0x45;
// "WaitForMultipleObjects function": at most MAXIMUM_WAIT_OBJECTS handles.
const int MostRequests = MAXIMUM_WAIT_OBJECTS;
// How long past its own timeout the service may take to end a request.
const DWORD CompletionGrace = 1000;

TReplyKind KindOfStatus(uint32_t status)
{
    if (status == IpStatus::Success)
        return TReplyKind::ReplyEcho;
    if (status == IpStatus::TtlExpiredTransit)
        return TReplyKind::ReplyTtlExceeded;
    return IsUnreachableStatus(status) ? TReplyKind::ReplyUnreachable : TReplyKind::ReplyError;
}

bool Completed(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

TWinPathProbe::TRequest::~TRequest()
{
    if (Event)
        CloseHandle(Event);
}

void TWinPathProbe::Open(const TNetAddress& target, int32_t longestWaitMs)
{
    Close();
    if (target.IsV6()) {
        service6_.Open();
    } else {
        service_ = IcmpCreateFile();
        if (service_ == INVALID_HANDLE_VALUE)
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "no ICMP service");
    }
    target_ = target;
    timeoutMs_ = static_cast<uint32_t>(longestWaitMs > 0 ? longestWaitMs : 0);
}

// "IcmpCloseHandle function" does not say what becomes of requests still
// pending, nor of the buffers they were given; under Wine a process that
// ends with requests pending leaves the ICMP service hanging for the next
// one. The IPv4 requests given up early (a silent hop, a hop past the
// target) are let end at their own timeout before the handle is closed,
// unless the program is being stopped. IPv6 requests are not waited for:
// "Icmp6SendEcho2 function" says the service does not use the timeout of a
// request given an event, so it may never end one (and Wine has no ICMPv6
// service to hang).
void TWinPathProbe::Close()
{
    if (!target_.IsV6())
        LetPendingEnd();
    if (service_ != INVALID_HANDLE_VALUE)
        calls_.CloseService(service_);
    service_ = INVALID_HANDLE_VALUE;
    service6_.Close();
    pending_.clear();
}

// Each pending request waited for in slices, so that Ctrl+C pressed
// meanwhile ends the wait at once.
void TWinPathProbe::LetPendingEnd()
{
    const LONG slice = 50;
    const DWORD until = GetTickCount() + timeoutMs_ + CompletionGrace;
    for (const auto& request : pending_) {
        DWORD woke = WAIT_TIMEOUT;
        while (woke == WAIT_TIMEOUT) {
            LONG left = static_cast<LONG>(until - GetTickCount());
            if (left <= 0 || Stopping())
                return;
            woke = WaitForSingleObject(request->Event, static_cast<DWORD>(left < slice ? left : slice));
        }
    }
}

int TWinPathProbe::MostInFlight()
{
    return MostRequests;
}

// A request the service refused at once is not under way: no answer will
// come, and its hop's wait tells. Without an event no request can be made
// (the service would answer synchronously, for the whole wait): that is
// the run's error, with the system's reason.
TSendEnd TWinPathProbe::Send(uint32_t probe, int ttl)
{
    auto request = std::make_unique<TRequest>();
    request->Probe = probe;
    request->Event = calls_.NewEvent(nullptr, TRUE, FALSE, nullptr);
    if (!request->Event)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "no event for an echo request");
    TSendEnd end = TSendEnd::Sent;
    bool pending = false;
    if (target_.IsV6()) {
        uint32_t failure = 0;
        std::vector<char> data(DataSize, DataByte);
        pending = service6_.Send(target_, data, HopTtl(ttl), request->Event, request->Reply, timeoutMs_, failure);
        if (!pending && failure == IpStatus::DestNetUnreachable)
            end = TSendEnd::NoRoute;
    } else {
        end = Send4(*request, ttl, pending);
    }
    if (pending)
        pending_.push_back(std::move(request));
    return end;
}

TSendEnd TWinPathProbe::Send4(TRequest& request, int ttl, bool& pending)
{
    std::vector<char> data(DataSize, DataByte);
    request.Reply.assign(ServiceReplySize(data.size()), 0);
    // A request that fails without touching the record must not read as an
    // answer.
    reinterpret_cast<ICMP_ECHO_REPLY*>(request.Reply.data())->Status = IP_GENERAL_FAILURE;
    // Every byte zeroed: a 64-bit system may read the options in their
    // 32-bit form, whose options pointer sits where this form has padding.
    IP_OPTION_INFORMATION options;
    std::memset(&options, 0, sizeof options);
    options.Ttl = HopTtl(ttl);
    IPAddr address;
    std::memcpy(&address, target_.Bytes.data(), sizeof address);
    DWORD answers = calls_.SendEcho(service_, request.Event, nullptr, nullptr, address, data.data(),
                                    static_cast<WORD>(data.size()), &options, request.Reply.data(),
                                    static_cast<DWORD>(request.Reply.size()), timeoutMs_);
    pending = answers != 0 || GetLastError() == ERROR_IO_PENDING;
    if (!pending && !HasRoute(target_.V4Bytes()))
        return TSendEnd::NoRoute;
    return TSendEnd::Sent;
}

// The newest requests are waited for together (those the trace still
// waits for); every pending one is looked at after the wait.
std::vector<THopAnswer> TWinPathProbe::Await(int32_t waitMs)
{
    std::vector<THopAnswer> answers = TakeCompleted();
    if (!answers.empty() || pending_.empty() || waitMs <= 0)
        return answers;
    WaitForNewest(calls_, pending_, waitMs);
    return TakeCompleted();
}

// "IcmpParseReplies function" reads the completed buffer, or fails with the
// request's IP status; the record is read in whichever layout a 64-bit
// Windows left. A request the service gave up (IP_REQ_TIMED_OUT) has no
// answer: the trace times it out itself.
std::vector<THopAnswer> TWinPathProbe::TakeCompleted()
{
    std::vector<THopAnswer> answers;
    uint64_t now = NowUs();
    for (auto request = pending_.begin(); request != pending_.end();) {
        if (!Completed((*request)->Event)) {
            ++request;
            continue;
        }
        bool answered = false;
        THopAnswer answer = target_.IsV6() ? Read6(**request, answered) : Read4(**request, answered);
        if (answered) {
            answer.AtUs = now;
            answers.push_back(answer);
        }
        request = pending_.erase(request);
    }
    return answers;
}

THopAnswer TWinPathProbe::Read4(TRequest& request, bool& answered)
{
    std::vector<char>& reply = request.Reply;
    DWORD parsed = IcmpParseReplies(reply.data(), static_cast<DWORD>(reply.size()));
    DWORD failure = GetLastError();
    TEchoRecord record;
    bool read = ReadEchoRecord(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), record);
    uint32_t status = parsed == 0 && IsIpStatus(failure) ? failure : record.Status;
    THopAnswer answer;
    // A source quench is advice, not the request's answer: the hop's own
    // wait tells.
    answered = read && status != IpStatus::ReqTimedOut && status != IpStatus::SourceQuench;
    answer.Probe = request.Probe;
    answer.Kind = KindOfStatus(status);
    answer.Source = TNetAddress::V4(record.Address);
    answer.Ttl = record.Ttl;
    return answer;
}

// The ICMPv6 record has no hop limit: the TTL column reads 0.
THopAnswer TWinPathProbe::Read6(TRequest& request, bool& answered)
{
    TIcmp6Answer read = service6_.Read(request.Reply);
    THopAnswer answer;
    answered = read.Status != IpStatus::ReqTimedOut;
    answer.Probe = request.Probe;
    answer.Kind = KindOfStatus(read.Status);
    answer.Source = read.Address;
    return answer;
}

uint64_t TWinPathProbe::NowUs()
{
    return CounterMicroseconds();
}
