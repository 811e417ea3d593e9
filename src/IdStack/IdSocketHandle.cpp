#include "IdSocketHandle.h"

void TIdSocketHandle::OpenSocket(int type, int protocol)
{
    CloseSocket();
    handle_ = stack_.Socket(Ws1::AfInet, type, protocol);
    opened_ = true;
}

void TIdSocketHandle::SetOption(int level, int option, const void* value, int length)
{
    stack_.CheckSocketResult(stack_.SetSockOpt(handle_, level, option, static_cast<const char*>(value), length));
}

bool TIdSocketHandle::SendTo(const std::string& address, uint16_t port, const void* buffer, int length)
{
    int sent = stack_.SendTo(handle_, static_cast<const char*>(buffer), length, TextToAddress(address), port);
    return !stack_.CheckSocketResult(sent, {Ws1::NetUnreachable, Ws1::HostUnreachable});
}

int TIdSocketHandle::SelectReadable(int32_t milliseconds)
{
    return stack_.SelectReadable(handle_, milliseconds);
}

int TIdSocketHandle::Receive(void* buffer, int length)
{
    return stack_.Receive(handle_, static_cast<char*>(buffer), length);
}

void TIdSocketHandle::CloseSocket()
{
    if (!opened_)
        return;
    opened_ = false;
    stack_.Close(handle_);
    handle_ = InvalidSocket;
}
