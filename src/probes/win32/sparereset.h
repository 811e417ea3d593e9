// The sockets of failed connects made ready to connect again beside a port
// scan's thread. Beneath Wine, Linux answers the first connect after a
// failed one with WSAECONNABORTED, sending nothing, and starts the next: a
// refusing host's port costs two connects. Given to this helper, the first
// of them is made on a thread of the system's pool while the scan's thread
// starts the next ports.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/threads.h"
#include "winsock.h"

class TSpareReset {
public:
    TSpareReset() = default;
    ~TSpareReset() { Stop(); }
    TSpareReset(const TSpareReset&) = delete;
    TSpareReset& operator=(const TSpareReset&) = delete;

    // Takes a failed connect's socket, with the address it failed to reach:
    // false when no thread could be had (the socket stays the caller's).
    bool Hand(SOCKET s, const sockaddr_storage& target, int length);
    // Moves the sockets made ready so far to the end of spares.
    void TakeReady(std::vector<SOCKET>& spares);
    // Closes every socket the helper holds, waiting only for a connect it
    // is making; a helper thread not yet started touches no socket after.
    void Stop();

private:
    struct TFailed {
        SOCKET Socket;
        sockaddr_storage Target;
        int Length;
    };
    // What the helper's thread shares with the scan's; it lives as long as
    // either of them.
    struct TShared {
        TLock Lock;
        TCondition Changed;
        bool Stopping = false;
        bool Connecting = false;
        std::deque<TFailed> Failed;
        std::vector<SOCKET> Ready;
    };
    static void Work(const std::shared_ptr<TShared>& shared);

    std::shared_ptr<TShared> shared_;
};
