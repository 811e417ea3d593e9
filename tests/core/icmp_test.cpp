// ICMP and ICMPv6 messages built by hand: which of our requests each
// answers, and what the parsers refuse.
#include <gtest/gtest.h>

#include <vector>

#include "core/icmp.h"

namespace {

using TBytes = std::vector<uint8_t>;

// RFC 1071 written out apart from the code under test: an odd last byte is
// the high half of a word.
uint16_t SumOf(const TBytes& message)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < message.size(); ++i)
        sum += i % 2 == 0 ? message[i] << 8 : message[i];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

// An ICMPv4 message with its checksum filled in.
TBytes Checksummed(TBytes message)
{
    message[2] = message[3] = 0;
    uint16_t checksum = static_cast<uint16_t>(~SumOf(message));
    message[2] = static_cast<uint8_t>(checksum >> 8);
    message[3] = static_cast<uint8_t>(checksum);
    return message;
}

TBytes Ip4Header(uint8_t protocol, uint8_t ttl, TBytes source, TBytes destination = {10, 90, 10, 1})
{
    TBytes header = {0x45, 0, 0, 0, 0, 0, 0, 0, ttl, protocol, 0, 0};
    header.insert(header.end(), source.begin(), source.end());
    header.insert(header.end(), destination.begin(), destination.end());
    return header;
}

