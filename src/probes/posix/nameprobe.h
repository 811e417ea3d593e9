// Names devices give themselves, on Linux: a non-blocking UDP socket per
// way, each on a port of the system's choosing, and one that finds the
// interface towards a device (LLMNR's group is asked on it).
#pragma once

#include <array>

#include "icmpsocket.h"
#include "probes/names.h"

class TPosixNameProbe : public TNameProbe {
public:
    ~TPosixNameProbe() override { Close(); }
    void Open() override;
    void Close() override;
    bool Ask(uint32_t address) override;
    std::vector<TOwnName> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    void Read(size_t way, std::vector<TOwnName>& names);
    // Multicast from the LLMNR socket leaves by the interface towards the
    // address: false when there is none.
    bool LeaveTowards(uint32_t address);

    std::array<int, std::size(NameWays)> sockets_ = {-1, -1, -1};
    int routeSocket_ = -1;
    uint32_t groupInterface_ = 0;  // the LLMNR socket's multicast interface
    uint16_t salt_ = 0;
};
