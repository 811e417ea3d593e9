// ping HOST HOST...: every host at once, each at its interval, a row per
// host at the end (or, with --watch, the rows live on the terminal). A
// host that does not resolve is listed with its error; the rest go on.
#include <algorithm>
#include <stdexcept>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "ping/pingmany.h"

namespace {

// Without -i, each host is asked once a second, as fping and mtr do.
const uint64_t DefaultIntervalUs = 1000000;
// A network of more addresses is discover's to sweep: each silent address
// on this machine's segment holds a neighbour entry while it is resolved.
const uint32_t MostNetworkHosts = 1024;

TFleetHost Unpinged(const std::string& host, const std::string& error)
{
    TFleetHost entry;
    entry.Host = host;
    entry.Error = error;
    return entry;
}

// A network (a.b.c.d/N or x::/N, as scanip takes one) stands for each of
// its addresses; anything else is a host's name or address.
void AddOperand(const std::string& operand, TFamilyChoice family, std::vector<TFleetHost>& hosts, TPump& pump)
{
    if (operand.find('/') != std::string::npos) {
        TAddressSpan span = ParseAddressSpan("ping", {operand});
        if (span.Last - span.First >= MostNetworkHosts)
            throw TUsageError("ping", "a network of at most " + std::to_string(MostNetworkHosts) +
                                          " addresses (a /22), not '" + operand + "'");
        for (uint32_t number = span.First;; ++number) {
            TFleetHost host;
            host.Address = span.V6 ? HostOf(span.Base6, number) : TNetAddress::V4(Ipv4Bytes(number));
            host.Host = AddressText(host.Address);
            hosts.push_back(host);
            if (number == span.Last)
                return;
        }
    }
    TFleetHost host;
    host.Host = Trim(operand);
    TLookupEnd lookup = ResolveNetAddress(host.Host, family, host.Address, pump);
    hosts.push_back(lookup == TLookupEnd::Found ? host : Unpinged(host.Host, "unknown host"));
}

bool AnyV6(const std::vector<TFleetHost>& hosts)
{
    return std::any_of(hosts.begin(), hosts.end(),
                       [](const TFleetHost& host) { return host.Error.empty() && host.Address.IsV6(); });
}

bool EveryHostAnswered(const std::vector<TFleetHost>& hosts)
{
    return std::all_of(hosts.begin(), hosts.end(), [](const TFleetHost& host) { return host.Received > 0; });
}

TLiveTable LiveRows(const TPingFleet& fleet, bool v6, const std::string& title, const std::string& lastLine)
{
    TLiveTable table;
    table.ColumnEnds = FleetColumnEnds(v6);
    table.Lines = {title};
    for (const TResultLine& line : FleetLines(fleet.Hosts(), v6))
        table.Lines.push_back(Escaped(line.Text, true));
    if (!lastLine.empty())
        table.Lines.push_back(lastLine);
    return table;
}

std::string Summary(const std::vector<TFleetHost>& hosts, bool stopped)
{
    size_t answered = static_cast<size_t>(
        std::count_if(hosts.begin(), hosts.end(), [](const TFleetHost& host) { return host.Received > 0; }));
    return "ping: " + std::to_string(answered) + " of " + std::to_string(hosts.size()) + " hosts answered" +
           (stopped ? "; stopped" : "");
}

// The rows live: the fleet stepped with the live screen's pump; p holds
// the sending (the answers still counted), r starts the counters again.
void WatchFleet(TPingFleet& fleet, TLiveTerminal& terminal, const TConsole& console, bool v6, const std::string& what)
{
    TLiveScreen screen(terminal);
    TLivePump pump(screen, console);
    auto title = [&] { return "ping " + what + (pump.Paused() ? "  PAUSED" : "") + "  (q quit, p pause, r reset)"; };
    screen.Show(LiveRows(fleet, v6, title(), ""));
    while (!fleet.Finished() || pump.Paused()) {
        pump.Pump();
        if (pump.Ending())
            break;
        if (pump.TakeReset())
            fleet.Restart();
        fleet.Hold(pump.Paused());
        fleet.Step();
        screen.Show(LiveRows(fleet, v6, title(), ""));
    }
    const bool stopped = console.Interrupted();
    screen.Show(LiveRows(fleet, v6, title(), Summary(fleet.Hosts(), stopped)));
}

} // namespace

int RunPingHosts(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    const bool watch = request.Has("--watch");
    TLiveTerminal* terminal = watch ? &WatchTerminal(request, console, "ping without --watch") : nullptr;
    if (!system.Fleet)
        throw std::runtime_error("no way to ping many hosts at once on this system");
    TFleetSettings settings;
    settings.Count = request.Has("-t") ? 0 : request.Number("-n");
    settings.IntervalUs = request.Has("-i") ? static_cast<uint64_t>(request.Number("-i")) * 1000 : DefaultIntervalUs;
    settings.TimeoutUs = static_cast<uint64_t>(request.Number("-w")) * 1000;
    settings.DataSize = static_cast<uint32_t>(request.Number("-l"));

    std::vector<TFleetHost> hosts;
    {
        size_t done = 0;
        TConsolePump pump(console, !request.Quiet, [&] {
            return "ping: looking up " + std::to_string(done) + " of " + std::to_string(request.Operands.size());
        });
        for (const std::string& operand : request.Operands) {
            AddOperand(operand, FamilyChoice(request), hosts, pump);
            ++done;
            if (console.Interrupted())
                return ExitInterrupted;
        }
        pump.Flush();
    }
    const bool v6 = AnyV6(hosts);
    TProbeSession<TEchoFleetProbe> session(*system.Fleet, request.Number("-w"));
    TPingFleet fleet(*system.Fleet, hosts, settings);
    if (terminal) {
        std::string what = request.Operands.size() == 1 ? request.Operands[0] : std::to_string(hosts.size()) + " hosts";
        WatchFleet(fleet, *terminal, console, v6, Escaped(what, true));
    } else {
        size_t answers = 0;
        TConsolePump pump(console, !request.Quiet, [&] {
            answers = 0;
            for (const TFleetHost& host : fleet.Hosts())
                answers += host.Received;
            return "ping: " + std::to_string(hosts.size()) + " hosts, " + std::to_string(answers) + " answers";
        });
        RunToEnd(fleet, pump);
        pump.Flush();
        TOutput output(console, request.Format, FleetFields);
        for (const TResultLine& line : FleetLines(fleet.Hosts(), v6))
            output.Add(line);
        TRecord parameters = {{"hosts", int64_t(hosts.size())}, {"bytes", int64_t{request.Number("-l")}},
                              {"packets", settings.Count ? TField::TValue{int64_t{settings.Count}} : TField::TValue{}},
                              {"timeout_ms", int64_t{request.Number("-w")}},
                              {"interval_ms", static_cast<int64_t>(settings.IntervalUs / 1000)}};
        output.Finish("ping", parameters, console.Interrupted());
        if (console.Interrupted() && request.Format != TFormat::Json)
            console.Say("stopped");
    }
    if (console.Interrupted())
        return ExitInterrupted;
    return EveryHostAnswered(fleet.Hosts()) ? ExitAnswered : ExitNoAnswer;
}
