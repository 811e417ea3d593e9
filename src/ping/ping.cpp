#include "ping.h"

#include <algorithm>
#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/threads.h"
#include "core/textrules.h"

std::string PingTargetIP;
bool PingNoRoute = false;
const std::vector<std::string> PingFields = {"ip", "bytes", "rtt_ms", "status", "status_code", "status_text"};

namespace {

const char Header[] = "IP                Bytes   RTT    Satus";
// An IPv6 address takes up to 39 characters.
const char V6Pad[] = "                                         ";
const size_t V6AddressEnd = 41;
const size_t V6Shift = V6AddressEnd - 18;
// Bytes and Timeout are compared unsigned, so a negative value is too large.
const TLimit BytesLimit = {0, 65500};
const TLimit PacketsLimit = {1, 256};
const TLimit TimeoutLimit = {0, 10000};

std::optional<TPingTab> Tab;
TPingProbe* Probe = nullptr;

const char* StatusWord(int32_t status)
{
    if (status == static_cast<int32_t>(IpStatus::Success))
        return "OK";
    if (status == static_cast<int32_t>(IpStatus::ReqTimedOut))
        return "TIMEOUT";
    return "ERROR";
}

std::string StatusText(int32_t status)
{
    std::string word = StatusWord(status);
    return word == "ERROR" ? word + " (" + IntToText(status) + ")" : word;
}

int32_t ShownRtt(int32_t rtt, int32_t status)
{
    return status == static_cast<int32_t>(IpStatus::Success) ? rtt : 0;
}

// The pause between two requests, with the host's pump running once a
// frame: false when the host went away meanwhile.
bool Pause(int32_t ms, TPump& pump)
{
    const uint64_t until = SteadyMs() + static_cast<uint64_t>(ms);
    while (!pump.Ending()) {
        uint64_t now = SteadyMs();
        if (now >= until)
            return true;
        SleepMs(static_cast<uint32_t>(std::min<uint64_t>(until - now, FrameMs)));
        pump.Pump();
    }
    return false;
}

// A request whose wait the host abandoned (its window closed, Ctrl+C) gets
// no line: nobody is left to read it, and it has no answer.
void SendSeries(TPingTab& tab, const TNetAddress& destination, uint32_t bytes)
{
    int32_t count = ReadNumberField(tab.PacketsEdit, PacketsLimit);
    uint32_t timeout = static_cast<uint32_t>(ReadNumberField(tab.TimeoutEdit, TimeoutLimit));
    bool noRoute = true;
    int32_t sent = 0;
    for (; tab.Pace.Endless || sent < count; ++sent) {
        if (sent > 0 && tab.Pace.IntervalMs > 0 && !Pause(tab.Pace.IntervalMs, tab.Pump))
            break;
        TEchoReply reply = Probe->Echo(destination, bytes, timeout, tab.Pump);
        if (tab.Pump.Ending())
            break;
        noRoute = noRoute && reply.NoRoute;
        AddReplyLine(reply.DataSize, static_cast<int32_t>(reply.RoundTripTime), static_cast<int32_t>(reply.Status));
        tab.Pump.Pump();
        if (!tab.StopButton.GetEnabled())
            break;
    }
    PingNoRoute = noRoute && sent > 0;
}

} // namespace

void BindPingTab(const TPingTab& tab, TPingProbe& probe)
{
    Tab.reset();
    Tab.emplace(tab);
    Probe = &probe;
}

std::string ReplyLine(const std::string& ip, int32_t bytes, int32_t rtt, int32_t status, bool v6)
{
    size_t shift = v6 ? V6Shift : 0;
    std::string line = AppendColumn("", ip, v6 ? V6Pad : "           ", 18 + shift);
    line = AppendColumn(line, IntToText(bytes), "        ", 26 + shift);
    line = AppendColumn(line, IntToText(ShownRtt(rtt, status)), "       ", 33 + shift);
    return line + StatusText(status);
}

