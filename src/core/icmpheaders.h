// The layouts of the IPv4, ICMP and ICMPv6 headers that the packet readers and the
// echo client share, and how an answer to an echo request is classified.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/address.h"

namespace IcmpType {
const uint8_t EchoReply = 0;
const uint8_t Unreachable = 3;
const uint8_t SourceQuench = 4;
const uint8_t Redirect = 5;
const uint8_t EchoRequest = 8;
const uint8_t TimeExceeded = 11;
const uint8_t ParameterProblem = 12;
}

// Codes of a destination-unreachable message.
namespace UnreachableCode {
const uint8_t Net = 0;
const uint8_t Host = 1;
const uint8_t Port = 3;
const uint8_t FragmentationNeeded = 4;
}

namespace Icmp6Type {
const uint8_t Unreachable = 1;
const uint8_t PacketTooBig = 2;
const uint8_t TimeExceeded = 3;
const uint8_t ParameterProblem = 4;
const uint8_t EchoRequest = 128;
const uint8_t EchoReply = 129;
}

// Codes of an ICMPv6 destination-unreachable message.
namespace Icmp6Unreachable {
const uint8_t NoRoute = 0;
const uint8_t Prohibited = 1;
const uint8_t BeyondScope = 2;
const uint8_t Address = 3;
const uint8_t Port = 4;
}

// Fields of an echo request or reply, counted from the ICMP message's start.
namespace EchoField {
const size_t Type = 0;
const size_t Code = 1;
const size_t Checksum = 2;
const size_t Identifier = 4;
const size_t Sequence = 6;
const size_t Stamp = 8;
const size_t Payload = 20;
const size_t HeaderSize = 8;
}

// Fields of the IPv4 header.
namespace IpField {
const size_t Ttl = 8;
const size_t Protocol = 9;
const size_t Source = 12;
const size_t Destination = 16;
const size_t MinHeaderSize = 20;
}

enum class TReplyKind : uint8_t {
    ReplyEcho = 0,
    ReplyError = 1,
    ReplyTimedOut = 2,
    ReplyUnreachable = 3,
    ReplyTtlExceeded = 4,
};

// Where the ICMP message starts in a datagram read with its IP header: four
// times the header length nibble.
inline size_t IcmpOffset(const uint8_t* datagram)
{
    return 4u * (datagram[0] & 0x0F);
}

// Whether an ICMP message of this type answers an echo request: an echo
// reply, or an error about the request (unreachable, time exceeded, a
// parameter problem; for ICMPv6 also packet too big). A redirect or a
// source quench is advice to the sender, not an answer: the gateway
// forwards the request all the same (RFC 792).
inline bool AnswersEchoRequest(TFamily family, uint8_t type)
{
    if (family == TFamily::V6)
        return type == Icmp6Type::EchoReply || type == Icmp6Type::Unreachable || type == Icmp6Type::PacketTooBig ||
               type == Icmp6Type::TimeExceeded || type == Icmp6Type::ParameterProblem;
    return type == IcmpType::EchoReply || type == IcmpType::Unreachable || type == IcmpType::TimeExceeded ||
           type == IcmpType::ParameterProblem;
}

// The answer's classification by its ICMP type.
inline TReplyKind KindOfIcmpType(uint8_t type)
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
