#include "netlookup.h"

#include "probes/sockaddress.h"

namespace {

const WORD AddressVersion = MAKEWORD(2, 2);

} // namespace

// getaddrinfo needs Winsock 2.2.
bool TWinNetLookup::Address(const std::string& text, TFamilyChoice choice, TNetAddress& address)
{
    TWinsockStart sockets(AddressVersion, start());
    if (!sockets.Started())
        return false;
    return ResolveAddress(text, choice, address);
}

std::string TWinNetLookup::NameOf(const TNetAddress& address)
{
    TWinsockStart sockets(AddressVersion, start());
    if (!sockets.Started())
        return "";
    return ResolveName(address);
}
