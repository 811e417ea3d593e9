// The system resolver for either family, as the console program uses it:
// getaddrinfo and getnameinfo beside the window's Winsock 1.1 calls.
#pragma once

#include "lookup.h"

class TWinNetLookup : public TWinLookup {
public:
    using TWinLookup::TWinLookup;
    bool Address(const std::string& text, TFamilyChoice choice, TNetAddress& address) override;
    std::string NameOf(const TNetAddress& address) override;
};
