// Names devices give themselves, on Linux: a non-blocking UDP socket per
// way, each on a port of the system's choosing.
#pragma once

#include <array>

#include "icmpsocket.h"
#include "probes/names.h"

class TPosixNameProbe : public TNameProbe {
public:
    ~TPosixNameProbe() override { Close(); }
    void Open() override;
    void Close() override;
    void Ask(uint32_t address) override;
    std::vector<TOwnName> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    void Read(size_t way, std::vector<TOwnName>& names);

    std::array<int, std::size(NameWays)> sockets_ = {-1, -1, -1};
    uint16_t salt_ = 0;
};
