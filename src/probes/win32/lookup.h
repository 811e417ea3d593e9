// The system resolver through Winsock 1.1, as the window's lookups use it.
#pragma once

#include "probes/lookup.h"
#include "winsock.h"

class TWinLookup : public TLookupProbe {
public:
    explicit TWinLookup(TWinsockStart::TStartCall start = WSAStartup) : start_(start) {}
    bool FirstAddress(const std::string& name, TAddressBytes& address) override;
    std::string HostName(const std::string& ipText) override;

protected:
    TWinsockStart::TStartCall start() const { return start_; }

private:
    TWinsockStart::TStartCall start_;
};
