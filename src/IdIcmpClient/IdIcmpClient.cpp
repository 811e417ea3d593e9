#include "IdIcmpClient.h"

#include <cstring>

void TIdIcmpClient::BuildRequest()
{
    PacketSize = EchoPacketSize;
    std::memset(RequestBuffer, 0, sizeof RequestBuffer);
    BuildEchoRequest(RequestBuffer, static_cast<uint16_t>(Stack().ProcessId() & 0xFFFF), NextSequence,
                     Stack().TickCount());
    ++NextSequence;
}

bool TIdIcmpClient::AwaitReadable(const TSlicedWait& wait)
{
    for (;;) {
        uint32_t now = Stack().TickCount();
        int selected = WaitForDatagram(Pump ? wait.Slice(now) : wait.Remaining(now));
        if (selected == 1)
            return true;
        // A socket that select refuses will never become readable.
        if (selected < 0 || wait.Remaining(Stack().TickCount()) == 0)
            return false;
        if (Pump)
            Pump->Pump();
        if (Pump && Pump->Ending())
            return false;
    }
}

// Reads until the answer to the request just sent arrives or the wait runs
// out. Other programs' ICMP traffic, our own request looping back and
// receive errors are passed over, each within the same wait.
void TIdIcmpClient::ReceiveReply(TReplyStatus& reply)
{
    const uint16_t sent = static_cast<uint16_t>(NextSequence - 1);
    const uint16_t identifier = static_cast<uint16_t>(Stack().ProcessId() & 0xFFFF);
    const TSlicedWait wait(Stack().TickCount(), TimeoutMs);
    int count = 0;
    while (AwaitReadable(wait)) {
        int received = ReceiveDatagram();
        Stack().CheckSocketResult(received);
        if (AnswersProbe(ReplyBuffer.data(), received, identifier, sent)) {
            count = received;
            break;
        }
        if (wait.Remaining(Stack().TickCount()) == 0)
            break;
        if (Pump)
            Pump->Pump();
    }
    reply = DecodeReply(ReplyBuffer.data(), count, NextSequence, Stack().TickCount());
}

// A request the system refuses to send for lack of a route is unreachable
// at once: no answer can come.
void TIdIcmpClient::Echo()
{
    BuildRequest();
    TReplyStatus reply = NoRouteReply(NextSequence);
    if (SendBuffer(RequestBuffer, PacketSize))
        ReceiveReply(reply);
    LastReply = reply;
    CloseSocket();
}
