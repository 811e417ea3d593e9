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

#include "connectsockets.h"
#include "icmpsocket.h"
#include "probes/sockaddress.h"

namespace {

const char ServiceProtocol[] = "tcp";

int LocalPort(int s)
{
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return PortOf(local);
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
    for (const auto& [port, s] : inFlight_)
        close(s);
    inFlight_.clear();
}

bool TPosixPortProbe::Connect(const TNetAddress& address, int port, TConnectEnd& endedAtOnce)
{
    endedAtOnce = TConnectEnd::Closed;
    int s = socket(address.IsV6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_storage target;
    socklen_t length = ToSocketAddress(address, static_cast<uint16_t>(port), target);
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), length) == 0 || errno == EINPROGRESS) {
        inFlight_[port] = s;
        return true;
    }
    if (IsNoRoute(errno))
        endedAtOnce = TConnectEnd::NoRoute;
    close(s);
    return false;
}

std::vector<TConnectResult> TPosixPortProbe::Await(int32_t waitMs)
{
    std::vector<pollfd> sockets;
    std::vector<int> ports;
    for (const auto& [port, s] : inFlight_) {
        sockets.push_back({s, POLLOUT, 0});
        ports.push_back(port);
    }
    std::vector<TConnectResult> ended;
    if (sockets.empty() || poll(sockets.data(), sockets.size(), waitMs) <= 0)
        return ended;
    std::vector<TCompleted> completed;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (sockets[i].revents == 0)
            continue;
        int error = PendingError(sockets[i].fd);
        ended.push_back({ports[i], IsNoRoute(error) ? TConnectEnd::NoRoute : TConnectEnd::Closed});
        if (error == 0)
            completed.push_back({ended.size() - 1, LocalPort(sockets[i].fd)});
    }
    MarkOpen(ended, completed);
    for (const TConnectResult& result : ended) {
        if (result.End == TConnectEnd::Open)
            Reset(inFlight_[result.Port]);
        Abandon(result.Port);
    }
    return ended;
}

void TPosixPortProbe::Abandon(int port)
{
    auto found = inFlight_.find(port);
    if (found == inFlight_.end())
        return;
    close(found->second);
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
