// scanport HOST or scanport NETWORK: the open ports of a host, or of
// every host of a network.
#include <algorithm>
#include <memory>

#include "HostIP/HostIP.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "scanport/portsweep.h"
#include "scanport/scanport.h"

namespace {

// Connects a port scan starts between two looks at the console.
const int PortStepConnects = 64;
// The host × port pairs a network's scan may ask, each outcome kept: a /24
// with 16 384 ports, a /16 with 64 (some 50 MB).
const uint64_t MostPortScanPlaces = uint64_t{1} << 22;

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

} // namespace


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
