// Names devices give themselves, on Windows: a non-blocking Winsock UDP
// socket per way, waited for with select.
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
    void Ask(uint32_t address) override;
    std::vector<TOwnName> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    void Read(size_t way, std::vector<TOwnName>& names);

    std::optional<TWinsockStart> winsock_;
    std::array<SOCKET, std::size(NameWays)> sockets_ = {INVALID_SOCKET, INVALID_SOCKET, INVALID_SOCKET};
    uint16_t salt_ = 0;
};
