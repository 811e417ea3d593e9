#include "cli.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "HostIP/HostIP.h"
#include "ScanIP/ScanIP.h"
#include "cli/output.h"
#include "core/textrules.h"
#include "ping/ping.h"
#include "scanport/scanport.h"
#include "trace/trace.h"
#include "version.h"

namespace {

const char Program[] = "lanwick-cli";

const char Usage[] =
    "Usage: lanwick-cli [--csv | --json] [-q] COMMAND ARGUMENTS\n"
    "The network toolbox's tools from a terminal.\n"
    "\n"
    "Commands:\n"
    "  ping HOST [-n COUNT] [-l BYTES] [-w TIMEOUT_MS]   echo requests, one line each\n"
    "  trace HOST [-w TIMEOUT_MS] [-h MAX_HOPS]          the route, one line per hop\n"
    "  scanport HOST [-p FIRST-LAST] [-w TIMEOUT_MS]     the open TCP ports\n"
    "  scanip PREFIX FIRST LAST                          the named addresses of a range\n"
    "  host NAME_OR_ADDRESS                              a name's address, an address's name\n"
    "\n"
    "Options:\n"
    "  --csv       a header row, then one row per result, values apart\n"
    "  --json      one JSON document: the parameters and the results\n"
    "  -q          no progress line on the terminal\n"
    "  --help      this text, or a command's (lanwick-cli COMMAND --help)\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 when the tool got answers, 1 when the target gave none,\n"
    "2 for a wrong command line, 130 after Ctrl+C (what was found is printed).\n";

struct TCommand {
    const char* Name;
    std::vector<const char*> Operands;
    const char* Options;  // the letters of its options, each with a value
    const char* Help;
};

const TCommand Commands[] = {
    {"ping", {"HOST"}, "nlw",
     "Usage: lanwick-cli ping HOST [-n COUNT] [-l BYTES] [-w TIMEOUT_MS]\n"
     "Sends COUNT echo requests (1 to 256, default 4) carrying BYTES zero bytes\n"
     "(0 to 65500, default 32) to HOST, one after the other, and waits up to\n"
     "TIMEOUT_MS (0 to 10000, default 5000) for each answer. One line per request:\n"
     "address, bytes, round trip in ms, status. A value out of range is replaced\n"
     "by the largest allowed, as the Ping tab does, and said on the error stream.\n"},
    {"trace", {"HOST"}, "wh",
     "Usage: lanwick-cli trace HOST [-w TIMEOUT_MS] [-h MAX_HOPS]\n"
     "Sends echo requests with time-to-live 1, 2, 3, ... to HOST and lists each\n"
     "answering router: address, ms, the answer's time-to-live, status. Ends at\n"
     "the target's answer, a hop without an answer within TIMEOUT_MS (up to 10000,\n"
     "default 5000), an unreachable answer, or MAX_HOPS (up to 1000, default 40):\n"
     "probes go out with time-to-live 1 to MAX_HOPS - 1.\n"},
    {"scanport", {"HOST"}, "pw",
     "Usage: lanwick-cli scanport HOST [-p FIRST-LAST] [-w TIMEOUT_MS]\n"
     "Tests TCP connections to the ports FIRST to LAST of HOST (default 0-1023,\n"
     "any range within 0-65535), a batch at a time, each batch waiting up to\n"
     "TIMEOUT_MS (up to 10000, default 1000), and lists the open ports in order\n"
     "with their service names.\n"},
    {"scanip", {"PREFIX", "FIRST", "LAST"}, "",
     "Usage: lanwick-cli scanip PREFIX FIRST LAST\n"
     "Looks up the name of each address PREFIX.FIRST to PREFIX.LAST (as the Scan\n"
     "IP tab: PREFIX taken as typed, FIRST and LAST whole numbers) and lists every\n"
     "address that has one.\n"},
    {"host", {"NAME_OR_ADDRESS"}, "",
     "Usage: lanwick-cli host NAME_OR_ADDRESS\n"
     "The first IPv4 address of a name, or the name of a dotted address.\n"},
};

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TRequest {
    const TCommand* Command = nullptr;
    std::vector<std::string> Operands;
    std::map<char, std::string> Options;
    TFormat Format = TFormat::Text;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;

    std::string Option(char letter, const char* otherwise) const
    {
        auto found = Options.find(letter);
        return found == Options.end() ? otherwise : found->second;
    }
};

const TCommand* FindCommand(const std::string& name)
{
    for (const TCommand& command : Commands)
        if (name == command.Name)
            return &command;
    return nullptr;
}

// A whole number as the fields take it: an optional sign and digits, within
// 32 bits.
bool IsWholeNumber(const std::string& text)
{
    size_t digits = text.find_first_not_of("+-") == 1 ? 1 : 0;
    if (text.size() <= digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    long long value = std::stoll(text.substr(digits, 12));
    return text.size() - digits <= 10 && value <= (text[0] == '-' ? 2147483648LL : 2147483647LL);
}

std::string Where(const TRequest& request)
{
    return request.Command ? std::string(request.Command->Name) + ": " : "";
}

void TakeOption(TRequest& request, const std::string& word, const std::string* value)
{
    if (!request.Command || word.size() != 2 || !std::strchr(request.Command->Options, word[1]))
        throw TUsageError(Where(request) + "unknown option " + word);
    if (!value)
        throw TUsageError(Where(request) + word + " needs a value");
    if (word[1] != 'p' && !IsWholeNumber(*value))
        throw TUsageError(Where(request) + word + " needs a whole number, not '" + *value + "'");
    request.Options[word[1]] = *value;
}

TRequest ParseArguments(const std::vector<std::string>& arguments)
{
    TRequest request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--csv" || word == "--json") {
            request.Format = word == "--csv" ? TFormat::Csv : TFormat::Json;
        } else if (word == "-q") {
            request.Quiet = true;
        } else if (word == "--help" || word == "-?") {
            request.Help = true;
        } else if (word == "--version") {
            request.Version = true;
        } else if (!request.Command) {
            request.Command = FindCommand(word);
            if (!request.Command)
                throw TUsageError("unknown command '" + word + "'");
        } else if (word.size() > 1 && word[0] == '-' && !IsWholeNumber(word)) {
            TakeOption(request, word, i + 1 < arguments.size() ? &arguments[++i] : nullptr);
        } else {
            request.Operands.push_back(word);
        }
    }
    if (request.Help || request.Version)
        return request;
    if (!request.Command)
        throw TUsageError("no command given");
    if (request.Operands.size() != request.Command->Operands.size())
        throw TUsageError(Where(request) + "wants " + std::to_string(request.Command->Operands.size()) +
                          " argument(s), not " + std::to_string(request.Operands.size()));
    return request;
}

