// The console program's commands that keep a room of their own beside
// cli.cpp: the live screens and the pinging of many hosts.
#pragma once

#include <string>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/livescreen.h"
#include "core/address.h"

// trace HOST --watch: the report's table redrawn in place each round.
int RunTraceWatch(const TRequest& request, TCliSystem& system);
// ping with more than one host: all at once, a row per host.
int RunPingHosts(const TRequest& request, TCliSystem& system);

// The terminal a --watch draws on; a usage error, which names the way to
// the same figures as text for a file, when the output is CSV or JSON or
// no terminal.
TLiveTerminal& WatchTerminal(const TRequest& request, TConsole& console, const std::string& instead);

// -4 and -6 as the lookups take them.
TFamilyChoice RequestedFamily(const TRequest& request);
