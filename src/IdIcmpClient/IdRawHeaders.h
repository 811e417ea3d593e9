// ICMP message layouts and the pure packet work of the echo client:
// building an echo request, the Internet checksum, and telling whether a
// received datagram answers a given request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace IcmpType {
const uint8_t EchoReply = 0;
const uint8_t Unreachable = 3;
const uint8_t SourceQuench = 4;
const uint8_t Redirect = 5;
const uint8_t EchoRequest = 8;
const uint8_t TimeExceeded = 11;
const uint8_t ParameterProblem = 12;
}

// Buffers hold one datagram at most this long, IP header included.
const int RawBufferSize = 1024;
// Our echo request: the 8-byte ICMP header, 12 bytes of stamp and zeros, and
// 32 bytes of 0x45.
const int EchoPacketSize = 52;

// Fields of an echo request or reply, counted from the ICMP message's start.
namespace EchoField {
const size_t Type = 0;
const size_t Checksum = 2;
const size_t Identifier = 4;
const size_t Sequence = 6;
const size_t Stamp = 8;
const size_t Payload = 20;
}

// Fields of the IPv4 header.
namespace IpField {
const size_t Ttl = 8;
const size_t Source = 12;
}

uint16_t ReadLittle16(const uint8_t* at);
uint32_t ReadLittle32(const uint8_t* at);

// RFC 1071 over the bytes read as little-endian 16-bit words; stored
// little-endian it verifies under the standard algorithm.
uint16_t InternetChecksum(const uint8_t* data, size_t size);

// Writes the 52-byte echo request at the start of buffer, multi-byte fields
// least significant byte first.
void BuildEchoRequest(uint8_t* buffer, uint16_t identifier, uint16_t sequence, uint32_t tick);

// Where the ICMP message starts in a datagram read with its IP header: four
// times the header length nibble.
size_t IcmpOffset(const uint8_t* datagram);

// Whether a datagram of count bytes answers our echo request with this
// identifier and sequence: an echo reply carrying both, or an ICMP error
// message whose quoted request carries both. Echo requests never answer.
bool AnswersProbe(const uint8_t* datagram, int count, uint16_t identifier, uint16_t sequence);
