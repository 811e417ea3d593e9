// Scan Port's connection tests: non-blocking Winsock connects, hundreds in
// flight at once, waited for together with select; the socket of a connect
// that failed connects again for a later port.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "calls.h"
#include "probes/connects.h"
#include "sparereset.h"
#include "winsock.h"

class TWinPortProbe : public TPortProbe {
public:
    explicit TWinPortProbe(const TWin32Calls& calls = SystemCalls()) : calls_(calls) {}
    void Open() override;
    void Close() override;
    int MaxConnects() override;
    bool Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce) override;
    std::vector<TConnectResult> Await(int32_t waitMs) override;
    void Abandon(uint64_t tag) override;
    TNeighbourRoom Room() override;
    uint32_t TickCount() override;
    std::string ServiceName(int port) override;

private:
    struct TFlight {
        SOCKET Socket;
        int Port;
        TNetAddress Target;
    };
    struct TReady {
        bool Writable = false;
        bool Failed = false;
    };
    SOCKET NewSocket(int family);
    bool MakeNonBlocking(SOCKET s);
    int PendingError(SOCKET s);
    int FailureOf(SOCKET s, const TNetAddress& target);
    SOCKET ReconnectSpare(const sockaddr_storage& target, int length);
    void KeepSpare(SOCKET s, const TFlight& flight);
    void CloseSpares();

    const TWin32Calls& calls_;
    std::optional<TWinsockStart> sockets_;
    WSAEVENT event_ = WSA_INVALID_EVENT;
    bool askRetransmissions_ = true;
    std::map<uint64_t, TFlight> inFlight_;  // by tag
    std::vector<SOCKET> spare_;       // sockets of failed connects
    bool resetBeside_ = false;        // a spare's first connect again fails
    TSpareReset reset_;
    std::set<TNetAddress> refusing_;  // hosts that refused a connect this run
};
