#include "lookup.h"

#include <cstring>

#include "winsock.h"

// Each lookup holds its own start of the socket library, nested inside any
// start its caller already holds. Without the library there is no lookup:
// it fails.
const WORD LookupVersion = MAKEWORD(1, 1);

bool TWinLookup::FirstAddress(const std::string& name, TAddressBytes& address)
{
    TWinsockStart sockets(LookupVersion, start_);
    if (!sockets.Started())
        return false;
    const hostent* host = gethostbyname(name.c_str());
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(address.data(), host->h_addr_list[0], address.size());
    return true;
}

std::string TWinLookup::HostName(const std::string& ipText)
{
    TWinsockStart sockets(LookupVersion, start_);
    if (!sockets.Started())
        return "";
    unsigned long address = inet_addr(ipText.c_str());
    const hostent* host = gethostbyaddr(reinterpret_cast<const char*>(&address), sizeof address, AF_INET);
    return host && host->h_name ? host->h_name : "";
}
