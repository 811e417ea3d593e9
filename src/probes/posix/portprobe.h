// Scan Port's connection tests: non-blocking connects, as many in flight as
// the open-file limit allows, waited for together with poll.
#pragma once

#include <map>

#include "probes/connects.h"

class TPosixPortProbe : public TPortProbe {
public:
    // maxConnects: how many sockets the program may hold for the scan.
    explicit TPosixPortProbe(int maxConnects) : maxConnects_(maxConnects) {}
    ~TPosixPortProbe() override { Close(); }
    void Open() override {}
    void Close() override;
    int MaxConnects() override { return maxConnects_; }
    bool Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce) override;
    std::vector<TConnectResult> Await(int32_t waitMs) override;
    void Abandon(uint64_t tag) override;
    TNeighbourRoom Room() override;
    uint32_t TickCount() override;
    std::string ServiceName(int port) override;

private:
    struct TFlight {
        int Socket;
        int Port;
        TNetAddress Target;
    };
    int maxConnects_;
    std::map<uint64_t, TFlight> inFlight_;  // by tag
};
