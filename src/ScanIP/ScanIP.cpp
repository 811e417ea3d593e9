#include "ScanIP.h"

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

// Looks one address up and lists it when it has a name.
void ScanAddress(TIPScanTab& tab, uint32_t hostNumber)
{
    std::string address = IPScanPrefix + std::to_string(hostNumber);
    tab.CurrentLabel.SetText(ProgressPrefix + address);
    tab.Pump.Pump();
    std::string name;
    IPToHost(address, name);
    if (!name.empty())
        AddNamedAddress(tab, address, hostNumber, name);
    tab.Progress.ProgressPosition(static_cast<int>(hostNumber - IPScanFirst));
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
    for (uint32_t n = IPScanFirst;; ++n) {
        ScanAddress(tab, n);
        if (!tab.StopButton.GetEnabled() || n == IPScanLast)
            break;
    }
}
