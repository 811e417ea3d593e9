#include "cli.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "HostIP/HostIP.h"
#include "ScanIP/ScanIP.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "core/vendors.h"
#include "discover/discover.h"
#include "ping/ping.h"
#include "scanport/portsweep.h"
#include "scanport/scanport.h"
#include "trace/pathtrace.h"
#include "trace/trace.h"
#include "version.h"

const std::vector<std::string> HostFields = {"name", "address", "name_source"};

namespace {

const char Program[] = "lanwick-cli";
// Connects a port scan starts between two looks at the console.
const int PortStepConnects = 64;
// The host × port pairs a network's scan may ask, each outcome kept: a /24
// with 16 384 ports, a /16 with 64 (some 50 MB).
const uint64_t MostPortScanPlaces = uint64_t{1} << 22;
// How long host waits for a device to name itself.
const int32_t HostNamesWaitMs = 1000;
// How long discover waits for names once the sweep is over: a device found
// during it had its wait then; one found only at the end (by the
// neighbour table) gets long enough for a phone in power save, which
// answers multicast DNS within 300 to 600 ms.
const int32_t DiscoverLateNamesWaitMs = 600;

TField Number(const char* name, int64_t value)
{
    return {name, value};
}

// How a run ends. An unknown host is said on the error stream, with nothing
// on standard output; after Ctrl+C what was found stands; a target the
// system has no route to is said so.
int Finish(TOutput& output, const TRequest& request, const TRecord& parameters, TConsole& console, bool answered,
           bool noRoute)
{
    const std::string command = request.Command->Name;
    if (output.UnknownHost()) {
        console.Say(command + ": " + *output.UnknownHost() + ": unknown host");
        return ExitTrouble;
    }
    bool stopped = console.Interrupted();
    output.Finish(command, parameters, stopped);
    if (stopped) {
        if (request.Format != TFormat::Json)
            console.Say("stopped");
        return ExitInterrupted;
    }
    if (noRoute) {
        console.Say(command + ": " + request.Operands[0] + ": no route to the host");
        return ExitTrouble;
    }
    return answered ? ExitAnswered : ExitNoAnswer;
}

// -4 and -6 as the lookups take them.
TFamilyChoice FamilyChoice(const TRequest& request)
{
    return request.Has("-4") ? TFamilyChoice::V4 : request.Has("-6") ? TFamilyChoice::V6 : TFamilyChoice::Either;
}

// The family of the target a run found, for a reader of its results: the
// address of the lines says "ipv4" or "ipv6".
TField FamilyField(const std::string& addressText)
{
    if (addressText.empty())
        return {"family", {}};
    return {"family", std::string(addressText.find(':') == std::string::npos ? "ipv4" : "ipv6")};
}

// After the lines: requests sent and answered, the loss, and the shortest,
// average and longest round trip of the answered ones, as ping programs
// print them.
void SummarizePing(TOutput& output)
{
    int64_t sent = static_cast<int64_t>(output.Results().size()), received = 0, sum = 0;
    int64_t shortest = INT64_MAX, longest = 0;
    for (const TResultLine& line : output.Results()) {
        if (std::get<int64_t>(line.Record[4].Value) != 0)
            continue;
        int64_t rtt = std::get<int64_t>(line.Record[2].Value);
        ++received;
        sum += rtt;
        shortest = std::min(shortest, rtt);
        longest = std::max(longest, rtt);
    }
    int64_t lost = sent - received, lossPercent = sent ? lost * 100 / sent : 0;
    TRecord summary = {Number("sent", sent), Number("received", received), Number("lost", lost),
                       Number("loss_percent", lossPercent)};
    std::vector<std::string> lines = {"Packets: sent " + std::to_string(sent) + ", received " +
                                      std::to_string(received) + ", lost " + std::to_string(lost) + " (" +
                                      std::to_string(lossPercent) + "% loss)"};
    if (received == 0) {
        summary.insert(summary.end(), {{"min_ms", {}}, {"avg_ms", {}}, {"max_ms", {}}});
    } else {
        int64_t average = (sum + received / 2) / received;
        summary.insert(summary.end(), {Number("min_ms", shortest), Number("avg_ms", average), Number("max_ms", longest)});
        lines.push_back("Round trip: min " + std::to_string(shortest) + " ms, avg " + std::to_string(average) +
                        " ms, max " + std::to_string(longest) + " ms");
    }
    output.Summarize(summary, lines);
}

int RunPingCommand(const TRequest& request, TCliSystem& system)
{
    if (request.Operands.size() > 1 || request.Operands[0].find('/') != std::string::npos || request.Has("--watch"))
        return RunPingHosts(request, system);
    TConsole& console = system.Console;
    const bool endless = request.Has("-t");
    TConsoleField host(request.Operands[0]), bytes(request.Option("-l")), packets(request.Option("-n")),
        timeout(request.Option("-w"));
    TConsoleControl start, stop(&console);
    TOutput output(console, request.Format, PingFields);
    TConsolePump pump(console, !request.Quiet, [&] {
        return "ping: " + std::to_string(output.Results().size()) + (endless ? " sent" : " of " + packets.GetText());
    });
    PingTargetIP.clear();
    BindPingTab({host, bytes, packets, timeout, start, stop, output, pump, {request.Number("-i"), endless},
                 TargetLookup(FamilyChoice(request))},
                system.Ping);
    RunPing();
    bool answered = false;
    for (const TResultLine& line : output.Results())
        answered = answered || std::get<int64_t>(line.Record[4].Value) == 0;
    if (output.Started())
        SummarizePing(output);
    TRecord parameters = {{"host", host.GetText()}, Number("bytes", request.Number("-l")),
                          {"packets", endless ? TField::TValue{} : TField::TValue{int64_t{request.Number("-n")}}},
                          Number("timeout_ms", request.Number("-w")), Number("interval_ms", request.Number("-i")),
                          FamilyField(PingTargetIP)};
    return Finish(output, request, parameters, console, answered, PingNoRoute);
}

// Whether every hop short of the target stayed silent while the target
// answered (answered: each hop's, the target's last).
bool OnlyTargetAnswered(const std::vector<bool>& answered)
{
    return answered.size() > 1 && answered.back() &&
           std::none_of(answered.begin(), answered.end() - 1, [](bool hop) { return hop; });
}

std::vector<bool> TraceHopsAnswered(const std::vector<TResultLine>& lines)
{
    const std::string silent = HopWord(TReplyKind::ReplyTimedOut);
    std::vector<bool> answered;
    for (const TResultLine& line : lines)
        for (const TField& field : line.Record)
            if (field.Name == TraceFields[4])
                answered.push_back(std::get<std::string>(field.Value) != silent);
    return answered;
}

std::vector<bool> ReportHopsAnswered(const TPathReport& report)
{
    std::vector<bool> answered;
    for (const THopStats& hop : report.Hops)
        answered.push_back(hop.Answered);
    return answered;
}

// The trace's lines, or the report's, in text, CSV or JSON. A host that
// does not resolve is said to be unknown and nothing is sent; a trace that
// cannot have an ICMP socket says why before anything is printed.
int RunTraceCommand(const TRequest& request, TCliSystem& system)
{
    if (request.Has("--watch"))
        return RunTraceWatch(request, system);
    TConsole& console = system.Console;
    const bool report = request.Has("--report");
    const std::string host = request.Operands[0];
    TPathSettings settings;
    settings.TimeoutMs = request.Number("-w");
    settings.MaxHops = request.Number("-h");
    settings.KeepGoing = request.Has("--keep-going");
    const int rounds = request.Number("-c");
    const bool tcp = request.Has("--tcp");
    TPathProbe& probe = tcp ? static_cast<TPathProbe&>(system.TcpPaths) : system.Paths;
    TOutput output(console, request.Format, report ? ReportFields : TraceFields);
    TRecord parameters = {{"host", host}, Number("timeout_ms", settings.TimeoutMs), Number("max_hops", settings.MaxHops),
                          {"keep_going", settings.KeepGoing}};
    if (report)
        parameters.push_back(Number("count", rounds));
    parameters.push_back({"protocol", std::string(tcp ? "tcp" : "icmp")});
    if (tcp) {
        parameters.push_back(Number("port", request.Number("-p")));
        system.TcpPaths.UsePort(static_cast<uint16_t>(request.Number("-p")));
    }
    TConsolePump pump(console, !request.Quiet, [&] {
        return report ? std::string("trace: asking each hop ") + std::to_string(rounds) + " times"
                      : "trace: hop " + std::to_string(output.Results().size() + 1);
    });
    TNetAddress target;
    TLookupEnd lookup = ResolveNetAddress(Trim(host), FamilyChoice(request), target, pump);
    if (lookup == TLookupEnd::NotFound)
        output.Add(UnknownHostLine(host));
    if (lookup != TLookupEnd::Found)
        return Finish(output, request, parameters, console, false, false);
    parameters.push_back(FamilyField(AddressText(target)));
    TProbeSession<TPathProbe> paths(probe, target, settings.TimeoutMs);
    TPathEnd end;
    std::vector<bool> answered;
    if (report) {
        TPathReport found = ReportPath(probe, settings, rounds, pump);
        for (const TResultLine& line : ReportLines(found, target.IsV6()))
            output.Add(line);
        if (found.SilentAfter >= 0)
            output.Note("trace: no answer past hop " + std::to_string(found.SilentAfter) + "; asked " +
                        std::to_string(PathRounds::SilentTail) + " silent hops past it");
        end = found.End;
        answered = ReportHopsAnswered(found);
    } else {
        end = TracePath(probe, target.Family, settings, output, pump);
        answered = TraceHopsAnswered(output.Results());
    }
    // A TCP trace's routers answer with ICMP errors, which a host's firewall
    // may keep out while the target's own answer comes in.
    if (tcp && end == TPathEnd::Target && OnlyTargetAnswered(answered)) {
        std::string advice = system.TcpPaths.SilentRoutersAdvice(target.IsV6());
        output.Note("trace: every router stayed silent while the target answered: a firewall may be keeping the "
                    "routers' answers out" +
                    (advice.empty() ? "" : "; " + advice));
    }
    return Finish(output, request, parameters, console, end == TPathEnd::Target, end == TPathEnd::NoRoute);
}

// A network as scanip takes it (with a / or as three numbers of an
// address); anything else names a host.
bool IsNetworkOperand(const std::string& operand)
{
    TAddressBytes bytes;
    std::string three = !operand.empty() && operand.back() == '.' ? operand.substr(0, operand.size() - 1) : operand;
    return operand.find('/') != std::string::npos ||
           (std::count(three.begin(), three.end(), '.') == 2 && ParseDottedQuad(three + ".0", bytes));
}

std::vector<TNetAddress> SpanHosts(const TAddressSpan& span)
{
    std::vector<TNetAddress> hosts;
    for (uint64_t number = span.First; number <= span.Last; ++number)
        hosts.push_back(span.V6 ? HostOf(span.Base6, static_cast<uint32_t>(number))
                                : TNetAddress::V4(Ipv4Bytes(static_cast<uint32_t>(number))));
    return hosts;
}

// How a scan's ports ended, for a host or the whole scan.
struct TPortTally {
    size_t Open = 0, Refused = 0, Silent = 0;
};

TPortTally Tally(const TPortSweep& sweep, size_t first, size_t last)
{
    TPortTally tally;
    for (size_t place = first; place <= last; ++place) {
        const std::optional<TPortOutcome>& outcome = sweep.Outcome(place);
        if (!outcome)
            continue;
        tally.Open += outcome->End == TPortEnd::Open;
        tally.Refused += outcome->End == TPortEnd::Refused;
        tally.Silent += outcome->End == TPortEnd::Silent;
    }
    return tally;
}

// The lines of one host's ports first to last: one host's as the tab lists
// them, a network's with the host and round trip; a network's host without
// an open port when all are asked for.
void AddHostPorts(TOutput& output, TPortProbe& probe, const TPortSweep& sweep, const std::string& address,
                  const std::vector<int>& ports, size_t first, bool network, bool all)
{
    const size_t last = first + ports.size() - 1;
    for (size_t place = first; place <= last; ++place) {
        const std::optional<TPortOutcome>& outcome = sweep.Outcome(place);
        if (!outcome || outcome->End != TPortEnd::Open)
            continue;
        const int port = ports[place - first];
        const std::string service = probe.ServiceName(port);
        const TField::TValue serviceValue = service.empty() ? TField::TValue{} : TField::TValue{service};
        TResultLine line;
        if (network) {
            line.Text = HostPortLine(address, port, service, outcome->RttMs);
            line.Record = {{HostPortFields[0], address}, {HostPortFields[1], int64_t{port}},
                           {HostPortFields[2], serviceValue}, {HostPortFields[3], int64_t{outcome->RttMs}}};
        } else {
            line.Text = PortLine(port, service);
            line.Record = {{PortScanFields[0], int64_t{port}}, {PortScanFields[1], serviceValue}};
        }
        output.Add(line);
    }
    TPortTally tally = Tally(sweep, first, last);
    if (network && all && tally.Open == 0) {
        TResultLine line;
        line.Text = ClosedHostLine(address, tally.Refused, tally.Silent);
        line.Record = {{HostPortFields[0], address}, {HostPortFields[1], {}}, {HostPortFields[2], {}},
                       {HostPortFields[3], {}}};
        output.Add(line);
    }
}

// Every port of every host asked at once, as far as the system holds; the
// lines go out host after host as their ports end. Without -w each host's
// wait is learned from its answers.
int RunPortScanCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    const std::string target = request.Operands[0];
    const std::vector<int> ports = ParsePortList(request.Option("-p"));
    const bool network = IsNetworkOperand(target);
    if (!network && request.Operands.size() > 1)
        throw TUsageError("scanport", "FIRST and LAST are host numbers of a network, not of a host like '" + target + "'");
    TOutput output(console, request.Format, network ? HostPortFields : PortScanFields);
    std::vector<TNetAddress> hosts;
    std::unique_ptr<TPortSweep> sweep;
    auto progressLine = [&] {
        std::string line = "scanport: " + std::to_string(sweep ? sweep->Decided() : 0) + " of " +
                           std::to_string(hosts.size() * ports.size()) + " ports tested";
        if (network)
            line += " on " + std::to_string(hosts.size()) + " hosts, " + std::to_string(output.Results().size()) +
                    " open";
        return line;
    };
    TConsolePump pump(console, !request.Quiet, progressLine);
    TRecord parameters = {{network ? "network" : "host", target}, {"ports", request.Option("-p")},
                          Number("timeout_ms", request.Number("-w"))};
    if (network) {
        TAddressSpan span = ParseAddressSpan("scanport", request.Operands);
        if ((uint64_t{span.Last} - span.First + 1) * ports.size() > MostPortScanPlaces)
            throw TUsageError("scanport", "a network's scan asks at most " + std::to_string(MostPortScanPlaces) +
                                              " host and port pairs (a /24 with 16384 ports, a /16 with 64)");
        hosts = SpanHosts(span);
        parameters.push_back(FamilyField(span.V6 ? "::" : "0.0.0.0"));
        parameters.push_back({"all", request.Has("--all")});
    } else {
        TNetAddress address;
        TLookupEnd lookup = TargetLookup(FamilyChoice(request))(Trim(target), address, pump);
        if (lookup == TLookupEnd::NotFound)
            output.Add(UnknownHostLine(target));
        parameters.push_back(FamilyField(lookup == TLookupEnd::Found ? AddressText(address) : ""));
        if (lookup != TLookupEnd::Found)
            return Finish(output, request, parameters, console, false, false);
        hosts.push_back(address);
    }
    TPortTally tally;
    if (!ports.empty()) {
        TProbeSession<TPortProbe> session(system.Ports);
        sweep = std::make_unique<TPortSweep>(system.Ports, hosts, ports,
                                             TWaitRule{request.Number("-w"), !request.Has("-w")}, PortStepConnects);
        // After Ctrl+C the open ports found so far are listed all the same.
        bool running = true;
        for (size_t host = 0; host < hosts.size(); ++host) {
            const size_t first = host * ports.size();
            running = running && sweep->AwaitThrough(first + ports.size() - 1, pump);
            AddHostPorts(output, system.Ports, *sweep, AddressText(hosts[host]), ports, first, network,
                         running && request.Has("--all"));
        }
        sweep->GiveUpAll(pump);
        tally = Tally(*sweep, 0, sweep->Places() - 1);
        if (tally.Open == 0 && !console.Interrupted() && !sweep->NoRouteOnly())
            output.Note("scanport: " + (network ? target : AddressText(hosts[0])) + ": none of " +
                        std::to_string(ports.size()) + " ports open" +
                        (network ? " on " + std::to_string(hosts.size()) + " hosts" : "") + " (" +
                        EndsText(tally.Refused, tally.Silent) + ")");
    }
    return Finish(output, request, parameters, console, tally.Open > 0, sweep && sweep->NoRouteOnly());
}

