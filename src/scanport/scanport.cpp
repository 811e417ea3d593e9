#include "scanport.h"

#include <algorithm>
#include <map>
#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"
#include "core/waits.h"

const std::vector<std::string> PortScanFields = {"port", "service"};
bool PortScanNoRoute = false;
std::string PortScanTargetIP;

namespace {

const char LinePrefix[] = "  ";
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

// The run's connection tests: the ports started in order, as many in flight
// as the probe allows, each given the timeout from its own connect. The
// outcomes are kept until the run lists them, batch after batch.
class TConnectSweep {
public:
    TConnectSweep(const TNetAddress& target, const std::vector<int>& ports, int32_t waitMs)
        : target_(target), ports_(ports), wait_(waitMs), outcomes_(ports.size()),
          maxInFlight_(std::max(Probe->MaxConnects(), 1))
    {
    }

    // Waits until every port up to the one at place last has its outcome,
    // keeping the connects in flight meanwhile: false when the host went
    // away first. What has ended is taken in before more connects start, so
    // that no more sockets are open than the host's answers keep waiting.
    bool AwaitThrough(size_t last, TPump& pump)
    {
        for (bool poll = true;;) {
            if (!inFlight_.empty()) {
                const TSlicedWait oldest(inFlight_.begin()->second, wait_);
                for (const TConnectResult& result : Probe->Await(poll ? 0 : oldest.Slice(Probe->TickCount())))
                    Decide(result.Port, result.End);
            }
            poll = GiveUpOverdue();
            poll = StartMore() || poll;
            while (decided_ < ports_.size() && outcomes_[decided_])
                ++decided_;
            if (decided_ > last)
                return true;
            if (pump.Ending())
                return false;
            pump.Pump();
        }
    }

    std::optional<TConnectEnd> Outcome(size_t place) const { return outcomes_[place]; }

    // A run that ends with connects in flight (Stop) closes them a step's
    // worth at a time, its host answering between.
    void GiveUpAll(TPump& pump)
    {
        while (!inFlight_.empty() && !pump.Ending()) {
            for (int given = 0; given < ConnectsPerStep && !inFlight_.empty(); ++given) {
                Probe->Abandon(inFlight_.begin()->first);
                inFlight_.erase(inFlight_.begin());
            }
            pump.Pump();
        }
    }

    // Some connects were made, and every one ended for lack of a route.
    bool NoRouteOnly() const { return decided_ > 0 && noRoute_ == decided_; }

private:
    // Starts a step's connects: true when there are more to start at once.
    bool StartMore()
    {
        for (int started = 0; started < ConnectsPerStep; ++started) {
            if (next_ >= ports_.size() || static_cast<int>(inFlight_.size()) >= maxInFlight_)
                return false;
            int port = ports_[next_++];
            TConnectEnd endedAtOnce = TConnectEnd::Closed;
            if (Probe->Connect(target_, port, endedAtOnce))
                inFlight_.emplace(port, Probe->TickCount());
            else
                Decide(port, endedAtOnce);
        }
        return next_ < ports_.size() && static_cast<int>(inFlight_.size()) < maxInFlight_;
    }

    void Decide(int port, TConnectEnd end)
    {
        inFlight_.erase(port);
        size_t place = static_cast<size_t>(std::lower_bound(ports_.begin(), ports_.end(), port) - ports_.begin());
        outcomes_[place] = end;
        if (end == TConnectEnd::NoRoute)
            ++noRoute_;
    }

    // Connects start in port order, so the lowest port in flight is the
    // oldest connect. A step's worth at a time, as they were started: true
    // when more are overdue.
    bool GiveUpOverdue()
    {
        uint32_t now = Probe->TickCount();
        for (int given = 0; !inFlight_.empty() && TSlicedWait(inFlight_.begin()->second, wait_).Remaining(now) == 0;
             ++given) {
            if (given == ConnectsPerStep)
                return true;
            int port = inFlight_.begin()->first;
            Probe->Abandon(port);
            Decide(port, TConnectEnd::Closed);
        }
        return false;
    }

    TNetAddress target_;
    const std::vector<int>& ports_;
    int32_t wait_;
    std::vector<std::optional<TConnectEnd>> outcomes_;  // by place in ports_
    size_t next_ = 0;     // the place of the next port to connect to
    size_t decided_ = 0;  // every port before this place has its outcome
    std::map<int, uint32_t> inFlight_;  // port → tick count of its connect
    int maxInFlight_;
    size_t noRoute_ = 0;
};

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
    TConnectSweep sweep(target, ports, ConnectWait(tab.TimeoutEdit));
    for (size_t batch = 0; batch < batches; ++batch) {
        size_t first = batch * width;
        size_t last = std::min(first + width, ports.size()) - 1;
        if (!sweep.AwaitThrough(last, tab.Pump))
            break;
        for (size_t place = first; place <= last; ++place)
            if (sweep.Outcome(place) == TConnectEnd::Open)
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
    PortScanTargetIP = lookup == TLookupEnd::Found ? AddressText(target) : "";
    if (lookup == TLookupEnd::Found && !tab.Ports.Ports.empty())
        ScanBatches(tab, target);
    else if (lookup == TLookupEnd::NotFound)
        tab.List.Add(UnknownHostLine(host));
}
