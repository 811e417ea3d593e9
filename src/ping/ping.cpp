#include "ping.h"

#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"

std::string PingTargetIP;
const std::vector<std::string> PingFields = {"ip", "bytes", "rtt_ms", "status", "status_code"};

namespace {

const char Header[] = "IP                Bytes   RTT    Satus";
const char UnknownHostPrefix[] = "Unknow ";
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

void SendSeries(TPingTab& tab, const TAddressBytes& destination, uint32_t bytes)
{
    int32_t count = ReadNumberField(tab.PacketsEdit, PacketsLimit);
    uint32_t timeout = static_cast<uint32_t>(ReadNumberField(tab.TimeoutEdit, TimeoutLimit));
    for (int32_t i = 0; i < count; ++i) {
        TEchoReply reply = Probe->Echo(destination, bytes, timeout, tab.Pump);
        AddReplyLine(reply.DataSize, static_cast<int32_t>(reply.RoundTripTime), static_cast<int32_t>(reply.Status));
        tab.Pump.Pump();
        if (!tab.StopButton.GetEnabled())
            break;
    }
}

} // namespace

void BindPingTab(const TPingTab& tab, TPingProbe& probe)
{
    Tab.reset();
    Tab.emplace(tab);
    Probe = &probe;
}

std::string ReplyLine(const std::string& ip, int32_t bytes, int32_t rtt, int32_t status)
{
    std::string line = AppendColumn("", ip, "           ", 18);
    line = AppendColumn(line, IntToText(bytes), "        ", 26);
    line = AppendColumn(line, IntToText(ShownRtt(rtt, status)), "       ", 33);
    return line + StatusText(status);
}

void AddReplyLine(int32_t bytes, int32_t rtt, int32_t status)
{
    TResultLine line;
    line.Text = ReplyLine(PingTargetIP, bytes, rtt, status);
    line.Record = {{PingFields[0], PingTargetIP},
                   {PingFields[1], int64_t{bytes}},
                   {PingFields[2], int64_t{ShownRtt(rtt, status)}},
                   {PingFields[3], std::string(StatusWord(status))},
                   {PingFields[4], int64_t{status}}};
    line.Current = true;
    Tab->List.Add(line);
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
    tab.Pump.Pump();

    TProbeSession<TPingProbe> service(*Probe);
    uint32_t bytes = static_cast<uint32_t>(ReadNumberField(tab.BytesEdit, BytesLimit));
    std::string host = tab.HostEdit.GetText();
    TAddressBytes destination;
    TLookupEnd lookup = ResolveHostAddress(host, destination, tab.Pump);
    if (lookup == TLookupEnd::NotFound)
        tab.List.Add(MessageLine(UnknownHostPrefix + host));
    if (lookup != TLookupEnd::Found)
        return;
    tab.List.Add(HeaderLine(Header));
    PingTargetIP = AddressToText(destination);
    SendSeries(tab, destination, bytes);
}
