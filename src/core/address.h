// An IPv4 or IPv6 address, as the console program's tools take them, and its
// text both ways. The window's tools stay with the IPv4 bytes of
// textrules.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "core/textrules.h"

enum class TFamily : uint8_t { V4, V6 };

// Which family a name's address is taken from: IPv4 where the name has one
// (the tabs' rule), else IPv6; or only the one asked for (-4, -6).
enum class TFamilyChoice : uint8_t { Either, V4, V6 };

struct TNetAddress {
    TFamily Family = TFamily::V4;
    // The address in network order: the first four bytes for IPv4.
    std::array<uint8_t, 16> Bytes = {};
    // The interface of a link-local IPv6 address (its %zone), else 0.
    uint32_t ScopeId = 0;

    static TNetAddress V4(const TAddressBytes& bytes);
    TAddressBytes V4Bytes() const;
    bool IsV6() const { return Family == TFamily::V6; }
    // 0.0.0.0 or ::.
    bool IsUnspecified() const;
    bool operator==(const TNetAddress& other) const
    {
        return Family == other.Family && Bytes == other.Bytes && ScopeId == other.ScopeId;
    }
    // Any order at all, for sets of addresses.
    bool operator<(const TNetAddress& other) const
    {
        return std::tie(Family, Bytes, ScopeId) < std::tie(other.Family, other.Bytes, other.ScopeId);
    }
};

// An IPv4 address as a number in host order, and back: how sweeps count
// through a network.
inline uint32_t Ipv4Number(const TAddressBytes& bytes)
{
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}
inline TAddressBytes Ipv4Bytes(uint32_t number)
{
    return {static_cast<uint8_t>(number >> 24), static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 8),
            static_cast<uint8_t>(number)};
}

// Dotted decimal for IPv4; for IPv6 RFC 5952's form: lower case, no leading
// zeros, the longest run of two or more zero fields as "::", an IPv4-mapped
// address with its last 32 bits dotted. The zone is not written.
std::string AddressText(const TNetAddress& address);

// An address literal without a zone: a dotted quad (exactly four fields of
// 0 to 255) or an IPv6 address in any of RFC 4291's text forms.
bool ParseAddressLiteral(const std::string& text, TNetAddress& address);

// The unspecified address of a family, as a silent hop's line shows it.
std::string NoAddressText(TFamily family);
