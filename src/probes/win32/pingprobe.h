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
    // IPv4 only: the window's tab pings IPv4 addresses.
    void Prepare(TFamily family) override;
    TEchoReply Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

protected:
    std::vector<char>& Request(uint32_t dataSize);

private:
    std::optional<TWinsockStart> sockets_;
    TIcmpService service_;
    std::vector<char> request_;
};