TField Number(const char* name, const std::string& fieldText)
{
    return {name, int64_t{TextToInt(fieldText)}};
}

bool AnyResult(const TOutput& output)
{
    return !output.Results().empty();
}

// How the run ends: what was found is out, then the exit status.
int Finish(TOutput& output, const TRequest& request, const TRecord& parameters, TConsole& console, bool answered)
{
    output.Finish(request.Command->Name, parameters, console.Interrupted());
    if (console.Interrupted())
        return ExitInterrupted;
    return answered ? ExitAnswered : ExitNoAnswer;
}

// "N of M", where N counts the steps done.
std::string StepsDone(const TConsoleProgress& progress, long step, long all)
{
    long done = progress.Position < 0 ? 0 : std::min((progress.Position + 1L) * step, all);
    return std::to_string(done) + " of " + std::to_string(all);
}

int RunPingCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TConsoleField host(console, "ping", "HOST", request.Operands[0]);
    TConsoleField bytes(console, "ping", "-l", request.Option('l', "32"));
    TConsoleField packets(console, "ping", "-n", request.Option('n', "4"));
    TConsoleField timeout(console, "ping", "-w", request.Option('w', "5000"));
    TConsoleControl start, stop(&console);
    TOutput output(console, request.Format, PingFields);
    TConsolePump pump(console, !request.Quiet, [&] {
        return "ping: " + std::to_string(output.Results().size()) + " of " + packets.GetText();
    });
    BindPingTab({host, bytes, packets, timeout, start, stop, output, pump}, system.Ping);
    RunPing();
    bool answered = false;
    for (const TResultLine& line : output.Results())
        answered = answered || std::get<int64_t>(line.Record[4].Value) == 0;
    return Finish(output, request, {{"host", host.GetText()}, Number("bytes", bytes.GetText()),
                                    Number("packets", packets.GetText()), Number("timeout_ms", timeout.GetText())},
                  console, answered);
}

int RunTraceCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TConsoleField host(console, "trace", "HOST", request.Operands[0]);
    TConsoleField timeout(console, "trace", "-w", request.Option('w', "5000"));
    TConsoleField maxHops(console, "trace", "-h", request.Option('h', "40"));
    TConsoleControl start;
    TOutput output(console, request.Format, TraceFields);
    TConsolePump pump(console, !request.Quiet,
                      [&] { return "trace: hop " + std::to_string(output.Results().size() + 1); });
    BindTraceTab({host, timeout, maxHops, start, output, pump}, system.Trace);
    TraceFromTab();
    const auto& results = output.Results();
    bool answered = !results.empty() && std::get<std::string>(results.back().Record[4].Value) == "OK";
    return Finish(output, request, {{"host", host.GetText()}, Number("timeout_ms", timeout.GetText()),
                                    Number("max_hops", maxHops.GetText())},
                  console, answered);
}

int RunPortScanCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TPortRange ports = ParsePortRange(request.Option('p', "0-1023"));
    TConsoleField host(console, "scanport", "HOST", request.Operands[0]);
    TConsoleField timeout(console, "scanport", "-w", request.Option('w', "1000"));
    TConsoleControl start, stop(&console), label;
    TConsoleProgress progress;
    TOutput output(console, request.Format, PortScanFields);
    TConsolePump pump(console, !request.Quiet, [&] {
        return "scanport: " + StepsDone(progress, ports.BatchWidth, ports.Last - ports.First + 1L) + " ports tested";
    });
    BindPortScanTab({host, timeout, start, stop, label, progress, output, pump, ports}, system.Ports);
    RunPortScan();
    return Finish(output, request, {{"host", host.GetText()}, {"first_port", int64_t{ports.First}},
                                    {"last_port", int64_t{ports.Last}}, Number("timeout_ms", timeout.GetText())},
                  console, AnyResult(output));
}

int RunIPScanCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    for (size_t i = 1; i < 3; ++i)
        if (!IsWholeNumber(request.Operands[i]))
            throw TUsageError(std::string("scanip: ") + request.Command->Operands[i] + " needs a whole number, not '" +
                              request.Operands[i] + "'");
    TConsoleField prefix(console, "scanip", "PREFIX", request.Operands[0]);
    TConsoleField first(console, "scanip", "FIRST", request.Operands[1]);
    TConsoleField last(console, "scanip", "LAST", request.Operands[2]);
    TConsoleControl start, stop(&console), label;
    TConsoleProgress progress;
    TOutput output(console, request.Format, IPScanFields);
    TConsolePump pump(console, !request.Quiet, [&] {
        return "scanip: " + label.GetText() + " (" + StepsDone(progress, 1, progress.Maximum + 1L) + ")";
    });
    BindIPScanTab({prefix, first, last, start, stop, label, progress, output, pump});
    RunIPScan();
    return Finish(output, request, {{"prefix", prefix.GetText()}, {"first", int64_t{IPScanFirst}},
                                    {"last", int64_t{IPScanLast}}},
                  console, AnyResult(output));
}

// A dotted address is looked up for its name, anything else for its address.
int RunHostCommand(const TRequest& request, TCliSystem& system)
{
    TConsole& console = system.Console;
    TConsoleField query(console, "host", "NAME_OR_ADDRESS", request.Operands[0]);
    TConsoleControl result, button;
    TConsolePump pump(console, false, [] { return std::string(); });
    BindHostIPTab({query, result, button, query, result, button, pump});
    std::string asked = Trim(query.GetText());
    TAddressBytes address;
    bool reverse = ParseDottedQuad(asked, address);
    if (reverse)
        GetHostClick();
    else
        GetIPClick();
    TOutput output(console, request.Format, HostFields);
    std::string found = result.GetText();
    if (found.empty()) {
        // An interrupted lookup claims nothing.
        if (!console.Interrupted())
            output.Note(reverse ? "host: " + asked + " has no name" : "host: " + asked + " has no address");
    } else {
        TResultLine line;
        line.Text = found;
        line.Record = {{HostFields[0], reverse ? found : asked}, {HostFields[1], reverse ? asked : found}};
        output.Add(line);
    }
    return Finish(output, request, {{"query", query.GetText()}}, console, !found.empty());
}

int RunCommand(const TRequest& request, TCliSystem& system)
{
    BindResolver(system.Lookup);
    std::string name = request.Command->Name;
    if (name == "ping")
        return RunPingCommand(request, system);
    if (name == "trace")
        return RunTraceCommand(request, system);
    if (name == "scanport")
        return RunPortScanCommand(request, system);
    if (name == "scanip")
        return RunIPScanCommand(request, system);
    return RunHostCommand(request, system);
}

} // namespace

const std::vector<std::string> HostFields = {"name", "address"};

TPortRange ParsePortRange(const std::string& text)
{
    size_t dash = text.find('-');
    std::string first = text.substr(0, dash), last = dash == std::string::npos ? first : text.substr(dash + 1);
    auto port = [&](const std::string& number) {
        if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(number) > 65535)
            throw TUsageError("scanport: -p wants FIRST-LAST within 0-65535, not '" + text + "'");
        return std::stoi(number);
    };
    TPortRange range;
    range.First = port(first);
    range.Last = port(last);
    if (range.First > range.Last)
        throw TUsageError("scanport: -p wants FIRST no larger than LAST, not '" + text + "'");
    return range;
}

int RunConsoleProgram(const std::vector<std::string>& arguments, TCliSystem& system)
{
    TConsole& console = system.Console;
    try {
        TRequest request = ParseArguments(arguments);
        if (request.Version) {
            console.Out(std::string(Program) + " " + LANWICK_VERSION + console.LineEnd());
            return ExitAnswered;
        }
        if (request.Help) {
            console.Out(request.Command ? request.Command->Help : Usage);
            return ExitAnswered;
        }
        return RunCommand(request, system);
    } catch (const TUsageError& error) {
        console.Say(std::string(error.what()) + " (see lanwick-cli --help)");
        return ExitUsage;
    } catch (const std::exception& error) {
        console.Say(error.what());
        return ExitNoAnswer;
    }
}
