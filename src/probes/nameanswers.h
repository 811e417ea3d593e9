// What both platforms' name probes do with a question's id and an answer
// that came: the socket calls around them are each platform's.
#pragma once

#include "probes/names.h"
#include "probes/sockaddress.h"

// Room for any UDP datagram (a longer answer is cut and then refused); how
// many failed reads end a socket's reading (a read fails for a cut datagram
// or a refusal, and what comes after it is read still), and how many reads
// at most: a flood of datagrams is read in turns, so no deadline and no
// Ctrl+C waits for it to end.
const size_t NameAnswerSize = 65536;
const int MostFailedNameReads = 16;
const int MostNameReads = 256;

// LLMNR's link-scope group (RFC 4795, 2): a Linux responder (systemd-
// resolved) answers a question to it and ignores one sent to its own
// address by UDP, which Windows answers; asked both ways, each answers from
// its own address, which the answer is matched to.
const sockaddr_in LlmnrGroup = [] {
    sockaddr_in group = {};
    group.sin_family = AF_INET;
    group.sin_port = htons(NameWayPort(TNameWay::Llmnr));
    group.sin_addr.s_addr = htonl(0xE00000FC);  // 224.0.0.252
    return group;
}();

// The id of the question to an address: the run's salt makes another
// run's answers none of this one's.
inline uint16_t NameQuestionId(uint32_t address, uint16_t salt)
{
    return static_cast<uint16_t>(address ^ salt);
}

// A datagram that came to the way's socket: from a device's own port, the
// name it gives itself, read with the id of the question to the address it
// came from (a device answers for itself).
inline void TakeOwnName(TNameWay way, const uint8_t* data, size_t size, const sockaddr_in& from, uint16_t salt,
                        std::vector<TOwnName>& names)
{
    if (from.sin_family != AF_INET || ntohs(from.sin_port) != NameWayPort(way))
        return;
    TOwnName name;
    name.Address = ntohl(from.sin_addr.s_addr);
    name.Way = way;
    if (ReadOwnNameAnswer(way, data, size, NameQuestionId(name.Address, salt), name.Address, name.Name))
        names.push_back(name);
}
