#include "IdRawClient.h"

#include <cstring>

void TIdRawClient::SendBuffer(const uint8_t* buffer, int length)
{
    std::string address = Stack().ResolveHost(Host);
    Socket().SendTo(address, static_cast<uint16_t>(Port), buffer, length);
}

int TIdRawClient::ReceiveDatagram(int32_t waitMs)
{
    std::memset(ReplyBuffer, 0, sizeof ReplyBuffer);
    if (!Socket().WaitReadable(waitMs))
        return 0;
    return Socket().Receive(ReplyBuffer, sizeof ReplyBuffer);
}
