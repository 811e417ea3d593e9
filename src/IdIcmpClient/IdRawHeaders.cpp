#include "IdRawHeaders.h"

#include <cstring>

#include "core/textrules.h"

namespace {

// An ICMP error message quotes the original IP header after its own 8 bytes.
const size_t QuoteOffset = 8;
const char NoAddress[] = "0.0.0.0";

void WriteLittle32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool CarriesProbe(const uint8_t* echo, uint16_t identifier, uint16_t sequence)
{
    return ReadLittle16(echo + EchoField::Identifier) == identifier &&
           ReadLittle16(echo + EchoField::Sequence) == sequence;
}

// The offset of the ICMP message behind the IP header at offset at, or 0
// when the header is not whole within size bytes or the message has no
// room for its 8-byte header.
size_t MessageAfterHeader(const uint8_t* datagram, size_t at, size_t size)
{
    if (at + IpField::MinHeaderSize > size)
        return 0;
    size_t message = at + IcmpOffset(datagram + at);
    if (message < at + IpField::MinHeaderSize || message + EchoField::HeaderSize > size)
        return 0;
    return message;
}

// Bytes of a datagram past what arrived read as 0.
struct TReceived {
    const uint8_t* data;
    size_t size;
    uint8_t At(size_t i) const { return i < size ? data[i] : 0; }
    uint16_t Little16(size_t i) const { return static_cast<uint16_t>(At(i) | At(i + 1) << 8); }
    uint32_t Little32(size_t i) const { return static_cast<uint32_t>(Little16(i)) | static_cast<uint32_t>(Little16(i + 2)) << 16; }
};

} // namespace

uint16_t ReadLittle16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void WriteLittle16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t InternetChecksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2)
        sum += ReadLittle16(data + i);
    if (i < size)
        sum += data[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<uint16_t>(~sum);
}

void BuildEchoRequest(uint8_t* buffer, uint16_t identifier, uint16_t sequence, uint32_t tick)
{
    std::memset(buffer, 0, EchoPacketSize);
    buffer[EchoField::Type] = IcmpType::EchoRequest;
    WriteLittle16(buffer + EchoField::Identifier, identifier);
    WriteLittle16(buffer + EchoField::Sequence, sequence);
    WriteLittle32(buffer + EchoField::Stamp, tick);
    std::memset(buffer + EchoField::Payload, 0x45, EchoPacketSize - EchoField::Payload);
    WriteLittle16(buffer + EchoField::Checksum, InternetChecksum(buffer, EchoPacketSize));
}

bool AnswersProbe(const uint8_t* datagram, int count, uint16_t identifier, uint16_t sequence)
{
    if (count <= 0)
        return false;
    const size_t size = static_cast<size_t>(count);
    const size_t icmp = MessageAfterHeader(datagram, 0, size);
    if (icmp == 0)
        return false;
    const uint8_t type = datagram[icmp];
    if (type == IcmpType::EchoReply)
        return CarriesProbe(datagram + icmp, identifier, sequence);
    // A redirect or source quench quoting the request is advice, not its
    // answer: the answer is still to come.
    if (!AnswersEchoRequest(TFamily::V4, type))
        return false;
    const size_t quotedIcmp = MessageAfterHeader(datagram, icmp + QuoteOffset, size);
    return quotedIcmp != 0 && datagram[quotedIcmp] == IcmpType::EchoRequest &&
           CarriesProbe(datagram + quotedIcmp, identifier, sequence);
}

TReplyStatus DecodeReply(const uint8_t* buffer, int count, uint16_t nextSequence, uint32_t now)
{
    TReplyStatus reply;
    const size_t icmp = count > 0 ? MessageAfterHeader(buffer, 0, static_cast<size_t>(count)) : 0;
    if (icmp == 0) {
        reply.SourceAddress = NoAddress;
        reply.Sequence = nextSequence;
        reply.Status = TReplyKind::ReplyTimedOut;
        return reply;
    }
    const TReceived datagram = {buffer, static_cast<size_t>(count)};
    reply.Status = KindOfIcmpType(datagram.At(icmp + EchoField::Type));
    reply.ReceivedSize = count;
    reply.SourceAddress = AddressToText({datagram.At(IpField::Source), datagram.At(IpField::Source + 1),
                                         datagram.At(IpField::Source + 2), datagram.At(IpField::Source + 3)});
    reply.IcmpType = datagram.At(icmp + EchoField::Type);
    reply.Sequence = datagram.Little16(icmp + EchoField::Sequence);
    reply.RoundTrip = now - datagram.Little32(icmp + EchoField::Stamp);
    reply.ReplyTtl = datagram.At(IpField::Ttl);
    return reply;
}

TReplyStatus NoRouteReply(uint16_t nextSequence)
{
    TReplyStatus reply;
    reply.SourceAddress = "0.0.0.0";
    reply.IcmpType = IcmpType::Unreachable;
    reply.Sequence = nextSequence;
    reply.Status = TReplyKind::ReplyUnreachable;
    reply.NoRoute = true;
    return reply;
}
