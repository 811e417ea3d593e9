#include "IdRawClient.h"

#include <algorithm>

bool TIdRawClient::SendBuffer(const uint8_t* buffer, int length)
{
    std::string address = Stack().ResolveHost(Host);
    return Socket().SendTo(address, static_cast<uint16_t>(Port), buffer, length);
}

int TIdRawClient::WaitForDatagram(int32_t waitMs)
{
    return Socket().SelectReadable(waitMs);
}

int TIdRawClient::ReceiveDatagram()
{
    std::fill(ReplyBuffer.begin(), ReplyBuffer.end(), 0);
    return Socket().Receive(ReplyBuffer.data(), static_cast<int>(ReplyBuffer.size()));
}
