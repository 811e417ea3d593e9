#include "icmp.h"

#include <algorithm>

namespace {

const size_t Ip6HeaderSize = 40;
const size_t Ip6NextHeader = 6;
const size_t Ip6Destination = 24;
const uint8_t NextHeaderIcmp6 = 58;
const uint8_t ProtocolIcmp = 1;
// An error message quotes the original datagram after its own 8 bytes.
const size_t QuoteOffset = 8;

uint16_t Big16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

void PutBig16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

// RFC 1071, the bytes read as big-endian words: 0 over a message that
// carries its own right checksum.
uint16_t Checksum(const uint8_t* message, size_t size)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(message[i] << 8 | message[i + 1]);
    if (i < size)
        sum += static_cast<uint32_t>(message[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void ReadEcho(const uint8_t* message, size_t size, TIcmpFields& fields)
{
    fields.Type = message[EchoField::Type];
    fields.Code = message[EchoField::Code];
    fields.Identifier = Big16(message + EchoField::Identifier);
    fields.Sequence = Big16(message + EchoField::Sequence);
    fields.EchoedBytes = size - EchoField::HeaderSize;
}

// The length of the IPv4 header at the start of size bytes, or 0 when it
// is not whole.
size_t Ip4HeaderLength(const uint8_t* data, size_t size)
{
    if (size < IpField::MinHeaderSize)
        return 0;
    size_t length = IcmpOffset(data);
    return length >= IpField::MinHeaderSize && length <= size ? length : 0;
}

TAddressBytes Ip4Address(const uint8_t* at)
{
    return {at[0], at[1], at[2], at[3]};
}

} // namespace

std::vector<uint8_t> EchoRequest(TFamily family, uint16_t identifier, uint16_t sequence, size_t dataSize,
                                 uint8_t fill)
{
    std::vector<uint8_t> request(EchoField::HeaderSize + dataSize, fill);
    bool v6 = family == TFamily::V6;
    request[EchoField::Type] = v6 ? Icmp6Type::EchoRequest : IcmpType::EchoRequest;
    request[EchoField::Code] = 0;
    PutBig16(&request[EchoField::Checksum], 0);
    PutBig16(&request[EchoField::Identifier], identifier);
    PutBig16(&request[EchoField::Sequence], sequence);
    if (!v6)
        PutBig16(&request[EchoField::Checksum], Checksum(request.data(), request.size()));
    return request;
}

bool ReadIcmp4Datagram(const uint8_t* data, size_t size, TIcmpFields& fields)
{
    size_t header = Ip4HeaderLength(data, size);
    if (header == 0 || data[IpField::Protocol] != ProtocolIcmp || size - header < EchoField::HeaderSize)
        return false;
    const uint8_t* message = data + header;
    size_t messageSize = size - header;
    uint8_t type = message[EchoField::Type];
    if (!AnswersEchoRequest(TFamily::V4, type) || Checksum(message, messageSize) != 0)
        return false;
    fields = {};
    fields.Source = Ip4Address(data + IpField::Source);
    fields.Ttl = data[IpField::Ttl];
    if (type == IcmpType::EchoReply) {
        ReadEcho(message, messageSize, fields);
        fields.RequestedAddress = TNetAddress::V4(fields.Source);
        return true;
    }
    const uint8_t* quote = message + QuoteOffset;
    size_t quoteSize = messageSize - QuoteOffset;
    size_t quotedHeader = Ip4HeaderLength(quote, quoteSize);
    if (quotedHeader == 0 || quote[IpField::Protocol] != ProtocolIcmp ||
        quoteSize - quotedHeader < EchoField::HeaderSize || quote[quotedHeader + EchoField::Type] != IcmpType::EchoRequest)
        return false;
    fields.Type = type;
    fields.Code = message[EchoField::Code];
    fields.Identifier = Big16(quote + quotedHeader + EchoField::Identifier);
    fields.Sequence = Big16(quote + quotedHeader + EchoField::Sequence);
    fields.RequestedAddress = TNetAddress::V4(Ip4Address(quote + IpField::Destination));
    return true;
}

bool ReadIcmp6Message(const uint8_t* data, size_t size, TIcmpFields& fields)
{
    if (size < EchoField::HeaderSize || !AnswersEchoRequest(TFamily::V6, data[EchoField::Type]))
        return false;
    fields = {};
    if (data[EchoField::Type] == Icmp6Type::EchoReply) {
        ReadEcho(data, size, fields);
        return true;
    }
    const size_t quotedEcho = QuoteOffset + Ip6HeaderSize;
    if (size < quotedEcho + EchoField::HeaderSize || data[QuoteOffset + Ip6NextHeader] != NextHeaderIcmp6 ||
        data[quotedEcho] != Icmp6Type::EchoRequest)
        return false;
    fields.Type = data[EchoField::Type];
    fields.Code = data[EchoField::Code];
    fields.Identifier = Big16(data + quotedEcho + EchoField::Identifier);
    fields.Sequence = Big16(data + quotedEcho + EchoField::Sequence);
    fields.RequestedAddress.Family = TFamily::V6;
    std::copy(data + QuoteOffset + Ip6Destination, data + QuoteOffset + Ip6Destination + 16,
              fields.RequestedAddress.Bytes.begin());
    return true;
}

bool ReadEchoReply(TFamily family, const uint8_t* data, size_t size, TIcmpFields& fields)
{
    uint8_t reply = family == TFamily::V6 ? Icmp6Type::EchoReply : IcmpType::EchoReply;
    if (size < EchoField::HeaderSize || data[EchoField::Type] != reply)
        return false;
    fields = {};
    ReadEcho(data, size, fields);
    return true;
}

bool ReadReturnedRequest(TFamily family, const uint8_t* data, size_t size, TIcmpFields& fields)
{
    uint8_t request = family == TFamily::V6 ? Icmp6Type::EchoRequest : IcmpType::EchoRequest;
    if (size < EchoField::HeaderSize || data[EchoField::Type] != request)
        return false;
    fields = {};
    fields.Identifier = Big16(data + EchoField::Identifier);
    fields.Sequence = Big16(data + EchoField::Sequence);
    return true;
}

TReplyKind KindOfAnswer(TFamily family, uint8_t type)
{
    if (family == TFamily::V4)
        return KindOfIcmpType(type);
    switch (type) {
    case Icmp6Type::EchoReply:
        return TReplyKind::ReplyEcho;
    case Icmp6Type::TimeExceeded:
        return TReplyKind::ReplyTtlExceeded;
    case Icmp6Type::Unreachable:
        return TReplyKind::ReplyUnreachable;
    default:
        return TReplyKind::ReplyError;
    }
}

namespace {

const uint8_t ProtocolTcp = 6;
// A TCP segment's ports and sequence number.
const size_t TcpQuoteSize = 8;

void ReadQuotedTcp(const uint8_t* tcp, TTcpQuote& quote)
{
    quote.SourcePort = Big16(tcp);
    quote.DestinationPort = Big16(tcp + 2);
    quote.Sequence = static_cast<uint32_t>(Big16(tcp + 4)) << 16 | Big16(tcp + 6);
}

bool ReadTcpQuote4(const uint8_t* data, size_t size, TTcpQuote& quote)
{
    size_t header = Ip4HeaderLength(data, size);
    if (header == 0 || data[IpField::Protocol] != ProtocolIcmp || size - header < QuoteOffset)
        return false;
    const uint8_t* message = data + header;
    size_t messageSize = size - header;
    uint8_t type = message[EchoField::Type];
    if ((type != IcmpType::TimeExceeded && type != IcmpType::Unreachable) || Checksum(message, messageSize) != 0)
        return false;
    const uint8_t* quoted = message + QuoteOffset;
    size_t quotedSize = messageSize - QuoteOffset;
    size_t quotedHeader = Ip4HeaderLength(quoted, quotedSize);
    if (quotedHeader == 0 || quoted[IpField::Protocol] != ProtocolTcp || quotedSize - quotedHeader < TcpQuoteSize)
        return false;
    quote = {};
    quote.Type = type;
    quote.Code = message[EchoField::Code];
    quote.Source = Ip4Address(data + IpField::Source);
    quote.Ttl = data[IpField::Ttl];
    quote.Destination = TNetAddress::V4(Ip4Address(quoted + IpField::Destination));
    ReadQuotedTcp(quoted + quotedHeader, quote);
    return true;
}

bool ReadTcpQuote6(const uint8_t* data, size_t size, TTcpQuote& quote)
{
    const size_t quotedTcp = QuoteOffset + Ip6HeaderSize;
    if (size < quotedTcp + TcpQuoteSize || data[QuoteOffset + Ip6NextHeader] != ProtocolTcp ||
        (data[EchoField::Type] != Icmp6Type::TimeExceeded && data[EchoField::Type] != Icmp6Type::Unreachable))
        return false;
    quote = {};
    quote.Type = data[EchoField::Type];
    quote.Code = data[EchoField::Code];
    quote.Destination.Family = TFamily::V6;
    std::copy(data + QuoteOffset + Ip6Destination, data + QuoteOffset + Ip6Destination + 16,
              quote.Destination.Bytes.begin());
    ReadQuotedTcp(data + quotedTcp, quote);
    return true;
}

} // namespace

bool ReadTcpQuote(TFamily family, const uint8_t* data, size_t size, TTcpQuote& quote)
{
    return family == TFamily::V6 ? ReadTcpQuote6(data, size, quote) : ReadTcpQuote4(data, size, quote);
}
