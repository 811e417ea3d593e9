#include "IdRawHeaders.h"

#include <cstring>

namespace {

const size_t MinIpHeader = 20;
// An ICMP error message quotes the original IP header after its own 8 bytes.
const size_t QuoteOffset = 8;

void WriteLittle16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void WriteLittle32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool IsErrorMessage(uint8_t type)
{
    return type == IcmpType::Unreachable || type == IcmpType::SourceQuench || type == IcmpType::Redirect ||
           type == IcmpType::TimeExceeded || type == IcmpType::ParameterProblem;
}

bool CarriesProbe(const uint8_t* echo, uint16_t identifier, uint16_t sequence)
{
    return ReadLittle16(echo + EchoField::Identifier) == identifier &&
           ReadLittle16(echo + EchoField::Sequence) == sequence;
}

} // namespace

uint16_t ReadLittle16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t ReadLittle32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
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

size_t IcmpOffset(const uint8_t* datagram)
{
    return 4u * (datagram[0] & 0x0F);
}

bool AnswersProbe(const uint8_t* datagram, int count, uint16_t identifier, uint16_t sequence)
{
    if (count < static_cast<int>(MinIpHeader))
        return false;
    const size_t size = static_cast<size_t>(count);
    const size_t icmp = IcmpOffset(datagram);
    if (icmp < MinIpHeader || icmp + 8 > size)
        return false;
    const uint8_t type = datagram[icmp];
    if (type == IcmpType::EchoReply)
        return CarriesProbe(datagram + icmp, identifier, sequence);
    if (!IsErrorMessage(type))
        return false;
    const size_t quoted = icmp + QuoteOffset;
    if (quoted + MinIpHeader > size)
        return false;
    const size_t quotedIcmp = quoted + IcmpOffset(datagram + quoted);
    if (quotedIcmp < quoted + MinIpHeader || quotedIcmp + 8 > size)
        return false;
    return datagram[quotedIcmp] == IcmpType::EchoRequest && CarriesProbe(datagram + quotedIcmp, identifier, sequence);
}
