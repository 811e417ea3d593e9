// Asking devices for the names they give themselves: each way of
// core/ownnames over UDP, many devices at once, no privilege needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ownnames.h"

struct TOwnName {
    uint32_t Address = 0;  // IPv4, host order
    TNameWay Way = TNameWay::Mdns;
    std::string Name;
};

class TNameProbe {
public:
    virtual ~TNameProbe() = default;
    // Makes ready to ask. Throws, with the system's reason, when no socket
    // may be had.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Asks the address every way, without waiting: false when a question
    // could not go now (the system's buffers are full), to be asked again.
    virtual bool Ask(uint32_t address) = 0;
    // Waits up to waitMs (0 polls) for answers: the names that came, read
    // up to a bound, so that a flood of datagrams never holds the caller.
    virtual std::vector<TOwnName> Await(int32_t waitMs) = 0;
    // Microseconds of a clock that only goes forward.
    virtual uint64_t NowUs() = 0;
};
