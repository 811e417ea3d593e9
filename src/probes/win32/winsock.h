// Winsock started for as long as the object lives, on every way out.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>

#include "core/waits.h"

class TWinsockStart {
public:
    // The library's start call; a test stands in for one that fails.
    using TStartCall = int(WSAAPI*)(WORD, LPWSADATA);

    explicit TWinsockStart(WORD version, TStartCall start = WSAStartup)
    {
        WSADATA data;
        started_ = start(version, &data) == 0;
    }
    // "WSACleanup function": one cleanup for each start that succeeded; a
    // cleanup more would take another holder's start, and the sockets open
    // at the last one are reset.
    ~TWinsockStart()
    {
        if (started_)
            WSACleanup();
    }
    TWinsockStart(const TWinsockStart&) = delete;
    TWinsockStart& operator=(const TWinsockStart&) = delete;

    bool Started() const { return started_; }

private:
    bool started_ = false;
};

// A connect's socket closed at once is reset, not closed: no connection
// waits out its time on either side, and none stays half-open.
inline void CloseAtOnce(SOCKET s)
{
    linger now = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
    closesocket(s);
}

// select's timeout for a wait of milliseconds.
inline timeval SelectTimeout(int32_t milliseconds)
{
    TTimeValue value;
    WaitTimeValue(milliseconds, value);
    return {value.Seconds, value.Microseconds};
}

// A non-blocking connect: 0 while it is under way or done, else why it
// failed at once.
inline int ConnectError(SOCKET s, const sockaddr_storage& target, int length)
{
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), length) == 0)
        return 0;
    int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? 0 : error;
}
