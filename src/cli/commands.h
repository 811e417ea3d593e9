// The console program's commands, each in a room of its own beside cli.cpp,
// which dispatches to them, and what they share.
#pragma once

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/livescreen.h"
#include "cli/output.h"
#include "core/address.h"
#include "discover/discover.h"

int RunPingCommand(const TRequest& request, TCliSystem& system);
int RunTraceCommand(const TRequest& request, TCliSystem& system);
int RunPortScanCommand(const TRequest& request, TCliSystem& system);
int RunIPScanCommand(const TRequest& request, TCliSystem& system);
int RunDiscoverCommand(const TRequest& request, TCliSystem& system);
int RunHostCommand(const TRequest& request, TCliSystem& system);
// trace HOST --watch: the report's table redrawn in place each round.
int RunTraceWatch(const TRequest& request, TCliSystem& system);
// ping with more than one host: all at once, a row per host.
int RunPingHosts(const TRequest& request, TCliSystem& system);

// The terminal a --watch draws on; a usage error, which names the way to
// the same figures as text for a file, when the output is CSV or JSON or
// no terminal.
TLiveTerminal& WatchTerminal(const TRequest& request, TConsole& console, const std::string& instead);

// A number among a run's parameters or summary.
TField Number(const char* name, int64_t value);
// How a run ends: what it says on the error stream and its exit status.
int Finish(TOutput& output, const TRequest& request, const TRecord& parameters, TConsole& console, bool answered,
           bool noRoute);
// -4 and -6 as the lookups take them.
TFamilyChoice FamilyChoice(const TRequest& request);
// "ipv4" or "ipv6", the family of the target a run found.
TField FamilyField(const std::string& addressText);
// The names devices gave themselves, from UTF-8 into the system's text.
void OwnNamesAsSystemText(std::vector<TDevice>& devices, const TConsole& console);
