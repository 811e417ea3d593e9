// The ICMP echo client: one echo request with a chosen time-to-live over a
// raw socket, and the classified answer.
#pragma once

#include <cstdint>
#include <string>

#include "IdRawClient.h"
#include "core/pump.h"
#include "core/waits.h"

class TIdIcmpClient : public TIdRawClient {
public:
    explicit TIdIcmpClient(TIdStack& stack) : TIdRawClient(stack) {}

    uint8_t RequestBuffer[RequestBufferSize] = {};
    uint16_t NextSequence = 0;
    int32_t PacketSize = 0;
    TReplyStatus LastReply;
    // Runs between the slices of the wait for the answer, which ends once
    // its host is ending; none: the wait blocks.
    TPump* Pump = nullptr;

    // One probe on a fresh socket: build, send, wait for the answer to this
    // request, decode into LastReply, close the socket.
    void Echo();

private:
    void BuildRequest();
    void ReceiveReply(TReplyStatus& reply);
    // Waits for the socket in slices of at most a frame, pumping between
    // them: false when nothing became readable in time.
    bool AwaitReadable(const TSlicedWait& wait);
};
