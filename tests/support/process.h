// Runs the native console program as a real process and collects what it
// printed and how it ended.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fakes.h"

struct TProcessRun {
    std::string Out, Err;
    int Status = -1;  // the exit status, or 128 + the signal that ended it
    long Ms = 0;      // from the start to the end of the process
};

struct TProcessOptions {
    bool Unprivileged = false;   // run as nobody:nogroup
    bool ErrOnTerminal = false;  // standard error is a pseudo-terminal
    bool OutToFull = false;      // standard output is /dev/full
    int InterruptAfterMs = -1;   // send SIGINT after this long
    std::function<bool()> InterruptWhen;  // or once this says so
    // A run the program promises to end within this long is killed past it
    // (status 137), so that a hang fails at once.
    int KillAfterMs = -1;
    // A hard limit of open files (ulimit -Hn) for the program; 0 keeps the
    // system's.
    rlim_t OpenFiles = 0;
};

// The sandbox's ICMP echo requests sent so far (/proc/net/snmp).
long IcmpEchoesSent();

// lanwick-cli (LANWICK_CLI) with these arguments.
TProcessRun RunCli(const std::vector<std::string>& arguments, const TProcessOptions& options = {});

// Lets the unprivileged user of RunCli open ICMP datagram sockets, or not
// (as a new network namespace has it).
void AllowUnprivilegedPing();
void DenyUnprivilegedPing();
