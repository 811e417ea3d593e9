// What the probes that connect share: a connect's socket closed by a
// reset, and the error a connect ended with.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

// A connect's socket closed at once is reset, not closed: no connection
// waits out its time on either side, and none stays half-open.
inline void CloseAtOnce(int s)
{
    linger now = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(s);
}

// The error a connect ended with (reading it clears it); not 0 when it
// cannot be read.
inline int PendingError(int s)
{
    int error = 1;
    socklen_t length = sizeof error;
    getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}
