#include "trace.h"

#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"

const std::vector<std::string> TraceFields = {"hop", "address", "time_ms", "ttl", "status"};
bool TraceNoRoute = false;

namespace {

const char Header[] = "IP               Time    TTL   Status";
// An IPv6 address takes up to 39 characters.
const char V6Pad[] = "                                        ";
const size_t V6AddressEnd = 41;
const size_t V6Shift = V6AddressEnd - 17;
const char NoAddress[] = "0.0.0.0";
const char MaxHopsWord[] = "MAX HOPS EXCEEDED";
const char ErrorWord[] = "ERROR";
const TLimit TimeoutLimit = {NoLowerLimit, 10000};
const TLimit MaxHopsLimit = {NoLowerLimit, 1000};

std::optional<TTraceTab> Tab;
TTraceProbe* Probe = nullptr;

// The line that ends a trace without an answer of its own.
void AddEndLine(TTraceState& state, const char* word)
{
    state.ResultList->Add(HopResult(state.Hop, NoAddress, 0, 0, word));
}

} // namespace

void BindTraceTab(const TTraceTab& tab, TTraceProbe& probe)
{
    Tab.reset();
    Tab.emplace(tab);
    Probe = &probe;
}

std::string HopLine(const std::string& address, uint32_t elapsedMs, int ttl, const std::string& word, bool v6)
{
    size_t shift = v6 ? V6Shift : 0;
    std::string line = AppendColumn("", address, v6 ? V6Pad : "          ", 17 + shift);
    line = AppendColumn(line, std::to_string(elapsedMs), "       ", 25 + shift);
    line = AppendColumn(line, IntToText(ttl), "     ", 31 + shift);
    return line + word;
}

std::string TraceHeader(bool v6)
{
    if (!v6)
        return Header;
    return AppendColumn("", "IP", V6Pad, V6AddressEnd) + std::string(Header).substr(17);
}

TResultLine HopResult(int32_t hop, const std::string& address, uint32_t elapsedMs, int ttl, const char* word, bool v6)
{
    TResultLine line;
    line.Text = HopLine(address, elapsedMs, ttl, word, v6);
    line.Record = {{TraceFields[0], int64_t{hop}},
                   {TraceFields[1], address},
                   {TraceFields[2], int64_t{elapsedMs}},
                   {TraceFields[3], int64_t{ttl}},
                   {TraceFields[4], std::string(word)}};
    return line;
}

const char* HopWord(TReplyKind kind)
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
    return ErrorWord;
}

// A host that does not resolve is said to be unknown and nothing is sent:
// a route that timed out would read as a host that does not answer.
void TraceFromTab()
{
    TTraceTab& tab = *Tab;
    TraceNoRoute = false;
    TRunningTab running(tab.StartButton, nullptr, {&tab.HostEdit, &tab.TimeoutEdit, &tab.MaxHopsEdit}, tab.Pump);
    std::string host = tab.HostEdit.GetText();
    TAddressBytes address;
    TLookupEnd lookup = ResolveHostAddress(Trim(host), address, tab.Pump);
    if (lookup == TLookupEnd::NotFound) {
        tab.List.Clear();
        tab.List.Add(UnknownHostLine(host));
    }
    if (lookup != TLookupEnd::Found)
        return;
    TTraceState state;
    BeginTrace(state);
    StartTrace(state, AddressToText(address), tab.List);
}

void BeginTrace(TTraceState& state)
{
    state.Timeout = ReadNumberField(Tab->TimeoutEdit, TimeoutLimit);
    // A negative wait would be unbounded or fail; it polls once instead.
    if (state.Timeout < 0)
        state.Timeout = 0;
    state.MaxHops = ReadNumberField(Tab->MaxHopsEdit, MaxHopsLimit);
}

// A failure anywhere in a probe, its line or a later hop ends the trace with
// the one error line.
void StartTrace(TTraceState& state, const std::string& target, TResultList& list)
{
    state.ResultList = &list;
    list.Clear();
    list.Add(HeaderLine(TraceHeader(false)));
    state.Hop = 0;
    try {
        TProbeSession<TTraceProbe> client(*Probe, target);
        state.Client = Probe;
        while (NextHop(state)) {
        }
    } catch (...) {
        AddEndLine(state, ErrorWord);
    }
    state.Client = nullptr;
}

bool NextHop(TTraceState& state)
{
    TPump& pump = Tab->Pump;
    pump.Pump();
    // The window is gone: there is nowhere left to report to.
    if (pump.Ending())
        return false;
    ++state.Hop;
    if (state.Hop >= state.MaxHops) {
        AddEndLine(state, MaxHopsWord);
        return false;
    }
    state.SendTick = state.Client->TickCount();
    TReplyStatus reply = state.Client->Echo(state.Hop, state.Timeout, pump, state.SendTick);
    // A wait the host abandoned has no answer to show.
    if (pump.Ending())
        return false;
    return ReportHop(state, reply);
}

bool ReportHop(TTraceState& state, const TReplyStatus& reply)
{
    AddHopLine(state, state.SendTick, reply, HopWord(reply.Status));
    TraceNoRoute = reply.NoRoute;
    return reply.Status == TReplyKind::ReplyTtlExceeded;
}

void AddHopLine(TTraceState& state, uint32_t sendTick, const TReplyStatus& reply, const char* word)
{
    uint32_t elapsed = state.Client->TickCount() - sendTick;
    state.ResultList->Add(HopResult(state.Hop, reply.SourceAddress, elapsed, reply.ReplyTtl, word));
}
