#include "deviceprobe.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <system_error>

#include "connectsockets.h"
#include "neighbourtable.h"
#include "core/icmp.h"

namespace {

const size_t PortCount = sizeof DevicePorts / sizeof DevicePorts[0];
// Descriptors kept aside for everything but the connects.
const int SpareFiles = 64;
const int MostAddresses = 1024;
// Over ARP only the devices that answer it are connected to.
const int MostArpAddresses = 1 << 16;
// The whole dump's wait: a table of a few thousand entries comes in
// milliseconds.
const int NeighbourWaitMs = 1000;
// At most so many packets are read from a socket per look at the answers:
// a flood (an ARP storm, datagrams sprayed at us) never keeps the sweep
// from its deadlines or from Ctrl+C; what is left is read next time.
const int MostReadsPerLook = 256;
// A frame every half millisecond: some 1.3 Mbit/s of ARP requests,
// 2 000 a second, what a switch's broadcast limits and a busy segment's
// queues take.
const uint64_t GapUs = 500;
const TMac Broadcast = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

// A completed connect or a refusal: something answered at the address.
bool ShowsDevice(int error)
{
    return error == 0 || error == ECONNREFUSED;
}

// As many descriptors as the hard limit allows: the connects of a /24 at
// once need some 1 500.
int RaiseFileLimit()
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur > 1u << 20 ? 1 << 20 : static_cast<int>(limit.rlim_cur);
}

uint32_t HostOrder(const sockaddr* address)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

struct TSegment {
    std::string Name;
    uint32_t Address = 0;
    uint32_t Broadcast = 0;
    TMac Mac = {};
};

// The Ethernet interface whose IPv4 network holds first and last, with its
// address and MAC.
bool FindSegment(uint32_t first, uint32_t last, TSegment& segment)
{
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = all; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_netmask ||
            (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP))
            continue;
        uint32_t address = HostOrder(entry->ifa_addr), mask = HostOrder(entry->ifa_netmask);
        if ((first & mask) == (address & mask) && (last & mask) == (address & mask)) {
            segment.Name = entry->ifa_name;
            segment.Address = address;
            // A /31 is two hosts, without a broadcast address (RFC 3021).
            segment.Broadcast = ~mask > 1 ? address | ~mask : 0;
            found = true;
        }
    }
    bool hasMac = false;
    for (ifaddrs* entry = all; entry && found && !hasMac; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || segment.Name != entry->ifa_name)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen == segment.Mac.size()) {
            std::memcpy(segment.Mac.data(), link->sll_addr, segment.Mac.size());
            hasMac = true;
        }
    }
    freeifaddrs(all);
    return found && hasMac;
}

// A packet socket for ARP on the interface: root's (CAP_NET_RAW) only.
// packet(7): opened with protocol 0 it receives nothing until it is bound,
// and bound it receives only that interface's frames (index 0 would mean
// every interface).
int OpenArpSocket(int interface)
{
    if (interface <= 0)
        return -1;
    int s = socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_ll at = {};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_ARP);
    at.sll_ifindex = interface;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Half the neighbour table, each address holding its entry while resolved.
TDevicePace NeighbourTablePace(const std::string& interface)
{
    TDevicePace pace;
    pace.Room = NeighbourRoomHosts();
    pace.HoldUs = static_cast<uint64_t>(NeighbourHoldMs(interface)) * 1000;
    pace.GapUs = GapUs;
    return pace;
}

