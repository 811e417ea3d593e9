// The system resolver through Winsock 1.1.
#pragma once

#include "probes/lookup.h"
#include "winsock.h"

class TWinLookup : public TLookupProbe {
public:
    explicit TWinLookup(TWinsockStart::TStartCall start = WSAStartup) : start_(start) {}
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;

private:
    TWinsockStart::TStartCall start_;
};
