#include "ownnames.h"

#include <algorithm>
#include <cctype>

namespace {

const size_t HeaderSize = 12;
const uint16_t ResponseBit = 0x8000;
// A response carries its query's opcode: 0, a standard query (RFC 1035,
// 4.1.1), as a node status request is (RFC 1002, 4.2.17).
const uint16_t OpcodeMask = 0x7800;
const uint16_t ResultCodeMask = 0x000F;
const uint16_t TypePtr = 12;
const uint16_t TypeNodeStatus = 0x0021;
const uint16_t ClassIn = 1;
const size_t MostNameBytes = 255;
const size_t MostLabelBytes = 63;
// A name has at most 127 labels within its 255 bytes, so it needs no more
// pointers than that; a longer chain is only there to cost us time.
const size_t MostPointers = MostNameBytes / 2;
const uint8_t PointerBits = 0xC0;
// LLMNR's T bit (RFC 4795, 2.1.1): the responder has not yet made sure its
// name is its own, so its answer is not to be trusted.
const uint8_t LlmnrTentativeBit = 0x01;
// A node status answer: a count, then per name 15 characters, a suffix
// and two bytes of flags.
const size_t NodeNameSize = 18;
const size_t NetBiosNameSize = 15;
const uint8_t WorkstationSuffix = 0x00;
const uint8_t ServerSuffix = 0x20;
// The first byte of a name's flags (RFC 1002, 4.2.18): a group name, and
// one being given up (DRG) or claimed by another (CNF) is not the device's.
const uint8_t GroupBit = 0x80;
const uint8_t DeregisteringBit = 0x10;
const uint8_t ConflictBit = 0x08;

// A message read from its start, each read within its bytes.
class TReader {
public:
    TReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Skip(size_t count)
    {
        if (size_ - at_ < count)
            return false;
        at_ += count;
        return true;
    }

    bool Big16(uint16_t& value)
    {
        if (size_ - at_ < 2)
            return false;
        value = static_cast<uint16_t>(data_[at_] << 8 | data_[at_ + 1]);
        at_ += 2;
        return true;
    }

    const uint8_t* Here() const { return data_ + at_; }
    size_t Left() const { return size_ - at_; }

