// The Trace tab: echo requests with time-to-live 1, 2, 3, … and one line per
// answering router, until the target answers, a probe goes unanswered, a
// failure, or the hop limit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IdIcmpClient/IdIcmpClient.h"

class TControl;

struct TTraceState {
    int32_t Timeout = 0;  // ms per probe
    int32_t MaxHops = 0;
    TControl* ResultList = nullptr;
    std::unique_ptr<TIdIcmpClient> Client;
    uint32_t SendTick = 0;
    int32_t Hop = 0;
};

// Reads Timeout and Max Hops from their fields, capping them at 10000 and
// 1000 (written back); a negative Timeout waits as 0.
void BeginTrace(TTraceState& state);
// Runs the whole trace to target into list and returns when it has ended.
void StartTrace(TTraceState& state, const std::string& target, TControl& list);
void NextHop(TTraceState& state);
void ReportHop(TTraceState& state, const TReplyStatus& reply);
void AddHopLine(TTraceState& state, uint32_t sendTick, const TReplyStatus& reply, const char* word);

// A hop line: columns at 0, 17, 25 and 31.
std::string HopLine(const std::string& address, uint32_t elapsedMs, int ttl, const std::string& word);
