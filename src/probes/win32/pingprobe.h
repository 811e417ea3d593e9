// Ping's echo requests through the system's ICMP service.
#pragma once

#include <optional>
#include <vector>

#include "icmpservice.h"
#include "probes/echo.h"
#include "winsock.h"

class TWinPingProbe : public TPingProbe {
public:
    void Open() override;
    void Close() override;
    TEchoReply Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

private:
    std::optional<TWinsockStart> sockets_;
    TIcmpService service_;
    std::vector<char> request_;
};
