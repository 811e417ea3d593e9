// Address literals of either family read from text (the console program's
// host operands and networks), apart from what the window links.
#include "address.h"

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

} // namespace

bool ParseAddressLiteral(const std::string& text, TNetAddress& address)
{
    TAddressBytes quad;
    if (ParseDottedQuad(text, quad)) {
        address = TNetAddress::V4(quad);
        return true;
    }
    return text.find(':') != std::string::npos && ParseV6(text, address);
}
