// The Trace tab: echo requests with time-to-live 1, 2, 3, … and one line per
// answering router, until the target answers, a probe goes unanswered, a
// failure, or the hop limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"
#include "probes/hops.h"

// The controls a trace works on.
struct TTraceTab {
    TWidget& HostEdit;
    TWidget& TimeoutEdit;
    TWidget& MaxHopsEdit;
    TWidget& StartButton;
    TResultList& List;
    TPump& Pump;
};

struct TTraceState {
    int32_t Timeout = 0;  // ms per probe
    int32_t MaxHops = 0;
    TResultList* ResultList = nullptr;
    TTraceProbe* Client = nullptr;  // open for the trace
    uint32_t SendTick = 0;
    int32_t Hop = 0;
};

// The tab and the echo requests that every later trace uses.
void BindTraceTab(const TTraceTab& tab, TTraceProbe& probe);

// The Start button's work: the tab's fields disabled, the host looked up,
// the whole trace, the fields enabled again.
void TraceFromTab();

// Reads Timeout and Max Hops from their fields, capping them at 10000 and
// 1000 (written back); a negative Timeout waits as 0.
void BeginTrace(TTraceState& state);
// Runs the whole trace to target into list and returns when it has ended.
void StartTrace(TTraceState& state, const std::string& target, TResultList& list);
// One hop: false when the trace is over.
bool NextHop(TTraceState& state);
// Writes the line for a reply: false when the trace is over.
bool ReportHop(TTraceState& state, const TReplyStatus& reply);
void AddHopLine(TTraceState& state, uint32_t sendTick, const TReplyStatus& reply, const char* word);

// A hop line: columns at 0, 17, 25 and 31; for IPv6 the address column is
// 41 wide, for addresses of up to 39 characters.
std::string HopLine(const std::string& address, uint32_t elapsedMs, int ttl, const std::string& word, bool v6 = false);
// The header line, its columns as the hop lines'.
std::string TraceHeader(bool v6);
// A hop line with its values apart.
TResultLine HopResult(int32_t hop, const std::string& address, uint32_t elapsedMs, int ttl, const char* word,
                      bool v6 = false);
// The status word of an answer: OK, TIMEOUT, UNREACHABLE or ERROR.
const char* HopWord(TReplyKind kind);

// The names of a hop line's values.
extern const std::vector<std::string> TraceFields;
// Whether the latest trace ended because the system has no route to the
// target (its request was refused, not answered).
extern bool TraceNoRoute;
