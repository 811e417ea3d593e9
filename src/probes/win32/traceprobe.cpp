#include "traceprobe.h"

#include "IdStack/IdStack.h"
#include "core/threads.h"
#include "probes/echo.h"

namespace {

const char NoAddress[] = "0.0.0.0";
// The data of a request through the service: what a raw request carries
// after its stamp.
const size_t ServiceDataSize = 32;
const char ServiceDataByte = 0x45;

// Drive errors during a probe are not shown as dialogs.
class TCriticalErrorsFail {
public:
    TCriticalErrorsFail() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~TCriticalErrorsFail() { SetErrorMode(previous_); }
    TCriticalErrorsFail(const TCriticalErrorsFail&) = delete;
    TCriticalErrorsFail& operator=(const TCriticalErrorsFail&) = delete;

private:
    UINT previous_;
};

// The service's answer as the raw path would have read it.
TReplyStatus ReplyOf(const TIcmpAnswer& answer)
{
    if (answer.NoRoute)
        return NoRouteReply(0);
    TReplyStatus reply;
    if (answer.Status == IpStatus::ReqTimedOut) {
        reply.SourceAddress = NoAddress;
        reply.Status = TReplyKind::ReplyTimedOut;
        return reply;
    }
    if (answer.Status == IpStatus::Success) {
        reply.IcmpType = IcmpType::EchoReply;
    } else if (answer.Status == IpStatus::TtlExpiredTransit) {
        reply.IcmpType = IcmpType::TimeExceeded;
    } else if (IsUnreachableStatus(answer.Status)) {
        reply.IcmpType = IcmpType::Unreachable;
    } else {
        reply.IcmpType = IcmpType::ParameterProblem;
    }
    reply.Status = KindOfIcmpType(reply.IcmpType);
    reply.SourceAddress = AddressToText(answer.Address);
    reply.RoundTrip = answer.RoundTripTime;
    reply.ReplyTtl = answer.Ttl;
    return reply;
}

} // namespace

TWinTraceProbe::TWinTraceProbe(TStackSource stack) : stack_(std::move(stack)), data_(ServiceDataSize, ServiceDataByte) {}

void TWinTraceProbe::Open(const std::string& target)
{
    client_ = std::make_unique<TIdIcmpClient>(stack_());
    client_->Host = target;
    target_ = target;
    useService_ = false;
}

void TWinTraceProbe::Close()
{
    client_.reset();
    service_.Close();
}

TReplyStatus TWinTraceProbe::Echo(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick)
{
    TCriticalErrorsFail errorMode;
    if (!useService_) {
        client_->SetTtl(ttl);
        if (!client_->SocketRefused())
            return RawEcho(ttl, timeoutMs, pump, sentTick);
        // Refused now, refused for every hop: no raw socket for this trace.
        client_.reset();
        useService_ = true;
        service_.Open();
    }
    return ServiceEcho(ttl, timeoutMs, pump);
}

// "TCP/IP raw sockets": the default Windows Defender Firewall drops the
// routers' ICMP answers to a raw socket, which an administrator may have;
// the hop then reads silent. The same hop is asked once through the ICMP
// service: if that answers, the firewall was the silence, and this and every
// later hop of the trace go through the service.
TReplyStatus TWinTraceProbe::RawEcho(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick)
{
    client_->TimeoutMs = timeoutMs;
    client_->Pump = &pump;
    client_->Echo();
    if (client_->LastReply.Status != TReplyKind::ReplyTimedOut || pump.Ending())
        return client_->LastReply;
    service_.Open();
    sentTick = TickCount();
    TReplyStatus reply = ServiceEcho(ttl, timeoutMs, pump);
    if (reply.Status == TReplyKind::ReplyTimedOut) {
        service_.Close();
        return reply;
    }
    client_.reset();
    useService_ = true;
    return reply;
}

// A target that did not resolve is sent nothing, like a raw send to 0.0.0.0
// that fails: the probe waits out its time and reads as a timeout.
TReplyStatus TWinTraceProbe::ServiceEcho(int32_t ttl, int32_t timeoutMs, TPump& pump)
{
    uint32_t wait = static_cast<uint32_t>(timeoutMs < 0 ? 0 : timeoutMs);
    TAddressBytes destination = TextToAddress(target_);
    if (destination == TAddressBytes{0, 0, 0, 0}) {
        WaitPumping(nullptr, wait, pump);
        TIcmpAnswer nothing;
        nothing.Status = IpStatus::ReqTimedOut;
        return ReplyOf(nothing);
    }
    // A source quench is advice to the sender, not the request's answer:
    // the hop is asked again within what is left of its wait.
    const uint32_t started = GetTickCount();
    for (;;) {
        uint32_t spent = GetTickCount() - started;
        TIcmpAnswer answer = service_.Echo(destination, data_, HopTtl(ttl), wait > spent ? wait - spent : 0, pump);
        if (answer.Status != IpStatus::SourceQuench)
            return ReplyOf(answer);
        if (GetTickCount() - started >= wait || pump.Ending()) {
            answer.Status = IpStatus::ReqTimedOut;
            return ReplyOf(answer);
        }
    }
}

// "GetTickCount function": its resolution is that of the system timer, 10
// to 16 ms, which would show a hop's time as 0, 15, 16 or 31. The
// performance counter measures the same interval to the millisecond.
uint32_t TWinTraceProbe::TickCount()
{
    return static_cast<uint32_t>(SteadyMs());
}
