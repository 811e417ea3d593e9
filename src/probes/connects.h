// TCP connection tests, as Scan Port uses them: many connects in flight at
// once, each ended by its own answer or given up by the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/textrules.h"

// How a connection test of one port ended.
enum class TConnectEnd : uint8_t {
    Open,     // the connection completed
    Closed,   // refused, or failed
    NoRoute,  // the system has no route to the host
};

struct TConnectResult {
    int Port;
    TConnectEnd End;
    uint64_t Tag = 0;  // the caller's, given to Connect
};

// A connect that completed: its place among those that ended, the local
// address and port of its socket, and the address it connected to.
struct TCompleted {
    size_t Index;
    int LocalPort;
    TNetAddress LocalAddress = {};
    TNetAddress Target = {};
};

// On this machine's own address a connect can meet one of the scan's own
// sockets instead of a listener: a socket whose local port is the port it
// asked for meets itself, and two that ask for each other's local ports meet
// each other (both complete at once). The other completed connects are open
// (among them those to another host whose port one of the scan's sockets
// happens to have locally).
inline void MarkOpen(std::vector<TConnectResult>& ended, const std::vector<TCompleted>& completed)
{
    for (const TCompleted& connect : completed) {
        bool metOwn = false;
        for (const TCompleted& other : completed)
            metOwn = metOwn || (other.LocalPort == ended[connect.Index].Port && other.LocalAddress == connect.Target);
        if (!metOwn)
            ended[connect.Index].End = TConnectEnd::Open;
    }
}

struct TNeighbourRoom {
    size_t Hosts = 0;  // 0: no limit
    uint32_t HoldMs = 0;
};

class TPortProbe {
public:
    virtual ~TPortProbe() = default;
    // Makes the socket library ready for a run.
    virtual void Open() = 0;
    // Closes every connect still in flight.
    virtual void Close() = 0;
    // How many connects may be in flight at once.
    virtual int MaxConnects() = 0;
    // Starts a connection to port without waiting for it, known by the
    // caller's tag (one per connect in flight): true when it is in flight,
    // else how it ended at once.
    virtual bool Connect(const TNetAddress& address, int port, uint64_t tag, TConnectEnd& endedAtOnce) = 0;
    // Waits up to waitMs (0 polls) for connects in flight to end: those that
    // did, each closed. With none in flight it waits the whole waitMs.
    virtual std::vector<TConnectResult> Await(int32_t waitMs) = 0;
    // Gives up the connect in flight of that tag: its socket is closed.
    virtual void Abandon(uint64_t tag) = 0;
    // How many new addresses may be connected to within HoldMs: each one
    // on the local segment holds an entry of the system's neighbour table
    // that long while it is resolved, answered or not.
    virtual TNeighbourRoom Room() = 0;
    // The system's millisecond tick count, for each connect's time limit.
    virtual uint32_t TickCount() = 0;
    // The services database's name of a TCP port, or empty text.
    virtual std::string ServiceName(int port) = 0;
};
