// Trace's echo requests: over a raw socket through the echo client, or
// through the ICMP service for a user whom the system refuses a raw socket,
// or whose firewall silences the raw socket's answers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IdIcmpClient/IdIcmpClient.h"
#include "icmpservice.h"
#include "probes/hops.h"

class TWinTraceProbe : public TTraceProbe {
public:
    // Where the echo client's socket stack comes from; it is asked for at
    // the start of each trace.
    using TStackSource = std::function<TIdStack&()>;
    explicit TWinTraceProbe(TStackSource stack);

    void Open(const std::string& target) override;
    void Close() override;
    TReplyStatus Echo(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick) override;
    uint32_t TickCount() override;

private:
    TReplyStatus RawEcho(int32_t ttl, int32_t timeoutMs, TPump& pump, uint32_t& sentTick);
    TReplyStatus ServiceEcho(int32_t ttl, int32_t timeoutMs, TPump& pump);

    TStackSource stack_;
    std::unique_ptr<TIdIcmpClient> client_;
    std::string target_;
    // Decided once per trace: at its first probe when the raw socket is
    // refused, or at a silent hop that the service finds answering.
    bool useService_ = false;
    TIcmpService service_;
    std::vector<char> data_;
};