std::string PingHeader(bool v6)
{
    if (!v6)
        return Header;
    return AppendColumn("", "IP", V6Pad, V6AddressEnd) + std::string(Header).substr(18);
}

void AddReplyLine(int32_t bytes, int32_t rtt, int32_t status)
{
    TResultLine line;
    line.Text = ReplyLine(PingTargetIP, bytes, rtt, status, PingTargetIP.find(':') != std::string::npos);
    line.Record = {{PingFields[0], PingTargetIP},
                   {PingFields[1], int64_t{bytes}},
                   {PingFields[2], int64_t{ShownRtt(rtt, status)}},
                   {PingFields[3], std::string(StatusWord(status))},
                   {PingFields[4], int64_t{status}},
                   {PingFields[5], StatusMeaning(status)}};
    line.Current = true;
    Tab->List.Add(line);
}

std::string StatusMeaning(int32_t status)
{
    static const struct {
        uint32_t Status;
        const char* Meaning;
    } meanings[] = {
        {IpStatus::Success, "ok"},
        {IpStatus::Base + 1, "buffer too small"},
        {IpStatus::DestNetUnreachable, "net unreachable"},
        {IpStatus::DestHostUnreachable, "host unreachable"},
        {IpStatus::DestProtUnreachable, "protocol unreachable"},
        {IpStatus::DestPortUnreachable, "port unreachable"},
        {IpStatus::Base + 6, "no resources"},
        {IpStatus::Base + 7, "bad option"},
        {IpStatus::Base + 8, "hardware error"},
        {IpStatus::Base + 9, "packet too big"},
        {IpStatus::ReqTimedOut, "timeout"},
        {IpStatus::Base + 11, "bad request"},
        {IpStatus::BadRoute, "bad route"},
        {IpStatus::TtlExpiredTransit, "ttl expired in transit"},
        {IpStatus::TtlExpiredReassem, "ttl expired in reassembly"},
        {IpStatus::ParamProblem, "parameter problem"},
        {IpStatus::SourceQuench, "source quench"},
        {IpStatus::Base + 17, "option too big"},
        {IpStatus::BadDestination, "bad destination"},
        {IpStatus::DestUnreachable, "unreachable"},
        {IpStatus::Base + 41, "time exceeded"},
        {IpStatus::Base + 42, "bad header"},
        {IpStatus::GeneralFailure, "general failure"},
    };
    for (const auto& entry : meanings)
        if (static_cast<int32_t>(entry.Status) == status)
            return entry.Meaning;
    return "error";
}

void StopPing()
{
    Tab->StopButton.SetEnabled(false);
}

void RunPing()
{
    TPingTab& tab = *Tab;
    tab.List.Clear();
    TRunningTab running(tab.StartButton, &tab.StopButton,
                        {&tab.HostEdit, &tab.BytesEdit, &tab.PacketsEdit, &tab.TimeoutEdit}, tab.Pump);
    PingNoRoute = false;
    tab.Pump.Pump();
    // A window closed in that pump has no host text left to read: a ping of
    // empty text would go to this machine, which nobody asked for.
    if (tab.Pump.Ending())
        return;

    TProbeSession<TPingProbe> service(*Probe);
    uint32_t bytes = static_cast<uint32_t>(ReadNumberField(tab.BytesEdit, BytesLimit));
    std::string host = tab.HostEdit.GetText();
    TNetAddress destination;
    TLookupEnd lookup = tab.Lookup(host, destination, tab.Pump);
    if (lookup == TLookupEnd::NotFound)
        tab.List.Add(UnknownHostLine(host));
    if (lookup != TLookupEnd::Found)
        return;
    Probe->Prepare(destination.Family);
    tab.List.Add(HeaderLine(PingHeader(destination.IsV6())));
    PingTargetIP = AddressText(destination);
    SendSeries(tab, destination, bytes);
}
