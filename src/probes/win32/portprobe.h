// Scan Port's connection tests: non-blocking Winsock connects, a batch at a
// time, sharing one wait.
#pragma once

#include <optional>

#include "probes/connects.h"
#include "winsock.h"

class TWinPortProbe : public TPortProbe {
public:
    void Open() override;
    void Close() override;
    std::vector<bool> ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                   TPump& pump) override;
    std::string ServiceName(int port) override;

private:
    std::optional<TWinsockStart> sockets_;
    WSAEVENT event_ = WSA_INVALID_EVENT;
};