std::vector<TNeighbour> DumpNeighbours()
{
    std::vector<TNeighbour> neighbours;
    int s = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s < 0)
        return neighbours;
    std::vector<uint8_t> request = NeighbourDumpRequest(1);
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(s, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
        close(s);
        return neighbours;
    }
    std::vector<uint8_t> buffer(1 << 16);
    const uint64_t until = MonotonicUs() + NeighbourWaitMs * 1000;
    for (bool ended = false; !ended;) {
        uint64_t now = MonotonicUs();
        pollfd ready = {s, POLLIN, 0};
        if (now >= until || poll(&ready, 1, static_cast<int>((until - now + 999) / 1000)) <= 0)
            break;
        sockaddr_nl from = {};
        socklen_t length = sizeof from;
        ssize_t got = recvfrom(s, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0)
            break;
        // Only the kernel's (port 0) is its table: another process may
        // write to this socket.
        if (from.nl_pid == 0)
            ended = ReadNeighbourDump(buffer.data(), static_cast<size_t>(got), neighbours);
    }
    close(s);
    return neighbours;
}

// The moment, on MonotonicUs's clock, when an entry was last confirmed,
// from its age in clock ticks, a tick earlier (the kernel rounds the age
// down); 0 when unknown or before the clock began.
uint64_t ConfirmedAt(const TNeighbour& neighbour, uint64_t nowUs, long ticksPerSecond)
{
    if (!neighbour.HasConfirmedAge || ticksPerSecond <= 0)
        return 0;
    uint64_t ageUs = (uint64_t{neighbour.ConfirmedTicks} + 1) * 1000000 / static_cast<uint64_t>(ticksPerSecond);
    return ageUs < nowUs ? nowUs - ageUs : 0;
}

} // namespace

void TPosixDeviceProbe::Open(uint32_t first, uint32_t last, int32_t)
{
    Close();
    fileLimit_ = RaiseFileLimit();
    OpenEchoSockets();
    first_ = first;
    last_ = last;
    TSegment segment;
    local_ = FindSegment(first, last, segment);
    pace_ = TDevicePace();
    pace_.GapUs = GapUs;
    ticksPerSecond_ = sysconf(_SC_CLK_TCK);
    if (local_) {
        interface_ = static_cast<int>(if_nametoindex(segment.Name.c_str()));
        ownAddress_ = segment.Address;
        broadcast_ = segment.Broadcast;
        ownMac_ = segment.Mac;
        arp_ = OpenArpSocket(interface_);
        for (const TNeighbour& neighbour : DumpNeighbours())
            if (neighbour.State & Netlink::HoldsLinkAddress)
                resolvedAtOpen_.insert(neighbour.Address);
        if (arp_ < 0)
            pace_ = NeighbourTablePace(segment.Name);
        pace_.AsksAgain = arp_ >= 0;
    }
}

// A datagram socket's requests wait in the kernel's queue for an
// unresolved neighbour, on the socket's send buffer, which holds a few
// hundred: with fewer sockets than the addresses being resolved need, the
// last addresses' requests would wait past the sweep. A raw socket as root
// asks only what is resolved or routed.
void TPosixDeviceProbe::OpenEchoSockets()
{
    for (TIcmpSocket& socket : icmp_) {
        try {
            socket.Open(TFamily::V4);
        } catch (const std::system_error&) {
            break;
        }
        ++echoSockets_;
        if (socket.Raw())
            break;
    }
}

void TPosixDeviceProbe::Close()
{
    for (TIcmpSocket& socket : icmp_)
        socket.Close();
    echoSockets_ = 0;
    nextEchoSocket_ = 0;
    unsentEchoes_.clear();
    if (arp_ >= 0)
        close(arp_);
    arp_ = -1;
    local_ = false;
    for (const auto& connect : connects_)
        CloseAtOnce(connect.first);
    connects_.clear();
    atOnce_.clear();
    followedUp_.clear();
    resolvedAtOpen_.clear();
}

int TPosixDeviceProbe::MostInFlight()
{
    if (arp_ >= 0)
        return MostArpAddresses;
    return std::clamp((fileLimit_ - SpareFiles) / static_cast<int>(PortCount), 1, MostAddresses);
}

TDevicePace TPosixDeviceProbe::Pace()
{
    return pace_;
}

