// The console program's command line: its commands with their operands and
// options, their help texts made from the same table, and the rules every
// value must keep. A value out of its range is an error here, where the
// window would correct it: a script wants to be told.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/output.h"
#include "core/address.h"

// A wrong command line: said on the error stream, exit status 2.
class TUsageError : public std::runtime_error {
public:
    // command: the command the message is about, or empty for the program.
    TUsageError(const std::string& command, const std::string& message)
        : std::runtime_error(message), Command(command)
    {
    }
    std::string Command;
};

enum class TValueKind { Flag, Number, Ports };

struct TOptionEntry {
    const char* Name;   // "-n", "--keep-going"
    TValueKind Kind;
    const char* Value;  // the value's name in the help, such as "COUNT"
    int32_t Min, Max;   // a number's range
    const char* Default;
    const char* Meaning;
};

struct TCommandEntry {
    const char* Name;
    std::vector<const char*> Operands;
    size_t RequiredOperands;
    std::vector<TOptionEntry> Options;
    const char* Description;
};

// Every command, in the order the help lists them.
const std::vector<TCommandEntry>& Commands();
// The options that every command takes, anywhere on the line.
const std::vector<TOptionEntry>& GlobalOptions();

struct TRequest {
    const TCommandEntry* Command = nullptr;
    std::vector<std::string> Operands;
    std::map<std::string, std::string> Options;  // given, by name; a flag's value is empty
    TFormat Format = TFormat::Text;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;

    bool Has(const char* option) const { return Options.count(option) > 0; }
    // The value given, or the option's default.
    std::string Option(const char* option) const;
    // A number option's value, checked against its range when it was given.
    int32_t Number(const char* option) const;
};

// Throws TUsageError for anything the commands do not take.
TRequest ParseCommandLine(const std::vector<std::string>& arguments);

std::string ProgramHelp();
std::string CommandHelp(const TCommandEntry& command);

// The ports of "22,80,8000-8100" (ports and ranges within 0-65535), in
// order, each once.
std::vector<int> ParsePortList(const std::string& text);

// The addresses a scanip or discover sweeps, in host order, both inclusive
// (a wrong one is a usage error of command): from
// "a.b.c" or "a.b.c." with host numbers FIRST and LAST (0 to 255), or from
// "a.b.c.d/N" (N from 16 to 32) with FIRST and LAST, when given, counted
// within that network.
// Or from "x::/N" (N from 112 to 128): an IPv6 network, FIRST and LAST its
// host numbers (at most 65535).
struct TAddressSpan {
    uint32_t Base = 0;  // the host numbers count from this address
    uint32_t First = 0;
    uint32_t Last = 0;
    std::string Network;  // "a.b.c.d/N" or "x::/N" when given so, else empty
    bool V6 = false;
    TNetAddress Base6;    // an IPv6 network's first address; First and Last count from it
};
TAddressSpan ParseAddressSpan(const std::string& command, const std::vector<std::string>& operands);

// The address host number number of an IPv6 network (number < 65536).
TNetAddress HostOf(const TNetAddress& network, uint32_t number);
