// Any bytes as a received datagram: decoding and matching read only the
// bytes that arrived (the input is copied into a buffer of exactly that
// size, so the address sanitizer sees any read past it) and agree with each
// other. The same bytes as an ICMP service's reply buffer are read within
// it, in either layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <string>

#include "IdIcmpClient/IdRawHeaders.h"
#include "core/address.h"
#include "core/echoreply.h"
#include "core/icmp.h"
#include "core/linklayer.h"
#include "core/ownnames.h"
#include "core/vendors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes choose the request a datagram is matched against.
    const uint16_t identifier = static_cast<uint16_t>(data[0] | data[1] << 8);
    const uint16_t sequence = static_cast<uint16_t>(data[2] | data[3] << 8);
    std::vector<uint8_t> datagram(data + 4, data + size);
    const int count = static_cast<int>(datagram.size());
    const uint8_t* bytes = datagram.empty() ? nullptr : datagram.data();

    const bool answers = bytes && AnswersProbe(bytes, count, identifier, sequence);
    const TReplyStatus reply = bytes ? DecodeReply(bytes, count, 7, 1000) : DecodeReply(data, 0, 7, 1000);
    if (reply.Status == TReplyKind::ReplyTimedOut) {
        // No answer: nothing of the datagram may show.
        if (answers || reply.SourceAddress != "0.0.0.0" || reply.ReceivedSize != 0 || reply.Sequence != 7)
            std::abort();
    } else if (reply.ReceivedSize != count || count < 28) {
        std::abort();
    }
    // An answer is an echo reply or an error message: never a timeout.
    if (answers && reply.Status == TReplyKind::ReplyTimedOut)
        std::abort();

    TEchoRecord record;
    for (size_t pointerSize : {size_t{4}, size_t{8}})
        if (bytes && ReadEchoRecord(bytes, datagram.size(), record, pointerSize) &&
            datagram.size() < EchoRecordField::Size32)
            std::abort();
    TEcho6Record record6;
    if (bytes && ReadEcho6Record(bytes, datagram.size(), record6) && datagram.size() < Echo6RecordField::Size)
        std::abort();

    // The console program's parsers: an answer is at least an ICMP header.
    TIcmpFields fields;
    if (bytes && ReadIcmp4Datagram(bytes, datagram.size(), fields) && datagram.size() < 28)
        std::abort();
    if (bytes && ReadIcmp6Message(bytes, datagram.size(), fields) && datagram.size() < 8)
        std::abort();
    for (TFamily family : {TFamily::V4, TFamily::V6})
        if (bytes && (ReadEchoReply(family, bytes, datagram.size(), fields) ||
                      ReadReturnedRequest(family, bytes, datagram.size(), fields)) &&
            datagram.size() < 8)
            std::abort();

    // Discovery's parsers: an ARP message is at least its 28 bytes; a
    // neighbour dump never yields an entry from fewer bytes than its headers
    // and two attributes take; the registry's CSV rows come from any text.
    TArpSender sender;
    if (bytes && ReadArpSender(bytes, datagram.size(), sender) && datagram.size() < ArpField::Size)
        std::abort();
    std::vector<TNeighbour> neighbours;
    if (bytes)
        ReadNeighbourDump(bytes, datagram.size(), neighbours);
    if (!neighbours.empty() && datagram.size() < 16 + 12 + 8 + 10)
        std::abort();
    const std::string text(datagram.begin(), datagram.end());
    TVendorTable vendors;
    vendors.Add(text);
    for (size_t at = 0, before = 0; at < text.size(); before = at) {
        ReadCsvRow(text, at);
        if (at <= before)
            std::abort();  // every row moves on
    }

    // A router's error about a TCP connection request: at least an ICMP
    // header, a quoted header and the segment's first 8 bytes.
    TTcpQuote quote;
    if (bytes && ReadTcpQuote(TFamily::V4, bytes, datagram.size(), quote) && datagram.size() < 20 + 8 + 20 + 8)
        std::abort();
    if (bytes && ReadTcpQuote(TFamily::V6, bytes, datagram.size(), quote) && datagram.size() < 8 + 40 + 8)
        std::abort();

    // The answers of devices that name themselves: a name read is in a DNS
    // name's presentation form (a backslash only before a backslash or a
    // dot) and one DNS allows, never longer once its escapes are taken
    // back; the workstation's NetBIOS name is 15 characters at most; an
    // LLMNR answer taken is a PTR answer without the T bit. (A pointer loop
    // would not end: the fuzzer's timeout tells.)
    std::string name;
    if (bytes && ReadPtrAnswer(bytes, datagram.size(), identifier, "4.3.2.1.in-addr.arpa", name)) {
        size_t bytesOfName = 0;
        for (size_t at = 0; at < name.size(); ++at, ++bytesOfName)
            if (name[at] == '\\' && (++at == name.size() || (name[at] != '\\' && name[at] != '.')))
                std::abort();
        if (bytesOfName == 0 || bytesOfName > 254)
            std::abort();
    }
    std::string own;
    if (bytes && ReadOwnNameAnswer(TNameWay::Llmnr, bytes, datagram.size(), identifier, 0x01020304, own) &&
        (!ReadPtrAnswer(bytes, datagram.size(), identifier, "4.3.2.1.in-addr.arpa", name) || (bytes[2] & 0x01)))
        std::abort();
    if (bytes && ReadNodeStatusName(bytes, datagram.size(), identifier, name) && (name.empty() || name.size() > 15))
        std::abort();

    // The same bytes as an address's text: what parses is written so that
    // it parses back to itself.
    TNetAddress address, again;
    if (ParseAddressLiteral(std::string(datagram.begin(), datagram.end()), address) &&
        (!ParseAddressLiteral(AddressText(address), again) || !(again == address)))
        std::abort();
    return 0;
}