    // A domain name at the reader's place in its presentation form: labels
    // joined by dots, a dot or backslash inside a label written "\." and
    // "\\"; the reader goes past it (past its first pointer, if it has
    // one). Each pointer must point before itself, so the reading always
    // ends, and a chain of more pointers than a name has labels is refused.
    bool Name(std::string& name)
    {
        name.clear();
        size_t at = at_, bytes = 0, pointers = 0;
        bool jumped = false;
        for (;;) {
            if (at >= size_)
                return false;
            uint8_t length = data_[at];
            if ((length & PointerBits) == PointerBits) {
                if (at + 1 >= size_ || ++pointers > MostPointers)
                    return false;
                size_t target = static_cast<size_t>((length & ~PointerBits) << 8 | data_[at + 1]);
                if (target >= at)
                    return false;
                if (!jumped)
                    at_ = at + 2;
                jumped = true;
                at = target;
                continue;
            }
            if (length > MostLabelBytes)
                return false;
            bytes += length + 1u;
            if (bytes > MostNameBytes || size_ - at - 1 < length)
                return false;
            if (length == 0)
                break;
            if (!name.empty())
                name += '.';
            AppendLabel(data_ + at + 1, length, name);
            at += length + 1u;
        }
        if (!jumped)
            at_ = at + 1;
        return true;
    }

private:
    static void AppendLabel(const uint8_t* label, size_t length, std::string& name)
    {
        for (size_t i = 0; i < length; ++i) {
            char ch = static_cast<char>(label[i]);
            if (ch == '.' || ch == '\\')
                name += '\\';
            name += ch;
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void PutBig16(std::vector<uint8_t>& message, uint16_t value)
{
    message.push_back(static_cast<uint8_t>(value >> 8));
    message.push_back(static_cast<uint8_t>(value));
}

// A query's header: the id, no flags, one question.
std::vector<uint8_t> QueryHeader(uint16_t id)
{
    std::vector<uint8_t> message;
    PutBig16(message, id);
    for (uint16_t field : {0, 1, 0, 0, 0})
        PutBig16(message, static_cast<uint16_t>(field));
    return message;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Past the header of a response to id's standard query without error, and
// past its questions: the number of answers left to read.
bool ReadResponseHeader(TReader& reader, uint16_t id, uint16_t& answers)
{
    uint16_t gotId = 0, flags = 0, questions = 0;
    if (!reader.Big16(gotId) || !reader.Big16(flags) || !reader.Big16(questions) || !reader.Big16(answers) ||
        !reader.Skip(4) || gotId != id || !(flags & ResponseBit) || (flags & OpcodeMask) != 0 ||
        (flags & ResultCodeMask) != 0)
        return false;
    std::string name;
    for (uint16_t i = 0; i < questions; ++i)
        if (!reader.Name(name) || !reader.Skip(4))
            return false;
    return true;
}

// One resource record: its owner, type and data, the reader past it.
bool ReadRecord(TReader& reader, std::string& owner, uint16_t& type, const uint8_t*& data, uint16_t& length)
{
    uint16_t recordClass = 0;
    if (!reader.Name(owner) || !reader.Big16(type) || !reader.Big16(recordClass) || !reader.Skip(4) ||
        !reader.Big16(length) || reader.Left() < length)
        return false;
    data = reader.Here();
    return reader.Skip(length);
}

} // namespace

std::string ReverseName(uint32_t address)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8)
        name += std::to_string((address >> shift) & 0xFF) + ".";
    return name + "in-addr.arpa";
}

std::vector<uint8_t> PtrQuery(uint16_t id, const std::string& name)
{
    std::vector<uint8_t> message = QueryHeader(id);
    size_t from = 0;
    while (from < name.size()) {
        size_t dot = std::min(name.find('.', from), name.size());
        message.push_back(static_cast<uint8_t>(dot - from));
        message.insert(message.end(), name.begin() + static_cast<std::ptrdiff_t>(from),
                       name.begin() + static_cast<std::ptrdiff_t>(dot));
        from = dot + 1;
    }
    message.push_back(0);
    PutBig16(message, TypePtr);
    PutBig16(message, ClassIn);
    return message;
}

bool ReadPtrAnswer(const uint8_t* data, size_t size, uint16_t id, const std::string& name, std::string& target)
{
    TReader reader(data, size);
    uint16_t answers = 0;
    if (size < HeaderSize || !ReadResponseHeader(reader, id, answers))
        return false;
    for (uint16_t i = 0; i < answers; ++i) {
        std::string owner;
        uint16_t type = 0, length = 0;
        const uint8_t* record = nullptr;
        if (!ReadRecord(reader, owner, type, record, length))
            return false;
        if (type != TypePtr || !SameName(owner, name))
            continue;
        // The target may point anywhere before it in the message.
        TReader targetReader(data, static_cast<size_t>(record - data) + length);
        targetReader.Skip(static_cast<size_t>(record - data));
        return targetReader.Name(target) && !target.empty();
    }
    return false;
}

std::vector<uint8_t> NodeStatusRequest(uint16_t id)
{
    std::vector<uint8_t> message = QueryHeader(id);
    // RFC 1001's first-level encoding of "*" and fifteen zero bytes: each
    // half of a byte as a letter from 'A'.
    message.push_back(2 * (NetBiosNameSize + 1));
    message.push_back('A' + ('*' >> 4));
    message.push_back('A' + ('*' & 0x0F));
    message.insert(message.end(), 2 * NetBiosNameSize, 'A');
    message.push_back(0);
    PutBig16(message, TypeNodeStatus);
    PutBig16(message, ClassIn);
    return message;
}

bool ReadNodeStatusName(const uint8_t* data, size_t size, uint16_t id, std::string& name)
{
    TReader reader(data, size);
    uint16_t answers = 0;
    std::string owner;
    uint16_t type = 0, length = 0;
    const uint8_t* record = nullptr;
    if (size < HeaderSize || !ReadResponseHeader(reader, id, answers) || answers == 0 ||
        !ReadRecord(reader, owner, type, record, length) || type != TypeNodeStatus || length < 1)
        return false;
    size_t names = record[0];
    if (length - 1u < names * NodeNameSize)
        return false;
    for (uint8_t suffix : {WorkstationSuffix, ServerSuffix})
        for (size_t i = 0; i < names; ++i) {
            const uint8_t* entry = record + 1 + i * NodeNameSize;
            if (entry[NetBiosNameSize] != suffix ||
                (entry[NetBiosNameSize + 1] & (GroupBit | DeregisteringBit | ConflictBit)))
                continue;
            name.assign(reinterpret_cast<const char*>(entry), NetBiosNameSize);
            name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
            if (!name.empty())
                return true;
        }
    return false;
}

namespace {

// Every sequence that is not well-formed UTF-8 (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF) as U+FFFD.
std::string ValidUtf8(const std::string& text)
{
    static const char Replacement[] = "\xEF\xBF\xBD";
    std::string valid;
    for (size_t at = 0; at < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        bool whole = length != 0 && text.size() - at >= length;
        for (size_t i = 1; whole && i < length; ++i)
            whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        if (whole && length >= 3) {
            unsigned char second = static_cast<unsigned char>(text[at + 1]);
            whole = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second > 0x9F) &&
                    !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second > 0x8F);
        }
        if (whole) {
            valid.append(text, at, length);
            at += length;
        } else {
            valid += Replacement;
            ++at;
        }
    }
    return valid;
}

} // namespace

uint16_t NameWayPort(TNameWay way)
{
    return way == TNameWay::Mdns ? 5353 : way == TNameWay::NetBios ? 137 : 5355;
}

const char* NameWayText(TNameWay way)
{
    return way == TNameWay::Mdns ? "mdns" : way == TNameWay::NetBios ? "netbios" : "llmnr";
}

std::vector<uint8_t> OwnNameQuestion(TNameWay way, uint16_t id, uint32_t address)
{
    return way == TNameWay::NetBios ? NodeStatusRequest(id) : PtrQuery(id, ReverseName(address));
}

bool ReadOwnNameAnswer(TNameWay way, const uint8_t* data, size_t size, uint16_t id, uint32_t address,
                       std::string& name)
{
    if (way == TNameWay::Llmnr && size >= HeaderSize && (data[2] & LlmnrTentativeBit))
        return false;
    std::string read;
    bool named = way == TNameWay::NetBios ? ReadNodeStatusName(data, size, id, read)
                                          : ReadPtrAnswer(data, size, id, ReverseName(address), read);
    if (named)
        name = ValidUtf8(read);
    return named;
}
