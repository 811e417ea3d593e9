// What discovery reads and writes on a local segment: ARP requests and
// answers over Ethernet (RFC 826), and the kernel's neighbour table as a
// Linux netlink dump gives it. Pure packet work, apart from the sockets;
// every read stays within the bytes that arrived.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using TMac = std::array<uint8_t, 6>;

// "b8:27:eb:0a:00:02".
std::string MacText(const TMac& mac);
// The bit an administrator sets on an address of their own choosing (IEEE
// 802: the second bit of the first byte); the IEEE assigned it to no one.
bool IsLocallyAdministered(const TMac& mac);
// The group bit (IEEE 802: the first bit of the first byte): a broadcast or
// multicast address, which no single device holds.
bool IsGroupMac(const TMac& mac);

namespace ArpField {
const size_t Size = 28;  // the ARP message for Ethernet and IPv4
}

// An ARP request ("who has target?") from sender, IPv4 addresses in host
// order, as a packet socket of type SOCK_DGRAM sends it (no Ethernet header).
std::vector<uint8_t> ArpRequest(const TMac& senderMac, uint32_t senderAddress, uint32_t target);

// The sender of an ARP message over Ethernet for IPv4, request or reply:
// a device that speaks ARP is on the segment.
struct TArpSender {
    uint32_t Address = 0;  // host order
    TMac Mac = {};
};
bool ReadArpSender(const uint8_t* data, size_t size, TArpSender& sender);

// The kernel's neighbour table, read over netlink (rtnetlink(7)).
namespace Netlink {
const uint16_t GetNeighbours = 30;  // RTM_GETNEIGH
const uint16_t NewNeighbour = 28;   // RTM_NEWNEIGH
const uint16_t Done = 3;            // NLMSG_DONE
const uint16_t Error = 2;           // NLMSG_ERROR
// NUD_* states (rtnetlink(7)) whose entry holds a device's link-layer
// address: confirmed lately (REACHABLE), or not lately but not since
// doubted (STALE, DELAY, PROBE, which a LAN's table mostly holds), or set by
// hand (PERMANENT). INCOMPLETE and FAILED hold none worth listing.
const uint16_t Reachable = 0x02;
const uint16_t Stale = 0x04;
const uint16_t Delay = 0x08;
const uint16_t Probe = 0x10;
const uint16_t Permanent = 0x80;
const uint16_t HoldsLinkAddress = Reachable | Stale | Delay | Probe | Permanent;
}

// The request of a dump of the IPv4 neighbour table.
std::vector<uint8_t> NeighbourDumpRequest(uint32_t sequence);

struct TNeighbour {
    uint32_t Address = 0;  // host order
    TMac Mac = {};
    uint16_t State = 0;    // NUD_* bits
    // How long ago the system last had the device confirm it is there (its
    // ARP answer, a TCP peer's acknowledgement), in clock ticks (USER_HZ,
    // sysconf(_SC_CLK_TCK)): NDA_CACHEINFO's ndm_confirmed. A new entry's
    // starts well in the past. Unknown without that attribute.
    bool HasConfirmedAge = false;
    uint32_t ConfirmedTicks = 0;
};

// The IPv4 entries with an Ethernet address of one read of a dump (the
// kernel's byte order, as it comes over its own socket), added to
// neighbours. True once the dump has ended (its done message, or an error).
bool ReadNeighbourDump(const uint8_t* data, size_t size, std::vector<TNeighbour>& neighbours);
