// The console program's ping: the ICMP service for IPv4, the ICMPv6
// service for IPv6.
#pragma once

#include "icmp6service.h"
#include "pingprobe.h"

class TWinNetPingProbe : public TWinPingProbe {
public:
    void Close() override;
    void Prepare(TFamily family) override;
    TEchoReply Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump) override;

private:
    TIcmp6Service service6_;
};
