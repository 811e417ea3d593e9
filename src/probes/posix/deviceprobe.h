// Discovery's ways on Linux: echo requests over the ICMP socket (raw as
// root, the datagram socket otherwise), non-blocking TCP connects, and on a
// network of one of this machine's interfaces ARP requests on a packet
// socket (root only; then the devices that answer it are asked the other
// ways) and the kernel's neighbour table over netlink.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "icmpsocket.h"
#include "probes/devices.h"

class TPosixDeviceProbe : public TDeviceProbe {
public:
    ~TPosixDeviceProbe() override { Close(); }
    void Open(uint32_t first, uint32_t last, int32_t waitMs) override;
    void Close() override;
    int MostInFlight() override;
    TDevicePace Pace() override;
    void Ask(uint32_t address, bool again) override;
    std::vector<TSighting> Await(int32_t waitMs) override;
    void Forget(uint32_t address) override;
    std::vector<TSighting> Neighbours() override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    void OpenEchoSockets();
    TSighting Seen(uint32_t address, TSeenBy by) const;
    void AskOverIp(uint32_t address);
    void SendArpRequest(uint32_t address);
    void FollowUp(uint32_t address);
    bool SendEcho(uint32_t address);
    void SendWaitingEchoes();
    void Connect(uint32_t address, int port);
    void ReadEchoReplies(std::vector<TSighting>& seen);
    void ReadArp(std::vector<TSighting>& seen);
    void ReadConnects(const std::vector<int>& ready, std::vector<TSighting>& seen);

    static const size_t EchoSockets = 4;
    std::array<TIcmpSocket, EchoSockets> icmp_;
    size_t echoSockets_ = 0;  // open
    size_t nextEchoSocket_ = 0;
    std::deque<uint32_t> unsentEchoes_;  // found no room in the socket's buffer
    // The interface whose network holds the range, if one does.
    bool local_ = false;
    int interface_ = 0;
    uint32_t ownAddress_ = 0;
    uint32_t broadcast_ = 0;  // the segment's
    TMac ownMac_ = {};
    int arp_ = -1;
    std::map<int, uint32_t> connects_;  // sockets in flight, by the address they connect to
    std::vector<TSighting> atOnce_;     // connects that ended as they started
    int fileLimit_ = 1024;
    uint32_t first_ = 0, last_ = 0;
    TDevicePace pace_;
    long ticksPerSecond_ = 100;  // of the neighbour table's ages (USER_HZ)
    std::map<uint32_t, uint64_t> followedUp_;  // the devices asked over IP after ARP, and when
    std::set<uint32_t> resolvedAtOpen_;  // the addresses whose entries held a MAC then
};
