#include "address.h"

#include <algorithm>

namespace {

const size_t V6Fields = 8;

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

std::string NoAddressText(TFamily family)
{
    return family == TFamily::V6 ? "::" : "0.0.0.0";
}
