#include "portprobe.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "core/waits.h"
#include "icmpsocket.h"

namespace {

const char ServiceProtocol[] = "tcp";

// The sockets of one batch, closed on every way out of it.
class TBatchSockets {
public:
    explicit TBatchSockets(int count) : sockets_(static_cast<size_t>(count), -1) {}
    ~TBatchSockets()
    {
        for (int s : sockets_)
            if (s >= 0)
                close(s);
    }
    TBatchSockets(const TBatchSockets&) = delete;
    TBatchSockets& operator=(const TBatchSockets&) = delete;

    int& operator[](size_t slot) { return sockets_[slot]; }
    size_t size() const { return sockets_.size(); }

private:
    std::vector<int> sockets_;
};

uint16_t LocalPort(int s)
{
    sockaddr_in local = {};
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

bool Connected(int s)
{
    int error = 1;
    socklen_t length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0;
}

// An open port's connection is reset rather than closed: the scan leaves no
// connection waiting out its time on either side.
void Reset(int s)
{
    linger now = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

std::vector<bool> TPosixPortProbe::ConnectBatch(const TAddressBytes& address, int firstPort, int count,
                                                int32_t waitMs, TPump& pump)
{
    TBatchSockets sockets(count);
    std::vector<bool> open(sockets.size(), false);
    std::vector<pollfd> pending;
    std::vector<size_t> slots;  // each pending socket's slot
    std::set<uint16_t> ownPorts;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    std::memcpy(&target.sin_addr, address.data(), address.size());
    for (size_t slot = 0; slot < sockets.size(); ++slot) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockets[slot] = s;
        if (s < 0)
            continue;
        target.sin_port = htons(static_cast<uint16_t>(firstPort + static_cast<int>(slot)));
        if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 || errno == EINPROGRESS) {
            pending.push_back({s, POLLOUT, 0});
            slots.push_back(slot);
            ownPorts.insert(LocalPort(s));
        }
    }
    // A connect that failed at once has ended: nothing waits for it.
    const TSlicedWait wait(MonotonicMs(), waitMs);
    while (!pending.empty()) {
        int ready = poll(pending.data(), pending.size(), wait.Slice(MonotonicMs()));
        for (size_t i = 0; ready > 0 && i < pending.size();) {
            if (pending[i].revents == 0) {
                ++i;
                continue;
            }
            if (Connected(pending[i].fd)) {
                open[slots[i]] = true;
                Reset(pending[i].fd);
            }
            pending[i] = pending.back();
            pending.pop_back();
            slots[i] = slots.back();
            slots.pop_back();
        }
        if (wait.Remaining(MonotonicMs()) == 0)
            break;
        if (ready <= 0)
            pump.Pump();
    }
    // On this machine's own address a connect to a port that one of the
    // batch's sockets holds meets that socket, not a listener.
    for (uint16_t port : ownPorts)
        if (port >= firstPort && port < firstPort + count)
            open[static_cast<size_t>(port - firstPort)] = false;
    return open;
}

std::string TPosixPortProbe::ServiceName(int port)
{
    const servent* service = getservbyport(htons(static_cast<uint16_t>(port)), ServiceProtocol);
    return service && service->s_name ? service->s_name : "";
}
