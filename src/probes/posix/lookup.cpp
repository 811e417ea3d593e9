#include "lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "probes/sockaddress.h"

bool TPosixLookup::FirstAddress(const std::string& name, TAddressBytes& address)
{
    TNetAddress found;
    if (!Address(name, TFamilyChoice::V4, found))
        return false;
    address = found.V4Bytes();
    return true;
}

std::string TPosixLookup::HostName(const std::string& ipText)
{
    in_addr_t raw = inet_addr(ipText.c_str());
    TAddressBytes bytes;
    std::memcpy(bytes.data(), &raw, bytes.size());
    return NameOf(TNetAddress::V4(bytes));
}

bool TPosixLookup::Address(const std::string& text, TFamilyChoice choice, TNetAddress& address)
{
    return ResolveAddress(text, choice, address);
}

std::string TPosixLookup::NameOf(const TNetAddress& address)
{
    return ResolveName(address);
}
