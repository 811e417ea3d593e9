// Scan Port's connection tests: non-blocking Winsock connects, hundreds in
// flight at once, waited for together with select; the socket of a connect
// that failed connects again for a later port.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "calls.h"
#include "probes/connects.h"
#include "winsock.h"

class TWinPortProbe : public TPortProbe {
public:
    explicit TWinPortProbe(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    void Open() override;
    void Close() override;
    int MaxConnects() override;
    bool Connect(const TNetAddress& address, int port, TConnectEnd& endedAtOnce) override;
    std::vector<TConnectResult> Await(int32_t waitMs) override;
    void Abandon(int port) override;
    uint32_t TickCount() override;
    std::string ServiceName(int port) override;

private:
    SOCKET NewSocket(int family);
    bool MakeNonBlocking(SOCKET s);
    int PendingError(SOCKET s);
    SOCKET ReconnectSpare(const sockaddr_storage& target, int length);
    void CloseSpares();

    const TWin32Calls& calls_;
    std::optional<TWinsockStart> sockets_;
    WSAEVENT event_ = WSA_INVALID_EVENT;
    bool askRetransmissions_ = true;
    std::map<int, SOCKET> inFlight_;  // by the port connected to
    std::vector<SOCKET> spare_;       // sockets of failed connects
};
