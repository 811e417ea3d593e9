#include "portprobe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "icmpsocket.h"

namespace {

const char ServiceProtocol[] = "tcp";

int LocalPort(int s)
{
    sockaddr_in local = {};
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

int PendingError(int s)
{
    int error = 1;
    socklen_t length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

bool IsNoRoute(int error)
{
    return error == ENETUNREACH || error == EHOSTUNREACH;
}

// An open port's connection is reset rather than closed: the scan leaves no
// connection waiting out its time on either side.
void Reset(int s)
{
    linger now = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

void TPosixPortProbe::Close()
{
    for (const auto& [port, connect] : inFlight_)
        close(connect.Socket);
    inFlight_.clear();
}

bool TPosixPortProbe::Connect(const TAddressBytes& address, int port, TConnectEnd& endedAtOnce)
{
    endedAtOnce = TConnectEnd::Closed;
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&target.sin_addr, address.data(), address.size());
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 || errno == EINPROGRESS) {
        inFlight_[port] = {s, LocalPort(s)};
        return true;
    }
    if (IsNoRoute(errno))
        endedAtOnce = TConnectEnd::NoRoute;
    close(s);
    return false;
}

// On this machine's own address a connect to a port that one of the scan's
// own sockets holds meets that socket, not a listener.
TConnectEnd TPosixPortProbe::Ended(int s, int port)
{
    int error = PendingError(s);
    if (IsNoRoute(error))
        return TConnectEnd::NoRoute;
    if (error != 0)
        return TConnectEnd::Closed;
    for (const auto& [other, connect] : inFlight_)
        if (connect.LocalPort == port)
            return TConnectEnd::Closed;
    Reset(s);
    return TConnectEnd::Open;
}

std::vector<TConnectResult> TPosixPortProbe::Await(int32_t waitMs)
{
    std::vector<pollfd> sockets;
    std::vector<int> ports;
    for (const auto& [port, connect] : inFlight_) {
        sockets.push_back({connect.Socket, POLLOUT, 0});
        ports.push_back(port);
    }
    std::vector<TConnectResult> ended;
    if (sockets.empty() || poll(sockets.data(), sockets.size(), waitMs) <= 0)
        return ended;
    for (size_t i = 0; i < sockets.size(); ++i)
        if (sockets[i].revents != 0)
            ended.push_back({ports[i], Ended(sockets[i].fd, ports[i])});
    for (const TConnectResult& result : ended)
        Abandon(result.Port);
    return ended;
}

void TPosixPortProbe::Abandon(int port)
{
    auto found = inFlight_.find(port);
    if (found == inFlight_.end())
        return;
    close(found->second.Socket);
    inFlight_.erase(found);
}

uint32_t TPosixPortProbe::TickCount()
{
    return MonotonicMs();
}

std::string TPosixPortProbe::ServiceName(int port)
{
    const servent* service = getservbyport(htons(static_cast<uint16_t>(port)), ServiceProtocol);
    return service && service->s_name ? service->s_name : "";
}
