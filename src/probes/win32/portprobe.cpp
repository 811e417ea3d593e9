// select's sets hold as many sockets as connects may be in flight (the
// platform's default is 64); this comes before any Winsock header.
#define FD_SETSIZE 512

#include "portprobe.h"

#include <mstcpip.h>

#include <cstring>
#include <vector>

#include "core/waits.h"

namespace {

const long ConnectEvents = FD_WRITE | FD_CONNECT;
const char ServiceProtocol[] = "TCP";

u_short LocalPort(SOCKET s)
{
    sockaddr_in local = {};
    int length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

int PendingError(SOCKET s)
{
    int error = 1;
    int length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error;
}

bool IsNoRoute(int error)
{
    return error == WSAENETUNREACH || error == WSAEHOSTUNREACH;
}

// "SIO_TCP_INITIAL_RTO Control Code": by default Windows sends the SYN again
// after a refusal (RST) for about two seconds, so a closed port would read as
// silent for the whole timeout. Asked for no retransmission, a refused
// connect fails at once. Windows 8 and later; older systems and Wine refuse
// the call, which changes nothing else.
void NoSynRetransmissions(SOCKET s)
{
    TCP_INITIAL_RTO_PARAMETERS parameters = {TCP_INITIAL_RTO_UNSPECIFIED_RTT, TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS};
    DWORD returned = 0;
    WSAIoctl(s, SIO_TCP_INITIAL_RTO, &parameters, sizeof parameters, nullptr, 0, &returned, nullptr, nullptr);
}

timeval TimeValue(int32_t milliseconds)
{
    TTimeValue value;
    WaitTimeValue(milliseconds, value);
    return {value.Seconds, value.Microseconds};
}

} // namespace

void TWinPortProbe::Open()
{
    sockets_.emplace(MAKEWORD(2, 0));
    event_ = WSACreateEvent();
}

void TWinPortProbe::Close()
{
    for (const auto& [port, connect] : inFlight_)
        closesocket(connect.Socket);
    inFlight_.clear();
    WSACloseEvent(event_);
    event_ = WSA_INVALID_EVENT;
    sockets_.reset();
}

int TWinPortProbe::MaxConnects()
{
    return FD_SETSIZE;
}

bool TWinPortProbe::Connect(const TAddressBytes& address, int port, TConnectEnd& endedAtOnce)
{
    endedAtOnce = TConnectEnd::Closed;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return false;
    WSAEventSelect(s, event_, ConnectEvents);
    NoSynRetransmissions(s);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<u_short>(port));
    std::memcpy(&target.sin_addr, address.data(), address.size());
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
        WSAGetLastError() == WSAEWOULDBLOCK) {
        inFlight_[port] = {s, LocalPort(s)};
        return true;
    }
    if (IsNoRoute(WSAGetLastError()))
        endedAtOnce = TConnectEnd::NoRoute;
    closesocket(s);
    return false;
}

// On this machine's own address a connect to a port that one of the scan's
// own sockets holds meets that socket, not a listener.
TConnectEnd TWinPortProbe::Ended(SOCKET s, int port, bool writable)
{
    int error = PendingError(s);
    if (IsNoRoute(error))
        return TConnectEnd::NoRoute;
    if (!writable || error != 0)
        return TConnectEnd::Closed;
    for (const auto& [other, connect] : inFlight_)
        if (connect.LocalPort == port)
            return TConnectEnd::Closed;
    return TConnectEnd::Open;
}

// A failed connect shows in the exception set, a completed one in the write
// set: WSAPoll does not report failed connects before Windows 10 2004.
std::vector<TConnectResult> TWinPortProbe::Await(int32_t waitMs)
{
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (const auto& [port, connect] : inFlight_) {
        FD_SET(connect.Socket, &writable);
        FD_SET(connect.Socket, &failed);
    }
    std::vector<TConnectResult> ended;
    if (writable.fd_count == 0)
        return ended;
    timeval limit = TimeValue(waitMs);
    if (select(0, nullptr, &writable, &failed, &limit) <= 0)
        return ended;
    for (const auto& [port, connect] : inFlight_) {
        bool done = FD_ISSET(connect.Socket, &writable);
        if (done || FD_ISSET(connect.Socket, &failed))
            ended.push_back({port, Ended(connect.Socket, port, done)});
    }
    for (const TConnectResult& result : ended)
        Abandon(result.Port);
    return ended;
}

void TWinPortProbe::Abandon(int port)
{
    auto found = inFlight_.find(port);
    if (found == inFlight_.end())
        return;
    closesocket(found->second.Socket);
    inFlight_.erase(found);
}

uint32_t TWinPortProbe::TickCount()
{
    return GetTickCount();
}

// getservbyport reads the low 16 bits of its port argument, in network
// order. Wine compares them as a signed short, so when the port as asked
// finds nothing, it is asked once more sign-extended, which finds the names
// of ports whose low byte is 128 or more there.
std::string TWinPortProbe::ServiceName(int port)
{
    u_short networkPort = htons(static_cast<u_short>(port));
    const servent* service = getservbyport(networkPort, ServiceProtocol);
    if (!service)
        service = getservbyport(static_cast<short>(networkPort), ServiceProtocol);
    return service && service->s_name ? service->s_name : "";
}