// "a.b.c", the first three numbers of the addresses of a block of 256.
std::string BlockPrefix(uint32_t block)
{
    return std::to_string(block >> 16 & 255) + "." + std::to_string(block >> 8 & 255) + "." +
           std::to_string(block & 255);
}

// An IPv6 network's names, asked ahead and listed in address order as the
// tab lists an IPv4 range's: the address, its host number, the name.
void ScanIPv6Network(const TAddressSpan& span, TOutput& output, TConsole& console, bool showProgress)
{
    uint32_t done = 0;
    TConsolePump pump(console, showProgress, [&] {
        return "scanip: " + AddressText(HostOf(span.Base6, span.First + done)) + " (" + std::to_string(done) + " of " +
               std::to_string(span.Last - span.First + 1) + ")";
    });
    const TNetAddress network = span.Base6;
    const uint32_t first = span.First;
    TReverseLookups lookups([network, first](uint64_t index) { return HostOf(network, first + static_cast<uint32_t>(index)); },
                            uint64_t{span.Last} - span.First + 1);
    for (uint32_t number = span.First; number <= span.Last; ++number, ++done) {
        pump.Pump();
        std::optional<std::string> name = lookups.Name(number - span.First, pump);
        if (!name || console.Interrupted())
            return;
        if (name->empty())
            continue;
        std::string address = AddressText(HostOf(span.Base6, number));
        TResultLine line;
        line.Text = AppendColumn("", address, "                                          ", 41) + *name;
        line.Record = {{IPScanFields[0], address}, {IPScanFields[1], int64_t{number}}, {IPScanFields[2], *name}};
        output.Add(line);
    }
}

