// The Ping tab: a series of ICMP echo requests through the system's ICMP
// service, one fixed-column line per request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostIP/HostIP.h"
#include "core/address.h"
#include "core/pump.h"
#include "core/widgets.h"
#include "probes/echo.h"

// How requests follow each other: the tab sends its count at once, one after
// the other; the console program may pause between them, or go on until it
// is stopped.
struct TPingPace {
    int32_t IntervalMs = 0;
    bool Endless = false;
};

// The controls a ping works on, and its pace.
struct TPingTab {
    TWidget& HostEdit;
    TWidget& BytesEdit;
    TWidget& PacketsEdit;
    TWidget& TimeoutEdit;
    TWidget& StartButton;
    TWidget& StopButton;
    TResultList& List;
    TPump& Pump;
    TPingPace Pace;
    // The tab pings IPv4 addresses; the console program either family.
    TTargetLookup Lookup = ResolveIpv4Target;
};

// The destination of the latest run that resolved its host, dotted.
extern std::string PingTargetIP;

// The tab and the ICMP service that every later run uses.
void BindPingTab(const TPingTab& tab, TPingProbe& probe);

// Start button: the whole run, from the running state back to idle.
void RunPing();
// Stop button: disables itself, which the running ping reads as its stop request.
void StopPing();

// Appends one reply line for PingTargetIP and makes it the list's current line.
void AddReplyLine(int32_t bytes, int32_t rtt, int32_t status);

// The reply line's text: columns at 0, 18, 26 and 33; for IPv6 the address
// column is 41 wide, for addresses of up to 39 characters.
std::string ReplyLine(const std::string& ip, int32_t bytes, int32_t rtt, int32_t status, bool v6 = false);
// The header line, its columns as the reply lines'.
std::string PingHeader(bool v6);

// What an IP status means, in a few lower-case words ("timeout", "net
// unreachable", …).
std::string StatusMeaning(int32_t status);

// The names of a reply line's values.
extern const std::vector<std::string> PingFields;
// Whether every request of the latest run was refused by the system for
// lack of a route (none was sent).
extern bool PingNoRoute;
