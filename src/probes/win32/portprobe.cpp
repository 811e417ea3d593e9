#include "portprobe.h"

#include <cstring>
#include <vector>

#include "core/waits.h"

namespace {

const long ConnectEvents = FD_WRITE | FD_CONNECT;
const char ServiceProtocol[] = "TCP";

// The sockets of one batch, closed on every way out of it.
class TBatchSockets {
public:
    explicit TBatchSockets(int count) : sockets_(static_cast<size_t>(count), INVALID_SOCKET) {}
    ~TBatchSockets()
    {
        for (SOCKET s : sockets_)
            if (s != INVALID_SOCKET)
                closesocket(s);
    }
    TBatchSockets(const TBatchSockets&) = delete;
    TBatchSockets& operator=(const TBatchSockets&) = delete;

    SOCKET& operator[](size_t slot) { return sockets_[slot]; }
    size_t size() const { return sockets_.size(); }

private:
    std::vector<SOCKET> sockets_;
};

u_short LocalPort(SOCKET s)
{
    sockaddr_in local = {};
    int length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

bool ConnectionSucceeded(SOCKET s)
{
    int error = 1;
    int length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0;
}

timeval SliceLimit(const TSlicedWait& wait)
{
    TTimeValue slice;
    WaitTimeValue(wait.Slice(GetTickCount()), slice);
    return {slice.Seconds, slice.Microseconds};
}

// Waits until every pending connect has completed or failed, or the wait
// runs out, a frame at a time with the pump between: a port whose connect
// completes later than another's within the wait is still found.
void AwaitConnects(TBatchSockets& sockets, std::vector<bool>& pending, std::vector<bool>& open, int32_t waitMs,
                   TPump& pump)
{
    const TSlicedWait wait(GetTickCount(), waitMs);
    for (;;) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        for (size_t slot = 0; slot < sockets.size(); ++slot)
            if (pending[slot]) {
                FD_SET(sockets[slot], &writable);
                FD_SET(sockets[slot], &failed);
            }
        if (writable.fd_count == 0)
            return;
        timeval limit = SliceLimit(wait);
        int ready = select(0, nullptr, &writable, &failed, &limit);
        if (ready < 0)
            return;
        for (size_t slot = 0; slot < sockets.size(); ++slot) {
            if (!pending[slot])
                continue;
            if (FD_ISSET(sockets[slot], &writable)) {
                open[slot] = ConnectionSucceeded(sockets[slot]);
                pending[slot] = false;
            } else if (FD_ISSET(sockets[slot], &failed)) {
                pending[slot] = false;
            }
        }
        if (wait.Remaining(GetTickCount()) == 0)
            return;
        if (ready == 0)
            pump.Pump();
    }
}

} // namespace

void TWinPortProbe::Open()
{
    sockets_.emplace(MAKEWORD(2, 0));
    event_ = WSACreateEvent();
}

void TWinPortProbe::Close()
{
    WSACloseEvent(event_);
    event_ = WSA_INVALID_EVENT;
    sockets_.reset();
}

// A connect that fails at once has ended: its batch does not wait for it.
std::vector<bool> TWinPortProbe::ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                              TPump& pump)
{
    TBatchSockets sockets(count);
    std::vector<bool> pending(sockets.size(), false), open(sockets.size(), false);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    std::memcpy(&target.sin_addr, address.data(), address.size());
    for (size_t slot = 0; slot < sockets.size(); ++slot) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockets[slot] = s;
        if (s == INVALID_SOCKET)
            continue;
        WSAEventSelect(s, event_, ConnectEvents);
        target.sin_port = htons(static_cast<u_short>(firstPort + static_cast<int>(slot)));
        pending[slot] = connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
                        WSAGetLastError() == WSAEWOULDBLOCK;
    }
    AwaitConnects(sockets, pending, open, waitMs, pump);
    // On this machine's own address a connect to a port that one of the
    // batch's sockets holds meets that socket, not a listener.
    for (size_t slot = 0; slot < sockets.size(); ++slot) {
        int own = pending[slot] || open[slot] ? LocalPort(sockets[slot]) - firstPort : -1;
        if (own >= 0 && own < count)
            open[static_cast<size_t>(own)] = false;
    }
    return open;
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
