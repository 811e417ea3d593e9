// The Scan IP tab: reverse lookups over a range of addresses sharing a
// prefix, listing every address that has a name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/widgets.h"

// The controls an address-range scan works on.
struct TIPScanTab {
    TWidget& PrefixEdit;
    TWidget& FirstEdit;
    TWidget& LastEdit;
    TWidget& StartButton;
    TWidget& StopButton;
    TWidget& CurrentLabel;
    TProgressBar& Progress;
    TResultList& List;
    TPump& Pump;
};

extern std::string IPScanPrefix;
extern uint32_t IPScanFirst;
extern uint32_t IPScanLast;

// The tab that every later run uses; the lookups go through the resolver.
void BindIPScanTab(const TIPScanTab& tab);

// Start button: the whole scan, from the running state back to idle.
void RunIPScan();
// Stop button: disables itself, which the scan reads after its address.
void StopIPScan();

// The spaces between address and name, so that host numbers up to 255 and
// their pad fill 6 characters; one space for larger numbers.
std::string HostNumberPad(uint32_t hostNumber);

// The names of a result line's values.
extern const std::vector<std::string> IPScanFields;