// The span is swept a block of 256 addresses at a time, each block by the
// tab's own run; an IPv6 network address after address.
int RunIPScanCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TAddressSpan span = ParseAddressSpan("scanip", request.Operands);
    if (span.V6) {
        TOutput output(console, request.Format, IPScanFields);
        ScanIPv6Network(span, output, console, !request.Quiet);
        return Finish(output, request,
                      {{"prefix", request.Operands[0]}, Number("first", span.First), Number("last", span.Last),
                       {"network", span.Network}, FamilyField("::")},
                      console, !output.Results().empty(), false);
    }
    TConsoleControl start, stop(&console), label;
    TConsoleProgress progress;
    TOutput output(console, request.Format, IPScanFields);
    const long all = static_cast<long>(span.Last - span.First) + 1;
    long doneBefore = 0;
    TConsolePump pump(console, !request.Quiet, [&] {
        long done = doneBefore + (progress.Position < 0 ? 0 : progress.Position + 1L);
        return "scanip: " + label.GetText() + " (" + std::to_string(done) + " of " + std::to_string(all) + ")";
    });
    for (uint32_t block = span.First >> 8; block <= span.Last >> 8 && !console.Interrupted(); ++block) {
        uint32_t low = block == span.First >> 8 ? span.First & 255 : 0;
        uint32_t high = block == span.Last >> 8 ? span.Last & 255 : 255;
        TConsoleField prefix(BlockPrefix(block)), first(std::to_string(low)), last(std::to_string(high));
        progress.Position = -1;
        BindIPScanTab({prefix, first, last, start, stop, label, progress, output, pump});
        RunIPScan();
        doneBefore += static_cast<long>(high - low) + 1;
    }
    TRecord parameters = {{"prefix", request.Operands[0]}, Number("first", span.First - span.Base),
                          Number("last", span.Last - span.Base)};
    if (!span.Network.empty())
        parameters.push_back({"network", span.Network});
    return Finish(output, request, parameters, console, !output.Results().empty(), false);
}

