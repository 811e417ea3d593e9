#include "traceprobe.h"

#include <unistd.h>

#include "IdStack/IdStack.h"

namespace {

const char NoAddress[] = "0.0.0.0";

} // namespace

// The target is dotted text, or empty when the host did not resolve: then
// 0.0.0.0, to which nothing is sent.
void TPosixTraceProbe::Open(const std::string& target)
{
    socket_.Open();
    target_ = TextToAddress(target);
}

TReplyStatus TPosixTraceProbe::Echo(int32_t ttl, int32_t timeoutMs, TPump& pump)
{
    std::vector<uint8_t> request(EchoPacketSize);
    BuildEchoRequest(request.data(), static_cast<uint16_t>(getpid()), sequence_++, MonotonicMs());
    uint32_t sent = MonotonicMs();
    TIcmpSocket::TAnswer answer = socket_.Exchange(target_, request, HopTtl(ttl), timeoutMs, pump);
    if (answer.NoRoute)
        return NoRouteReply(sequence_);
    TReplyStatus reply;
    if (!answer.Arrived) {
        reply.SourceAddress = NoAddress;
        reply.Sequence = sequence_;
        reply.Status = TReplyKind::ReplyTimedOut;
        return reply;
    }
    reply.Status = KindOfIcmpType(answer.Type);
    reply.SourceAddress = AddressToText(answer.Source);
    reply.IcmpType = answer.Type;
    reply.Sequence = static_cast<uint16_t>(sequence_ - 1);
    reply.RoundTrip = MonotonicMs() - sent;
    reply.ReplyTtl = answer.Ttl;
    return reply;
}
