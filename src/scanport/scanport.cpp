#include "scanport.h"

#include <algorithm>
#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "core/waits.h"
#include "scanport/portsweep.h"

const std::vector<std::string> PortScanFields = {"port", "service"};
const std::vector<std::string> HostPortFields = {"host", "port", "service", "rtt_ms"};
bool PortScanNoRoute = false;

namespace {

const char LinePrefix[] = "  ";
// A network's lines: an IPv4 address's column, an IPv6 one's, the port's
// and the service's.
const size_t Ipv4Column = 16, Ipv6Column = 40, PortColumn = 7, ServiceColumn = 16;
const char ProgressPrefix[] = "Current ports: ";
// No connect may hold a batch for more than ten seconds; a negative
// timeout waits 0.
const TLimit TimeoutLimit = {NoLowerLimit, 10000};
// Connects started between two looks at the host: each is a few system
// calls (under Wine, each a call to the wine server), and a window on a
// busy machine must still answer within a frame or two.
const int ConnectsPerStep = 16;

std::optional<TPortScanTab> Tab;
TPortProbe* Probe = nullptr;

int32_t ConnectWait(TWidget& timeoutEdit)
{
    return std::max<int32_t>(ReadNumberField(timeoutEdit, TimeoutLimit), 0);
}

void AddOpenPort(TPortScanTab& tab, int port)
{
    std::string service = Probe->ServiceName(port);
    TResultLine line;
    line.Text = PortLine(port, service);
    line.Record = {{PortScanFields[0], int64_t{port}}, {PortScanFields[1], std::monostate{}}};
    if (!service.empty())
        line.Record[1].Value = service;
    line.Current = true;
    tab.List.Add(line);
}

void ShowProgress(TPortScanTab& tab, int batch, int first, int last)
{
    tab.Progress.ProgressPosition(batch);
    tab.CurrentLabel.SetText(ProgressPrefix + IntToText(first) + "-" + IntToText(last));
}

// Lists the ports batch after batch until the last, or until Stop; the
// connects of later batches are under way meanwhile.
void ScanBatches(TPortScanTab& tab, const TNetAddress& target)
{
    const std::vector<int>& ports = tab.Ports.Ports;
    const size_t width = static_cast<size_t>(tab.Ports.BatchWidth);
    const size_t batches = (ports.size() + width - 1) / width;
    tab.Progress.ProgressMaximum(static_cast<int>(batches) - 1);
    const std::vector<TNetAddress> hosts = {target};
    TPortSweep sweep(*Probe, hosts, ports, {ConnectWait(tab.TimeoutEdit), false}, ConnectsPerStep);
    for (size_t batch = 0; batch < batches; ++batch) {
        size_t first = batch * width;
        size_t last = std::min(first + width, ports.size()) - 1;
        if (!sweep.AwaitThrough(last, tab.Pump))
            break;
        for (size_t place = first; place <= last; ++place)
            if (sweep.Outcome(place)->End == TPortEnd::Open)
                AddOpenPort(tab, ports[place]);
        ShowProgress(tab, static_cast<int>(batch), ports[first], ports[last]);
        tab.Pump.Pump();
        if (!tab.StopButton.GetEnabled())
            break;
    }
    sweep.GiveUpAll(tab.Pump);
    PortScanNoRoute = sweep.NoRouteOnly();
}

} // namespace

void BindPortScanTab(const TPortScanTab& tab, TPortProbe& probe)
{
    Tab.reset();
    Tab.emplace(tab);
    Probe = &probe;
}

std::vector<int> PortSpan(int first, int last)
{
    std::vector<int> ports;
    for (int port = first; port <= last; ++port)
        ports.push_back(port);
    return ports;
}

std::string PortPad(int digits)
{
    return std::string(static_cast<size_t>(std::max(7 - digits, 1)), ' ');
}

std::string PortLine(int port, const std::string& service)
{
    std::string number = IntToText(port);
    std::string line = LinePrefix + number;
    if (!service.empty())
        line += PortPad(static_cast<int>(number.size())) + service;
    return line;
}

namespace {

// The text and spaces up to width, at least one.
std::string Padded(const std::string& text, size_t width)
{
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string AddressColumn(const std::string& address)
{
    return Padded(address, address.find(':') == std::string::npos ? Ipv4Column : Ipv6Column);
}

} // namespace

std::string HostPortLine(const std::string& address, int port, const std::string& service, uint32_t rttMs)
{
    return AddressColumn(address) + Padded(IntToText(port), PortColumn) + Padded(service, ServiceColumn) +
           std::to_string(rttMs) + " ms";
}

std::string EndsText(size_t refused, size_t silent)
{
    return std::to_string(refused) + " refused, " + std::to_string(silent) + " silent";
}

std::string ClosedHostLine(const std::string& address, size_t refused, size_t silent)
{
    return AddressColumn(address) + "no open port (" + EndsText(refused, silent) + ")";
}

void StopPortScan()
{
    Tab->StopButton.SetEnabled(false);
}

// A host that does not resolve is said to be unknown, and nothing is
// scanned: an empty list would read as a host with every port closed. The
// tab is running while the name is looked up, so Start cannot be pressed
// twice meanwhile.
void RunPortScan()
{
    TPortScanTab& tab = *Tab;
    PortScanNoRoute = false;
    TProbeSession<TPortProbe> sockets(*Probe);
    TRunningTab running(tab.StartButton, &tab.StopButton, {&tab.HostEdit, &tab.TimeoutEdit}, tab.Pump);
    tab.List.Clear();
    std::string host = tab.HostEdit.GetText();
    TNetAddress target;
    TLookupEnd lookup = tab.Lookup(Trim(host), target, tab.Pump);
    if (lookup == TLookupEnd::Found && !tab.Ports.Ports.empty())
        ScanBatches(tab, target);
    else if (lookup == TLookupEnd::NotFound)
        tab.List.Add(UnknownHostLine(host));
}
