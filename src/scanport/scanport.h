// The Scan Port tab: TCP connection tests of a range of ports of one host
// (0 to 1023 on the tab), listed a batch of ports at a time while the
// connects of the batches after it are already under way; the ports that
// accept are listed in order.
#pragma once

#include <string>
#include <vector>

#include "HostIP/HostIP.h"
#include "core/address.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/connects.h"

// The ports from first to last.
std::vector<int> PortSpan(int first, int last);

// The ports a scan tests, in order, each once; listed in batches of
// BatchWidth ports.
struct TPortRange {
    std::vector<int> Ports = PortSpan(0, 1023);
    int BatchWidth = 32;
};

// The controls a port scan works on, and its ports.
struct TPortScanTab {
    TWidget& HostEdit;
    TWidget& TimeoutEdit;
    TWidget& StartButton;
    TWidget& StopButton;
    TWidget& CurrentLabel;
    TProgressBar& Progress;
    TResultList& List;
    TPump& Pump;
    TPortRange Ports;
    // The tab scans IPv4 hosts; the console program either family.
    TTargetLookup Lookup = ResolveIpv4Target;
};

// The tab and the connection tests that every later run uses.
void BindPortScanTab(const TPortScanTab& tab, TPortProbe& probe);

// Start button: the whole scan, from the running state back to idle.
void RunPortScan();
// Stop button: disables itself, which the scan reads after its batch.
void StopPortScan();

// The spaces after a port of that many digits, so that port and pad fill 7.
std::string PortPad(int digits);
// A result line: two spaces and the port, then the pad and the service
// name when there is one.
std::string PortLine(int port, const std::string& service);

// The names of a result line's values.
extern const std::vector<std::string> PortScanFields;

// A network's scan: a line per open port, with its host and round trip; a
// host without one, when listed, says how its ports ended.
extern const std::vector<std::string> HostPortFields;
std::string HostPortLine(const std::string& address, int port, const std::string& service, uint32_t rttMs);
std::string ClosedHostLine(const std::string& address, size_t refused, size_t silent);
// "98 refused, 2 silent"
std::string EndsText(size_t refused, size_t silent);
// Whether every connect of the latest run ended for lack of a route.
extern bool PortScanNoRoute;
