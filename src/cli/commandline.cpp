#include "commandline.h"

#include <algorithm>
#include <set>

#include "core/textrules.h"

namespace {

using K = TValueKind;

const TOptionEntry Only4 = {"-4", K::Flag, nullptr, 0, 0, nullptr, "IPv4 only: a name's IPv4 address"};
const TOptionEntry Only6 = {"-6", K::Flag, nullptr, 0, 0, nullptr, "IPv6 only: a name's IPv6 address"};

const std::vector<TCommandEntry> CommandTable = {
    {"ping",
     {"HOST", "HOST..."},
     1,
     {{"-n", K::Number, "COUNT", 1, 256, "4", "the number of requests (to each host)"},
      {"-t", K::Flag, nullptr, 0, 0, nullptr, "send requests until Ctrl+C"},
      {"-l", K::Number, "BYTES", 0, 65500, "32", "the zero bytes of data each request carries"},
      {"-w", K::Number, "TIMEOUT_MS", 0, 10000, "5000", "the wait for each answer"},
      {"-i", K::Number, "INTERVAL_MS", 0, 3600000, "0",
       "the pause between two requests; with several hosts, the time between\ntwo requests to each host (default 1000 then)"},
      {"--watch", K::Flag, nullptr, 0, 0, nullptr,
       "a row per host redrawn in place until q or Ctrl+C (keys: q quit,\np pause, r reset); with -n or -t as without it"},
      Only4, Only6},
     "Sends echo requests to HOST, one after the other, and lists one line per\n"
     "request: the address, the bytes echoed, the round trip in ms and the status.\n"
     "A summary follows: requests sent and answered, the loss, and the shortest,\n"
     "average and longest round trip.\n"
     "With several hosts (names, addresses of either family, or networks such as\n"
     "192.168.1.0/24 or fd00::/120, as scanip takes them), or with --watch, every\n"
     "host is pinged at once, each at its interval, and a row per host follows:\n"
     "requests sent and answered, the loss, and the shortest, average, longest and\n"
     "last round trip in ms; a host that does not resolve is listed with its error\n"
     "while the rest go on. Exit status 0 when every host answered, 1 when any\n"
     "gave no answer.\n"},
    {"trace",
     {"HOST"},
     1,
     {{"-w", K::Number, "TIMEOUT_MS", 0, 10000, "5000", "the longest wait for each hop's answer"},
      {"-h", K::Number, "MAX_HOPS", 2, 1000, "40", "probe hops 1 to MAX_HOPS - 1"},
      {"--keep-going", K::Flag, nullptr, 0, 0, nullptr,
       "go on past a hop that does not answer, up to the target, an unreachable\nanswer or MAX_HOPS"},
      {"--report", K::Flag, nullptr, 0, 0, nullptr,
       "ask each hop COUNT times and list its loss and round trips, as mtr --report"},
      {"-c", K::Number, "COUNT", 1, 1000, "10",
       "the rounds of --report, or of --watch (which goes on\nuntil q without it)"},
      {"--watch", K::Flag, nullptr, 0, 0, nullptr,
       "the report's table redrawn in place after each round, until q or Ctrl+C\n(keys: q quit, p pause, r reset), as mtr's screen"},
      {"-i", K::Number, "INTERVAL_MS", 100, 3600000, "1000", "the time between two rounds of --watch"},
      {"--tcp", K::Flag, nullptr, 0, 0, nullptr,
       "TCP connection requests to PORT in place of echo requests, for hosts\nbehind firewalls that drop ICMP"},
      {"-p", K::Number, "PORT", 1, 65535, "80", "the port of --tcp"}, Only4, Only6},
     "Sends echo requests with time-to-live 1, 2, 3, ... to HOST, many at once, and\n"
     "lists each answering router in hop order: the address, the ms, the answer's\n"
     "time-to-live and the status. The trace ends at the target's answer, an\n"
     "unreachable answer, a hop that does not answer (unless --keep-going) or\n"
     "MAX_HOPS. With --keep-going a hop that stays silent is given up once a\n"
     "farther hop has answered, at ten times that hop's round trip.\n"
     "With --report: COUNT rounds of one request per hop up to the path's end,\n"
     "then one line per hop: loss, requests sent, and the last, average, best and\n"
     "worst round trip and its deviation in ms; ??? for a hop that never answered.\n"
     "Loss at a middle hop alone is usually a router limiting its answers, not\n"
     "loss on the path.\n"
     "With --watch: the same table redrawn in place on the terminal after each\n"
     "round, -i apart, until q or Ctrl+C (p pauses, r starts the counters again).\n"
     "With --tcp each request is a TCP connection request to PORT: a router's time\n"
     "exceeded names its hop, and the target's acceptance or reset is its answer;\n"
     "every connection is reset at once. A target that refuses with its own\n"
     "unreachable is reached, its code beside it (OK !X). Each request has its own\n"
     "source port: a path balanced per flow may show hops of several paths. When\n"
     "every router stays silent while the target answers, the trace says a firewall\n"
     "may be keeping their answers out.\n"},
    {"scanport",
     {"TARGET", "FIRST", "LAST"},
     1,
     {{"-p", K::Ports, "PORTS", 0, 65535, "0-1023", "the ports: numbers and ranges, such as 22,80,8000-8100"},
      {"-w", K::Number, "TIMEOUT_MS", 0, 10000, "1000",
       "the wait for each connect; without -w, a host's silent ports are given up at a few of its round trips once "
       "it answered (at least 250 ms, at most 1000)"},
      {"--all", K::Flag, nullptr, 0, 0, nullptr, "list the hosts of a network without an open port too"}, Only4, Only6},
     "Tests TCP connections to the PORTS of TARGET, many at once, and lists the open\n"
     "ports in order with their service names. TARGET is a host, or a network as\n"
     "scanip takes it (a /16 at most), FIRST and LAST as there: every port of every\n"
     "host is asked, as many at once as the system holds, and each open port is a\n"
     "line with its host and round trip, the hosts in address order. A scan that\n"
     "finds no open port says how many ports were refused and how many stayed\n"
     "silent.\n"},
    {"scanip",
     {"PREFIX", "FIRST", "LAST"},
     1,
     {},
     "Looks up the name of each address of a range and lists every address that\n"
     "has one. PREFIX is the first three numbers of the addresses (192.168.1 or\n"
     "192.168.1.), FIRST and LAST the host numbers from 0 to 255 (default 0 and\n"
     "255); or PREFIX is a network such as 192.168.0.0/22 (a prefix length from 16\n"
     "to 32) or fd00:92::/120 (IPv6, a prefix length from 112 to 128), FIRST and\n"
     "LAST then counted within it (default the whole network).\n"},
    {"discover",
     {"NETWORK", "FIRST", "LAST"},
     1,
     {{"-w", K::Number, "TIMEOUT_MS", 1, 10000, "1000", "how long each address is waited for"}},
     "Finds the devices of an IPv4 network: every address is asked, many at a time\n"
     "at the pace the host and the segment take, by an echo request, TCP connects\n"
     "to ports 80, 443, 22, 445, 139 and 3389 (an answer or a refusal shows a\n"
     "device) and, on a network of this machine, ARP (as root) or the system's\n"
     "neighbour table (an entry confirmed during the sweep; an older one may be a\n"
     "device that left, and only gives its MAC to a device that answered). Each\n"
     "device that showed itself is listed in address order\n"
     "with its MAC and vendor (on this machine's network), how it was seen, its\n"
     "first answer's round trip and its name: reverse DNS's, else the one it gives\n"
     "itself by multicast DNS, NetBIOS or LLMNR, asked as it shows itself and\n"
     "waited for TIMEOUT_MS from then. NETWORK, FIRST and LAST as scanip takes\n"
     "them (IPv4 only, a /16 at most).\n"},
    {"host",
     {"NAME_OR_ADDRESS"},
     1,
     {Only4, Only6},
     "Gives the address of a name (its first IPv4 address, else its IPv6 one), or\n"
     "the name of an IPv4 or IPv6 address: reverse DNS's, else, for IPv4, the one\n"
     "the device gives itself, waited for a second.\n"},
};

const std::vector<TOptionEntry> GlobalTable = {
    {"--csv", K::Flag, nullptr, 0, 0, nullptr, "a header row, then one row per result (RFC 4180)"},
    {"--json", K::Flag, nullptr, 0, 0, nullptr, "one JSON document: the parameters, the results, a summary"},
    {"-q", K::Flag, nullptr, 0, 0, nullptr, "no progress line on the terminal"},
    {"--help", K::Flag, nullptr, 0, 0, nullptr, "this text, or a command's: lanwick-cli COMMAND --help"},
    {"--version", K::Flag, nullptr, 0, 0, nullptr, "the program's version"},
    {"--", K::Flag, nullptr, 0, 0, nullptr, "ends the options: what follows is an argument"},
};

const char ExitStatuses[] =
    "Exit status: 0 when the target answered, 1 when it gave no answer, 2 for\n"
    "anything else that went wrong (a wrong command line, an unknown host, no\n"
    "permission for ICMP, no route to the target, output that could not be\n"
    "written), 130 after Ctrl+C (what was found stands).\n";

const TCommandEntry* FindCommand(const std::string& name)
{
    for (const TCommandEntry& command : CommandTable)
        if (name == command.Name)
            return &command;
    return nullptr;
}

const TOptionEntry* FindOption(const std::vector<TOptionEntry>& options, const std::string& name)
{
    for (const TOptionEntry& option : options)
        if (name == option.Name)
            return &option;
    return nullptr;
}

// An optional minus sign and decimal digits, within 64 bits.
bool ParseWholeNumber(const std::string& text, int64_t& value)
{
    size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() - digits > 18 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

// A number within its range, else a usage error that names the range.
int64_t NumberWithin(const std::string& command, const std::string& name, const std::string& text, int64_t min,
                     int64_t max)
{
    int64_t value = 0;
    if (!ParseWholeNumber(text, value) || value < min || value > max)
        throw TUsageError(command, name + " must be a whole number from " + std::to_string(min) + " to " +
                                       std::to_string(max) + ", not '" + text + "'");
    return value;
}

// A minus sign and digits are a number, but for -4 and -6.
bool LooksLikeOption(const std::string& word)
{
    int64_t number;
    return word == Only4.Name || word == Only6.Name || (word.size() > 1 && word[0] == '-' && !ParseWholeNumber(word, number));
}

std::string OptionUsage(const TOptionEntry& option)
{
    return option.Value ? std::string(option.Name) + " " + option.Value : option.Name;
}

std::string Synopsis(const TCommandEntry& command)
{
    std::string line = std::string("lanwick-cli ") + command.Name;
    for (size_t i = 0; i < command.Operands.size(); ++i)
        line += i < command.RequiredOperands ? std::string(" ") + command.Operands[i]
                                             : std::string(" [") + command.Operands[i] + "]";
    for (const TOptionEntry& option : command.Options)
        line += " [" + OptionUsage(option) + "]";
    return line;
}

// "  -n COUNT          the number of requests: 1 to 256 (default 4)", the
// meaning's further lines indented alike.
std::string OptionHelp(const TOptionEntry& option)
{
    const size_t column = 20;
    std::string meaning = option.Meaning;
    if (option.Kind == K::Number)
        meaning += ": " + std::to_string(option.Min) + " to " + std::to_string(option.Max);
    if (option.Default)
        meaning += std::string(" (default ") + option.Default + ")";
    std::string line = "  " + OptionUsage(option);
    line += std::string(line.size() < column ? column - line.size() : 1, ' ');
    for (char ch : meaning)
        line += ch == '\n' ? "\n" + std::string(column, ' ') : std::string(1, ch);
    return line + "\n";
}

// Takes a command's option: true when it took the value too.
bool TakeOption(TRequest& request, const std::string& word, const std::string* value)
{
    const TCommandEntry& command = *request.Command;
    const TOptionEntry* option = FindOption(command.Options, word);
    if (!option && word == "-h") {
        request.Help = true;
        return false;
    }
    if (!option)
        throw TUsageError(command.Name, "unknown option " + word);
    if (option->Kind == K::Flag) {
        request.Options[word] = "";
        return false;
    }
    if (!value)
        throw TUsageError(command.Name, "missing " + std::string(option->Value) + " after " + word);
    if (option->Kind == K::Number)
        NumberWithin(command.Name, word, *value, option->Min, option->Max);
    else
        ParsePortList(*value);
    request.Options[word] = *value;
    return true;
}

// Whether word is one of the options every command takes; sets it.
bool TakeGlobalOption(TRequest& request, const std::string& word, bool& csv, bool& json)
{
    if (word == "--csv")
        csv = true;
    else if (word == "--json")
        json = true;
    else if (word == "-q")
        request.Quiet = true;
    else if (word == "--help" || word == "-?" || (!request.Command && (word == "-h" || word == "help")))
        request.Help = true;
    else if (word == "--version")
        request.Version = true;
    else
        return false;
    return true;
}

void CheckOperands(const TRequest& request)
{
    const TCommandEntry& command = *request.Command;
    size_t given = request.Operands.size();
    // "HOST...": as many more as given.
    const bool repeats = !command.Operands.empty() && std::string(command.Operands.back()).find("...") != std::string::npos;
    if (repeats && given >= command.RequiredOperands)
        given = command.Operands.size();
    if (given > command.Operands.size())
        throw TUsageError(command.Name, "unexpected argument '" + request.Operands[command.Operands.size()] + "'");
    // Optional operands go together: all of them or none.
    if (given < command.Operands.size() && (given < command.RequiredOperands || given > command.RequiredOperands))
        throw TUsageError(command.Name, std::string("missing ") + command.Operands[given]);
    if (request.Has("-t") && request.Has("-n"))
        throw TUsageError(command.Name, "-t and -n cannot be used together");
    if (request.Has("-c") && !request.Has("--report") && !request.Has("--watch"))
        throw TUsageError(command.Name, "-c counts the rounds of --report or --watch");
    if (request.Has("--report") && request.Has("--watch"))
        throw TUsageError(command.Name, "--report and --watch cannot be used together");
    if (command.Name == std::string("trace") && request.Has("-i") && !request.Has("--watch"))
        throw TUsageError(command.Name, "-i is the time between the rounds of --watch");
    if (command.Name == std::string("trace") && request.Has("-p") && !request.Has("--tcp"))
        throw TUsageError(command.Name, "-p is the port of --tcp");
    if (request.Has("-4") && request.Has("-6"))
        throw TUsageError(command.Name, "-4 and -6 cannot be used together");
}

} // namespace

const std::vector<TCommandEntry>& Commands()
{
    return CommandTable;
}

const std::vector<TOptionEntry>& GlobalOptions()
{
    return GlobalTable;
}

std::string TRequest::Option(const char* option) const
{
    auto given = Options.find(option);
    if (given != Options.end())
        return given->second;
    const TOptionEntry* entry = FindOption(Command->Options, option);
    return entry && entry->Default ? entry->Default : "";
}

int32_t TRequest::Number(const char* option) const
{
    return static_cast<int32_t>(std::stoll(Option(option)));
}

TRequest ParseCommandLine(const std::vector<std::string>& arguments)
{
    TRequest request;
    bool csv = false, json = false, optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && TakeGlobalOption(request, word, csv, json)) {
        } else if (!request.Command) {
            if (!optionsEnded && LooksLikeOption(word))
                throw TUsageError("", "unknown option " + word);
            request.Command = FindCommand(word);
            if (!request.Command)
                throw TUsageError("", "unknown command '" + word + "'");
        } else if (!optionsEnded && LooksLikeOption(word)) {
            if (TakeOption(request, word, i + 1 < arguments.size() ? &arguments[i + 1] : nullptr))
                ++i;
        } else {
            request.Operands.push_back(word);
        }
    }
    if (csv && json)
        throw TUsageError("", "--csv and --json cannot be used together");
    request.Format = csv ? TFormat::Csv : json ? TFormat::Json : TFormat::Text;
    if (request.Help || request.Version)
        return request;
    if (!request.Command)
        throw TUsageError("", "missing COMMAND");
    CheckOperands(request);
    return request;
}

