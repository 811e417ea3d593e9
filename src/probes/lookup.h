// The system resolver, as the tools use it.
#pragma once

#include <string>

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
};
