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

std::string TWinNetLookup::NameOf(const TNetAddress& address)
{
    TWinsockStart sockets(AddressVersion, start());
    if (!sockets.Started())
        return "";
    sockaddr_storage storage;
    socklen_t length = ToSocketAddress(address, 0, storage);
    char name[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return "";
    return name;
}
