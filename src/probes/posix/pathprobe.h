// The console program's trace requests over one ICMP or ICMPv6 socket: a
// request per time-to-live, each known by its sequence number.
#pragma once

#include <map>

#include "icmpsocket.h"
#include "probes/hoprequests.h"

class TPosixPathProbe : public TPathProbe {
public:
    void Open(const TNetAddress& target, int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TSendEnd Send(uint32_t probe, int ttl) override;
    std::vector<THopAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override { return MonotonicUs(); }

private:
    TIcmpSocket socket_;
    TNetAddress target_;
    std::map<uint16_t, uint32_t> probes_;  // request number by the sequence it was sent with
};
