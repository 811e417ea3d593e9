// The ICMP service's reply record (ICMP_ECHO_REPLY), read from its bytes. On
// a 64-bit system the service leaves the record in its native layout, or in
// the 32-bit layout (ICMP_ECHO_REPLY32) once IcmpParseReplies has rewritten
// the buffer: Address, Status, RoundTripTime and DataSize sit at the same
// places in both, the time-to-live of the options does not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/address.h"
#include "core/textrules.h"

namespace EchoRecordField {
const size_t Address = 0;
const size_t Status = 4;
const size_t RoundTripTime = 8;
const size_t DataSize = 12;
const size_t Data = 16;
const size_t Ttl32 = 20;       // after a 4-byte Data pointer
const size_t Ttl64 = 24;       // after an 8-byte Data pointer
const size_t Size32 = 28;      // ICMP_ECHO_REPLY32
const size_t Size64 = 40;      // ICMP_ECHO_REPLY of a 64-bit program
}

struct TEchoRecord {
    TAddressBytes Address = {0, 0, 0, 0};
    uint32_t Status = 0;
    uint32_t RoundTripTime = 0;
    uint16_t DataSize = 0;
    uint8_t Ttl = 0;
};

// Reads the first record of a reply buffer of size bytes, in the layout a
// program with pointers of pointerSize bytes finds there: the 64-bit layout
// is told by its Data field, a pointer into the buffer (or none), where the
// 32-bit layout has a 4-byte pointer and then the options. False when the
// buffer is too short for the record.
bool ReadEchoRecord(const uint8_t* buffer, size_t size, TEchoRecord& record, size_t pointerSize = sizeof(void*));

// The ICMPv6 service's reply record (ICMPV6_ECHO_REPLY): the replying
// address as an IPV6_ADDRESS_EX, which the SDK declares byte-packed (port,
// flow information, the eight 16-bit groups of the address in network
// order, scope), then Status and RoundTripTime at 4-byte places. It has no
// hop limit. The same in 32-bit and 64-bit programs.
namespace Echo6RecordField {
const size_t Address = 6;
const size_t ScopeId = 22;
const size_t Status = 28;
const size_t RoundTripTime = 32;
const size_t Size = 36;
}

struct TEcho6Record {
    TNetAddress Address;
    uint32_t Status = 0;
    uint32_t RoundTripTime = 0;
};

// Reads the first record of a reply buffer of size bytes: false when the
// buffer is too short for it.
bool ReadEcho6Record(const uint8_t* buffer, size_t size, TEcho6Record& record);
