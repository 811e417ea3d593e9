// TCP connection tests, a batch at a time, as Scan Port uses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/textrules.h"

class TPortProbe {
public:
    virtual ~TPortProbe() = default;
    // Makes the socket library ready for a run.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Starts a connection to each of count ports from firstPort on at once,
    // then waits up to waitMs until every attempt has ended, running the pump
    // a frame at a time meanwhile: for each port whether it accepted.
    virtual std::vector<bool> ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                           TPump& pump) = 0;
    // The services database's name of a TCP port, or empty text.
    virtual std::string ServiceName(int port) = 0;
};
