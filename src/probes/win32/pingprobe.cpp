#include "pingprobe.h"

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

TEchoReply TWinPingProbe::Echo(const TAddressBytes& destination, uint32_t dataSize, uint32_t timeoutMs, TPump& pump)
{
    if (request_.size() != dataSize)
        request_.assign(dataSize, 0);
    TIcmpAnswer answer = service_.Echo(destination, request_, 0, timeoutMs, pump);
    TEchoReply reply;
    reply.Status = answer.Status;
    reply.RoundTripTime = answer.RoundTripTime;
    reply.DataSize = answer.DataSize;
    reply.NoRoute = answer.NoRoute;
    return reply;
}