// The devices' names, asked many at once; those not come before Ctrl+C stay
// empty.
void NameDevices(std::vector<TDevice>& devices, TPump& pump)
{
    std::vector<std::string> addresses;
    for (const TDevice& device : devices)
        addresses.push_back(Ipv4Text(device.Address));
    TReverseLookups lookups([addresses](uint64_t index) { return addresses[index]; }, addresses.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        std::optional<std::string> name = lookups.Name(i, pump);
        if (!name)
            return;
        devices[i].Name = *name;
    }
}

// A file's bytes, or none when it cannot be read. (C's streams: those of
// the C++ library would take their locales into a Windows program.)
std::string FileText(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::string text;
    char block[65536];
    size_t got;
    while (file && (got = std::fread(block, 1, sizeof block, file.get())) > 0)
        text.append(block, got);
    return text;
}

// Each MAC's vendor, from the registry's files (UTF-8), read only when a
// device has a MAC.
void NameVendors(std::vector<TDevice>& devices, const std::vector<std::string>& files, const TConsole& console)
{
    if (std::none_of(devices.begin(), devices.end(), [](const TDevice& device) { return device.HasMac; }))
        return;
    TVendorTable vendors;
    for (const std::string& file : files)
        vendors.Add(FileText(file));
    for (TDevice& device : devices)
        if (device.HasMac)
            device.Vendor = console.FromUtf8(vendors.VendorOf(device.Mac));
}