std::string ProgramHelp()
{
    std::string help = "Usage: lanwick-cli [--csv | --json] [-q] COMMAND ARGUMENTS\n"
                       "       lanwick-cli --help | COMMAND --help | --version\n"
                       "The network toolbox's tools from a terminal.\n\nCommands:\n";
    for (const TCommandEntry& command : CommandTable)
        help += "  " + Synopsis(command).substr(std::string("lanwick-cli ").size()) + "\n";
    help += "\nOptions, anywhere on the line:\n";
    for (const TOptionEntry& option : GlobalTable)
        help += OptionHelp(option);
    return help + "\n" + ExitStatuses;
}

std::string CommandHelp(const TCommandEntry& command)
{
    std::string help = "Usage: " + Synopsis(command) + "\n" + command.Description;
    if (!command.Options.empty()) {
        help += "\nOptions:\n";
        for (const TOptionEntry& option : command.Options)
            help += OptionHelp(option);
    }
    return help;
}

std::vector<int> ParsePortList(const std::string& text)
{
    std::set<int> ports;
    for (size_t at = 0;;) {
        size_t comma = text.find(',', at);
        std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t dash = item.find('-', 1);
        std::string first = item.substr(0, dash), last = dash == std::string::npos ? first : item.substr(dash + 1);
        int low = static_cast<int>(NumberWithin("scanport", "a port of -p", first, 0, 65535));
        int high = static_cast<int>(NumberWithin("scanport", "a port of -p", last, 0, 65535));
        if (low > high)
            throw TUsageError("scanport", "-p wants ranges from low to high, not '" + item + "'");
        for (int port = low; port <= high; ++port)
            ports.insert(port);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return std::vector<int>(ports.begin(), ports.end());
}

TNetAddress HostOf(const TNetAddress& network, uint32_t number)
{
    TNetAddress host = network;
    uint32_t low = static_cast<uint32_t>(host.Bytes[14] << 8 | host.Bytes[15]) + number;
    host.Bytes[14] = static_cast<uint8_t>(low >> 8);
    host.Bytes[15] = static_cast<uint8_t>(low);
    return host;
}

// The name the help gives a command's first operand.
static std::string FirstOperandOf(const std::string& command)
{
    for (const TCommandEntry& entry : Commands())
        if (command == entry.Name && !entry.Operands.empty())
            return entry.Operands[0];
    return "PREFIX";
}

TAddressSpan ParseAddressSpan(const std::string& command, const std::vector<std::string>& operands)
{
    const std::string& prefix = operands[0];
    const std::string operand = FirstOperandOf(command);
    TAddressSpan span;
    uint32_t count = 256;
    size_t slash = prefix.find('/');
    TAddressBytes bytes;
    TNetAddress network;
    if (slash != std::string::npos && ParseAddressLiteral(prefix.substr(0, slash), network) && network.IsV6()) {
        int length = static_cast<int>(NumberWithin(command, "the prefix length of an IPv6 network",
                                                   prefix.substr(slash + 1), 112, 128));
        count = 1u << (128 - length);
        uint32_t low = static_cast<uint32_t>(network.Bytes[14] << 8 | network.Bytes[15]) & ~(count - 1);
        network.Bytes[14] = static_cast<uint8_t>(low >> 8);
        network.Bytes[15] = static_cast<uint8_t>(low);
        span.V6 = true;
        span.Base6 = network;
        span.Network = AddressText(network) + "/" + std::to_string(length);
    } else if (slash != std::string::npos) {
        if (!ParseDottedQuad(prefix.substr(0, slash), bytes))
            throw TUsageError(command, operand + " a.b.c.d/N needs an address before the /, not '" + prefix + "'");
        int length = static_cast<int>(NumberWithin(command, "the prefix length", prefix.substr(slash + 1), 16, 32));
        uint32_t mask = length == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> length);
        count = length == 32 ? 1 : 1u << (32 - length);
        span.First = Ipv4Number(bytes) & mask;
        span.Network = AddressToText(bytes) + "/" + std::to_string(length);
    } else {
        std::string three = !prefix.empty() && prefix.back() == '.' ? prefix.substr(0, prefix.size() - 1) : prefix;
        if (!ParseDottedQuad(three + ".0", bytes))
            throw TUsageError(command, operand + " must be three numbers of an address (such as 192.168.1) or a "
                                        "network (such as 192.168.1.0/24 or fd00::/120), not '" + prefix + "'");
        span.First = Ipv4Number(bytes);
    }
    span.Base = span.First;
    uint32_t firstNumber = 0, lastNumber = count - 1;
    if (operands.size() == 3) {
        firstNumber = static_cast<uint32_t>(NumberWithin(command, "FIRST", operands[1], 0, count - 1));
        lastNumber = static_cast<uint32_t>(NumberWithin(command, "LAST", operands[2], 0, count - 1));
        if (firstNumber > lastNumber)
            throw TUsageError(command, "FIRST must not be above LAST, not " + operands[1] + " and " + operands[2]);
    }
    span.First = span.Base + firstNumber;
    span.Last = span.Base + lastNumber;
    return span;
}