TSighting TPosixDeviceProbe::Seen(uint32_t address, TSeenBy by) const
{
    TSighting seen;
    seen.Address = address;
    seen.By = by;
    seen.AtUs = MonotonicUs();
    auto followedUp = followedUp_.find(address);
    if (followedUp != followedUp_.end())
        seen.SentUs = followedUp->second;
    return seen;
}

void TPosixDeviceProbe::Connect(uint32_t address, int port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 || errno == ECONNREFUSED) {
        atOnce_.push_back(Seen(address, SeenByTcp));
        CloseAtOnce(s);
    } else if (errno == EINPROGRESS) {
        connects_[s] = address;
    } else {
        close(s);
    }
}

// An echo request never waits for room in the socket's buffer (hundreds of
// neighbours still unresolved hold their requests there): one that finds
// none is sent again once there is.
bool TPosixDeviceProbe::SendEcho(uint32_t address)
{
    for (size_t tried = 0; tried < echoSockets_; ++tried) {
        TIcmpSocket& socket = icmp_[nextEchoSocket_];
        nextEchoSocket_ = (nextEchoSocket_ + 1) % echoSockets_;
        int failure = socket.Send(TNetAddress::V4(Ipv4Bytes(address)),
                                  EchoRequest(TFamily::V4, socket.Identifier(), static_cast<uint16_t>(address), 0, 0),
                                  0, MSG_DONTWAIT);
        if (failure != EAGAIN && failure != EWOULDBLOCK && failure != ENOBUFS)
            return true;
    }
    return false;
}

void TPosixDeviceProbe::SendWaitingEchoes()
{
    while (!unsentEchoes_.empty() && SendEcho(unsentEchoes_.front()))
        unsentEchoes_.pop_front();
}

void TPosixDeviceProbe::AskOverIp(uint32_t address)
{
    if (echoSockets_ > 0 && (!unsentEchoes_.empty() || !SendEcho(address)))
        unsentEchoes_.push_back(address);
    for (int port : DevicePorts)
        Connect(address, port);
}

