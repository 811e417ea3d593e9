#include "ScanIP.h"

#include <functional>
#include <optional>

#include "HostIP/HostIP.h"
#include "core/tabs.h"
#include "core/textrules.h"

std::string IPScanPrefix;
uint32_t IPScanFirst = 0;
uint32_t IPScanLast = 0;
const std::vector<std::string> IPScanFields = {"address", "host_number", "name"};

namespace {

const char ProgressPrefix[] = "Current IP: ";

std::optional<TIPScanTab> Tab;

void AddNamedAddress(TIPScanTab& tab, const std::string& address, uint32_t hostNumber, const std::string& name)
{
    TResultLine line;
    line.Text = address + HostNumberPad(hostNumber) + name;
    line.Record = {{IPScanFields[0], address}, {IPScanFields[1], int64_t{hostNumber}}, {IPScanFields[2], name}};
    line.Current = true;
    tab.List.Add(line);
}

std::string AddressText(const std::string& prefix, uint32_t hostNumber)
{
    return prefix + std::to_string(hostNumber);
}

// The address at each place of the sweep, for the lookups' workers: it holds
// its own copy of the run's prefix.
std::function<std::string(uint64_t)> SweepAddresses(const std::string& prefix, uint32_t first)
{
    return [prefix, first](uint64_t index) { return AddressText(prefix, first + static_cast<uint32_t>(index)); };
}

// Takes one address's name, looked up ahead, and lists the address when it
// has one: false when the host went away before the name came.
bool ScanAddress(TIPScanTab& tab, TReverseLookups& lookups, uint32_t hostNumber)
{
    std::string address = AddressText(IPScanPrefix, hostNumber);
    tab.CurrentLabel.SetText(ProgressPrefix + address);
    tab.Pump.Pump();
    std::optional<std::string> name = lookups.Name(hostNumber - IPScanFirst, tab.Pump);
    if (!name)
        return false;
    if (!name->empty())
        AddNamedAddress(tab, address, hostNumber, *name);
    tab.Progress.ProgressPosition(static_cast<int>(hostNumber - IPScanFirst));
    return true;
}

// Clears the list and reads the range from the fields, which are taken as
// they are: no limits, no order.
void BeginIPScan(TIPScanTab& tab)
{
    tab.List.Clear();
    IPScanPrefix = tab.PrefixEdit.GetText() + ".";
    IPScanFirst = static_cast<uint32_t>(TextToInt(tab.FirstEdit.GetText()));
    IPScanLast = static_cast<uint32_t>(TextToInt(tab.LastEdit.GetText()));
    tab.Progress.ProgressPosition(0);
    tab.Progress.ProgressMaximum(static_cast<int>(IPScanLast - IPScanFirst));
}

} // namespace

void BindIPScanTab(const TIPScanTab& tab)
{
    Tab.reset();
    Tab.emplace(tab);
}

std::string HostNumberPad(uint32_t hostNumber)
{
    if (hostNumber <= 9)
        return "     ";
    if (hostNumber <= 99)
        return "    ";
    if (hostNumber <= 255)
        return "   ";
    return " ";
}

void StopIPScan()
{
    Tab->StopButton.SetEnabled(false);
}

void RunIPScan()
{
    TIPScanTab& tab = *Tab;
    BeginIPScan(tab);
    TRunningTab running(tab.StartButton, &tab.StopButton, {&tab.PrefixEdit, &tab.FirstEdit, &tab.LastEdit}, tab.Pump);
    if (IPScanLast < IPScanFirst)
        return;
    // The names are asked ahead, many at once, in address order; what is
    // still in flight when the run ends is dropped.
    TReverseLookups lookups(SweepAddresses(IPScanPrefix, IPScanFirst), uint64_t{IPScanLast} - IPScanFirst + 1);
    for (uint32_t n = IPScanFirst;; ++n) {
        if (!ScanAddress(tab, lookups, n) || !tab.StopButton.GetEnabled() || n == IPScanLast)
            break;
    }
}
