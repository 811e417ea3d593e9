// The Scan IP tab: reverse lookups over a range of addresses sharing a
// prefix, listing every address that has a name.
#pragma once

#include <cstdint>
#include <string>

extern std::string IPScanPrefix;
extern uint32_t IPScanFirst;
extern uint32_t IPScanLast;

// Start button: the whole scan, from the running state back to idle.
void RunIPScan();
void BeginIPScan();
void EndIPScan();
// Stop button: disables itself, which the scan reads after its address.
void StopIPScan();

// The spaces between address and name, so that host numbers up to 255 and
// their pad fill 6 characters; one space for larger numbers.
std::string HostNumberPad(uint32_t hostNumber);
