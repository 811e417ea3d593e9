// The raw client: a target host and port, a wait, and one datagram in and out.
#pragma once

#include <string>

#include "IdRawBase.h"
#include "IdRawHeaders.h"

class TIdRawClient : public TIdRawBase {
public:
    std::string Host;        // dotted text or a name; empty sends to 0.0.0.0
    int32_t Port = 0;
    int32_t TimeoutMs = 5000;
    uint8_t ReplyBuffer[RawBufferSize] = {};

protected:
    // Sends to Host, resolved afresh; a failed send is not reported.
    void SendBuffer(const uint8_t* buffer, int length);
    // Waits up to the given time and reads one datagram into ReplyBuffer:
    // recv's count, or 0 when nothing became readable.
    int ReceiveDatagram(int32_t waitMs);
};
