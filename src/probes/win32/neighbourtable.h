// What the system's neighbour table holds, for the probes that ask many
// addresses of a segment at once.
#pragma once

#include <cstddef>
#include <cstdint>

// "netsh interface ipv4 show global": the neighbour cache holds 256 entries
// per interface by default, and no call reads the limit: half of it at
// once, as on Linux, so that the entries of devices found are not pushed
// out before the table is read. An entry being resolved is
// solicited three times (RFC 4861's MAX_MULTICAST_SOLICIT), RetransmitTime
// apart (RETRANS_TIMER, 1 s, unless an administrator set another), then
// fails and may be reclaimed.
const size_t NeighbourRoom = 128;
const uint64_t Solicitations = 3;
const uint64_t RetransmitMs = 1000;
const uint64_t FailGraceUs = 250000;
const uint64_t NeighbourHoldUs = Solicitations * RetransmitMs * 1000 + FailGraceUs;
