// The echo client's packet work: building, checksum, decoding and matching
// answers to requests, on hand-made bytes.
#include <gtest/gtest.h>

#include <vector>

#include "IdIcmpClient/IdRawHeaders.h"

namespace {

// The standard RFC 1071 fold over big-endian words, written independently.
uint16_t StandardFold(const std::vector<uint8_t>& bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

std::vector<uint8_t> Request(uint16_t id, uint16_t sequence, uint32_t tick)
{
    std::vector<uint8_t> buffer(RequestBufferSize, 0xEE);
    BuildEchoRequest(buffer.data(), id, sequence, tick);
    return buffer;
}

TEST(EchoRequest, HasTheExactBytes)
{
    std::vector<uint8_t> buffer = Request(0x1234, 0xABCD, 0x01020304);
    std::vector<uint8_t> expected = {8, 0, 0, 0, 0x34, 0x12, 0xCD, 0xAB, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.resize(EchoPacketSize, 0x45);
    std::vector<uint8_t> packet(buffer.begin(), buffer.begin() + EchoPacketSize);
    expected[2] = packet[2];
    expected[3] = packet[3];
    EXPECT_EQ(expected, packet);
    // Nothing past the packet is written.
    EXPECT_EQ(0xEE, buffer[EchoPacketSize]);
}

TEST(EchoRequest, ChecksumVerifiesUnderTheStandardAlgorithm)
{
    for (uint16_t id : {0, 1, 0xFFFF, 0x8001})
        for (uint16_t sequence : {0, 7, 0xFFFF})
            for (uint32_t tick : {0u, 0xFFFFFFFFu, 123456789u}) {
                std::vector<uint8_t> buffer = Request(id, sequence, tick);
                std::vector<uint8_t> packet(buffer.begin(), buffer.begin() + EchoPacketSize);
                EXPECT_EQ(0xFFFF, StandardFold(packet)) << id << " " << sequence << " " << tick;
            }
}

TEST(InternetChecksum, HandlesAnOddFinalByte)
{
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    // Words 0x0201 and 0x0003 (little-endian), summed and complemented.
    EXPECT_EQ(static_cast<uint16_t>(~(0x0201 + 0x0003)), InternetChecksum(odd, 3));
    const uint8_t carries[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00};
    EXPECT_EQ(static_cast<uint16_t>(~0x0002), InternetChecksum(carries, 6));
}

// A datagram as a raw socket delivers it: an IPv4 header of headerWords × 4
// bytes, then the ICMP message.
std::vector<uint8_t> Datagram(uint8_t type, std::vector<uint8_t> message = {}, uint8_t headerWords = 5,
                              uint8_t ttl = 61, std::vector<uint8_t> source = {10, 1, 2, 3})
{
    std::vector<uint8_t> datagram(4u * headerWords, 0);
    datagram[0] = static_cast<uint8_t>(0x40 | headerWords);
    datagram[8] = ttl;
    std::copy(source.begin(), source.end(), datagram.begin() + 12);
    if (message.empty())
        message.assign(8, 0);
    message[0] = type;
    datagram.insert(datagram.end(), message.begin(), message.end());
    return datagram;
}

std::vector<uint8_t> EchoMessage(uint16_t id, uint16_t sequence, uint32_t stamp)
{
    std::vector<uint8_t> request = Request(id, sequence, stamp);
    return std::vector<uint8_t>(request.begin(), request.begin() + EchoPacketSize);
}

// An error message quoting the request it answers: 8 bytes of its own, then
// the original IP header and the first 8 bytes of the request.
std::vector<uint8_t> ErrorMessage(uint16_t id, uint16_t sequence, size_t quotedBytes = 8)
{
    std::vector<uint8_t> message(8, 0);
    std::vector<uint8_t> quoted = Datagram(IcmpType::EchoRequest, EchoMessage(id, sequence, 0));
    message.insert(message.end(), quoted.begin(), quoted.begin() + 20 + quotedBytes);
    return message;
}

// The datagram at the start of a reply buffer that holds stale bytes after it,
// which no decoding may read.
std::vector<uint8_t> InBuffer(const std::vector<uint8_t>& datagram)
{
    std::vector<uint8_t> buffer(ReplyBufferSize, 0xA5);
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    return buffer;
}

TEST(DecodeReply, ClassifiesByIcmpTypeAndFillsTheFields)
{
    const struct {
        uint8_t type;
        TReplyKind kind;
    } cases[] = {
        {0, TReplyKind::ReplyEcho},         {3, TReplyKind::ReplyUnreachable},
        {8, TReplyKind::ReplyEcho},         {11, TReplyKind::ReplyTtlExceeded},
        {4, TReplyKind::ReplyError},        {5, TReplyKind::ReplyError},
        {12, TReplyKind::ReplyError},       {13, TReplyKind::ReplyError},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> datagram = Datagram(c.type, EchoMessage(7, 0x0102, 1000));
        std::vector<uint8_t> buffer = InBuffer(datagram);
        TReplyStatus reply = DecodeReply(buffer.data(), static_cast<int>(datagram.size()), 9, 1250);
        EXPECT_EQ(c.kind, reply.Status) << int(c.type);
        EXPECT_EQ(static_cast<int32_t>(datagram.size()), reply.ReceivedSize);
        EXPECT_EQ("10.1.2.3", reply.SourceAddress);
        EXPECT_EQ(c.type, reply.IcmpType);
        EXPECT_EQ(0x0102, reply.Sequence);
        EXPECT_EQ(250u, reply.RoundTrip);
        EXPECT_EQ(61, reply.ReplyTtl);
    }
}

TEST(DecodeReply, NothingReadIsATimeout)
{
    std::vector<uint8_t> buffer(ReplyBufferSize, 0);
    TReplyStatus reply = DecodeReply(buffer.data(), 0, 43, 5000);
    EXPECT_EQ(TReplyKind::ReplyTimedOut, reply.Status);
    EXPECT_EQ("0.0.0.0", reply.SourceAddress);
    EXPECT_EQ(43, reply.Sequence);
    EXPECT_EQ(0, reply.ReceivedSize);
    EXPECT_EQ(0u, reply.RoundTrip);
    EXPECT_EQ(0, reply.ReplyTtl);
}

TEST(DecodeReply, ReadsOnlyTheBytesThatArrived)
{
    // A header length of 15 words puts the message at byte 60.
    std::vector<uint8_t> datagram = Datagram(11, {}, 15, 200, {192, 0, 2, 1});
    std::vector<uint8_t> buffer = InBuffer(datagram);
    TReplyStatus reply = DecodeReply(buffer.data(), static_cast<int>(datagram.size()), 1, 0);
    EXPECT_EQ(TReplyKind::ReplyTtlExceeded, reply.Status);
    EXPECT_EQ("192.0.2.1", reply.SourceAddress);
    EXPECT_EQ(200, reply.ReplyTtl);
    // The 8-byte message has no stamp: it reads as 0, not as the stale bytes.
    EXPECT_EQ(0u, reply.RoundTrip);

    // Counts too small for an IP header and an ICMP header are no answer,
    // whatever the buffer holds past them.
    std::vector<uint8_t> echo = Datagram(0, EchoMessage(1, 2, 3));
    std::vector<uint8_t> full = InBuffer(echo);
    for (int count : {-1, 1, 4, 19, 20, 27}) {
        reply = DecodeReply(full.data(), count, 5, 0);
        EXPECT_EQ(TReplyKind::ReplyTimedOut, reply.Status) << count;
        EXPECT_EQ("0.0.0.0", reply.SourceAddress) << count;
        EXPECT_EQ(5, reply.Sequence) << count;
    }
    EXPECT_EQ(TReplyKind::ReplyEcho, DecodeReply(full.data(), 28, 5, 0).Status);
    // A header length nibble below 5 is no IP header.
    std::vector<uint8_t> bad = InBuffer(Datagram(0, EchoMessage(1, 2, 3), 4));
    EXPECT_EQ(TReplyKind::ReplyTimedOut, DecodeReply(bad.data(), 40, 5, 0).Status);
}

TEST(AnswersProbe, AcceptsOnlyTheAnswerToThisRequest)
{
    const uint16_t id = 0x4242, seq = 17;
    std::vector<uint8_t> fullQuote = Datagram(11, ErrorMessage(id, seq));
    const struct {
        const char* what;
        std::vector<uint8_t> datagram;
        bool answers;
    } cases[] = {
        {"our echo reply", Datagram(0, EchoMessage(id, seq, 0)), true},
        {"echo reply, other id", Datagram(0, EchoMessage(id + 1, seq, 0)), false},
        {"echo reply, other sequence", Datagram(0, EchoMessage(id, seq - 1, 0)), false},
        {"our own request looping back", Datagram(8, EchoMessage(id, seq, 0)), false},
        {"time exceeded quoting ours", fullQuote, true},
        {"unreachable quoting ours", Datagram(3, ErrorMessage(id, seq)), true},
        {"parameter problem quoting ours", Datagram(12, ErrorMessage(id, seq)), true},
        {"time exceeded quoting another", Datagram(11, ErrorMessage(id, seq + 1)), false},
        {"quote cut short", Datagram(11, ErrorMessage(id, seq, 4)), false},
        {"timestamp reply", Datagram(14, EchoMessage(id, seq, 0)), false},
        {"echo reply behind a long header", Datagram(0, EchoMessage(id, seq, 0), 6), true},
        {"truncated datagram", std::vector<uint8_t>(fullQuote.begin(), fullQuote.begin() + 30), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer = InBuffer(c.datagram);
        EXPECT_EQ(c.answers, AnswersProbe(buffer.data(), static_cast<int>(c.datagram.size()), id, seq)) << c.what;
    }
}

} // namespace
