#include "IdStackWinsock.h"

#include <cstring>

#include "core/waits.h"

static_assert(sizeof(TSocket) == sizeof(SOCKET) && InvalidSocket == INVALID_SOCKET && SocketError == SOCKET_ERROR,
              "the portable socket type is Winsock's");

TIdStackWinsock::TIdStackWinsock() : ws_(BindWinsock())
{
    if (!ws_.Complete())
        throw TWinsockMissing();
    WSADATA data;
    ws_.WSAStartup(0x0101, &data);
}

TSocket TIdStackWinsock::Socket(int family, int type, int protocol)
{
    return ws_.socket(family, type, protocol);
}

int TIdStackWinsock::SetSockOpt(TSocket handle, int level, int option, const char* value, int length)
{
    return ws_.setsockopt(handle, level, option, value, length);
}

int TIdStackWinsock::SendTo(TSocket handle, const char* buffer, int length, const TAddressBytes& address,
                            uint16_t port)
{
    // 0.0.0.0 is the address of a host that did not resolve. Some stacks
    // read it as "this host", which would have the local host answer for an
    // unknown target; it is a failed send instead.
    if (address == TAddressBytes{0, 0, 0, 0})
        return SOCKET_ERROR;
    sockaddr_in to = {};
    to.sin_family = Ws1::AfInet;
    to.sin_port = ws_.htons(port);
    std::memcpy(&to.sin_addr, address.data(), address.size());
    return ws_.sendto(handle, buffer, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int TIdStackWinsock::SelectReadable(TSocket handle, int32_t milliseconds)
{
    fd_set readable;
    readable.fd_count = 1;
    readable.fd_array[0] = handle;
    TTimeValue wait;
    bool limited = WaitTimeValue(milliseconds, wait);
    timeval limit = {wait.Seconds, wait.Microseconds};
    return ws_.select(0, &readable, nullptr, nullptr, limited ? &limit : nullptr);
}

int TIdStackWinsock::Receive(TSocket handle, char* buffer, int length)
{
    return ws_.recv(handle, buffer, length, 0);
}

void TIdStackWinsock::Close(TSocket handle)
{
    ws_.shutdown(handle, Ws1::SdSend);
    ws_.closesocket(handle);
}

uint32_t TIdStackWinsock::TickCount()
{
    return GetTickCount();
}

uint32_t TIdStackWinsock::ProcessId()
{
    return GetCurrentProcessId();
}

int TIdStackWinsock::LastError()
{
    return ws_.WSAGetLastError();
}

bool TIdStackWinsock::IsLocalHostName(const std::string& text)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), -1, "LOCALHOST", -1) == CSTR_EQUAL;
}

bool TIdStackWinsock::LookUp(const std::string& name, TAddressBytes& address)
{
    const hostent* host = ws_.gethostbyname(name.c_str());
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(address.data(), host->h_addr_list[0], address.size());
    return true;
}
