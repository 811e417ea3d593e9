// Ping's echo requests over an ICMP socket, answered in the ICMP service's
// terms: its IP status codes, round trip and echoed bytes.
#pragma once

#include "icmpsocket.h"
#include "probes/echo.h"

class TPosixPingProbe : public TPingProbe {
public:
    void Open() override { socket_.Open(TFamily::V4); }
    void Close() override { socket_.Close(); }
    TEchoReply Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

private:
    TIcmpSocket socket_;
    uint16_t sequence_ = 0;
};

// The ICMP service's status for an answer of this ICMP type and code.
uint32_t IpStatusOf(uint8_t type, uint8_t code);
