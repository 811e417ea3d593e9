#include "netpingprobe.h"

void TWinNetPingProbe::Close()
{
    service6_.Close();
    TWinPingProbe::Close();
}

void TWinNetPingProbe::Prepare(TFamily family)
{
    if (family == TFamily::V6 && !service6_.IsOpen())
        service6_.Open();
}

// The ICMPv6 record has no count of the data echoed: an answer echoes what
// was sent.
TEchoReply TWinNetPingProbe::Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump)
{
    if (!destination.IsV6())
        return TWinPingProbe::Echo(destination, dataSize, timeoutMs, pump);
    Prepare(TFamily::V6);
    TIcmp6Answer answer = service6_.Echo(destination, Request(dataSize), 0, timeoutMs, pump);
    TEchoReply reply;
    reply.Status = answer.Status;
    reply.RoundTripTime = answer.RoundTripTime;
    reply.DataSize = answer.Status == IpStatus::Success ? static_cast<uint16_t>(dataSize) : 0;
    return reply;
}