// The names devices gave themselves came in UTF-8 (checked as they were
// read); the console's results are in the system's text.
void OwnNamesAsSystemText(std::vector<TDevice>& devices, const TConsole& console)
{
    for (TDevice& device : devices)
        for (std::string& name : device.OwnNames)
            name = console.FromUtf8(name);
}

// Every address of an IPv4 network asked; the devices listed once the
// asking is over and their names are in.
int RunDiscoverCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TAddressSpan span = ParseAddressSpan("discover", request.Operands);
    if (span.V6)
        throw TUsageError("discover", "NETWORK must be an IPv4 network, not '" + request.Operands[0] + "'");
    TDiscoverSettings settings;
    settings.WaitMs = request.Number("-w");
    TOwnNaming naming(system.Names, settings.WaitMs, DiscoverLateNamesWaitMs);
    std::optional<TProbeSession<TNameProbe>> names;
    try {
        names.emplace(system.Names);
        settings.OnFound = [&naming](uint32_t address) { naming.Ask(address); };
        settings.OnStep = [&naming] { naming.Step(); };
    } catch (const std::exception&) {
        // No UDP socket: the devices keep reverse DNS's names alone.
    }
    TDiscoverProgress progress;
    const uint64_t all = uint64_t{span.Last} - span.First + 1;
    TConsolePump pump(console, !request.Quiet, [&] {
        std::string line = "discover: " + std::to_string(progress.Asked) + " of " + std::to_string(all) +
                           " asked, " + std::to_string(progress.Found) + " found";
        if (progress.Asked > 0)
            line += ", about " + std::to_string((progress.LeftMs + 999) / 1000) + " s left";
        return line;
    });
    std::vector<TDevice> devices;
    {
        TProbeSession<TDeviceProbe> session(system.Devices, span.First, span.Last, settings.WaitMs);
        devices = DiscoverDevices(system.Devices, span.First, span.Last, settings, pump, progress);
    }
    if (names) {
        naming.Gather(devices, pump);
        naming.Name(devices);
        OwnNamesAsSystemText(devices, console);
    }
    NameDevices(devices, pump);
    NameVendors(devices, system.VendorFiles, console);
    TOutput output(console, request.Format, DiscoverFields);
    if (!devices.empty())
        for (const TResultLine& line : DeviceLines(devices))
            output.Add(line);
    TRecord parameters = {{"network", request.Operands[0]}, Number("first", span.First - span.Base),
                          Number("last", span.Last - span.Base), Number("timeout_ms", settings.WaitMs)};
    return Finish(output, request, parameters, console, !devices.empty(), false);
}

