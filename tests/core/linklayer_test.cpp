// ARP messages and the kernel's neighbour dump, byte for byte; short and
// foreign input read as nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/linklayer.h"

namespace {

const TMac Mac = {0xb8, 0x27, 0xeb, 0x01, 0x02, 0x03};

TEST(MacAddresses, TextAndLocallyAdministeredBit)
{
    EXPECT_EQ("b8:27:eb:01:02:03", MacText(Mac));
    EXPECT_FALSE(IsLocallyAdministered(Mac));
    EXPECT_TRUE(IsLocallyAdministered({0x02, 0, 0, 0, 0, 0x14}));
    EXPECT_TRUE(IsLocallyAdministered({0x0a, 0x53, 0x44, 0x28, 0x71, 0x18}));
    EXPECT_FALSE(IsLocallyAdministered({0x01, 0, 0, 0, 0, 0}));  // the group bit is another
}

// Broadcast and multicast (IPv4's 01:00:5e, IPv6's 33:33) are groups; a
// device's own address, assigned or administered, is not.
TEST(MacAddresses, GroupBit)
{
    const struct {
        TMac mac;
        bool group;
    } cases[] = {{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, true}, {{0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb}, true},
                 {{0x33, 0x33, 0, 0, 0, 1}, true},                 {Mac, false},
                 {{0x02, 0, 0, 0, 0, 0x14}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.group, IsGroupMac(c.mac)) << MacText(c.mac);
}

TEST(Arp, RequestIsRfc826ForEthernetAndIpv4)
{
    const std::vector<uint8_t> expected = {0, 1, 8, 0, 6, 4, 0, 1, 0xb8, 0x27, 0xeb, 1, 2, 3, 10, 95, 0, 1,
                                           0, 0, 0, 0, 0, 0, 10, 95, 0, 12};
    EXPECT_EQ(expected, ArpRequest(Mac, 0x0A5F0001, 0x0A5F000C));
}

TEST(Arp, TheSenderOfAReplyOrARequest)
{
    std::vector<uint8_t> reply = ArpRequest(Mac, 0x0A5F000C, 0x0A5F0001);
    reply[7] = 2;  // a reply
    TArpSender sender;
    ASSERT_TRUE(ReadArpSender(reply.data(), reply.size(), sender));
    EXPECT_EQ(0x0A5F000Cu, sender.Address);
    EXPECT_EQ(Mac, sender.Mac);

    const struct {
        size_t at;
        uint8_t value;
    } foreign[] = {{1, 6}, {3, 0xdd}, {4, 8}, {5, 16}};  // not Ethernet, not IPv4, other lengths
    for (const auto& change : foreign) {
        std::vector<uint8_t> other = reply;
        other[change.at] = change.value;
        EXPECT_FALSE(ReadArpSender(other.data(), other.size(), sender)) << change.at;
    }
    EXPECT_FALSE(ReadArpSender(reply.data(), ArpField::Size - 1, sender));
}

void PutNative16(std::vector<uint8_t>& out, uint16_t value)
{
    uint8_t bytes[2];
    std::memcpy(bytes, &value, 2);
    out.insert(out.end(), bytes, bytes + 2);
}

void PutNative32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutAttribute(std::vector<uint8_t>& out, uint16_t type, const std::vector<uint8_t>& payload)
{
    PutNative16(out, static_cast<uint16_t>(4 + payload.size()));
    PutNative16(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
    while (out.size() % 4)
        out.push_back(0);
}

// One netlink message: its header, an ndmsg of the family and state, the
// attributes.
std::vector<uint8_t> Message(uint16_t type, uint8_t family, uint16_t state, const std::vector<uint8_t>& attributes)
{
    std::vector<uint8_t> body = {family, 0, 0, 0, 3, 0, 0, 0};
    PutNative16(body, state);
    body.push_back(0);
    body.push_back(1);
    body.insert(body.end(), attributes.begin(), attributes.end());
    std::vector<uint8_t> message;
    PutNative32(message, static_cast<uint32_t>(16 + body.size()));
    PutNative16(message, type);
    PutNative16(message, 2);
    PutNative32(message, 1);
    PutNative32(message, 0);
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

std::vector<uint8_t> Entry(std::vector<uint8_t> address, std::vector<uint8_t> mac, uint16_t state = Netlink::Reachable,
                           uint8_t family = 2, const std::vector<uint8_t>& more = {})
{
    std::vector<uint8_t> attributes;
    PutAttribute(attributes, 1, address);
    PutAttribute(attributes, 9, {0, 0, 0, 0});  // another attribute, passed over
    if (!mac.empty())
        PutAttribute(attributes, 2, mac);
    attributes.insert(attributes.end(), more.begin(), more.end());
    return Message(Netlink::NewNeighbour, family, state, attributes);
}

// NDA_CACHEINFO: the ages confirmed, used, updated, and a reference count,
// each 32 bits in the kernel's order.
std::vector<uint8_t> CacheInfo(uint32_t confirmed, size_t size = 16)
{
    std::vector<uint8_t> info;
    for (uint32_t field : {confirmed, 5u, 6u, 1u})
        PutNative32(info, field);
    info.resize(size);
    std::vector<uint8_t> attribute;
    PutAttribute(attribute, 3, info);
    return attribute;
}

TEST(NeighbourDump, RequestAsksTheKernelForTheIpv4Table)
{
    std::vector<uint8_t> request = NeighbourDumpRequest(7);
    ASSERT_EQ(28u, request.size());
    uint32_t length;
    uint16_t type, flags;
    std::memcpy(&length, request.data(), 4);
    std::memcpy(&type, request.data() + 4, 2);
    std::memcpy(&flags, request.data() + 6, 2);
    EXPECT_EQ(28u, length);
    EXPECT_EQ(Netlink::GetNeighbours, type);
    EXPECT_EQ(0x301, flags);  // a request, a dump
    EXPECT_EQ(2, request[16]);  // AF_INET
}

TEST(NeighbourDump, IPv4EntriesWithAnEthernetAddressUntilDone)
{
    std::vector<uint8_t> dump = Entry({10, 95, 0, 12}, {0xdc, 0xa6, 0x32, 0, 0, 0x12});
    std::vector<uint8_t> stale = Entry({10, 95, 0, 13}, {0xdc, 0xa6, 0x32, 0, 0, 0x13}, 0x04);
    std::vector<uint8_t> incomplete = Entry({10, 95, 0, 99}, {}, 0x01);
    std::vector<uint8_t> v6 = Entry(std::vector<uint8_t>(16, 0xfd), {1, 2, 3, 4, 5, 6}, Netlink::Reachable, 10);
    for (const auto* part : {&stale, &incomplete, &v6})
        dump.insert(dump.end(), part->begin(), part->end());
    std::vector<TNeighbour> neighbours;
    EXPECT_FALSE(ReadNeighbourDump(dump.data(), dump.size(), neighbours));
    ASSERT_EQ(2u, neighbours.size());
    EXPECT_EQ(0x0A5F000Cu, neighbours[0].Address);
    EXPECT_EQ((TMac{0xdc, 0xa6, 0x32, 0, 0, 0x12}), neighbours[0].Mac);
    EXPECT_EQ(Netlink::Reachable, neighbours[0].State);
    EXPECT_EQ(0x04, neighbours[1].State);

    // The dump ends with its done message, or with an error message.
    for (uint16_t end : {Netlink::Done, Netlink::Error}) {
        std::vector<uint8_t> ended = Entry({10, 95, 0, 14}, {1, 2, 3, 4, 5, 6});
        std::vector<uint8_t> last = Message(end, 0, 0, {});
        ended.insert(ended.end(), last.begin(), last.end());
        EXPECT_TRUE(ReadNeighbourDump(ended.data(), ended.size(), neighbours)) << end;
    }
    EXPECT_EQ(4u, neighbours.size());
}

// How long ago each entry was confirmed, in the kernel's clock ticks, where
// its cache info says: none without it, nor from a cut one.
TEST(NeighbourDump, TheAgeSinceTheDeviceLastConfirmedItsEntry)
{
    const std::vector<uint8_t> mac = {0xdc, 0xa6, 0x32, 0, 0, 0x12};
    std::vector<uint8_t> dump = Entry({10, 95, 0, 12}, mac, 0x04, 2, CacheInfo(6012));
    std::vector<uint8_t> fresh = Entry({10, 95, 0, 13}, mac, Netlink::Reachable, 2, CacheInfo(0));
    std::vector<uint8_t> without = Entry({10, 95, 0, 14}, mac);
    std::vector<uint8_t> cut = Entry({10, 95, 0, 15}, mac, 0x04, 2, CacheInfo(7, 12));
    for (const auto* part : {&fresh, &without, &cut})
        dump.insert(dump.end(), part->begin(), part->end());
    std::vector<TNeighbour> neighbours;
    ReadNeighbourDump(dump.data(), dump.size(), neighbours);
    ASSERT_EQ(4u, neighbours.size());
    EXPECT_TRUE(neighbours[0].HasConfirmedAge);
    EXPECT_EQ(6012u, neighbours[0].ConfirmedTicks);
    EXPECT_TRUE(neighbours[1].HasConfirmedAge);
    EXPECT_EQ(0u, neighbours[1].ConfirmedTicks);
    EXPECT_FALSE(neighbours[2].HasConfirmedAge);
    EXPECT_FALSE(neighbours[3].HasConfirmedAge);
    EXPECT_EQ(0x0A5F000Fu, neighbours[3].Address);
}

// An attribute whose length runs past its own message is not read from the
// next one: the entry is passed over, the next is read.
TEST(NeighbourDump, AnAttributePastItsMessageIsNotReadFromTheNext)
{
    std::vector<uint8_t> cut = Entry({10, 95, 0, 12}, {1, 2, 3, 4, 5, 6});
    const uint32_t shorter = static_cast<uint32_t>(cut.size() - 4);  // the MAC's last bytes and padding
    std::memcpy(cut.data(), &shorter, 4);
    cut.resize(shorter);
    std::vector<uint8_t> next = Entry({10, 95, 0, 13}, {7, 8, 9, 10, 11, 12});
    cut.insert(cut.end(), next.begin(), next.end());
    std::vector<TNeighbour> neighbours;
    ReadNeighbourDump(cut.data(), cut.size(), neighbours);
    ASSERT_EQ(1u, neighbours.size());
    EXPECT_EQ(0x0A5F000Du, neighbours[0].Address);
}

// A message or attribute whose length runs past the bytes read ends the
// reading: nothing past the end is read (the sanitizers would say so).
TEST(NeighbourDump, LengthsPastTheEndAreNotFollowed)
{
    std::vector<uint8_t> entry = Entry({10, 95, 0, 12}, {1, 2, 3, 4, 5, 6});
    std::vector<TNeighbour> neighbours;
    for (size_t size = 0; size < entry.size(); ++size) {
        std::vector<uint8_t> cut(entry.begin(), entry.begin() + static_cast<long>(size));
        ReadNeighbourDump(cut.data(), cut.size(), neighbours);
    }
    EXPECT_TRUE(neighbours.empty());
    std::vector<uint8_t> longAttribute = entry;
    longAttribute[28] = 200;  // the first attribute's length
    ReadNeighbourDump(longAttribute.data(), longAttribute.size(), neighbours);
    EXPECT_TRUE(neighbours.empty());
}

} // namespace
