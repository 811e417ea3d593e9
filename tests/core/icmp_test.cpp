// ICMP and ICMPv6 messages built by hand: which of our requests each
// answers, and what the parsers refuse.
#include <gtest/gtest.h>

#include <vector>

#include "core/icmp.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Ip4Header(uint8_t protocol, uint8_t ttl, TBytes source)
{
    TBytes header = {0x45, 0, 0, 0, 0, 0, 0, 0, ttl, protocol, 0, 0};
    header.insert(header.end(), source.begin(), source.end());
    header.insert(header.end(), {10, 90, 10, 1});
    return header;
}

TBytes Join(std::initializer_list<TBytes> parts)
{
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Our request: identifier 0x1234, sequence 0x0007, four bytes of data.
const TBytes Request4 = {8, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45, 0x45, 0x45};
const TBytes Request6 = {128, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45, 0x45, 0x45};

TEST(IcmpMessages, AnEchoRequestCarriesItsNumbersInNetworkOrder)
{
    TBytes request = EchoRequest(TFamily::V4, 0x1234, 7, 4, 0x45);
    EXPECT_EQ(Request4[4], request[4]);
    EXPECT_EQ(Request4[7], request[7]);
    // The checksum makes the message's sum all ones.
    uint32_t sum = 0;
    for (size_t i = 0; i < request.size(); i += 2)
        sum += static_cast<uint32_t>(request[i] << 8 | request[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(0xFFFFu, sum);
    TBytes request6 = EchoRequest(TFamily::V6, 0x1234, 7, 4, 0x45);
    EXPECT_EQ(Request6, request6);  // checksummed by the system
}

TEST(IcmpMessages, ARawIpv4SocketsAnswersAreKnownByTheRequestTheyAnswer)
{
    TBytes reply = Join({Ip4Header(1, 62, {10, 90, 5, 2}), {0, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45}});
    TIcmpFields fields;
    ASSERT_TRUE(ReadIcmp4Datagram(reply.data(), reply.size(), fields));
    EXPECT_EQ(IcmpType::EchoReply, fields.Type);
    EXPECT_EQ(0x1234, fields.Identifier);
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ(2u, fields.EchoedBytes);
    EXPECT_EQ((TAddressBytes{10, 90, 5, 2}), fields.Source);
    EXPECT_EQ(62, fields.Ttl);

    TBytes exceeded =
        Join({Ip4Header(1, 64, {10, 90, 10, 2}), {11, 0, 0, 0, 0, 0, 0, 0}, Ip4Header(1, 1, {10, 90, 10, 1}), Request4});
    ASSERT_TRUE(ReadIcmp4Datagram(exceeded.data(), exceeded.size(), fields));
    EXPECT_EQ(IcmpType::TimeExceeded, fields.Type);
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ((TAddressBytes{10, 90, 10, 2}), fields.Source);
}

TEST(IcmpMessages, WhatAnswersNoRequestOfOursIsRefused)
{
    const struct {
        const char* what;
        TBytes datagram;
    } cases[] = {
        {"an echo request", Join({Ip4Header(1, 64, {10, 0, 0, 1}), Request4})},
        {"an error quoting UDP", Join({Ip4Header(1, 64, {10, 0, 0, 1}), {3, 3, 0, 0, 0, 0, 0, 0},
                                       Ip4Header(17, 1, {10, 0, 0, 2}), {0, 53, 0, 53, 0, 8, 0, 0}})},
        {"an error quoting a cut request", Join({Ip4Header(1, 64, {10, 0, 0, 1}), {11, 0, 0, 0, 0, 0, 0, 0},
                                                Ip4Header(1, 1, {10, 0, 0, 2}), {8, 0, 0, 0}})},
        {"a cut IP header", {0x45, 0, 0, 0, 0, 0}},
        {"a header length past the end", Join({{0x4F}, Ip4Header(1, 64, {10, 0, 0, 1})})},
        {"no room for the ICMP header", Join({Ip4Header(1, 64, {10, 0, 0, 1}), {0, 0, 0, 0}})},
    };
    for (const auto& c : cases) {
        TIcmpFields fields;
        EXPECT_FALSE(ReadIcmp4Datagram(c.datagram.data(), c.datagram.size(), fields)) << c.what;
    }
}

TEST(IcmpMessages, IcmpV6AnswersAreKnownByTheRequestTheyAnswer)
{
    TBytes reply = {129, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45};
    TIcmpFields fields;
    ASSERT_TRUE(ReadIcmp6Message(reply.data(), reply.size(), fields));
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ(1u, fields.EchoedBytes);

    TBytes header6(40, 0);
    header6[0] = 0x60;
    header6[6] = 58;  // next header: ICMPv6
    TBytes exceeded = Join({{3, 0, 0, 0, 0, 0, 0, 0}, header6, Request6});
    ASSERT_TRUE(ReadIcmp6Message(exceeded.data(), exceeded.size(), fields));
    EXPECT_EQ(Icmp6Type::TimeExceeded, fields.Type);
    EXPECT_EQ(0x1234, fields.Identifier);
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ(TReplyKind::ReplyTtlExceeded, KindOfAnswer(TFamily::V6, fields.Type));

    header6[6] = 17;  // a UDP datagram quoted
    TBytes other = Join({{1, 4, 0, 0, 0, 0, 0, 0}, header6, Request6});
    EXPECT_FALSE(ReadIcmp6Message(other.data(), other.size(), fields));
    EXPECT_FALSE(ReadIcmp6Message(Request6.data(), Request6.size(), fields));
    EXPECT_FALSE(ReadIcmp6Message(reply.data(), 7, fields));
}

// A datagram socket reads the reply alone, and hands our own request back
// beside an error.
TEST(IcmpMessages, ADatagramSocketsRepliesAndReturnedRequests)
{
    TBytes reply = {0, 0, 0, 0, 0x55, 0x66, 0x00, 0x07};
    TIcmpFields fields;
    EXPECT_TRUE(ReadEchoReply(TFamily::V4, reply.data(), reply.size(), fields));
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_FALSE(ReadEchoReply(TFamily::V6, reply.data(), reply.size(), fields));
    EXPECT_TRUE(ReadReturnedRequest(TFamily::V6, Request6.data(), Request6.size(), fields));
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_FALSE(ReadReturnedRequest(TFamily::V4, Request6.data(), Request6.size(), fields));
    EXPECT_FALSE(ReadReturnedRequest(TFamily::V4, Request4.data(), 7, fields));
}

} // namespace
