#include "scanport.h"

#include <algorithm>
#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"

const std::vector<std::string> PortScanFields = {"port", "service"};

namespace {

const char LinePrefix[] = "  ";
const char ProgressPrefix[] = "Current ports: ";
const char UnknownHostPrefix[] = "Unknow ";
// No batch may hold the window for more than ten seconds; a negative
// timeout waits 0.
const TLimit TimeoutLimit = {NoLowerLimit, 10000};

std::optional<TPortScanTab> Tab;
TPortProbe* Probe = nullptr;

int32_t BatchWait(TWidget& timeoutEdit)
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

// Tests the ports batch after batch until the last, or until Stop.
void ScanBatches(TPortScanTab& tab, const TAddressBytes& target)
{
    const TPortRange& ports = tab.Ports;
    const int batches = (ports.Last - ports.First) / ports.BatchWidth + 1;
    tab.Progress.ProgressMaximum(batches - 1);
    for (int batch = 0; batch < batches; ++batch) {
        int first = ports.First + batch * ports.BatchWidth;
        int last = std::min(first + ports.BatchWidth - 1, ports.Last);
        std::vector<bool> open = Probe->ConnectBatch(target, first, last - first + 1, BatchWait(tab.TimeoutEdit), tab.Pump);
        for (int port = first; port <= last; ++port)
            if (open[static_cast<size_t>(port - first)])
                AddOpenPort(tab, port);
        ShowProgress(tab, batch, first, last);
        tab.Pump.Pump();
        if (!tab.StopButton.GetEnabled())
            break;
    }
}

} // namespace

void BindPortScanTab(const TPortScanTab& tab, TPortProbe& probe)
{
    Tab.reset();
    Tab.emplace(tab);
    Probe = &probe;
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

void StopPortScan()
{
    Tab->StopButton.SetEnabled(false);
}

// A host that does not resolve is said to be unknown, and nothing is
// scanned: an empty list would read as a host with every port closed.
void RunPortScan()
{
    TPortScanTab& tab = *Tab;
    TProbeSession<TPortProbe> sockets(*Probe);
    std::string host = tab.HostEdit.GetText();
    TAddressBytes target;
    bool resolved = ResolveHostAddress(Trim(host), target);
    TRunningTab running(tab.StartButton, &tab.StopButton, {&tab.HostEdit, &tab.TimeoutEdit}, tab.Pump);
    tab.List.Clear();
    if (resolved)
        ScanBatches(tab, target);
    else
        tab.List.Add(MessageLine(UnknownHostPrefix + host));
}
