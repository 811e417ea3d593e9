#include "icmp.h"

namespace {

const size_t Ip6HeaderSize = 40;
const size_t Ip6NextHeader = 6;
const uint8_t NextHeaderIcmp6 = 58;
const size_t IpProtocol = 9;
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

// RFC 1071, the bytes read as big-endian words.
uint16_t Checksum(const std::vector<uint8_t>& message)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < message.size(); i += 2)
        sum += static_cast<uint32_t>(message[i] << 8 | (i + 1 < message.size() ? message[i + 1] : 0));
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

bool IsError4(uint8_t type)
{
    return type == IcmpType::Unreachable || type == IcmpType::SourceQuench || type == IcmpType::Redirect ||
           type == IcmpType::TimeExceeded || type == IcmpType::ParameterProblem;
}

bool IsError6(uint8_t type)
{
    return type == Icmp6Type::Unreachable || type == Icmp6Type::PacketTooBig || type == Icmp6Type::TimeExceeded ||
           type == Icmp6Type::ParameterProblem;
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
        PutBig16(&request[EchoField::Checksum], Checksum(request));
    return request;
}

bool ReadIcmp4Datagram(const uint8_t* data, size_t size, TIcmpFields& fields)
{
    size_t header = Ip4HeaderLength(data, size);
    if (header == 0 || data[IpProtocol] != ProtocolIcmp || size - header < EchoField::HeaderSize)
        return false;
    const uint8_t* message = data + header;
    size_t messageSize = size - header;
    fields = {};
    std::copy(data + IpField::Source, data + IpField::Source + 4, fields.Source.begin());
    fields.Ttl = data[IpField::Ttl];
    if (message[EchoField::Type] == IcmpType::EchoReply) {
        ReadEcho(message, messageSize, fields);
        return true;
    }
    if (!IsError4(message[EchoField::Type]))
        return false;
    const uint8_t* quote = message + QuoteOffset;
    size_t quoteSize = messageSize - QuoteOffset;
    size_t quotedHeader = Ip4HeaderLength(quote, quoteSize);
    if (quotedHeader == 0 || quote[IpProtocol] != ProtocolIcmp || quoteSize - quotedHeader < EchoField::HeaderSize ||
        quote[quotedHeader + EchoField::Type] != IcmpType::EchoRequest)
        return false;
    fields.Type = message[EchoField::Type];
    fields.Code = message[EchoField::Code];
    fields.Identifier = Big16(quote + quotedHeader + EchoField::Identifier);
    fields.Sequence = Big16(quote + quotedHeader + EchoField::Sequence);
    return true;
}

bool ReadIcmp6Message(const uint8_t* data, size_t size, TIcmpFields& fields)
{
    if (size < EchoField::HeaderSize)
        return false;
    fields = {};
    if (data[EchoField::Type] == Icmp6Type::EchoReply) {
        ReadEcho(data, size, fields);
        return true;
    }
    const size_t quotedEcho = QuoteOffset + Ip6HeaderSize;
    if (!IsError6(data[EchoField::Type]) || size < quotedEcho + EchoField::HeaderSize ||
        data[QuoteOffset + Ip6NextHeader] != NextHeaderIcmp6 || data[quotedEcho] != Icmp6Type::EchoRequest)
        return false;
    fields.Type = data[EchoField::Type];
    fields.Code = data[EchoField::Code];
    fields.Identifier = Big16(data + quotedEcho + EchoField::Identifier);
    fields.Sequence = Big16(data + quotedEcho + EchoField::Sequence);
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
