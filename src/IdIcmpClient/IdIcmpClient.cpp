#include "IdIcmpClient.h"

#include <windows.h>

#include <cstring>

#include "IdStack/IdStack.h"

namespace {

const char NoAddress[] = "0.0.0.0";

uint16_t ProcessIdentifier()
{
    return static_cast<uint16_t>(GetCurrentProcessId() & 0xFFFF);
}

TReplyKind KindOf(uint8_t type)
{
    switch (type) {
    case IcmpType::EchoReply:
    case IcmpType::EchoRequest:
        return TReplyKind::ReplyEcho;
    case IcmpType::Unreachable:
        return TReplyKind::ReplyUnreachable;
    case IcmpType::TimeExceeded:
        return TReplyKind::ReplyTtlExceeded;
    default:
        return TReplyKind::ReplyError;
    }
}

} // namespace

TReplyStatus DecodeReply(const uint8_t* buffer, int count, uint16_t nextSequence, uint32_t now)
{
    TReplyStatus reply;
    if (count == 0) {
        reply.SourceAddress = NoAddress;
        reply.Sequence = nextSequence;
        reply.Status = TReplyKind::ReplyTimedOut;
        return reply;
    }
    const uint8_t* icmp = buffer + IcmpOffset(buffer);
    reply.Status = KindOf(icmp[EchoField::Type]);
    reply.ReceivedSize = count;
    reply.SourceAddress = AddressToText({buffer[IpField::Source], buffer[IpField::Source + 1],
                                         buffer[IpField::Source + 2], buffer[IpField::Source + 3]});
    reply.IcmpType = icmp[EchoField::Type];
    reply.Sequence = ReadLittle16(icmp + EchoField::Sequence);
    reply.RoundTrip = now - ReadLittle32(icmp + EchoField::Stamp);
    reply.ReplyTtl = buffer[IpField::Ttl];
    return reply;
}

void TIdIcmpClient::BuildRequest()
{
    PacketSize = EchoPacketSize;
    std::memset(RequestBuffer, 0, sizeof RequestBuffer);
    BuildEchoRequest(RequestBuffer, ProcessIdentifier(), NextSequence, GetTickCount());
    ++NextSequence;
}

// Reads until the answer to the request just sent arrives or the wait runs
// out: other programs' ICMP traffic, and our own request looping back, are
// passed over, each one shortening the rest of the wait.
void TIdIcmpClient::ReceiveReply(TReplyStatus& reply)
{
    const uint16_t sent = static_cast<uint16_t>(NextSequence - 1);
    const DWORD started = GetTickCount();
    int32_t wait = TimeoutMs;
    int count = 0;
    for (;;) {
        count = ReceiveDatagram(wait);
        Stack().CheckSocketResult(count);
        if (count <= 0 || AnswersProbe(ReplyBuffer, count, ProcessIdentifier(), sent))
            break;
        if (TimeoutMs < 0)
            continue;
        int32_t elapsed = static_cast<int32_t>(GetTickCount() - started);
        if (elapsed > TimeoutMs) {
            count = 0;
            break;
        }
        wait = TimeoutMs - elapsed;
    }
    reply = DecodeReply(ReplyBuffer, count, NextSequence, GetTickCount());
}

void TIdIcmpClient::Echo()
{
    BuildRequest();
    SendBuffer(RequestBuffer, PacketSize);
    TReplyStatus reply;
    ReceiveReply(reply);
    LastReply = reply;
    CloseSocket();
}