TBytes Join(std::initializer_list<TBytes> parts)
{
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// An IPv4 datagram: the header, then the ICMP message checksummed.
TBytes Datagram(const TBytes& header, const TBytes& message)
{
    return Join({header, Checksummed(message)});
}

// Our request: identifier 0x1234, sequence 0x0007, four bytes of data.
const TBytes Request4 = {8, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45, 0x45, 0x45};
const TBytes Request6 = {128, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45, 0x45, 0x45};

// A router's error about our request to 10.90.5.2, as a raw socket reads it.
TBytes Error4(uint8_t type, uint8_t code)
{
    return Datagram(Ip4Header(1, 64, {10, 90, 10, 2}),
                    Join({{type, code, 0, 0, 0, 0, 0, 0}, Ip4Header(1, 1, {10, 90, 10, 1}, {10, 90, 5, 2}), Request4}));
}

TBytes Header6(uint8_t nextHeader)
{
    TBytes header(40, 0);
    header[0] = 0x60;
    header[6] = nextHeader;
    header[24] = 0xfd;  // destination fd00::92:2
    header[37] = 0x92;
    header[39] = 2;
    return header;
}

TEST(IcmpMessages, AnEchoRequestCarriesItsNumbersAndAChecksumThatVerifies)
{
    TBytes request = EchoRequest(TFamily::V4, 0x1234, 7, 4, 0x45);
    EXPECT_EQ(Request4[4], request[4]);
    EXPECT_EQ(Request4[7], request[7]);
    for (size_t dataSize : {0, 1, 3, 4, 31}) {
        TBytes odd = EchoRequest(TFamily::V4, 0xFFFF, 0xFFFE, dataSize, 0xF7);
        ASSERT_EQ(8 + dataSize, odd.size());
        EXPECT_EQ(0xFFFF, SumOf(odd)) << dataSize << " bytes of data";
    }
    TBytes request6 = EchoRequest(TFamily::V6, 0x1234, 7, 4, 0x45);
    EXPECT_EQ(Request6, request6);  // checksummed by the system
}

TEST(IcmpMessages, ARawIpv4SocketsAnswersAreKnownByTheRequestTheyAnswer)
{
    TBytes reply = Datagram(Ip4Header(1, 62, {10, 90, 5, 2}), {0, 0, 0, 0, 0x12, 0x34, 0x00, 0x07, 0x45, 0x45, 0x45});
    TIcmpFields fields;
    ASSERT_TRUE(ReadIcmp4Datagram(reply.data(), reply.size(), fields));
    EXPECT_EQ(IcmpType::EchoReply, fields.Type);
    EXPECT_EQ(0x1234, fields.Identifier);
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ(3u, fields.EchoedBytes);
    EXPECT_EQ((TAddressBytes{10, 90, 5, 2}), fields.Source);
    EXPECT_EQ(TNetAddress::V4({10, 90, 5, 2}), fields.RequestedAddress);
    EXPECT_EQ(62, fields.Ttl);

    for (uint8_t type : {IcmpType::TimeExceeded, IcmpType::Unreachable, IcmpType::ParameterProblem}) {
        TBytes error = Error4(type, 0);
        ASSERT_TRUE(ReadIcmp4Datagram(error.data(), error.size(), fields)) << int{type};
        EXPECT_EQ(type, fields.Type);
        EXPECT_EQ(7, fields.Sequence);
        EXPECT_EQ((TAddressBytes{10, 90, 10, 2}), fields.Source);
        EXPECT_EQ(TNetAddress::V4({10, 90, 5, 2}), fields.RequestedAddress);
    }
}

TEST(IcmpMessages, WhatAnswersNoRequestOfOursIsRefused)
{
    TBytes corrupted = Error4(IcmpType::TimeExceeded, 0);
    corrupted.back() ^= 0x01;
    const struct {
        const char* what;
        TBytes datagram;
    } cases[] = {
        {"an echo request", Datagram(Ip4Header(1, 64, {10, 0, 0, 1}), Request4)},
        {"a redirect quoting our request", Error4(IcmpType::Redirect, 1)},
        {"a source quench quoting our request", Error4(IcmpType::SourceQuench, 0)},
        {"a message whose checksum fails", corrupted},
        {"an error quoting UDP", Datagram(Ip4Header(1, 64, {10, 0, 0, 1}),
                                          Join({{3, 3, 0, 0, 0, 0, 0, 0}, Ip4Header(17, 1, {10, 0, 0, 2}),
                                                {0, 53, 0, 53, 0, 8, 0, 0}}))},
        {"an error quoting a cut request", Datagram(Ip4Header(1, 64, {10, 0, 0, 1}),
                                                    Join({{11, 0, 0, 0, 0, 0, 0, 0}, Ip4Header(1, 1, {10, 0, 0, 2}),
                                                          {8, 0, 0, 0}}))},
        {"not ICMP", Datagram(Ip4Header(17, 64, {10, 0, 0, 1}), Request4)},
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

    TBytes exceeded = Join({{3, 0, 0, 0, 0, 0, 0, 0}, Header6(58), Request6});
    ASSERT_TRUE(ReadIcmp6Message(exceeded.data(), exceeded.size(), fields));
    EXPECT_EQ(Icmp6Type::TimeExceeded, fields.Type);
    EXPECT_EQ(0x1234, fields.Identifier);
    EXPECT_EQ(7, fields.Sequence);
    EXPECT_EQ("fd00::92:2", AddressText(fields.RequestedAddress));
    EXPECT_EQ(TReplyKind::ReplyTtlExceeded, KindOfAnswer(TFamily::V6, fields.Type));

    TBytes other = Join({{1, 4, 0, 0, 0, 0, 0, 0}, Header6(17), Request6});  // a UDP datagram quoted
    EXPECT_FALSE(ReadIcmp6Message(other.data(), other.size(), fields));
    TBytes redirect = Join({{137, 0, 0, 0, 0, 0, 0, 0}, Header6(58), Request6});
    EXPECT_FALSE(ReadIcmp6Message(redirect.data(), redirect.size(), fields));
    EXPECT_FALSE(ReadIcmp6Message(Request6.data(), Request6.size(), fields));
    EXPECT_FALSE(ReadIcmp6Message(reply.data(), 7, fields));
}

// Every message cut at every length is read within the bytes it has (each
// cut is a buffer of its own, so the address sanitizer sees a read past
// it), and an error cut anywhere before the end of the quoted echo header
// answers nothing.
TEST(IcmpMessages, EveryCutIsReadWithinItsBytes)
{
    const TBytes exceeded4 = Error4(IcmpType::TimeExceeded, 0);
    const TBytes exceeded6 = Join({{3, 0, 0, 0, 0, 0, 0, 0}, Header6(58), Request6});
    const size_t quotedEchoEnd4 = 20 + 8 + 20 + 8, quotedEchoEnd6 = 8 + 40 + 8;
    for (size_t length = 0; length < exceeded6.size(); ++length) {
        TIcmpFields fields;
        TBytes cut(exceeded6.begin(), exceeded6.begin() + static_cast<long>(length));
        bool read = ReadIcmp6Message(cut.data(), cut.size(), fields);
        EXPECT_EQ(length >= quotedEchoEnd6, read) << length;
        TBytes returned(Request6.begin(), Request6.begin() + static_cast<long>(std::min(length, Request6.size())));
        EXPECT_EQ(length >= 8, ReadReturnedRequest(TFamily::V6, returned.data(), returned.size(), fields)) << length;
    }
    for (size_t length = 0; length < exceeded4.size(); ++length) {
        TIcmpFields fields;
        // Cut, and checksummed again, so that only the length can refuse it.
        TBytes cut(exceeded4.begin(), exceeded4.begin() + static_cast<long>(length));
        if (cut.size() >= 24)
            cut = Datagram(TBytes(cut.begin(), cut.begin() + 20), TBytes(cut.begin() + 20, cut.end()));
        EXPECT_EQ(length >= quotedEchoEnd4, ReadIcmp4Datagram(cut.data(), cut.size(), fields)) << length;
    }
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

// Redirects and source quenches are advice; every error about the request
// itself answers it.
TEST(IcmpMessages, WhichTypesAnswerAnEchoRequest)
{
    for (uint8_t type : {IcmpType::EchoReply, IcmpType::Unreachable, IcmpType::TimeExceeded, IcmpType::ParameterProblem})
        EXPECT_TRUE(AnswersEchoRequest(TFamily::V4, type)) << int{type};
    for (uint8_t type : {IcmpType::SourceQuench, IcmpType::Redirect, IcmpType::EchoRequest, uint8_t{13}})
        EXPECT_FALSE(AnswersEchoRequest(TFamily::V4, type)) << int{type};
    for (uint8_t type : {Icmp6Type::EchoReply, Icmp6Type::Unreachable, Icmp6Type::PacketTooBig, Icmp6Type::TimeExceeded,
                         Icmp6Type::ParameterProblem})
        EXPECT_TRUE(AnswersEchoRequest(TFamily::V6, type)) << int{type};
    for (uint8_t type : {Icmp6Type::EchoRequest, uint8_t{137}, uint8_t{135}})
        EXPECT_FALSE(AnswersEchoRequest(TFamily::V6, type)) << int{type};
}

} // namespace

namespace {

// The first 8 bytes of our connection request: from port 40000 to 443,
// sequence 0x01020304.
const TBytes Syn = {0x9c, 0x40, 0x01, 0xbb, 0x01, 0x02, 0x03, 0x04};

TBytes TcpError4(uint8_t type, uint8_t code, uint8_t protocol = 6)
{
    return Datagram(Ip4Header(1, 62, {10, 94, 11, 2}),
                    Join({{type, code, 0, 0, 0, 0, 0, 0}, Ip4Header(protocol, 1, {10, 94, 10, 1}, {10, 94, 5, 2}), Syn}));
}

// A router's time exceeded or unreachable about a connection request:
// the ports and sequence that know the request, where it went, who said so.
TEST(TcpQuotes, ARoutersErrorIsKnownByThePortsItQuotes)
{
    TTcpQuote quote;
    TBytes exceeded = TcpError4(11, 0);
    ASSERT_TRUE(ReadTcpQuote(TFamily::V4, exceeded.data(), exceeded.size(), quote));
    EXPECT_EQ(11, quote.Type);
    EXPECT_EQ((TAddressBytes{10, 94, 11, 2}), quote.Source);
    EXPECT_EQ(62, quote.Ttl);
    EXPECT_TRUE(quote.Destination == TNetAddress::V4({10, 94, 5, 2}));
    EXPECT_EQ(40000, quote.SourcePort);
    EXPECT_EQ(443, quote.DestinationPort);
    EXPECT_EQ(0x01020304u, quote.Sequence);
    TBytes unreachable = TcpError4(3, 13);
    ASSERT_TRUE(ReadTcpQuote(TFamily::V4, unreachable.data(), unreachable.size(), quote));
    EXPECT_EQ(3, quote.Type);
    EXPECT_EQ(13, quote.Code);

    TBytes six = Join({{3, 0, 0, 0, 0, 0, 0, 0}, Header6(6), Syn});
    ASSERT_TRUE(ReadTcpQuote(TFamily::V6, six.data(), six.size(), quote));
    EXPECT_EQ(3, quote.Type);
    EXPECT_EQ(0xfd, quote.Destination.Bytes[0]);
    EXPECT_EQ(2, quote.Destination.Bytes[15]);
    EXPECT_EQ(443, quote.DestinationPort);
}

// What quotes no TCP request, a wrong checksum, and every cut short of the
// ports and sequence are refused, each read within its bytes.
TEST(TcpQuotes, WhatQuotesNoConnectionRequestIsRefused)
{
    TTcpQuote quote;
    TBytes icmpQuoted = TcpError4(11, 0, 1);
    EXPECT_FALSE(ReadTcpQuote(TFamily::V4, icmpQuoted.data(), icmpQuoted.size(), quote));
    TBytes reply = Datagram(Ip4Header(1, 62, {10, 94, 11, 2}), Join({{0, 0, 0, 0, 0, 0, 0, 0}, Syn}));
    EXPECT_FALSE(ReadTcpQuote(TFamily::V4, reply.data(), reply.size(), quote));
    TBytes corrupt = TcpError4(11, 0);
    corrupt.back() ^= 1;
    EXPECT_FALSE(ReadTcpQuote(TFamily::V4, corrupt.data(), corrupt.size(), quote));
    TBytes udp6 = Join({{3, 0, 0, 0, 0, 0, 0, 0}, Header6(17), Syn});
    EXPECT_FALSE(ReadTcpQuote(TFamily::V6, udp6.data(), udp6.size(), quote));
    const TBytes whole4 = TcpError4(11, 0), whole6 = Join({{3, 0, 0, 0, 0, 0, 0, 0}, Header6(6), Syn});
    for (const auto& [family, whole] : {std::pair{TFamily::V4, whole4}, std::pair{TFamily::V6, whole6}})
        for (size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE(size);
            TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(ReadTcpQuote(family, cut.data(), cut.size(), quote));
        }
}

// A router may quote fewer bytes than the ports and sequence and checksum
// its message right all the same: every such cut is refused by its length
// alone, and read within its bytes (an exact copy, for the address
// sanitizer; and within a longer buffer, where only the check can refuse).
TEST(TcpQuotes, AQuoteCutShortIsRefusedThoughItsChecksumIsRight)
{
    const TBytes whole = TcpError4(11, 0);
    const size_t ipHeader = 20;
    for (size_t size = ipHeader + 8; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        TBytes cut = Datagram(TBytes(whole.begin(), whole.begin() + ipHeader),
                              TBytes(whole.begin() + ipHeader, whole.begin() + static_cast<std::ptrdiff_t>(size)));
        TBytes roomy = cut;
        roomy.insert(roomy.end(), whole.begin() + static_cast<std::ptrdiff_t>(size), whole.end());
        TTcpQuote quote;
        EXPECT_FALSE(ReadTcpQuote(TFamily::V4, roomy.data(), cut.size(), quote));
        EXPECT_FALSE(ReadTcpQuote(TFamily::V4, cut.data(), cut.size(), quote));
    }
}

} // namespace
