// Names devices give themselves, on Windows: a non-blocking Winsock UDP
// socket per way, waited for with select, and one that finds the interface
// towards a device (LLMNR's group is asked on it).
#pragma once

#include <array>
#include <optional>

#include "probes/names.h"
#include "winsock.h"

class TWinNameProbe : public TNameProbe {
public:
    ~TWinNameProbe() override { Close(); }
    void Open() override;
    void Close() override;
    bool Ask(uint32_t address) override;
    std::vector<TOwnName> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    void Read(size_t way, std::vector<TOwnName>& names);
    // Multicast from the LLMNR socket leaves by the interface towards the
    // address: false when there is none.
    bool LeaveTowards(uint32_t address);

    std::optional<TWinsockStart> winsock_;
    std::array<SOCKET, std::size(NameWays)> sockets_ = {INVALID_SOCKET, INVALID_SOCKET, INVALID_SOCKET};
    SOCKET routeSocket_ = INVALID_SOCKET;
    uint32_t groupInterface_ = 0;  // the LLMNR socket's multicast interface
    uint16_t salt_ = 0;
};
