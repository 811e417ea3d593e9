#include "linklayer.h"

#include <cstring>

namespace {

const uint16_t EthernetHardware = 1;
const uint16_t Ipv4Protocol = 0x0800;
const uint16_t ArpRequestCode = 1;
const uint8_t MacLength = 6;
const uint8_t Ipv4Length = 4;

// Netlink's framing (netlink(7), rtnetlink(7)): a 16-byte message header,
// then a 12-byte ndmsg, then attributes, each 4-byte aligned.
const size_t HeaderSize = 16;
const size_t NeighbourMessageSize = 12;
const size_t AttributeHeaderSize = 4;
const uint16_t RequestFlag = 0x01;  // NLM_F_REQUEST
const uint16_t DumpFlags = 0x300;   // NLM_F_DUMP
const uint8_t LinuxInet = 2;        // AF_INET
const uint16_t DestinationAttribute = 1;  // NDA_DST
const uint16_t LinkAddressAttribute = 2;  // NDA_LLADDR
const uint16_t CacheInfoAttribute = 3;    // NDA_CACHEINFO
// struct nda_cacheinfo: ndm_confirmed, ndm_used, ndm_updated, ndm_refcnt.
const size_t CacheInfoSize = 16;

void PutBig16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value)
{
    PutBig16(out, static_cast<uint16_t>(value >> 16));
    PutBig16(out, static_cast<uint16_t>(value));
}

uint16_t Big16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

uint32_t Big32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

template <typename T>
T Native(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void PutNative(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

size_t Aligned(size_t length)
{
    return (length + 3) & ~size_t{3};
}

// One RTM_NEWNEIGH message's body: its IPv4 address and Ethernet address.
void ReadNeighbour(const uint8_t* body, size_t size, std::vector<TNeighbour>& neighbours)
{
    if (size < NeighbourMessageSize || body[0] != LinuxInet)
        return;
    TNeighbour neighbour;
    neighbour.State = Native<uint16_t>(body + 8);
    bool hasAddress = false, hasMac = false;
    for (size_t at = NeighbourMessageSize; at + AttributeHeaderSize <= size;) {
        uint16_t length = Native<uint16_t>(body + at), type = Native<uint16_t>(body + at + 2);
        if (length < AttributeHeaderSize || length > size - at)
            return;
        const uint8_t* payload = body + at + AttributeHeaderSize;
        size_t payloadSize = length - AttributeHeaderSize;
        if (type == DestinationAttribute && payloadSize == Ipv4Length) {
            neighbour.Address = Big32(payload);
            hasAddress = true;
        } else if (type == LinkAddressAttribute && payloadSize == MacLength) {
            std::memcpy(neighbour.Mac.data(), payload, MacLength);
            hasMac = true;
        } else if (type == CacheInfoAttribute && payloadSize >= CacheInfoSize) {
            neighbour.ConfirmedTicks = Native<uint32_t>(payload);
            neighbour.HasConfirmedAge = true;
        }
        at += Aligned(length);
    }
    if (hasAddress && hasMac)
        neighbours.push_back(neighbour);
}

} // namespace

std::string MacText(const TMac& mac)
{
    static const char Hex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < mac.size(); ++i) {
        if (i)
            text += ':';
        text += Hex[mac[i] >> 4];
        text += Hex[mac[i] & 15];
    }
    return text;
}

bool IsLocallyAdministered(const TMac& mac)
{
    return (mac[0] & 0x02) != 0;
}

bool IsGroupMac(const TMac& mac)
{
    return (mac[0] & 0x01) != 0;
}

std::vector<uint8_t> ArpRequest(const TMac& senderMac, uint32_t senderAddress, uint32_t target)
{
    std::vector<uint8_t> message;
    message.reserve(ArpField::Size);
    PutBig16(message, EthernetHardware);
    PutBig16(message, Ipv4Protocol);
    message.push_back(MacLength);
    message.push_back(Ipv4Length);
    PutBig16(message, ArpRequestCode);
    message.insert(message.end(), senderMac.begin(), senderMac.end());
    PutBig32(message, senderAddress);
    message.insert(message.end(), MacLength, 0);
    PutBig32(message, target);
    return message;
}

bool ReadArpSender(const uint8_t* data, size_t size, TArpSender& sender)
{
    if (size < ArpField::Size || Big16(data) != EthernetHardware || Big16(data + 2) != Ipv4Protocol ||
        data[4] != MacLength || data[5] != Ipv4Length)
        return false;
    std::memcpy(sender.Mac.data(), data + 8, MacLength);
    sender.Address = Big32(data + 14);
    return true;
}

std::vector<uint8_t> NeighbourDumpRequest(uint32_t sequence)
{
    std::vector<uint8_t> request;
    PutNative<uint32_t>(request, static_cast<uint32_t>(HeaderSize + NeighbourMessageSize));
    PutNative<uint16_t>(request, Netlink::GetNeighbours);
    PutNative<uint16_t>(request, RequestFlag | DumpFlags);
    PutNative<uint32_t>(request, sequence);
    PutNative<uint32_t>(request, 0);
    request.push_back(LinuxInet);
    request.insert(request.end(), NeighbourMessageSize - 1, 0);
    return request;
}

bool ReadNeighbourDump(const uint8_t* data, size_t size, std::vector<TNeighbour>& neighbours)
{
    for (size_t at = 0; at + HeaderSize <= size;) {
        uint32_t length = Native<uint32_t>(data + at);
        uint16_t type = Native<uint16_t>(data + at + 4);
        if (length < HeaderSize || length > size - at)
            return true;
        if (type == Netlink::Done || type == Netlink::Error)
            return true;
        if (type == Netlink::NewNeighbour)
            ReadNeighbour(data + at + HeaderSize, length - HeaderSize, neighbours);
        at += Aligned(length);
    }
    return false;
}
