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
    addrinfo hints = {};
    hints.ai_family = FamilyAsked(choice);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = FromSocketAddress(FirstPreferringV4(found)->ai_addr);
    freeaddrinfo(found);
    return true;
}

std::string TPosixLookup::NameOf(const TNetAddress& address)
{
    sockaddr_storage storage;
    socklen_t length = ToSocketAddress(address, 0, storage);
    char name[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return "";
    return name;
}