// The names a device gives itself, for an address reverse DNS has no name
// for; none without a UDP socket.
TDevice OwnNamesOf(uint32_t address, TNameProbe& probe, TPump& pump, const TConsole& console)
{
    std::vector<TDevice> devices(1);
    devices[0].Address = address;
    try {
        TProbeSession<TNameProbe> session(probe);
        TOwnNaming naming(probe, HostNamesWaitMs, HostNamesWaitMs);
        naming.Gather(devices, pump);
        naming.Name(devices);
        OwnNamesAsSystemText(devices, console);
    } catch (const std::exception&) {
    }
    return devices[0];
}

// An IPv6 address's name, or a name's IPv6 address (where it has no IPv4
// one, or with -6): empty text when there is none.
std::string LookUpIPv6(const std::string& asked, bool reverse, TPump& pump)
{
    TNetAddress address;
    if (ResolveNetAddress(asked, TFamilyChoice::V6, address, pump) != TLookupEnd::Found)
        return "";
    return reverse ? NameOfAddress(address, pump) : AddressText(address);
}

// An address of either family is looked up for its name, anything else for
// its address: IPv4 as the tab's Get IP does, then IPv6. A name without an
// address is an unknown host; an address without a name is an answer of
// none.
int RunHostCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TConsoleField query(request.Operands[0]);
    TConsoleControl result, button;
    TConsolePump pump(console, false, [] { return std::string(); });
    BindHostIPTab({query, result, button, query, result, button, pump});
    std::string asked = Trim(query.GetText());
    TAddressBytes address;
    const TFamilyChoice choice = FamilyChoice(request);
    const bool reverse4 = ParseDottedQuad(asked, address), reverse6 = asked.find(':') != std::string::npos;
    const bool reverse = reverse4 || reverse6;
    if (reverse4)
        GetHostClick();
    else if (!reverse6 && choice != TFamilyChoice::V6)
        GetIPClick();
    if (result.GetText().empty() && !console.Interrupted() && (reverse6 || (!reverse4 && choice != TFamilyChoice::V4)))
        result.SetText(LookUpIPv6(asked, reverse6, pump));
    std::string found = result.GetText(), shown = found, source = found.empty() || !reverse ? "" : "dns";
    if (found.empty() && reverse4 && !console.Interrupted()) {
        TDevice device = OwnNamesOf(Ipv4Number(address), system.Names, pump, console);
        found = BestName(device).Name;
        source = BestName(device).Source;
        shown = ShownName(device);
    }
    TOutput output(console, request.Format, HostFields);
    if (!found.empty()) {
        TResultLine line;
        line.Text = shown;
        line.Record = {{HostFields[0], reverse ? found : asked},
                       {HostFields[1], reverse ? asked : found},
                       {HostFields[2], source.empty() ? TField::TValue{} : TField::TValue{source}}};
        output.Add(line);
    } else if (!console.Interrupted()) {
        if (!reverse)
            output.Add(UnknownHostLine(asked));
        else
            output.Note("host: " + asked + " has no name");
    }
    return Finish(output, request, {{"query", query.GetText()}}, console, !found.empty(), false);
}

