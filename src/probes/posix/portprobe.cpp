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
#include "neighbourtable.h"
#include "probes/sockaddress.h"

namespace {

const char ServiceProtocol[] = "tcp";

sockaddr_storage LocalAddress(int s)
{
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return local;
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
    for (const auto& [tag, flight] : inFlight_)
        close(flight.Socket);
    inFlight_.clear();
}

bool TPosixPortProbe::Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce)
{
    endedAtOnce = TConnectEnd::Closed;
    int s = socket(address.IsV6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_storage target;
    socklen_t length = ToSocketAddress(address, static_cast<uint16_t>(port), target);
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), length) == 0 || errno == EINPROGRESS) {
        inFlight_[tag] = {s, port, address};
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
    std::vector<uint64_t> tags;
    for (const auto& [tag, flight] : inFlight_) {
        sockets.push_back({flight.Socket, POLLOUT, 0});
        tags.push_back(tag);
    }
    std::vector<TConnectResult> ended;
    if (poll(sockets.data(), sockets.size(), waitMs) <= 0)
        return ended;
    std::vector<TCompleted> completed;
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (sockets[i].revents == 0)
            continue;
        int error = PendingError(sockets[i].fd);
        const TFlight& flight = inFlight_[tags[i]];
        ended.push_back({flight.Port, IsNoRoute(error) ? TConnectEnd::NoRoute : TConnectEnd::Closed, tags[i]});
        if (error == 0) {
            sockaddr_storage local = LocalAddress(sockets[i].fd);
            completed.push_back({ended.size() - 1, PortOf(local), FromSocketAddress(reinterpret_cast<sockaddr*>(&local)),
                                 flight.Target});
        }
    }
    MarkOpen(ended, completed);
    for (const TConnectResult& result : ended) {
        if (result.End == TConnectEnd::Open)
            Reset(inFlight_[result.Tag].Socket);
        Abandon(result.Tag);
    }
    return ended;
}

void TPosixPortProbe::Abandon(uint64_t tag)
{
    auto found = inFlight_.find(tag);
    if (found == inFlight_.end())
        return;
    close(found->second.Socket);
    inFlight_.erase(found);
}

TNeighbourRoom TPosixPortProbe::Room()
{
    return {NeighbourRoomHosts(), static_cast<uint32_t>(NeighbourHoldMs("default"))};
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
