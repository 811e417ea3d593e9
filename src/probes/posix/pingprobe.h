// Ping's echo requests over an ICMP or ICMPv6 socket, answered in the ICMP
// service's terms: its IP status codes, round trip and echoed bytes.
#pragma once

#include "icmpsocket.h"
#include "probes/echo.h"

class TPosixPingProbe : public TPingProbe {
public:
    // The IPv4 socket is opened first, so that a user without ICMP learns
    // it before anything else.
    void Open() override { Prepare(TFamily::V4); }
    void Close() override
    {
        socket_.Close();
        open_ = false;
    }
    void Prepare(TFamily family) override;
    TEchoReply Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

private:
    TIcmpSocket socket_;
    bool open_ = false;
    uint16_t sequence_ = 0;
};

// The ICMP service's status for an answer of this type and code of either
// family's ICMP.
uint32_t IpStatusOf(TFamily family, uint8_t type, uint8_t code);
