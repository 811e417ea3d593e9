// Scan Port's connection tests: non-blocking connects, a batch at a time,
// waited for together with poll.
#pragma once

#include "probes/connects.h"

class TPosixPortProbe : public TPortProbe {
public:
    void Open() override {}
    void Close() override {}
    std::vector<bool> ConnectBatch(const TAddressBytes& address, int firstPort, int count, int32_t waitMs,
                                   TPump& pump) override;
    std::string ServiceName(int port) override;
};
