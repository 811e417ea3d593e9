// An address of either family as the socket calls take and give it.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <string>

#include "core/address.h"

// Fills storage with address and port (host order): the length to pass.
inline socklen_t ToSocketAddress(const TNetAddress& address, uint16_t port, sockaddr_storage& storage)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.IsV6()) {
        auto& to = reinterpret_cast<sockaddr_in6&>(storage);
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(port);
        std::memcpy(&to.sin6_addr, address.Bytes.data(), 16);
        to.sin6_scope_id = address.ScopeId;
        return sizeof to;
    }
    auto& to = reinterpret_cast<sockaddr_in&>(storage);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    std::memcpy(&to.sin_addr, address.Bytes.data(), 4);
    return sizeof to;
}

// The address of a socket address of either family; unspecified IPv4 for
// any other.
inline TNetAddress FromSocketAddress(const sockaddr* from)
{
    TNetAddress address;
    if (from->sa_family == AF_INET6) {
        const auto* peer = reinterpret_cast<const sockaddr_in6*>(from);
        address.Family = TFamily::V6;
        std::memcpy(address.Bytes.data(), &peer->sin6_addr, 16);
        address.ScopeId = peer->sin6_scope_id;
    } else if (from->sa_family == AF_INET) {
        std::memcpy(address.Bytes.data(), &reinterpret_cast<const sockaddr_in*>(from)->sin_addr, 4);
    }
    return address;
}

// The port of a socket address of either family, in host order.
inline int PortOf(const sockaddr_storage& address)
{
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// The family getaddrinfo is asked for.
inline int FamilyAsked(TFamilyChoice choice)
{
    return choice == TFamilyChoice::V4 ? AF_INET : choice == TFamilyChoice::V6 ? AF_INET6 : AF_UNSPEC;
}

// The first IPv4 address of getaddrinfo's list, else its first: a name
// with addresses of both families gives its IPv4 one, as the tabs' lookups.
inline const addrinfo* FirstPreferringV4(const addrinfo* found)
{
    for (const addrinfo* each = found; each; each = each->ai_next)
        if (each->ai_family == AF_INET)
            return each;
    return found;
}

// text's address of the family chosen, through getaddrinfo.
inline bool ResolveAddress(const std::string& text, TFamilyChoice choice, TNetAddress& address)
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

// address's name through getnameinfo; empty when it has none.
inline std::string ResolveName(const TNetAddress& address)
{
    sockaddr_storage storage;
    socklen_t length = ToSocketAddress(address, 0, storage);
    char name[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return "";
    return name;
}
