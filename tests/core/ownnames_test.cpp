// The questions that ask a device its own name, byte for byte, and the
// reading of answers from the network: names with compression, cuts at
// every byte, pointer loops, over-long names, NetBIOS node status tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ownnames.h"
#include "probes/nameanswers.h"
#include "support/watchdog.h"

namespace {

using TBytes = std::vector<uint8_t>;

const uint16_t Id = 0x1234;
const char Reverse[] = "10.0.95.10.in-addr.arpa";

void Append(TBytes& bytes, const TBytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

TBytes Labels(const std::vector<std::string>& labels)
{
    TBytes bytes;
    for (const std::string& label : labels) {
        bytes.push_back(static_cast<uint8_t>(label.size()));
        bytes.insert(bytes.end(), label.begin(), label.end());
    }
    bytes.push_back(0);
    return bytes;
}

TBytes Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers)
{
    return {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(flags >> 8),
            static_cast<uint8_t>(flags), 0, static_cast<uint8_t>(questions), 0, static_cast<uint8_t>(answers),
            0, 0, 0, 0};
}

// A record's type, class (the cache-flush bit set, as multicast DNS sends
// it), time to live and data.
TBytes RecordTail(uint16_t type, const TBytes& data)
{
    TBytes bytes = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0x80, 0x01, 0, 0, 0, 10,
                    static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    Append(bytes, data);
    return bytes;
}

// A multicast DNS responder's answer to a legacy unicast query: the id and
// the question repeated, the answer's owner a pointer to the question's
// name (at 12), its target's last labels a pointer into the question.
TBytes PtrResponse(uint16_t id = Id, uint16_t flags = 0x8400)
{
    TBytes bytes = Header(id, flags, 1, 1);
    Append(bytes, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(bytes, {0, 12, 0, 1});
    Append(bytes, {0xC0, 12});
    TBytes target = {15};
    for (char ch : std::string("kitchen-speaker"))
        target.push_back(static_cast<uint8_t>(ch));
    Append(target, {0xC0, 12 + 3 + 2 + 3 + 3});  // "in-addr.arpa"
    Append(bytes, RecordTail(12, target));
    return bytes;
}

bool ReadsName(const TBytes& bytes, std::string& name)
{
    // A copy of exactly the bytes given: a read past them is the address
    // sanitizer's to see. A reading that loops fails here, not at the test
    // runner's limit.
    std::vector<uint8_t> exact(bytes);
    TWatchdog watchdog(std::chrono::seconds(5), "the reading of a name");
    return ReadPtrAnswer(exact.data(), exact.size(), Id, Reverse, name);
}

// An answer for Reverse whose target is these labels, written out in full.
TBytes TargetAnswer(const std::vector<std::string>& labels)
{
    TBytes bytes = Header(Id, 0x8400, 0, 1);
    Append(bytes, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(bytes, RecordTail(12, Labels(labels)));
    return bytes;
}

TEST(OwnNames, TheReverseNameOfAnAddress)
{
    EXPECT_EQ("10.0.95.10.in-addr.arpa", ReverseName(0x0A5F000A));
    EXPECT_EQ("0.0.0.0.in-addr.arpa", ReverseName(0));
}

TEST(OwnNames, APtrQueryIsOneQuestionOfClassIn)
{
    TBytes expected = Header(Id, 0, 1, 0);
    Append(expected, Labels({"a", "bc"}));
    Append(expected, {0, 12, 0, 1});
    EXPECT_EQ(expected, PtrQuery(Id, "a.bc"));
}

TEST(OwnNames, TheAnswersTargetIsReadThroughItsPointers)
{
    std::string name;
    ASSERT_TRUE(ReadsName(PtrResponse(), name));
    EXPECT_EQ("kitchen-speaker.in-addr.arpa", name);
    // The owner's case does not matter.
    TBytes upper = PtrResponse();
    upper[12 + 1 + 2 + 1 + 1 + 1 + 2 + 1 + 2 + 1] = 'I';
    EXPECT_TRUE(ReadsName(upper, name));
}

// Every cut short of the whole message is refused, and read within its
// bytes.
TEST(OwnNames, EveryCutOfAnAnswerIsRefused)
{
    const TBytes whole = PtrResponse();
    std::string name;
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(ReadsName(TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), name));
    }
}

// What is not the answer asked for: another id, a query, an error, an
// answer about another name, a pointer to itself or forward (a loop), a
// name longer than 255 bytes, an empty target.
TEST(OwnNames, WhatIsNotTheAnswerIsRefused)
{
    TBytes looped = Header(Id, 0x8400, 0, 1);
    Append(looped, {0xC0, 12});  // the owner points to itself
    Append(looped, RecordTail(12, Labels({"x"})));
    TBytes forward = Header(Id, 0x8400, 0, 1);
    Append(forward, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(forward, RecordTail(12, {0xC0, 60}));  // points past itself
    std::vector<std::string> longLabels(5, std::string(63, 'a'));
    TBytes tooLong = Header(Id, 0x8400, 0, 1);
    Append(tooLong, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(tooLong, RecordTail(12, Labels(longLabels)));
    TBytes empty = Header(Id, 0x8400, 0, 1);
    Append(empty, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(empty, RecordTail(12, {0}));
    TBytes other = Header(Id, 0x8400, 0, 1);
    Append(other, Labels({"11", "0", "95", "10", "in-addr", "arpa"}));
    Append(other, RecordTail(12, Labels({"x"})));
    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"another id", PtrResponse(Id + 1)},
        {"a query", PtrResponse(Id, 0x0000)},
        {"an error", PtrResponse(Id, 0x8403)},
        {"a loop", looped},
        {"a pointer forward", forward},
        {"a name over 255 bytes", tooLong},
        {"an empty name", empty},
        {"another address", other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name;
        EXPECT_FALSE(ReadsName(c.bytes, name));
    }
}

// DNS's bound is 255 bytes of name on the wire, its labels' lengths and
// the root's zero counted: a name of exactly 255 is read, one of 256 not.
TEST(OwnNames, ANameOf255BytesIsReadAndOneOf256IsNot)
{
    const std::string full(63, 'a');
    const struct {
        std::string last;
        bool read;
    } cases[] = {{std::string(61, 'b'), true}, {std::string(62, 'b'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last.size());
        std::string name;
        EXPECT_EQ(c.read, ReadsName(TargetAnswer({full, full, full, c.last}), name));
        if (c.read) {
            EXPECT_EQ(full + "." + full + "." + full + "." + c.last, name);
        }
    }
}

TEST(OwnNames, ANodeStatusRequestAsksForStar)
{
    TBytes expected = Header(Id, 0, 1, 0);
    expected.push_back(32);
    Append(expected, {'C', 'K'});
    expected.insert(expected.end(), 30, 'A');
    Append(expected, {0, 0, 0x21, 0, 1});
    EXPECT_EQ(expected, NodeStatusRequest(Id));
}

struct TNodeEntry {
    std::string Name;
    uint8_t Suffix;
    uint8_t Flags;
};

// A Windows machine's table: its workgroup (a group name) first, its
// server name (suffix 0x20), then its workstation name.
const std::vector<TNodeEntry> WindowsTable = {{"WORKGROUP", 0x00, 0x84}, {"OFFICE-PC", 0x20, 0x04}, {"OFFICE-PC", 0x00, 0x04}};

TBytes NodeStatusResponse(uint8_t claimed = 3, const std::vector<TNodeEntry>& entries = WindowsTable)
{
    TBytes bytes = Header(Id, 0x8400, 0, 1);
    bytes.push_back(32);
    Append(bytes, {'C', 'K'});
    bytes.insert(bytes.end(), 30, 'A');
    bytes.push_back(0);
    TBytes table = {claimed};
    for (const TNodeEntry& entry : entries) {
        std::string padded = entry.Name + std::string(15 - entry.Name.size(), ' ');
        table.insert(table.end(), padded.begin(), padded.end());
        Append(table, {entry.Suffix, entry.Flags, 0});
    }
    table.insert(table.end(), 46, 0);  // the statistics
    Append(bytes, RecordTail(0x21, table));
    return bytes;
}

TEST(OwnNames, TheWorkstationsUniqueNameIsTaken)
{
    std::string name;
    TBytes whole = NodeStatusResponse();
    ASSERT_TRUE(ReadNodeStatusName(whole.data(), whole.size(), Id, name));
    EXPECT_EQ("OFFICE-PC", name);
    EXPECT_FALSE(ReadNodeStatusName(whole.data(), whole.size(), Id + 1, name));
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(ReadNodeStatusName(cut.data(), cut.size(), Id, name));
    }
    // A count of names the record does not hold.
    TBytes overclaimed = NodeStatusResponse(9);
    EXPECT_FALSE(ReadNodeStatusName(overclaimed.data(), overclaimed.size(), Id, name));
}

// The workstation's name when the device holds one as its own, else its
// server's; a name being given up (DRG) or claimed by another (CNF) is not
// taken, nor a group name.
TEST(OwnNames, ANodeStatusNameNotTheDevicesOwnIsPassedOver)
{
    const struct {
        const char* what;
        uint8_t claimed;
        std::vector<TNodeEntry> entries;
        const char* name;  // none: nullptr
    } cases[] = {
        {"a group name and a server name", 2, WindowsTable, "OFFICE-PC"},
        {"a workstation name being given up", 3,
         {{"OLD-NAME", 0x00, 0x14}, {"FILES", 0x20, 0x04}, {"NEW-NAME", 0x00, 0x04}}, "NEW-NAME"},
        {"a workstation name in conflict", 2, {{"TAKEN", 0x00, 0x0C}, {"FILES", 0x20, 0x04}}, "FILES"},
        {"every name in conflict or going", 2, {{"TAKEN", 0x00, 0x0C}, {"FILES", 0x20, 0x14}}, nullptr},
        {"only group names", 2, {{"WORKGROUP", 0x00, 0x84}, {"WORKGROUP", 0x20, 0x84}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBytes bytes = NodeStatusResponse(c.claimed, c.entries);
        std::string name;
        EXPECT_EQ(c.name != nullptr, ReadNodeStatusName(bytes.data(), bytes.size(), Id, name));
        if (c.name) {
            EXPECT_EQ(c.name, name);
        }
    }
}

// An answer naming 10.95.0.10 with the target's labels as given.
TBytes AnswerNaming(const TBytes& target, uint16_t flags = 0x8000)
{
    TBytes bytes = Header(Id, flags, 0, 1);
    Append(bytes, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(bytes, RecordTail(12, target));
    return bytes;
}

const uint32_t Asked = 0x0A5F000A;

// RFC 4795, 2.1.1: a responder that has not yet made sure of its name sets
// the T bit, and its answer is not taken. In a multicast DNS answer the
// same bit is DNS's "recursion desired" and means nothing.
TEST(OwnNames, AnLlmnrAnswerWithTheTBitIsRefused)
{
    const TBytes target = Labels({"office"});
    std::string name;
    TBytes sure = AnswerNaming(target), tentative = AnswerNaming(target, 0x8100);
    EXPECT_TRUE(ReadOwnNameAnswer(TNameWay::Llmnr, sure.data(), sure.size(), Id, Asked, name));
    EXPECT_EQ("office", name);
    name.clear();
    EXPECT_FALSE(ReadOwnNameAnswer(TNameWay::Llmnr, tentative.data(), tentative.size(), Id, Asked, name));
    EXPECT_EQ("", name);
    EXPECT_TRUE(ReadOwnNameAnswer(TNameWay::Mdns, tentative.data(), tentative.size(), Id, Asked, name));
}

// A response carries its query's opcode, 0 for a standard query (RFC 1035,
// 4.1.1; a node status response's is 0 too, RFC 1002, 4.2.18). Multicast
// DNS ignores a message with another (RFC 6762, 18.3): a NOTIFY, an UPDATE
// or a NetBIOS registration is no device's answer to the question.
TEST(OwnNames, AResponseWithAnotherOpcodeIsNoAnswer)
{
    const TBytes target = Labels({"office"});
    for (uint16_t opcode : {1, 4, 5, 15}) {
        SCOPED_TRACE(opcode);
        const uint16_t flags = static_cast<uint16_t>(0x8000 | opcode << 11);
        std::string name;
        TBytes answer = AnswerNaming(target, flags);
        EXPECT_FALSE(ReadOwnNameAnswer(TNameWay::Mdns, answer.data(), answer.size(), Id, Asked, name));
        EXPECT_FALSE(ReadOwnNameAnswer(TNameWay::Llmnr, answer.data(), answer.size(), Id, Asked, name));
        TBytes table = NodeStatusResponse();
        table[2] = static_cast<uint8_t>(table[2] | flags >> 8);
        EXPECT_FALSE(ReadOwnNameAnswer(TNameWay::NetBios, table.data(), table.size(), Id, 0, name));
        EXPECT_EQ("", name);
    }
}

// A label's backslash or dot is shown as a DNS name's presentation form
// shows it, so that neither passes for an escape or a label's end; an
// owner whose label holds dots is not the name asked for. UTF-8 stays as
// it is, anything else becomes U+FFFD.
TEST(OwnNames, ANamesLabelsAreReadInPresentationForm)
{
    const struct {
        const char* what;
        TBytes answer;
        const char* name;  // none: nullptr
    } cases[] = {
        {"a backslash", AnswerNaming(Labels({"Flur\\Licht", "local"})), "Flur\\\\Licht.local"},
        {"a dot", AnswerNaming(Labels({"a.b", "local"})), "a\\.b.local"},
        {"UTF-8", AnswerNaming(Labels({"K\xC3\xBC" "chen Radio", "local"})), "K\xC3\xBC" "chen Radio.local"},
        {"not UTF-8", AnswerNaming(Labels({"K\xFC" "che", "local"})), "K\xEF\xBF\xBD" "che.local"},
        {"an owner with dots in a label", [] {
             TBytes bytes = Header(Id, 0x8400, 0, 1);
             Append(bytes, Labels({"10.0.95.10", "in-addr", "arpa"}));
             Append(bytes, RecordTail(12, Labels({"x"})));
             return bytes;
         }(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name;
        EXPECT_EQ(c.name != nullptr, ReadOwnNameAnswer(TNameWay::Mdns, c.answer.data(), c.answer.size(), Id, Asked, name));
        if (c.name) {
            EXPECT_EQ(c.name, name);
        }
    }
}

// A target reached through a chain of pointers, each to the one before it,
// the first to the name "kitchen" inside an earlier record's data.
TBytes PointerChain(size_t pointers)
{
    TBytes bytes = Header(Id, 0x8400, 0, 2);
    Append(bytes, Labels({"x"}));
    TBytes data = Labels({"kitchen"});
    size_t previous = bytes.size() + 10;  // where the earlier record's data begins
    for (size_t i = 1; i < pointers; ++i) {
        size_t at = bytes.size() + 10 + data.size();
        Append(data, {static_cast<uint8_t>(0xC0 | previous >> 8), static_cast<uint8_t>(previous)});
        previous = at;
    }
    Append(bytes, RecordTail(16, data));
    Append(bytes, Labels({"10", "0", "95", "10", "in-addr", "arpa"}));
    Append(bytes, RecordTail(12, {static_cast<uint8_t>(0xC0 | previous >> 8), static_cast<uint8_t>(previous)}));
    return bytes;
}

// A name needs no more pointers than it has labels (127 at most): a longer
// chain is refused, so that an answer of chains costs little to read.
TEST(OwnNames, AChainOfMorePointersThanANameHasLabelsIsRefused)
{
    std::string name;
    ASSERT_TRUE(ReadsName(PointerChain(3), name));
    EXPECT_EQ("kitchen", name);
    EXPECT_TRUE(ReadsName(PointerChain(127), name));
    EXPECT_FALSE(ReadsName(PointerChain(128), name));
    EXPECT_FALSE(ReadsName(PointerChain(5000), name));
}

// A name that is not UTF-8 reaches nobody as it came: each byte of a
// sequence that is not well formed is U+FFFD, and the rest is kept.
TEST(OwnNames, AnAnswersNameThatIsNoUtf8IsMadeUtf8)
{
    const struct {
        const char* what;
        std::string label;
        std::string name;
    } cases[] = {
        {"a byte no UTF-8 has", "nas\xff", "nas\xef\xbf\xbd"},
        {"a lone surrogate", "a\xed\xa0\x80", "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"an overlong slash", "\xc0\xaf" "etc", "\xef\xbf\xbd\xef\xbf\xbd" "etc"},
        {"an accent", "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (TNameWay way : {TNameWay::Mdns, TNameWay::Llmnr}) {
            TBytes answer = TargetAnswer({c.label, "local"});
            std::string name;
            ASSERT_TRUE(ReadOwnNameAnswer(way, answer.data(), answer.size(), Id, 0x0A5F000A, name));
            EXPECT_EQ(c.name + ".local", name);
        }
    }
    TBytes table = NodeStatusResponse();
    std::copy_n("PC\xff", 3, table.begin() + 12 + 34 + 10 + 1 + 2 * 18);
    std::string name;
    ASSERT_TRUE(ReadOwnNameAnswer(TNameWay::NetBios, table.data(), table.size(), Id, 0, name));
    EXPECT_EQ("PC\xef\xbf\xbd" "ICE-PC", name);
}

// What a probe's socket hands over is taken only from the way's own port
// of the device asked, read with the id of this run's question to that
// device: another port, another way's port, another run's question or
// another device's are none of this run's answers.
TEST(OwnNameAnswers, OnlyTheAskedDevicesOwnPortAndThisRunsQuestionAreTaken)
{
    const uint32_t device = 0x0A5F000A;
    const uint16_t salt = static_cast<uint16_t>(Id ^ (device & 0xFFFF));
    ASSERT_EQ(Id, NameQuestionId(device, salt));
    const TBytes ptr = PtrResponse(), table = NodeStatusResponse();
    const struct {
        const char* what;
        TNameWay way;
        uint16_t port;
        uint16_t salt;
        const char* name;
    } cases[] = {
        {"multicast DNS from 5353", TNameWay::Mdns, 5353, salt, "kitchen-speaker.in-addr.arpa"},
        {"LLMNR from 5355", TNameWay::Llmnr, 5355, salt, "kitchen-speaker.in-addr.arpa"},
        {"NetBIOS from 137", TNameWay::NetBios, 137, salt, "OFFICE-PC"},
        {"multicast DNS from another port", TNameWay::Mdns, 40000, salt, nullptr},
        {"multicast DNS from LLMNR's port", TNameWay::Mdns, 5355, salt, nullptr},
        {"LLMNR from multicast DNS's port", TNameWay::Llmnr, 5353, salt, nullptr},
        {"NetBIOS from 138", TNameWay::NetBios, 138, salt, nullptr},
        {"another run's question", TNameWay::Mdns, 5353, static_cast<uint16_t>(salt + 1), nullptr},
        {"another run's node status", TNameWay::NetBios, 137, static_cast<uint16_t>(salt ^ 0x100), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sockaddr_in from = {};
        from.sin_family = AF_INET;
        from.sin_port = htons(c.port);
        from.sin_addr.s_addr = htonl(device);
        const TBytes& answer = c.way == TNameWay::NetBios ? table : ptr;
        std::vector<TOwnName> names;
        TakeOwnName(c.way, answer.data(), answer.size(), from, c.salt, names);
        if (!c.name) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(1u, names.size());
        EXPECT_EQ(device, names[0].Address);
        EXPECT_EQ(c.way, names[0].Way);
        EXPECT_EQ(c.name, names[0].Name);
    }
    // The ids of one run's questions to a /24 are all different, and differ
    // from another run's.
    std::set<uint16_t> ids;
    for (uint32_t host = 0; host < 256; ++host) {
        ids.insert(NameQuestionId(0x0A5F0000 + host, salt));
        EXPECT_NE(NameQuestionId(0x0A5F0000 + host, salt), NameQuestionId(0x0A5F0000 + host, static_cast<uint16_t>(salt + 1)));
    }
    EXPECT_EQ(256u, ids.size());
}

} // namespace
