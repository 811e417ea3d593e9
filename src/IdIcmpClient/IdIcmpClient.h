// The ICMP echo client: one echo request with a chosen time-to-live over a
// raw socket, and the classified answer.
#pragma once

#include <cstdint>
#include <string>

#include "IdRawClient.h"

enum class TReplyKind : uint8_t {
    ReplyEcho = 0,
    ReplyError = 1,
    ReplyTimedOut = 2,
    ReplyUnreachable = 3,
    ReplyTtlExceeded = 4,
};

struct TReplyStatus {
    int32_t ReceivedSize = 0;
    std::string SourceAddress;
    uint8_t IcmpType = 0;
    uint16_t Sequence = 0;
    uint32_t RoundTrip = 0;  // ms
    uint8_t ReplyTtl = 0;
    TReplyKind Status = TReplyKind::ReplyEcho;
};

// Classifies a datagram of count bytes read with its IP header (count 0:
// nothing was read). nextSequence is the client's sequence after the request
// just sent; now is the tick count at decoding.
TReplyStatus DecodeReply(const uint8_t* buffer, int count, uint16_t nextSequence, uint32_t now);

class TIdIcmpClient : public TIdRawClient {
public:
    uint8_t RequestBuffer[RawBufferSize] = {};
    uint16_t NextSequence = 0;
    int32_t PacketSize = 0;
    TReplyStatus LastReply;

    // One probe on a fresh socket: build, send, wait for the answer to this
    // request, decode into LastReply, close the socket.
    void Echo();

private:
    void BuildRequest();
    void ReceiveReply(TReplyStatus& reply);
};
