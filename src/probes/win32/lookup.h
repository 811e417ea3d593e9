// The system resolver through Winsock 1.1.
#pragma once

#include "probes/lookup.h"

class TWinLookup : public TLookupProbe {
public:
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;
};
