// ICMP message layouts and the pure packet work of the echo client:
// building an echo request, the Internet checksum, telling whether a
// received datagram answers a given request, and classifying the answer.
// Every read stays within the bytes that arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/icmpheaders.h"

// The request buffer's size, and the reply buffer's: any IPv4 datagram fits.
const int RequestBufferSize = 1024;
const int ReplyBufferSize = 65535;
// Our echo request: the 8-byte ICMP header, 12 bytes of stamp and zeros, and
// 32 bytes of 0x45.
const int EchoPacketSize = 52;

// What one probe got back.
struct TReplyStatus {
    int32_t ReceivedSize = 0;
    std::string SourceAddress;
    uint8_t IcmpType = 0;
    uint16_t Sequence = 0;
    uint32_t RoundTrip = 0;  // ms
    uint8_t ReplyTtl = 0;
    TReplyKind Status = TReplyKind::ReplyEcho;
    // The system refused to send the request for lack of a route: nothing
    // was received, and the reply is unreachable.
    bool NoRoute = false;
};

uint16_t ReadLittle16(const uint8_t* at);
void WriteLittle16(uint8_t* at, uint16_t value);

// RFC 1071 over the bytes read as little-endian 16-bit words; stored
// little-endian it verifies under the standard algorithm.
uint16_t InternetChecksum(const uint8_t* data, size_t size);

// Writes the 52-byte echo request at the start of buffer, multi-byte fields
// least significant byte first.
void BuildEchoRequest(uint8_t* buffer, uint16_t identifier, uint16_t sequence, uint32_t tick);

// Whether a datagram of count bytes answers our echo request with this
// identifier and sequence: an echo reply carrying both, or an ICMP error
// message whose quoted request carries both. Echo requests never answer.
bool AnswersProbe(const uint8_t* datagram, int count, uint16_t identifier, uint16_t sequence);

// The reply to a request that the system refused to send for lack of a
// route: unreachable at once, from nobody.
TReplyStatus NoRouteReply(uint16_t nextSequence);

// Classifies a datagram of count bytes read with its IP header. A count too
// small for an IP header and an ICMP header is no answer: a timeout, whose
// Sequence is nextSequence (the client's, after the request just sent).
// Fields the datagram is too short for read as 0. now is the tick count at
// decoding.
TReplyStatus DecodeReply(const uint8_t* buffer, int count, uint16_t nextSequence, uint32_t now);
