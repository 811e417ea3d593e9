// The echo client over a socket stack whose clock and traffic the test
// scripts: what ends a probe's wait, and what does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "IdIcmpClient/IdIcmpClient.h"
#include "support/fakes.h"

namespace {

const uint32_t ProcessId = 0x12345;  // the identifier is its low 16 bits
const uint16_t Identifier = 0x2345;
const int MessageTooLong = 10040;    // WSAEMSGSIZE

class TScriptedStack : public TIdStack {
public:
    struct TArrival {
        uint32_t At;
        std::vector<uint8_t> Datagram;  // empty: the receive fails
    };

    TSocket Socket(int, int, int) override { return RefuseSockets ? InvalidSocket : 7; }
    int SetSockOpt(TSocket, int, int, const char*, int) override { return 0; }
    int SendTo(TSocket, const char* buffer, int length, const TAddressBytes& address, uint16_t) override
    {
        Sent.emplace_back(buffer, buffer + length);
        SentTo = address;
        return length;
    }
    int SelectReadable(TSocket handle, int32_t milliseconds) override
    {
        Waits.push_back(milliseconds);
        if (handle == InvalidSocket)
            return -1;
        if (!Arrivals.empty() && Arrivals.front().At <= Now + static_cast<uint32_t>(milliseconds)) {
            Now = std::max(Now, Arrivals.front().At);
            return 1;
        }
        Now += static_cast<uint32_t>(milliseconds);
        return 0;
    }
    // As Windows does: a datagram longer than the buffer fills it and fails.
    int Receive(TSocket, char* buffer, int length) override
    {
        LongestBuffer = std::max(LongestBuffer, length);
        TArrival arrival = Arrivals.front();
        Arrivals.pop_front();
        size_t size = arrival.Datagram.size();
        if (size == 0 || size > static_cast<size_t>(length)) {
            error_ = MessageTooLong;
            return SocketError;
        }
        std::memcpy(buffer, arrival.Datagram.data(), size);
        return static_cast<int>(size);
    }
    void Close(TSocket) override { ++Closes; }
    uint32_t TickCount() override { return Now; }
    uint32_t ProcessId() override { return ::ProcessId; }
    int LastError() override { return error_; }

    std::deque<TArrival> Arrivals;
    uint32_t Now = 5000;
    bool RefuseSockets = false;
    std::vector<std::vector<uint8_t>> Sent;
    TAddressBytes SentTo = {};
    std::vector<int32_t> Waits;
    int LongestBuffer = 0;
    int Closes = 0;

protected:
    bool IsLocalHostName(const std::string& text) override { return text == "localhost"; }
    bool LookUp(const std::string&, TAddressBytes&) override { return false; }

private:
    int error_ = 0;
};

// An IPv4 datagram from source carrying an echo message of this type,
// identifier and sequence, padded to size bytes.
std::vector<uint8_t> EchoDatagram(uint8_t type, uint16_t identifier, uint16_t sequence, size_t size,
                                  TAddressBytes source = {10, 78, 3, 2})
{
    std::vector<uint8_t> datagram(std::max<size_t>(size, 20 + EchoPacketSize), 0);
    datagram[0] = 0x45;
    datagram[8] = 62;
    std::copy(source.begin(), source.end(), datagram.begin() + 12);
    BuildEchoRequest(datagram.data() + 20, identifier, sequence, 4990);
    datagram[20] = type;
    return datagram;
}

class EchoClient : public ::testing::Test {
protected:
    TReplyStatus Probe(int32_t timeoutMs, TPump* pump = nullptr)
    {
        client.Host = "10.78.3.2";
        client.TimeoutMs = timeoutMs;
        client.Pump = pump;
        client.SetTtl(3);
        client.Echo();
        return client.LastReply;
    }

    TScriptedStack stack;
    TIdIcmpClient client{stack};
};

TEST_F(EchoClient, NoiseReceiveErrorsAndOversizedDatagramsDoNotEndTheWait)
{
    stack.Arrivals = {
        {5001, EchoDatagram(IcmpType::EchoReply, Identifier + 1, 0, 2028)},  // another program's large ping
        {5002, {}},                                                          // a receive that fails
        {5003, EchoDatagram(IcmpType::EchoRequest, Identifier, 0, 72)},      // our request looping back
        {5004, EchoDatagram(IcmpType::EchoReply, Identifier, 0, 1500)},      // our answer, larger than 1024
    };
    TReplyStatus reply = Probe(1000);
    EXPECT_EQ(TReplyKind::ReplyEcho, reply.Status);
    EXPECT_EQ("10.78.3.2", reply.SourceAddress);
    EXPECT_EQ(1500, reply.ReceivedSize);
    EXPECT_EQ(62, reply.ReplyTtl);
    EXPECT_EQ(5004u, stack.Now);
    EXPECT_GE(stack.LongestBuffer, 65535);
    ASSERT_EQ(1u, stack.Sent.size());
    EXPECT_EQ(static_cast<size_t>(EchoPacketSize), stack.Sent[0].size());
    EXPECT_EQ((TAddressBytes{10, 78, 3, 2}), stack.SentTo);
    EXPECT_EQ(1, stack.Closes);
}

TEST_F(EchoClient, OnlyOthersTrafficWithinTheWaitIsATimeout)
{
    stack.Arrivals = {
        {5100, EchoDatagram(IcmpType::EchoReply, Identifier, 7, 84)},  // another sequence
        {5200, {}},
        {6200, EchoDatagram(IcmpType::EchoReply, Identifier, 0, 84)},  // ours, too late
    };
    TReplyStatus reply = Probe(1000);
    EXPECT_EQ(TReplyKind::ReplyTimedOut, reply.Status);
    EXPECT_EQ("0.0.0.0", reply.SourceAddress);
    EXPECT_EQ(0, reply.ReplyTtl);
    EXPECT_EQ(1, reply.Sequence);
    EXPECT_EQ(6000u, stack.Now);
}

TEST_F(EchoClient, ARefusedSocketEndsTheProbeAtOnce)
{
    stack.RefuseSockets = true;
    client.SetTtl(1);
    EXPECT_TRUE(client.SocketRefused());
    TReplyStatus reply = Probe(5000);
    EXPECT_EQ(TReplyKind::ReplyTimedOut, reply.Status);
    EXPECT_EQ(5000u, stack.Now);
}

TEST_F(EchoClient, WaitsInFramesWithThePumpBetweenThemOrAtOnceWithout)
{
    TFakePump pump;
    Probe(100, &pump);
    EXPECT_EQ((std::vector<int32_t>{16, 16, 16, 16, 16, 16, 4}), stack.Waits);
    EXPECT_EQ(6, pump.Pumps);

    stack.Waits.clear();
    Probe(100);
    EXPECT_EQ(std::vector<int32_t>{100}, stack.Waits);

    stack.Waits.clear();
    Probe(0, &pump);
    EXPECT_EQ(std::vector<int32_t>{0}, stack.Waits);
}

} // namespace
