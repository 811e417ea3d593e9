#include "pingprobe.h"

#include "icmp6service.h"

void TWinPingProbe::Open()
{
    sockets_.emplace(MAKEWORD(1, 1));
    service_.Open();
}

void TWinPingProbe::Close()
{
    service_.Close();
    sockets_.reset();
    request_.clear();
}

void TWinPingProbe::Prepare(TFamily family)
{
    if (family == TFamily::V6)
        throw TNoIcmp6Service("this probe has IPv4 only");
}

std::vector<char>& TWinPingProbe::Request(uint32_t dataSize)
{
    if (request_.size() != dataSize)
        request_.assign(dataSize, 0);
    return request_;
}

TEchoReply TWinPingProbe::Echo(const TNetAddress& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump)
{
    TIcmpAnswer answer = service_.Echo(destination.V4Bytes(), Request(dataSize), 0, timeoutMs, pump);
    TEchoReply reply;
    reply.Status = answer.Status;
    reply.RoundTripTime = answer.RoundTripTime;
    reply.DataSize = answer.DataSize;
    reply.NoRoute = answer.NoRoute;
    return reply;
}
