// The raw-socket client base: owns the socket, opens it on demand with the
// protocol and time-to-live, and closes it.
#pragma once

#include <cstdint>
#include <memory>

#include "IdStack/IdSocketHandle.h"

class TIdRawBase {
public:
    explicit TIdRawBase(TIdStack& stack);
    virtual ~TIdRawBase() = default;

    int32_t Protocol = 1;  // ICMP
    int32_t Ttl = 128;

    // Stores the time-to-live and applies it to the (opened) socket.
    void SetTtl(int32_t value);
    // The socket was opened, but the library refused to make it.
    bool SocketRefused() const { return socket_->Refused(); }

protected:
    // The socket, opened if it was closed, with IP_TTL applied.
    TIdSocketHandle& Socket();
    void CloseSocket();
    TIdStack& Stack() { return stack_; }

private:
    void ApplyTtl();

    TIdStack& stack_;
    std::unique_ptr<TIdSocketHandle> socket_;
};
