// lanwick-cli: the window's five tools from a terminal, over the same runs,
// rules and lines, with CSV and JSON output and an exit status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "probes/connects.h"
#include "probes/devices.h"
#include "probes/echo.h"
#include "probes/echofleet.h"
#include "probes/lookup.h"
#include "probes/names.h"
#include "probes/hoprequests.h"

// The system under the program: its console and the tools' probes.
struct TCliSystem {
    TConsole& Console;
    std::shared_ptr<TLookupProbe> Lookup;
    TPingProbe& Ping;
    TPathProbe& Paths;
    TTcpPathProbe& TcpPaths;
    TPortProbe& Ports;
    TDeviceProbe& Devices;
    TNameProbe& Names;
    // The IEEE registry's CSV files for the vendors of MACs; those missing
    // leave the vendor empty.
    std::vector<std::string> VendorFiles;
    // Echo requests to many hosts at once, for ping of several hosts.
    TEchoFleetProbe* Fleet = nullptr;
};

// Exit statuses.
const int ExitAnswered = 0;       // the target answered
const int ExitNoAnswer = 1;       // the target gave no answer
const int ExitTrouble = 2;        // anything else went wrong: the command line, an unknown host, …
const int ExitInterrupted = 130;  // Ctrl+C

// Runs the program with its arguments, the program's name left out.
int RunConsoleProgram(const std::vector<std::string>& arguments, TCliSystem& system);

// The names of the host command's result values.
extern const std::vector<std::string> HostFields;
