// select's sets hold as many sockets as connects may be in flight (the
// platform's default is 64); this comes before any Winsock header.
#define FD_SETSIZE 512

#include "portprobe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "neighbourtable.h"
#include "synretries.h"
#include "probes/sockaddress.h"

namespace {

const long ConnectEvents = FD_WRITE | FD_CONNECT;
const char ServiceProtocol[] = "tcp";
const char ServiceProtocolInCapitals[] = "TCP";

sockaddr_storage LocalAddress(SOCKET s)
{
    sockaddr_storage local = {};
    int length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return local;
}

bool IsNoRoute(int error)
{
    return error == WSAENETUNREACH || error == WSAEHOSTUNREACH;
}

// "connect function": after a connect failed with one of these the
// application can call connect again on the same socket.
bool MayConnectAgain(int error)
{
    return error == WSAECONNREFUSED || error == WSAENETUNREACH || error == WSAETIMEDOUT;
}

} // namespace

void TWinPortProbe::Open()
{
    sockets_.emplace(MAKEWORD(2, 0));
    event_ = calls_.CreateSocketEvent();
    askRetransmissions_ = true;
}

void TWinPortProbe::Close()
{
    reset_.Stop();
    resetBeside_ = false;
    for (const auto& [tag, flight] : inFlight_)
        closesocket(flight.Socket);
    inFlight_.clear();
    CloseSpares();
    refusing_.clear();
    WSACloseEvent(event_);
    event_ = WSA_INVALID_EVENT;
    sockets_.reset();
}

int TWinPortProbe::MaxConnects()
{
    return FD_SETSIZE;
}

bool TWinPortProbe::Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce)
{
    endedAtOnce = TConnectEnd::Closed;
    sockaddr_storage target;
    int length = ToSocketAddress(address, static_cast<uint16_t>(port), target);
    SOCKET s = ReconnectSpare(target, length);
    if (s == INVALID_SOCKET) {
        s = NewSocket(address.IsV6() ? AF_INET6 : AF_INET);
        if (s == INVALID_SOCKET)
            return false;
        int error = ConnectError(s, target, length);
        if (error != 0) {
            if (IsNoRoute(error))
                endedAtOnce = TConnectEnd::NoRoute;
            closesocket(s);
            return false;
        }
    }
    inFlight_[tag] = {s, port, address};
    return true;
}

