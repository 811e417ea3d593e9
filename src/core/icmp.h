// ICMP and ICMPv6 messages as the console program's echo and path probes
// send and read them: the echo request, and which request an arrived
// message answers. Pure packet work, apart from the sockets; every read
// stays within the bytes that arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/address.h"
#include "core/icmpheaders.h"

// What an arrived message says of itself and of the request it answers.
struct TIcmpFields {
    uint8_t Type = 0;
    uint8_t Code = 0;
    uint16_t Identifier = 0;  // of the request answered
    uint16_t Sequence = 0;
    size_t EchoedBytes = 0;   // an echo reply's data
    // Read from an IPv4 header, when the message came with one.
    TAddressBytes Source = {0, 0, 0, 0};
    uint8_t Ttl = 0;
    // Where the request answered went, as the message shows it: an error's
    // quoted destination; an IPv4 echo reply's source. (An ICMPv6 echo
    // reply's source comes beside it from the socket.)
    TNetAddress RequestedAddress;
};

// An echo request of the family: type, code 0, identifier and sequence in
// network order, then dataSize bytes of fill. An IPv4 request carries its
// checksum; an ICMPv6 one is checksummed by the system, which knows the
// addresses it covers.
std::vector<uint8_t> EchoRequest(TFamily family, uint16_t identifier, uint16_t sequence, size_t dataSize,
                                 uint8_t fill);

// An IPv4 datagram as a raw socket reads it, its IP header first: an echo
// reply, or an error message quoting one of our echo requests, its ICMP
// checksum verified (the system hands a raw socket what came, unchecked).
// False for anything else, or too short.
bool ReadIcmp4Datagram(const uint8_t* data, size_t size, TIcmpFields& fields);
// An ICMPv6 message as a raw ICMPv6 socket reads it (no IPv6 header): an
// echo reply, or an error message quoting one of our echo requests.
bool ReadIcmp6Message(const uint8_t* data, size_t size, TIcmpFields& fields);
// An echo reply as a datagram socket reads it: the message alone.
bool ReadEchoReply(TFamily family, const uint8_t* data, size_t size, TIcmpFields& fields);
// Our own request as a datagram socket's error queue hands it back beside
// the error (which says the type and code).
bool ReadReturnedRequest(TFamily family, const uint8_t* data, size_t size, TIcmpFields& fields);

// How a path trace takes an answer of this type.
TReplyKind KindOfAnswer(TFamily family, uint8_t type);

// A router's error about one of our TCP connection requests: its kind, its
// sender and time-to-live (IPv4: from the IP header), where the request
// went, and the request's ports and sequence number, by which it is known.
struct TTcpQuote {
    uint8_t Type = 0;
    uint8_t Code = 0;
    TAddressBytes Source = {0, 0, 0, 0};
    uint8_t Ttl = 0;
    TNetAddress Destination;
    uint16_t SourcePort = 0;
    uint16_t DestinationPort = 0;
    uint32_t Sequence = 0;
};

// An IPv4 datagram as a raw socket reads it (its IP header first, the ICMP
// checksum verified), or an ICMPv6 message: a time exceeded or an
// unreachable that quotes a TCP segment's first 8 bytes. False for
// anything else, or too short.
bool ReadTcpQuote(TFamily family, const uint8_t* data, size_t size, TTcpQuote& quote);
