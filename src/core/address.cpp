#include "address.h"

#include <algorithm>
#include <vector>

namespace {

const size_t V6Fields = 8;

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// One to four hex digits, nothing else.
bool ParseField(const std::string& text, uint16_t& field)
{
    if (text.empty() || text.size() > 4)
        return false;
    unsigned value = 0;
    for (char ch : text) {
        int digit = HexDigit(ch);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    field = static_cast<uint16_t>(value);
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t found; (found = text.find(separator, at)) != std::string::npos; at = found + 1)
        parts.push_back(text.substr(at, found - at));
    parts.push_back(text.substr(at));
    return parts;
}

// The fields of one side of "::" (or of the whole address), the last two of
// which may be a dotted quad.
bool ParseFields(const std::string& text, bool mayEndDotted, std::vector<uint16_t>& fields)
{
    if (text.empty())
        return true;
    std::vector<std::string> parts = Split(text, ':');
    for (size_t i = 0; i < parts.size(); ++i) {
        TAddressBytes quad;
        if (i + 1 == parts.size() && mayEndDotted && parts[i].find('.') != std::string::npos) {
            if (!ParseDottedQuad(parts[i], quad))
                return false;
            fields.push_back(static_cast<uint16_t>(quad[0] << 8 | quad[1]));
            fields.push_back(static_cast<uint16_t>(quad[2] << 8 | quad[3]));
            continue;
        }
        uint16_t field;
        if (!ParseField(parts[i], field))
            return false;
        fields.push_back(field);
    }
    return true;
}

bool ParseV6(const std::string& text, TNetAddress& address)
{
    size_t gap = text.find("::");
    if (gap != std::string::npos && text.find("::", gap + 1) != std::string::npos)
        return false;
    std::vector<uint16_t> head, tail;
    if (gap == std::string::npos) {
        if (!ParseFields(text, true, head) || head.size() != V6Fields)
            return false;
    } else {
        if (!ParseFields(text.substr(0, gap), false, head) || !ParseFields(text.substr(gap + 2), true, tail) ||
            head.size() + tail.size() > V6Fields - 1)
            return false;
    }
    std::vector<uint16_t> fields = head;
    fields.resize(V6Fields - tail.size(), 0);
    fields.insert(fields.end(), tail.begin(), tail.end());
    address = {};
    address.Family = TFamily::V6;
    for (size_t i = 0; i < V6Fields; ++i) {
        address.Bytes[2 * i] = static_cast<uint8_t>(fields[i] >> 8);
        address.Bytes[2 * i + 1] = static_cast<uint8_t>(fields[i]);
    }
    return true;
}

std::string Hex(uint16_t field)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4)
        if (!text.empty() || (field >> shift & 15) || shift == 0)
            text += Digits[field >> shift & 15];
    return text;
}

bool IsV4Mapped(const std::array<uint8_t, 16>& bytes)
{
    return std::all_of(bytes.begin(), bytes.begin() + 10, [](uint8_t b) { return b == 0; }) && bytes[10] == 0xFF &&
           bytes[11] == 0xFF;
}

std::string V6Text(const std::array<uint8_t, 16>& bytes)
{
    size_t fieldCount = IsV4Mapped(bytes) ? 6 : V6Fields;
    uint16_t fields[V6Fields];
    for (size_t i = 0; i < V6Fields; ++i)
        fields[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // The longest run of zero fields, the first of equals; one alone stays.
    size_t bestAt = 0, bestLength = 0;
    for (size_t at = 0; at < fieldCount;) {
        size_t length = 0;
        while (at + length < fieldCount && fields[at + length] == 0)
            ++length;
        if (length > bestLength) {
            bestAt = at;
            bestLength = length;
        }
        at += length ? length : 1;
    }
    if (bestLength < 2)
        bestLength = 0;
    std::string text;
    for (size_t i = 0; i < fieldCount;) {
        if (bestLength && i == bestAt) {
            text += "::";
            i += bestLength;
            continue;
        }
        if (!text.empty() && text.back() != ':')
            text += ':';
        text += Hex(fields[i++]);
    }
    if (fieldCount < V6Fields) {
        if (!text.empty() && text.back() != ':')
            text += ':';
        text += AddressToText({bytes[12], bytes[13], bytes[14], bytes[15]});
    }
    return text;
}

} // namespace

TNetAddress TNetAddress::V4(const TAddressBytes& bytes)
{
    TNetAddress address;
    std::copy(bytes.begin(), bytes.end(), address.Bytes.begin());
    return address;
}

TAddressBytes TNetAddress::V4Bytes() const
{
    return {Bytes[0], Bytes[1], Bytes[2], Bytes[3]};
}

bool TNetAddress::IsUnspecified() const
{
    size_t size = IsV6() ? Bytes.size() : 4;
    return std::all_of(Bytes.begin(), Bytes.begin() + static_cast<long>(size), [](uint8_t b) { return b == 0; });
}

std::string AddressText(const TNetAddress& address)
{
    return address.IsV6() ? V6Text(address.Bytes) : AddressToText(address.V4Bytes());
}

bool ParseAddressLiteral(const std::string& text, TNetAddress& address)
{
    TAddressBytes quad;
    if (ParseDottedQuad(text, quad)) {
        address = TNetAddress::V4(quad);
        return true;
    }
    return text.find(':') != std::string::npos && ParseV6(text, address);
}

std::string NoAddressText(TFamily family)
{
    return family == TFamily::V6 ? "::" : "0.0.0.0";
}
