#include "ScanIP.h"

#include "HostIP/HostIP.h"
#include "Unit1/Unit1.h"
#include "controls/textrules.h"

std::string IPScanPrefix;
uint32_t IPScanFirst = 0;
uint32_t IPScanLast = 0;

namespace {

const char ProgressPrefix[] = "Current IP: ";

void SetRunning(TForm1& f, bool running)
{
    f.ScanIPStartButton->SetEnabled(!running);
    f.ScanIPStopButton->SetEnabled(running);
    for (TControl* field : {f.ScanIPPrefixEdit, f.ScanIPFirstEdit, f.ScanIPLastEdit})
        field->SetEnabled(!running);
}

// Looks one address up and lists it when it has a name.
void ScanAddress(TForm1& f, uint32_t hostNumber)
{
    std::string address = IPScanPrefix + std::to_string(hostNumber);
    f.ScanIPCurrentLabel->SetText(ProgressPrefix + address);
    ProcessMessages();
    std::string name;
    IPToHost(address, name);
    if (!name.empty()) {
        f.ScanIPList->ListAdd(address + HostNumberPad(hostNumber) + name);
        f.ScanIPList->ListSetCurrent(f.ScanIPList->ListCount() - 1);
    }
    f.ScanIPProgress->ProgressPosition(static_cast<int>(hostNumber - IPScanFirst));
}

} // namespace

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
    Form1->ScanIPStopButton->SetEnabled(false);
}

void BeginIPScan()
{
    TForm1& f = *Form1;
    f.ScanIPList->ListClear();
    IPScanPrefix = f.ScanIPPrefixEdit->GetText() + ".";
    IPScanFirst = static_cast<uint32_t>(TextToInt(f.ScanIPFirstEdit->GetText()));
    IPScanLast = static_cast<uint32_t>(TextToInt(f.ScanIPLastEdit->GetText()));
    f.ScanIPProgress->ProgressPosition(0);
    f.ScanIPProgress->ProgressMaximum(static_cast<int>(IPScanLast - IPScanFirst));
    SetRunning(f, true);
}

void EndIPScan()
{
    SetRunning(*Form1, false);
}

void RunIPScan()
{
    TForm1& f = *Form1;
    BeginIPScan();
    if (IPScanLast >= IPScanFirst) {
        for (uint32_t n = IPScanFirst;; ++n) {
            ScanAddress(f, n);
            if (!f.ScanIPStopButton->GetEnabled() || n == IPScanLast)
                break;
        }
    }
    EndIPScan();
}
