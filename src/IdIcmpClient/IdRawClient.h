// The raw client: a target host and port, a wait, and one datagram in and out.
#pragma once

#include <string>
#include <vector>

#include "IdRawBase.h"
#include "IdRawHeaders.h"

class TIdRawClient : public TIdRawBase {
public:
    explicit TIdRawClient(TIdStack& stack) : TIdRawBase(stack), ReplyBuffer(ReplyBufferSize, 0) {}

    std::string Host;        // dotted text or a name; empty sends to 0.0.0.0
    int32_t Port = 0;
    int32_t TimeoutMs = 5000;
    std::vector<uint8_t> ReplyBuffer;

protected:
    // Sends to Host, resolved afresh: false when the system refused it for
    // lack of a route; any other failed send is not reported.
    bool SendBuffer(const uint8_t* buffer, int length);
    // Waits up to the given time for a datagram: select's result (1, 0 or
    // -1).
    int WaitForDatagram(int32_t waitMs);
    // Reads one datagram into ReplyBuffer, which is cleared first: recv's count.
    int ReceiveDatagram();
};
