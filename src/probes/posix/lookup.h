// The system resolver through getaddrinfo and getnameinfo.
#pragma once

#include "probes/lookup.h"

class TPosixLookup : public TLookupProbe {
public:
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;
    bool Address(const std::string& text, TFamilyChoice choice, TNetAddress& address) override;
    std::string NameOf(const TNetAddress& address) override;
};
