#include "IdWinsock.h"

#include <iterator>

namespace {

const char* const EntryNames[] = {
    "accept", "bind", "closesocket", "connect", "getpeername", "getsockname", "getsockopt", "htonl", "htons",
    "inet_addr", "inet_ntoa", "ioctlsocket", "listen", "ntohl", "ntohs", "recv", "recvfrom", "select", "send",
    "sendto", "setsockopt", "shutdown", "socket", "gethostbyaddr", "gethostbyname", "getprotobyname",
    "getprotobynumber", "getservbyname", "getservbyport", "gethostname", "WSAAsyncSelect", "WSARecvEx",
    "WSAAsyncGetHostByAddr", "WSAAsyncGetHostByName", "WSAAsyncGetProtoByNumber", "WSAAsyncGetProtoByName",
    "WSAAsyncGetServByPort", "WSAAsyncGetServByName", "WSACancelAsyncRequest", "WSASetBlockingHook",
    "WSAUnhookBlockingHook", "WSAGetLastError", "WSASetLastError", "WSACancelBlockingCall", "WSAIsBlocking",
    "WSAStartup", "WSACleanup", "__WSAFDIsSet", "TransmitFile", "AcceptEx", "GetAcceptExSockaddrs",
};
static_assert(std::size(EntryNames) == 51, "wsock32 exports 51 names");

template <typename T>
void Take(T& entry, const char* wanted, const char* name, FARPROC address)
{
    if (lstrcmpA(wanted, name) == 0)
        entry = reinterpret_cast<T>(reinterpret_cast<void*>(address));
}

TWinsockEntries Bind()
{
    TWinsockEntries e;
    e.library = LoadLibraryA("wsock32.dll");
    if (!e.library)
        return e;
    for (const char* name : EntryNames) {
        FARPROC address = GetProcAddress(e.library, name);
        Take(e.WSAStartup, "WSAStartup", name, address);
        Take(e.socket, "socket", name, address);
        Take(e.setsockopt, "setsockopt", name, address);
        Take(e.htons, "htons", name, address);
        Take(e.sendto, "sendto", name, address);
        Take(e.select, "select", name, address);
        Take(e.recv, "recv", name, address);
        Take(e.shutdown, "shutdown", name, address);
        Take(e.closesocket, "closesocket", name, address);
        Take(e.WSAGetLastError, "WSAGetLastError", name, address);
        Take(e.gethostbyname, "gethostbyname", name, address);
    }
    return e;
}

} // namespace

bool TWinsockEntries::Complete() const
{
    return WSAStartup && socket && setsockopt && htons && sendto && select && recv && shutdown && closesocket &&
           WSAGetLastError && gethostbyname;
}

const TWinsockEntries& BindWinsock()
{
    static const TWinsockEntries entries = Bind();
    return entries;
}
