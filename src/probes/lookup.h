// The system resolver, as the tools use it.
#pragma once

#include <string>

#include "core/address.h"
#include "core/textrules.h"

class TLookupProbe {
public:
    virtual ~TLookupProbe() = default;
    // The host's first IPv4 address as the resolver gives it for a name or a
    // dotted text (handed over unchanged, like a name); false when none.
    virtual bool FirstAddress(const std::string& name, TAddressBytes& address) = 0;
    // The official name of the host at a dotted address text, or empty text.
    // A text that is no address is looked up as 255.255.255.255.
    virtual std::string HostName(const std::string& ipText) = 0;
    // The address of a name or of an address literal of either family (a
    // link-local IPv6 one with its %zone), of the family chosen: false when
    // it has none. A resolver of IPv4 alone gives FirstAddress's.
    virtual bool Address(const std::string& text, TFamilyChoice choice, TNetAddress& address)
    {
        TAddressBytes bytes;
        if (choice == TFamilyChoice::V6 || !FirstAddress(text, bytes))
            return false;
        address = TNetAddress::V4(bytes);
        return true;
    }
    // The name of the host at an address of either family, or empty text.
    virtual std::string NameOf(const TNetAddress& address)
    {
        return address.IsV6() ? "" : HostName(AddressToText(address.V4Bytes()));
    }
};
