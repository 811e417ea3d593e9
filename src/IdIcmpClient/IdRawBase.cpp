#include "IdRawBase.h"

TIdRawBase::TIdRawBase(TIdStack& stack) : stack_(stack), socket_(std::make_unique<TIdSocketHandle>(stack_)) {}

void TIdRawBase::ApplyTtl()
{
    socket_->SetOption(Ws1::IpProtoIp, Ws1::IpTtl, &Ttl, sizeof Ttl);
}

TIdSocketHandle& TIdRawBase::Socket()
{
    if (!socket_->Opened())
        socket_->OpenSocket(Ws1::SockRaw, Protocol);
    ApplyTtl();
    return *socket_;
}

void TIdRawBase::SetTtl(int32_t value)
{
    Ttl = value;
    Socket();
    ApplyTtl();
}

void TIdRawBase::CloseSocket()
{
    Socket().CloseSocket();
}
