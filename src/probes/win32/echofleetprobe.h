// Echo requests to many hosts through the system's ICMP services: a path
// probe per host (IcmpSendEcho2 or Icmp6SendEcho2 with an event per
// request), each opened at its host's first request.
#pragma once

#include <map>
#include <memory>

#include "pathprobe.h"
#include "probes/echofleet.h"

class TWinEchoFleetProbe : public TEchoFleetProbe {
public:
    void Open(int32_t longestWaitMs) override;
    void Close() override;
    int MostInFlight() override;
    TEchoSend Send(uint32_t probe, const TNetAddress& target, uint32_t dataSize) override;
    std::vector<TEchoAnswer> Await(int32_t waitMs) override;
    uint64_t NowUs() override;

private:
    std::vector<TEchoAnswer> TakeAnswers();

    int32_t longestWaitMs_ = 0;
    std::map<std::string, std::unique_ptr<TWinPathProbe>> hosts_;  // by address text
};
