// One socket, owned by a client of the socket layer.
#pragma once

#include <cstdint>
#include <string>

#include "IdStack.h"

class TIdSocketHandle {
public:
    explicit TIdSocketHandle(TIdStack& stack) : stack_(stack) {}
    ~TIdSocketHandle() { CloseSocket(); }
    TIdSocketHandle(const TIdSocketHandle&) = delete;
    TIdSocketHandle& operator=(const TIdSocketHandle&) = delete;

    // Counts as open even when the socket could not be made: every later
    // call on it then fails without a word.
    void OpenSocket(int type, int protocol);
    bool Opened() const { return opened_; }
    // Open, but the library gave no socket.
    bool Refused() const { return opened_ && handle_ == InvalidSocket; }
    void SetOption(int level, int option, const void* value, int length);
    // False when the system refused the send for lack of a route.
    bool SendTo(const std::string& address, uint16_t port, const void* buffer, int length);
    // select's result on a read set of this socket: 1, 0 or -1.
    int SelectReadable(int32_t milliseconds);
    int Receive(void* buffer, int length);
    void CloseSocket();

private:
    TIdStack& stack_;
    TSocket handle_ = InvalidSocket;
    bool opened_ = false;
};
