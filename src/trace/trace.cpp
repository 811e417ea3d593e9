#include "trace.h"

#include <windows.h>

#include "Unit1/Unit1.h"
#include "controls/textrules.h"

namespace {

const char HeaderLine[] = "IP               Time    TTL   Status";
const char MaxHopsLine[] = "0.0.0.0          0       0     MAX HOPS EXCEEDED";
const char ErrorLine[] = "0.0.0.0          0       0     ERROR";
const int32_t MaxTimeout = 10000;
const int32_t MaxMaxHops = 1000;

bool CapAt(int32_t& value, int32_t cap)
{
    if (value <= cap)
        return false;
    value = cap;
    return true;
}

bool CapTimeout(int32_t& value)
{
    return CapAt(value, MaxTimeout);
}

bool CapMaxHops(int32_t& value)
{
    return CapAt(value, MaxMaxHops);
}

const char* WordFor(TReplyKind kind)
{
    switch (kind) {
    case TReplyKind::ReplyEcho:
    case TReplyKind::ReplyTtlExceeded:
        return "OK";
    case TReplyKind::ReplyTimedOut:
        return "TIMEOUT";
    case TReplyKind::ReplyUnreachable:
        return "UNREACHABLE";
    case TReplyKind::ReplyError:
        break;
    }
    return "ERROR";
}

// Sends one probe and reports it; a failure anywhere inside, later hops
// included, ends the trace with the one error line.
void ProbeUnderGuard(TTraceState& state)
{
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    try {
        state.Client->Echo();
        ReportHop(state, state.Client->LastReply);
    } catch (...) {
        state.ResultList->ListAdd(ErrorLine);
    }
    SetErrorMode(previousMode);
}

} // namespace

std::string HopLine(const std::string& address, uint32_t elapsedMs, int ttl, const std::string& word)
{
    std::string line = AppendColumn("", address, "          ", 17);
    line = AppendColumn(line, std::to_string(elapsedMs), "       ", 25);
    line = AppendColumn(line, IntToText(ttl), "     ", 31);
    return line + word;
}

void BeginTrace(TTraceState& state)
{
    state.Timeout = ReadNumberField(*Form1->TraceTimeoutEdit, CapTimeout);
    // A negative wait would be unbounded or fail; it polls once instead.
    if (state.Timeout < 0)
        state.Timeout = 0;
    state.MaxHops = ReadNumberField(*Form1->TraceMaxHopsEdit, CapMaxHops);
}

void StartTrace(TTraceState& state, const std::string& target, TControl& list)
{
    state.ResultList = &list;
    list.ListClear();
    list.ListAdd(HeaderLine);
    try {
        state.Client = std::make_unique<TIdIcmpClient>();
        state.Client->Host = target;
        state.Hop = 0;
        NextHop(state);
    } catch (...) {
        list.ListAdd(ErrorLine);
    }
    state.Client.reset();
}

void NextHop(TTraceState& state)
{
    ProcessMessages();
    // The window is gone: there is nowhere left to report to.
    if (!state.ResultList->Exists())
        return;
    ++state.Hop;
    if (state.Hop >= state.MaxHops) {
        state.ResultList->ListAdd(MaxHopsLine);
        return;
    }
    state.Client->SetTtl(state.Hop);
    state.Client->TimeoutMs = state.Timeout;
    state.SendTick = GetTickCount();
    ProbeUnderGuard(state);
}

void ReportHop(TTraceState& state, const TReplyStatus& reply)
{
    AddHopLine(state, state.SendTick, reply, WordFor(reply.Status));
    if (reply.Status == TReplyKind::ReplyTtlExceeded)
        NextHop(state);
}

void AddHopLine(TTraceState& state, uint32_t sendTick, const TReplyStatus& reply, const char* word)
{
    state.ResultList->ListAdd(HopLine(reply.SourceAddress, GetTickCount() - sendTick, reply.ReplyTtl, word));
}
