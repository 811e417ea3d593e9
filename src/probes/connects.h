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
};

// A connect that completed: its place among those that ended, and the local
// port of its socket.
struct TCompleted {
    size_t Index;
    int LocalPort;
};

// On this machine's own address a connect can meet one of the scan's own
// sockets instead of a listener: a socket whose local port is the port it
// asked for meets itself, and two that ask for each other's local ports meet
// each other (both complete at once). The other completed connects are open.
inline void MarkOpen(std::vector<TConnectResult>& ended, const std::vector<TCompleted>& completed)
{
    for (const TCompleted& connect : completed) {
        bool metOwn = false;
        for (const TCompleted& other : completed)
            metOwn = metOwn || other.LocalPort == ended[connect.Index].Port;
        if (!metOwn)
            ended[connect.Index].End = TConnectEnd::Open;
    }
}

class TPortProbe {
public:
    virtual ~TPortProbe() = default;
    // Makes the socket library ready for a run.
    virtual void Open() = 0;
    // Closes every connect still in flight.
    virtual void Close() = 0;
    // How many connects may be in flight at once.
    virtual int MaxConnects() = 0;
    // Starts a connection to port without waiting for it: true when it is in
    // flight, else how it ended at once.
    virtual bool Connect(const TNetAddress& address, int port, TConnectEnd& endedAtOnce) = 0;
    // Waits up to waitMs (0 polls) for connects in flight to end: those that
    // did, each closed.
    virtual std::vector<TConnectResult> Await(int32_t waitMs) = 0;
    // Gives up the connect in flight to port: its socket is closed.
    virtual void Abandon(int port) = 0;
    // The system's millisecond tick count, for each connect's time limit.
    virtual uint32_t TickCount() = 0;
    // The services database's name of a TCP port, or empty text.
    virtual std::string ServiceName(int port) = 0;
};