SOCKET TWinPortProbe::NewSocket(int family)
{
    SOCKET s = socket(family, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        return s;
    if (!MakeNonBlocking(s)) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    if (askRetransmissions_)
        askRetransmissions_ = NoSynRetransmissions(calls_, s);
    return s;
}

// "WSAEventSelect function" makes the socket non-blocking; without an event
// (WSACreateEvent failed), "ioctlsocket function" does. A socket that stays
// blocking is not used: its connect would block for the whole SYN timeout.
bool TWinPortProbe::MakeNonBlocking(SOCKET s)
{
    if (event_ != WSA_INVALID_EVENT)
        return calls_.EventSelect(s, event_, ConnectEvents) == 0;
    u_long nonBlocking = 1;
    return calls_.IoctlSocket(s, FIONBIO, &nonBlocking) == 0;
}

// SO_ERROR, which reading clears ("getsockopt function").
int TWinPortProbe::PendingError(SOCKET s)
{
    int error = 1;
    int length = sizeof error;
    if (calls_.GetSocketOption(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

// Why a connect failed. Its error is read (which clears it) until its host
// has refused a connect; a later failure to that host is taken as a refusal
// unread. A host that refused is reached: of the connect's failures
// "WSAAsyncSelect function" lists, only refused, network unreachable and
// timed out are the network's answer (the others are the call's arguments,
// the socket's state, the system's resources), and Windows fails none on an
// ICMP error unless asked to. The read is a call per port (under Wine one to
// the wine server, ~70 µs): most of a refusing host's time.
int TWinPortProbe::FailureOf(SOCKET s, const TNetAddress& target)
{
    if (refusing_.count(target))
        return WSAECONNREFUSED;
    int error = PendingError(s);
    if (error == WSAECONNREFUSED)
        refusing_.insert(target);
    return error;
}

// "connect function": after a connect failed, the application can call
// connect again for the same socket. A refusing host then costs one call per
// port instead of four (under Wine each a call to the wine server). Beneath
// Wine, Linux answers the first connect after a failed one with that
// failure (WSAECONNABORTED) and starts the next. A spare that will not
// connect (one of another address family among them) says nothing of the
// port: it is closed, and a new socket asks. Once a spare has answered
// WSAECONNABORTED, later spares get that first connect beside the run.
SOCKET TWinPortProbe::ReconnectSpare(const sockaddr_storage& target, int length)
{
    reset_.TakeReady(spare_);
    if (spare_.empty())
        return INVALID_SOCKET;
    SOCKET s = spare_.back();
    spare_.pop_back();
    int error = ConnectError(s, target, length);
    if (error == WSAECONNABORTED) {
        resetBeside_ = true;
        error = ConnectError(s, target, length);
    }
    if (error == 0)
        return s;
    closesocket(s);
    return INVALID_SOCKET;
}

void TWinPortProbe::KeepSpare(SOCKET s, const TFlight& flight)
{
    if (resetBeside_) {
        sockaddr_storage target;
        int length = ToSocketAddress(flight.Target, static_cast<uint16_t>(flight.Port), target);
        if (reset_.Hand(s, target, length))
            return;
    }
    spare_.push_back(s);
}

void TWinPortProbe::CloseSpares()
{
    for (SOCKET spare : spare_)
        closesocket(spare);
    spare_.clear();
}

// A failed connect shows in the exception set, a completed one in the write
// set: WSAPoll does not report failed connects before Windows 10 2004.
std::vector<TConnectResult> TWinPortProbe::Await(int32_t waitMs)
{
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (const auto& [tag, flight] : inFlight_) {
        FD_SET(flight.Socket, &writable);
        FD_SET(flight.Socket, &failed);
    }
    std::vector<TConnectResult> ended;
    if (writable.fd_count == 0) {
        // "select function": a call with no sockets at all fails (WSAEINVAL).
        Sleep(static_cast<DWORD>(std::max(waitMs, 0)));
        return ended;
    }
    timeval limit = SelectTimeout(waitMs);
    int found = calls_.SelectSockets(0, nullptr, &writable, &failed, &limit);
    // A failed select (WSAENETDOWN, ...) returns at once: the wait is slept
    // out, so that the scan's loop does not spin until its deadline.
    if (found == SOCKET_ERROR)
        Sleep(static_cast<DWORD>(std::max(waitMs, 0)));
    if (found <= 0)
        return ended;
    // The sets now hold only the sockets that are ready, without an order;
    // "select function": a connect that succeeded is in the write set, one
    // that failed in the exception set.
    std::map<SOCKET, TReady> ready;
    for (u_int i = 0; i < writable.fd_count; ++i)
        ready[writable.fd_array[i]].Writable = true;
    for (u_int i = 0; i < failed.fd_count; ++i)
        ready[failed.fd_array[i]].Failed = true;
    std::vector<TCompleted> completed;
    for (auto flight = inFlight_.begin(); flight != inFlight_.end();) {
        const SOCKET s = flight->second.Socket;
        auto found = ready.find(s);
        if (found == ready.end()) {
            ++flight;
            continue;
        }
        const TReady sets = found->second;
        // In both sets it is known by its error alone.
        int error = !sets.Failed ? 0 : sets.Writable ? PendingError(s) : FailureOf(s, flight->second.Target);
        const bool connected = sets.Writable && error == 0;
        ended.push_back({flight->second.Port, IsNoRoute(error) ? TConnectEnd::NoRoute : TConnectEnd::Closed,
                         flight->first});
        if (connected) {
            sockaddr_storage local = LocalAddress(s);
            completed.push_back({ended.size() - 1, PortOf(local), FromSocketAddress(reinterpret_cast<sockaddr*>(&local)),
                                 flight->second.Target});
        }
        if (!connected && MayConnectAgain(error))
            KeepSpare(s, flight->second);
        else
            closesocket(s);
        flight = inFlight_.erase(flight);
    }
    MarkOpen(ended, completed);
    return ended;
}

void TWinPortProbe::Abandon(uint64_t tag)
{
    auto found = inFlight_.find(tag);
    if (found == inFlight_.end())
        return;
    closesocket(found->second.Socket);
    inFlight_.erase(found);
}

TNeighbourRoom TWinPortProbe::Room()
{
    return {NeighbourRoom, static_cast<uint32_t>(NeighbourHoldUs / 1000)};
}

uint32_t TWinPortProbe::TickCount()
{
    return GetTickCount();
}

// getservbyport reads the low 16 bits of its port argument, in network
// order. "getservbyport function" does not say whether the protocol's
// letter case matters; Windows' services database writes it in lower case,
// which is asked first: an open port then costs one lookup. Wine compares
// the port as a signed short, so when the port as asked finds nothing, it is
// asked once more sign-extended, which finds the names of ports whose low
// byte is 128 or more there; "TCP" is asked last.
std::string TWinPortProbe::ServiceName(int port)
{
    u_short networkPort = htons(static_cast<u_short>(port));
    const servent* service = getservbyport(networkPort, ServiceProtocol);
    if (!service)
        service = getservbyport(static_cast<short>(networkPort), ServiceProtocol);
    if (!service)
        service = getservbyport(networkPort, ServiceProtocolInCapitals);
    return service && service->s_name ? service->s_name : "";
}