int RunCommand(const TRequest& request, TCliSystem& system)
{
    BindResolver(system.Lookup);
    std::string name = request.Command->Name;
    if (name == "ping")
        return RunPingCommand(request, system);
    if (name == "trace")
        return RunTraceCommand(request, system);
    if (name == "scanport")
        return RunPortScanCommand(request, system);
    if (name == "scanip")
        return RunIPScanCommand(request, system);
    if (name == "discover")
        return RunDiscoverCommand(request, system);
    return RunHostCommand(request, system);
}

std::string HelpFor(const std::string& command)
{
    return command.empty() ? std::string(Program) + " --help" : std::string(Program) + " " + command + " --help";
}

int RunRequest(const std::vector<std::string>& arguments, TCliSystem& system)
{
    TConsole& console = system.Console;
    std::string command;
    try {
        TRequest request = ParseCommandLine(arguments);
        command = request.Command ? request.Command->Name : "";
        if (request.Version) {
            console.Out(std::string(Program) + " " + LANWICK_VERSION + console.LineEnd());
            return ExitAnswered;
        }
        if (request.Help) {
            console.Out(request.Command ? CommandHelp(*request.Command) : ProgramHelp());
            return ExitAnswered;
        }
        return RunCommand(request, system);
    } catch (const TUsageError& error) {
        std::string where = error.Command.empty() ? "" : error.Command + ": ";
        console.Say(where + error.what() + "; see " + HelpFor(error.Command));
        return ExitTrouble;
    } catch (const std::exception& error) {
        console.Say((command.empty() ? "" : command + ": ") + error.what());
        return ExitTrouble;
    }
}

} // namespace

int RunConsoleProgram(const std::vector<std::string>& arguments, TCliSystem& system)
{
    int status = RunRequest(arguments, system);
    std::string failure;
    if (!system.Console.FlushOut(failure)) {
        system.Console.Say("cannot write the output: " + failure);
        return ExitTrouble;
    }
    return status;
}