void TPosixDeviceProbe::SendArpRequest(uint32_t address)
{
    std::vector<uint8_t> request = ArpRequest(ownMac_, ownAddress_, address);
    sockaddr_ll to = {};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = interface_;
    to.sll_halen = static_cast<unsigned char>(Broadcast.size());
    std::memcpy(to.sll_addr, Broadcast.data(), Broadcast.size());
    sendto(arp_, request.data(), request.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// On the segment, as root, ARP alone sweeps the range: it holds no entry
// of the kernel's table for a silent address, and only what answers it
// (and this machine, which answers no ARP of its own) is asked over IP.
// Without it the kernel resolves what the echo requests and connects ask,
// and asks again by itself.
void TPosixDeviceProbe::Ask(uint32_t address, bool again)
{
    if (arp_ < 0) {
        if (!again)
            AskOverIp(address);
    } else if (address == ownAddress_) {
        FollowUp(address);
    } else {
        SendArpRequest(address);
    }
}

// A device that answered ARP is asked the other ways, once, and its
// answers timed from then.
void TPosixDeviceProbe::FollowUp(uint32_t address)
{
    if (followedUp_.count(address) || address < first_ || address > last_)
        return;
    followedUp_[address] = MonotonicUs();
    AskOverIp(address);
}

void TPosixDeviceProbe::ReadEchoReplies(std::vector<TSighting>& seen)
{
    TIcmpSocket::TAnswer got;
    for (size_t i = 0; i < echoSockets_; ++i)
        for (int read = 0; read < MostReadsPerLook && icmp_[i].ReceiveOne(got); ++read) {
            if (!got.Arrived || got.Type != IcmpType::EchoReply || got.Source.IsV6())
                continue;
            uint32_t source = Ipv4Number(got.Source.V4Bytes());
            if (got.Sequence == static_cast<uint16_t>(source))
                seen.push_back(Seen(source, SeenByEcho));
        }
}

void TPosixDeviceProbe::ReadArp(std::vector<TSighting>& seen)
{
    uint8_t packet[256];
    sockaddr_ll from = {};
    socklen_t length = sizeof from;
    ssize_t got;
    for (int read = 0; read < MostReadsPerLook &&
                       (got = recvfrom(arp_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &length)) >= 0;
         ++read) {
        TArpSender sender;
        if (from.sll_ifindex == interface_ && from.sll_pkttype != PACKET_OUTGOING &&
            ReadArpSender(packet, static_cast<size_t>(got), sender) && sender.Address != ownAddress_ &&
            sender.Address != broadcast_) {
            TSighting sighting = Seen(sender.Address, SeenByArp);
            sighting.HasMac = true;
            sighting.Mac = sender.Mac;
            seen.push_back(sighting);
            FollowUp(sender.Address);
        }
        length = sizeof from;
    }
}

void TPosixDeviceProbe::ReadConnects(const std::vector<int>& ready, std::vector<TSighting>& seen)
{
    for (int s : ready) {
        auto connect = connects_.find(s);
        if (connect == connects_.end())
            continue;
        if (ShowsDevice(PendingError(s)))
            seen.push_back(Seen(connect->second, SeenByTcp));
        CloseAtOnce(s);
        connects_.erase(connect);
    }
}

std::vector<TSighting> TPosixDeviceProbe::Await(int32_t waitMs)
{
    std::vector<TSighting> seen;
    seen.swap(atOnce_);
    SendWaitingEchoes();
    std::vector<pollfd> waits;
    bool held = false;
    for (size_t i = 0; i < echoSockets_; ++i) {
        waits.push_back({icmp_[i].Handle(), static_cast<short>(POLLIN | (unsentEchoes_.empty() ? 0 : POLLOUT)), 0});
        held = held || icmp_[i].HoldsAnswers();
    }
    if (arp_ >= 0)
        waits.push_back({arp_, POLLIN, 0});
    const size_t firstConnect = waits.size();
    for (const auto& connect : connects_)
        waits.push_back({connect.first, POLLOUT, 0});
    if (poll(waits.data(), waits.size(), seen.empty() && !held ? waitMs : 0) <= 0 && !held)
        return seen;
    ReadEchoReplies(seen);
    if (arp_ >= 0)
        ReadArp(seen);
    std::vector<int> ready;
    for (size_t i = firstConnect; i < waits.size(); ++i)
        if (waits[i].revents)
            ready.push_back(waits[i].fd);
    ReadConnects(ready, seen);
    return seen;
}

void TPosixDeviceProbe::Forget(uint32_t address)
{
    CloseConnectsTo(connects_, address, CloseAtOnce);
}

// The kernel's entries that hold a MAC, each with when it was last
// confirmed, and this machine's own address on the segment; none for the
// segment's broadcast address. An entry that held no MAC when the run
// began was resolved during it, by now at the latest: its age, a tick
// coarse, could put the first addresses' before the run.
std::vector<TSighting> TPosixDeviceProbe::Neighbours()
{
    std::vector<TSighting> seen;
    if (!local_)
        return seen;
    TSighting own;
    own.Address = ownAddress_;
    own.By = KnownMac;
    own.HasMac = true;
    own.Mac = ownMac_;
    seen.push_back(own);
    const uint64_t now = MonotonicUs();
    for (const TNeighbour& neighbour : DumpNeighbours()) {
        if (!(neighbour.State & Netlink::HoldsLinkAddress) || neighbour.Address == broadcast_)
            continue;
        bool resolvedSince = !resolvedAtOpen_.count(neighbour.Address) && !(neighbour.State & Netlink::Permanent);
        seen.push_back(TableSighting(neighbour.Address, neighbour.Mac,
                                     resolvedSince ? now : ConfirmedAt(neighbour, now, ticksPerSecond_)));
    }
    return seen;
}
