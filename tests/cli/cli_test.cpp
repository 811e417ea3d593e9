// The console program over a fake console and fake probes: its command
// line, the tab's lines, CSV and JSON, exit statuses, errors on the error
// stream, Ctrl+C and the progress line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "cli/output.h"
#include "core/textrules.h"
#include "support/fakes.h"

namespace {

using TJson = nlohmann::json;

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& word : arguments)
        shown += "[" + word + "] ";
    return shown;
}

class ConsoleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"LocalHost", {127, 0, 0, 1}}, {"target", {10, 78, 3, 2}}};
        resolver.Names = {{"127.0.0.1", "localhost"}, {"127.0.0.10", "ten"}, {"127.0.1.7", "seven"}};
        ping.Reply = {IpStatus::Success, 2, 32};
        paths.Hops[1] = {3000, TReplyKind::ReplyTtlExceeded, "10.78.1.2", 64};
        paths.Hops[2] = {3000, TReplyKind::ReplyEcho, "10.78.3.2", 63};
        ports.OpenPorts = {22, 80};
        ports.Services = {{22, "ssh"}, {80, "http"}};
    }
    // A run on the fake clocks that never ends fails here, not at the test
    // runner's limit: the discover, names and trace runs these tests start
    // come before the fixtures of their own.
    int Run(std::vector<std::string> arguments)
    {
        console.Out.clear();
        console.Err.clear();
        TCliSystem system = {console, sharedResolver, ping, paths, tcpPaths, ports, devices, names, VendorFiles};
        TWatchdog watchdog(std::chrono::seconds(10), "lanwick-cli " + Shown(arguments) + "on the fake probes");
        return RunConsoleProgram(arguments, system);
    }
    TFakeConsole console;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakePingProbe ping;
    TFakePathProbe paths;
    TFakePathProbe tcpPaths;
    TFakePortProbe ports;
    TFakeDeviceProbe devices;
    TFakeNameProbe names;
    std::vector<std::string> VendorFiles;
};

TEST_F(ConsoleProgram, AWrongCommandLineIsOneLineOnTheErrorStreamThatSaysWhatAndStatus2)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "missing COMMAND; see lanwick-cli --help"},
        {{"pong", "x"}, "unknown command 'pong'; see lanwick-cli --help"},
        {{"-x", "ping"}, "unknown option -x; see lanwick-cli --help"},
        {{"ping"}, "ping: missing HOST; see lanwick-cli ping --help"},
        {{"trace", "a", "b"}, "trace: unexpected argument 'b'; see lanwick-cli trace --help"},
        {{"ping", "a", "-n"}, "ping: missing COUNT after -n; see lanwick-cli ping --help"},
        {{"ping", "a", "-n", "0"}, "ping: -n must be a whole number from 1 to 256, not '0'; see lanwick-cli ping --help"},
        {{"ping", "a", "-n", "-1"}, "ping: -n must be a whole number from 1 to 256, not '-1'; see lanwick-cli ping --help"},
        {{"ping", "a", "-n", "9999999999999999999"},
         "ping: -n must be a whole number from 1 to 256, not '9999999999999999999'; see lanwick-cli ping --help"},
        {{"ping", "a", "-n", "99999999999999999999"},
         "ping: -n must be a whole number from 1 to 256, not '99999999999999999999'; see lanwick-cli ping --help"},
        {{"ping", "a", "-l", "70000"},
         "ping: -l must be a whole number from 0 to 65500, not '70000'; see lanwick-cli ping --help"},
        {{"ping", "a", "-w", "-5"},
         "ping: -w must be a whole number from 0 to 10000, not '-5'; see lanwick-cli ping --help"},
        {{"ping", "a", "-x", "1"}, "ping: unknown option -x; see lanwick-cli ping --help"},
        {{"ping", "a", "-t", "-n", "3"}, "ping: -t and -n cannot be used together; see lanwick-cli ping --help"},
        {{"trace", "a", "-n", "4"}, "trace: unknown option -n; see lanwick-cli trace --help"},
        {{"trace", "a", "-h", "1"},
         "trace: -h must be a whole number from 2 to 1000, not '1'; see lanwick-cli trace --help"},
        {{"scanport", "a", "-p", "10-5"}, "scanport: -p wants ranges from low to high, not '10-5'; see lanwick-cli scanport --help"},
        {{"scanport", "a", "-p", "0-70000"},
         "scanport: a port of -p must be a whole number from 0 to 65535, not '70000'; see lanwick-cli scanport --help"},
        {{"scanport", "a", "-p", "22,"},
         "scanport: a port of -p must be a whole number from 0 to 65535, not ''; see lanwick-cli scanport --help"},
        {{"scanip", "127.0.0", "a", "5"},
         "scanip: FIRST must be a whole number from 0 to 255, not 'a'; see lanwick-cli scanip --help"},
        {{"scanip", "127.0.0.", "1"}, "scanip: missing LAST; see lanwick-cli scanip --help"},
        {{"scanip", "127.0.0", "5", "1"}, "scanip: FIRST must not be above LAST, not 5 and 1; see lanwick-cli scanip --help"},
        {{"scanip", "127.0.0", "--", "-1", "5"},
         "scanip: FIRST must be a whole number from 0 to 255, not '-1'; see lanwick-cli scanip --help"},
        {{"scanip", "127.0"},
         "scanip: PREFIX must be three numbers of an address (such as 192.168.1) or a network (such as 192.168.1.0/24 "
         "or fd00::/120), not '127.0'; see lanwick-cli scanip --help"},
        {{"scanip", "1.2.3.4", "0", "5"},
         "scanip: PREFIX must be three numbers of an address (such as 192.168.1) or a network (such as 192.168.1.0/24 "
         "or fd00::/120), not '1.2.3.4'; see lanwick-cli scanip --help"},
        {{"scanip", "fd00:92::/111"},
         "scanip: the prefix length of an IPv6 network must be a whole number from 112 to 128, not '111'; see "
         "lanwick-cli scanip --help"},
        {{"scanip", "fd00:92::/120", "0", "256"},
         "scanip: LAST must be a whole number from 0 to 255, not '256'; see lanwick-cli scanip --help"},
        {{"ping", "a", "-4", "-6"}, "ping: -4 and -6 cannot be used together; see lanwick-cli ping --help"},
        {{"scanip", "a", "-6"}, "scanip: unknown option -6; see lanwick-cli scanip --help"},
        {{"scanip", "127.0.0.0/15"},
         "scanip: the prefix length must be a whole number from 16 to 32, not '15'; see lanwick-cli scanip --help"},
        {{"scanip", "127.0.0.0/24", "0", "256"},
         "scanip: LAST must be a whole number from 0 to 255, not '256'; see lanwick-cli scanip --help"},
        {{"--csv", "--json", "ping", "a"}, "--csv and --json cannot be used together; see lanwick-cli --help"},
        {{"host"}, "host: missing NAME_OR_ADDRESS; see lanwick-cli host --help"},
        {{"discover", "fd00::/120"}, "discover: NETWORK must be an IPv4 network, not 'fd00::/120'; see lanwick-cli discover --help"},
        {{"discover", "10.95"},
         "discover: NETWORK must be three numbers of an address (such as 192.168.1) or a network (such as "
         "192.168.1.0/24 or fd00::/120), not '10.95'; see lanwick-cli discover --help"},
        {{"discover", "10.95.0", "-w", "0"},
         "discover: -w must be a whole number from 1 to 10000, not '0'; see lanwick-cli discover --help"},
        {{"trace", "a", "--tcp", "-p", "0"},
         "trace: -p must be a whole number from 1 to 65535, not '0'; see lanwick-cli trace --help"},
        {{"trace", "a", "--tcp", "-p", "65536"},
         "trace: -p must be a whole number from 1 to 65535, not '65536'; see lanwick-cli trace --help"},
        {{"trace", "a", "-p", "443"}, "trace: -p is the port of --tcp; see lanwick-cli trace --help"},
        {{"discover", "10.94.0.0/15"},
         "discover: the prefix length must be a whole number from 16 to 32, not '15'; see lanwick-cli discover --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        EXPECT_EQ(ExitTrouble, Run(c.arguments));
        EXPECT_EQ("", console.Out);
        EXPECT_EQ(std::string("lanwick-cli: ") + c.error + "\n", console.Err);
    }
    EXPECT_TRUE(ping.Destinations.empty() && paths.Sent.empty() && ports.Connects.empty());
}

TEST_F(ConsoleProgram, HelpAndVersionGoToStandardOutput)
{
    for (std::vector<std::string> asked : {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"-?"}, {"-q", "-h"}}) {
        EXPECT_EQ(ExitAnswered, Run(asked)) << Shown(asked);
        EXPECT_EQ(ProgramHelp(), console.Out) << Shown(asked);
    }
    EXPECT_EQ(0u, console.Out.rfind("Usage: lanwick-cli [--csv | --json] [-q] COMMAND", 0));
    for (const TCommandEntry& command : Commands())
        for (std::vector<std::string> asked : {std::vector<std::string>{command.Name, "--help"},
                                               {"help", command.Name}, {"--json", command.Name, "x", "--help"}}) {
            EXPECT_EQ(ExitAnswered, Run(asked)) << Shown(asked);
            EXPECT_EQ(CommandHelp(command), console.Out) << Shown(asked);
            EXPECT_EQ(0u, console.Out.rfind(std::string("Usage: lanwick-cli ") + command.Name, 0));
        }
    // After trace, -h is its hop limit; after ping, which has none, help.
    EXPECT_EQ(ExitAnswered, Run({"ping", "-h"}));
    EXPECT_EQ(CommandHelp(Commands()[0]), console.Out);
    EXPECT_NE(std::string::npos, CommandHelp(Commands()[1]).find("probe hops 1 to MAX_HOPS - 1: 2 to 1000 (default 40)"));
    EXPECT_EQ(ExitAnswered, Run({"--version"}));
    EXPECT_EQ(0u, console.Out.rfind("lanwick-cli ", 0));
    EXPECT_EQ("", console.Err);
}

TEST_F(ConsoleProgram, TheTextOutputIsTheTabsLinesAndAPingSummary)
{
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "2"}));
    EXPECT_EQ("IP                Bytes   RTT    Satus\n"
              "127.0.0.1         32      2      OK\n"
              "127.0.0.1         32      2      OK\n"
              "\n"
              "Packets: sent 2, received 2, lost 0 (0% loss)\n"
              "Round trip: min 2 ms, avg 2 ms, max 2 ms\n",
              console.Out);
    EXPECT_EQ("", console.Err);

    ping.Reply = {IpStatus::ReqTimedOut, 0, 0};
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "LocalHost", "-n", "3"}));
    EXPECT_EQ("\nPackets: sent 3, received 0, lost 3 (100% loss)\n", console.Out.substr(console.Out.find("\n\n") + 1));

    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "-w", "700"}));
    EXPECT_EQ("IP               Time    TTL   Status\n"
              "10.78.1.2        3       64    OK\n"
              "10.78.3.2        3       63    OK\n",
              console.Out);
    EXPECT_EQ(700, paths.LongestWaitMs);
    EXPECT_EQ(ExitAnswered, Run({"host", "LocalHost"}));
    EXPECT_EQ("127.0.0.1\n", console.Out);
    EXPECT_EQ(ExitAnswered, Run({"host", " 127.0.0.1 "}));
    EXPECT_EQ("localhost\n", console.Out);
}

// The average round trip is rounded to the nearest millisecond, as the
// shortest and longest are whole: 1 and 2 ms make 2 (1.5 rounded), 1, 1
// and 2 make 1 (1.33), in the text and in JSON alike.
TEST_F(ConsoleProgram, ThePingSummarysAverageIsRounded)
{
    const struct {
        std::vector<uint32_t> rtts;
        int average;
    } cases[] = {{{1, 2}, 2}, {{1, 1, 2}, 1}, {{3, 4, 4, 4}, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.average);
        ping.OnEcho = [&](size_t request) { ping.Reply.RoundTripTime = c.rtts[(request - 1) % c.rtts.size()]; };
        ping.Destinations.clear();
        const std::string count = std::to_string(c.rtts.size());
        EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", count}));
        const std::string line = "Round trip: min " + std::to_string(c.rtts.front()) + " ms, avg " +
                                 std::to_string(c.average) + " ms, max " + std::to_string(c.rtts.back()) + " ms\n";
        EXPECT_EQ(line, console.Out.substr(console.Out.rfind("Round trip")));
        EXPECT_EQ(ExitAnswered, Run({"--json", "ping", "LocalHost", "-n", count}));
        TJson summary = TJson::parse(console.Out)["summary"];
        EXPECT_EQ(c.average, summary["avg_ms"]);
        EXPECT_EQ(c.rtts.front(), summary["min_ms"]);
        EXPECT_EQ(c.rtts.back(), summary["max_ms"]);
    }
}

TEST_F(ConsoleProgram, AnUnknownHostIsSaidOnTheErrorStreamWithNothingOnStandardOutput)
{
    for (const char* command : {"ping", "trace", "scanport", "host"})
        for (const char* format : {"--json", "--csv", "-q"}) {
            SCOPED_TRACE(std::string(command) + " " + format);
            EXPECT_EQ(ExitTrouble, Run({format, command, "nosuch.test"}));
            EXPECT_EQ("", console.Out);
            EXPECT_EQ(std::string("lanwick-cli: ") + command + ": nosuch.test: unknown host\n", console.Err);
        }
    EXPECT_TRUE(ping.Destinations.empty() && paths.Sent.empty() && ports.Connects.empty());
}

TEST_F(ConsoleProgram, TheExitStatusSaysWhetherTheTargetAnswered)
{
    ping.Reply = {IpStatus::DestHostUnreachable, 0, 0};
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "LocalHost", "-n", "1"}));

    paths.Hops[2] = {3000, TReplyKind::ReplyUnreachable, "10.78.5.2", 63};
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target"}));
    paths.Hops.erase(2);
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target"}));

    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "LocalHost", "-p", "1000-1023"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ(ExitNoAnswer, Run({"scanip", "10.0.0", "0", "5"}));

    EXPECT_EQ(ExitNoAnswer, Run({"host", "127.0.0.9"}));
    EXPECT_EQ("lanwick-cli: host: 127.0.0.9 has no name\n", console.Err);
}

// An address reverse DNS has no name for is asked for its own: the name
// with where it came from; the same in JSON and CSV.
TEST_F(ConsoleProgram, HostNamesADeviceByItsOwnNameWhereDnsHasNone)
{
    names.Answers[0x7F00000B] = {{TNameWay::Llmnr, "office", 1000}, {TNameWay::NetBios, "OFFICE-PC", 2000}};
    EXPECT_EQ(ExitAnswered, Run({"host", "127.0.0.11"}));
    EXPECT_EQ("OFFICE-PC (NetBIOS)\n", console.Out);
    EXPECT_EQ("", console.Err);
    Run({"--json", "host", "127.0.0.11"});
    EXPECT_EQ((TJson{{"name", "OFFICE-PC"}, {"address", "127.0.0.11"}, {"name_source", "netbios"}}),
              TJson::parse(console.Out)["results"][0]);
    Run({"--csv", "host", "127.0.0.10"});
    EXPECT_EQ("name,address,name_source\r\nten,127.0.0.10,dns\r\n", console.Out);
    EXPECT_EQ(names.Opens, names.Closes);
}

// A send or connect the system refuses for lack of a route shows as
// unreachable at once, and the run says there is no route.
TEST_F(ConsoleProgram, NoRouteToTheTargetIsSaidAndStatus2)
{
    ping.Reply = {IpStatus::DestNetUnreachable, 0, 0, true};
    EXPECT_EQ(ExitTrouble, Run({"ping", "target", "-n", "2"}));
    EXPECT_EQ("10.78.3.2         0       0      ERROR (11002)", SplitLines(console.Out)[2]);
    EXPECT_EQ("lanwick-cli: ping: target: no route to the host\n", console.Err);

    paths.NoRoute = true;
    EXPECT_EQ(ExitTrouble, Run({"trace", "target"}));
    EXPECT_EQ("0.0.0.0          0       0     UNREACHABLE", SplitLines(console.Out)[1]);
    EXPECT_EQ("lanwick-cli: trace: target: no route to the host\n", console.Err);

    ports.NoRoute = true;
    EXPECT_EQ(ExitTrouble, Run({"scanport", "target"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: scanport: target: no route to the host\n", console.Err);
}

// Without an ICMP socket nothing is printed but the reason.
TEST_F(ConsoleProgram, ASocketThatCannotBeHadIsSaidWithItsReasonAndStatus2)
{
    paths.RefuseToOpen = true;
    EXPECT_EQ(ExitTrouble, Run({"trace", "target"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: trace: no ICMP socket\n", console.Err);
    EXPECT_TRUE(paths.Sent.empty());
}

TEST_F(ConsoleProgram, OutputThatCannotBeWrittenIsStatus2)
{
    console.OutFailure = "No space left on device";
    EXPECT_EQ(ExitTrouble, Run({"ping", "LocalHost"}));
    EXPECT_EQ("lanwick-cli: cannot write the output: No space left on device\n", console.Err);
}

TEST_F(ConsoleProgram, CsvHasAHeaderAndOneRowPerResultQuotedAsRfc4180Says)
{
    ports.Services = {{22, "a,b"}, {80, "say \"hi\""}};
    ports.OpenPorts = {7, 22, 80};
    EXPECT_EQ(ExitAnswered, Run({"--csv", "scanport", "LocalHost"}));
    EXPECT_EQ("port,service\r\n7,\r\n22,\"a,b\"\r\n80,\"say \"\"hi\"\"\"\r\n", console.Out);
    EXPECT_EQ(ExitNoAnswer, Run({"--csv", "scanport", "LocalHost", "-p", "1-6"}));
    EXPECT_EQ("port,service\r\n", console.Out);

    // A status word beside the numeric status; the hop of each trace line.
    ping.Reply = {IpStatus::ReqTimedOut, 0, 0};
    Run({"--csv", "ping", "LocalHost", "-n", "1"});
    EXPECT_EQ("ip,bytes,rtt_ms,status,status_code,status_text\r\n127.0.0.1,0,0,TIMEOUT,11010,timeout\r\n", console.Out);
    Run({"trace", "target", "--csv"});
    EXPECT_EQ("hop,address,time_ms,ttl,status\r\n1,10.78.1.2,3,64,OK\r\n2,10.78.3.2,3,63,OK\r\n", console.Out);

    const struct {
        const char *text, *field;
    } cases[] = {{"plain", "plain"}, {"", ""}, {"a\"b", "\"a\"\"b\""}, {"line\r\nnext", "\"line\r\nnext\""},
                 {"x,", "\"x,\""}, {" spaced ", " spaced "}};
    for (const auto& c : cases)
        EXPECT_EQ(c.field, CsvField(c.text)) << c.text;
}

// A name holding terminal controls is written with them escaped; one that
// a spreadsheet would run is kept from running in CSV; JSON escapes by its
// own rules. One test a rule, so that a failure names it.
const char HostileName[] = "evil\x1b]0;TITLE\x07\x1b[31m\xc2\x85.test";

TEST_F(ConsoleProgram, TextOutputWritesANamesControlCharactersEscaped)
{
    resolver.Names["127.0.0.3"] = HostileName;
    EXPECT_EQ(ExitAnswered, Run({"scanip", "127.0.0", "3", "3"}));
    EXPECT_EQ("127.0.0.3     evil\\x1b]0;TITLE\\x07\\x1b[31m\\x85.test\n", console.Out);
}

TEST_F(ConsoleProgram, CsvWritesANamesControlCharactersEscaped)
{
    resolver.Names["127.0.0.3"] = HostileName;
    Run({"--csv", "scanip", "127.0.0", "3", "3"});
    EXPECT_EQ("address,host_number,name\r\n127.0.0.3,3,evil\\x1b]0;TITLE\\x07\\x1b[31m\\x85.test\r\n", console.Out);
}

TEST_F(ConsoleProgram, CsvKeepsANameFromRunningAsAFormula)
{
    resolver.Names["127.0.0.4"] = "=HYPERLINK(\"x\")";
    Run({"--csv", "scanip", "127.0.0", "4", "4"});
    EXPECT_EQ("address,host_number,name\r\n127.0.0.4,4,\"'=HYPERLINK(\"\"x\"\")\"\r\n", console.Out);
}

TEST_F(ConsoleProgram, TextLeavesAFormulaAsItIs)
{
    resolver.Names["127.0.0.4"] = "=HYPERLINK(\"x\")";
    Run({"scanip", "127.0.0", "4", "4"});
    EXPECT_EQ("127.0.0.4     =HYPERLINK(\"x\")\n", console.Out);
}

TEST_F(ConsoleProgram, JsonEscapesANameByItsOwnRules)
{
    resolver.Names["127.0.0.3"] = HostileName;
    Run({"--json", "scanip", "127.0.0", "3", "3"});
    EXPECT_NE(std::string::npos, console.Out.find("\"name\": \"evil\\u001b]0;TITLE\\u0007\\u001b[31m\xc2\x85.test\""));
}

TEST(Escaped, ControlCharactersBecomeHexEscapes)
{
    EXPECT_EQ("plain name", Escaped("plain name", true));
    EXPECT_EQ("a\\x00b", Escaped(std::string("a\0b", 3), true));
    EXPECT_EQ("\\x7f\\x0d\\x0a", Escaped("\x7f\r\n", true));
}

TEST(Escaped, C1ControlsAreEscapedInUtf8Only)
{
    EXPECT_EQ("\\x9f", Escaped("\xc2\x9f", true));
    EXPECT_EQ("\xc2\x9f", Escaped("\xc2\x9f", false));
}

TEST(Escaped, OtherUtf8CharactersStayAsTheyAre)
{
    EXPECT_EQ("caf\xc3\xa9 \xc2\xa9", Escaped("caf\xc3\xa9 \xc2\xa9", true));
}

TEST(NoFormula, AFieldThatASpreadsheetWouldRunGetsAnApostrophe)
{
    for (const char* formula : {"=1+1", "+1", "-1", "@SUM(A1)"})
        EXPECT_EQ(std::string("'") + formula, NoFormula(formula));
}

TEST(NoFormula, AnyOtherFieldStaysAsItIs)
{
    for (const char* plain : {"", "a=b", "host-1", "'quoted"})
        EXPECT_EQ(plain, NoFormula(plain));
}

TEST_F(ConsoleProgram, JsonIsOneDocumentWithTypedValuesAndAnyTextEscaped)
{
    resolver.Names["127.0.0.3"] = std::string("odd \"name\"\\\x01\xff", 13);
    EXPECT_EQ(ExitAnswered, Run({"scanip", "127.0.0", "0", "5", "--json"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ("scanip", document["command"]);
    EXPECT_EQ(0, document["parameters"]["first"]);
    EXPECT_EQ(5, document["parameters"]["last"]);
    ASSERT_EQ(2u, document["results"].size());
    EXPECT_EQ("127.0.0.3", document["results"][1]["address"]);
    EXPECT_EQ(3, document["results"][1]["host_number"]);
    // The byte that is no UTF-8 becomes U+FFFD; everything else is kept.
    EXPECT_EQ("odd \"name\"\\\x01\xef\xbf\xbd", document["results"][1]["name"]);
    EXPECT_FALSE(document["stopped"]);

    EXPECT_EQ(ExitAnswered, Run({"--json", "scanport", "LocalHost", "-p", "22,80,1000-1023"}));
    document = TJson::parse(console.Out);
    EXPECT_EQ(80, document["results"][1]["port"]);
    EXPECT_EQ("http", document["results"][1]["service"]);
    EXPECT_EQ("22,80,1000-1023", document["parameters"]["ports"]);
    ports.Services.clear();
    Run({"--json", "scanport", "LocalHost"});
    EXPECT_TRUE(TJson::parse(console.Out)["results"][0]["service"].is_null());

    ping.Reply = {IpStatus::Success, 4, 32};
    EXPECT_EQ(ExitAnswered, Run({"--json", "ping", "LocalHost", "-n", "3"}));
    document = TJson::parse(console.Out);
    EXPECT_EQ((TJson{{"sent", 3}, {"received", 3}, {"lost", 0}, {"loss_percent", 0}, {"min_ms", 4}, {"avg_ms", 4},
                     {"max_ms", 4}}),
              document["summary"]);
    EXPECT_EQ("ok", document["results"][0]["status_text"]);
    EXPECT_EQ(3, document["parameters"]["packets"]);
    EXPECT_EQ("", console.Err);
}

TEST_F(ConsoleProgram, PingCanPauseBetweenRequestsAndGoOnUntilCtrlC)
{
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "3", "-i", "40"}));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(80));
    EXPECT_EQ(3u, ping.Destinations.size());

    ping.Destinations.clear();
    ping.OnEcho = [this](size_t request) { console.Interrupt = request == 300; };
    EXPECT_EQ(ExitInterrupted, Run({"--json", "ping", "LocalHost", "-t"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ(299u, document["results"].size());
    EXPECT_EQ(299, document["summary"]["sent"]);
    EXPECT_TRUE(document["parameters"]["packets"].is_null());
}

// Ctrl+C abandons the wait in flight: that step gets no line, the lines found
// so far stand, and the text output says it stopped.
TEST_F(ConsoleProgram, CtrlCAbandonsTheWaitInFlightAndKeepsWhatWasFound)
{
    ping.OnEcho = [this](size_t request) { console.Interrupt = request == 2; };
    EXPECT_EQ(ExitInterrupted, Run({"ping", "LocalHost", "-n", "256"}));
    std::vector<std::string> lines = SplitLines(console.Out);
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("Packets: sent 1, received 1, lost 0 (0% loss)", lines[3]);
    EXPECT_EQ("lanwick-cli: stopped\n", console.Err);

    console.Interrupt = false;
    ping.Destinations.clear();
    EXPECT_EQ(ExitInterrupted, Run({"--json", "ping", "LocalHost", "-n", "256"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_TRUE(document["stopped"]);
    EXPECT_EQ(1u, document["results"].size());
    EXPECT_EQ("", console.Err);

    console.Interrupt = false;
    ports.Silent = true;
    ports.OnAwait = [this] { console.Interrupt = ports.Now > 500; };
    EXPECT_EQ(ExitInterrupted, Run({"scanport", "LocalHost", "-p", "0-2000"}));
    // The open ports that answered before Ctrl+C are listed.
    EXPECT_EQ("  22     ssh\n  80     http\n", console.Out);
    EXPECT_LT(ports.Now, 600u);

    console.Interrupt = false;
    // Pressed while hop 2's answer came; hop 3's would come later.
    for (int hop = 1; hop <= 10; ++hop)
        paths.Hops[hop] = {1000u * static_cast<uint64_t>(hop), TReplyKind::ReplyTtlExceeded, "10.0.0.1", 64};
    paths.OnAwait = [this] { console.Interrupt = paths.Now >= 2000; };
    EXPECT_EQ(ExitInterrupted, Run({"trace", "target"}));
    EXPECT_EQ(3u, SplitLines(console.Out).size());

    // A lookup interrupted before its answer claims nothing.
    resolver.Hold({"slow.test"});
    console.Interrupt = true;
    EXPECT_EQ(ExitInterrupted, Run({"host", "slow.test"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: stopped\n", console.Err);
    resolver.Release();
}

TEST_F(ConsoleProgram, TraceCanKeepGoingPastASilentHop)
{
    paths.Hops[2] = paths.Hops[3] = {3000, TReplyKind::ReplyEcho, "10.78.3.2", 62};
    paths.Hops.erase(2);
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target"}));
    EXPECT_EQ("0.0.0.0          5000    0     TIMEOUT", SplitLines(console.Out).back());
    EXPECT_EQ(3u, SplitLines(console.Out).size());
    // The silent hop is given up once hop 3 has answered.
    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "--keep-going"}));
    EXPECT_EQ((std::vector<std::string>{"IP               Time    TTL   Status", "10.78.1.2        3       64    OK",
                                        "0.0.0.0          50      0     TIMEOUT", "10.78.3.2        3       62    OK"}),
              SplitLines(console.Out));
    // Past every silent hop up to the hop limit.
    paths.Hops.clear();
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target", "--keep-going", "-h", "5"}));
    EXPECT_EQ("0.0.0.0          0       0     MAX HOPS EXCEEDED", SplitLines(console.Out).back());
    EXPECT_EQ(4u + 2u, SplitLines(console.Out).size());
}

TEST_F(ConsoleProgram, ScanPortTakesListsAndRangesInPortOrder)
{
    ports.OpenPorts = {22, 80, 8001};
    EXPECT_EQ(ExitAnswered, Run({"scanport", "target", "-p", "8000-8001,80,22,80"}));
    EXPECT_EQ((std::vector<int>{22, 80, 8000, 8001}), ports.Connects);
    EXPECT_EQ("  22     ssh\n  80     http\n  8001\n", console.Out);
}

// A scan that finds no open port says what it asked and how the ports
// ended, where the text output's other notes go; the JSON document's
// messages hold it beside an empty list, CSV has its header alone.
TEST_F(ConsoleProgram, AScanThatFindsNoOpenPortSaysHowItsPortsEnded)
{
    ports.Respond = [](const TNetAddress& host, int port, uint32_t) -> std::optional<TFakePortProbe::TAnswer> {
        if (port > 98 || host.Bytes[3] == 3)
            return std::nullopt;
        return TFakePortProbe::TAnswer{1, TConnectEnd::Closed};
    };
    const std::string oneHost = "scanport: 127.0.0.1: none of 100 ports open (98 refused, 2 silent)";
    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "LocalHost", "-p", "1-100"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: " + oneHost + "\n", console.Err);
    EXPECT_EQ(ExitNoAnswer, Run({"--csv", "scanport", "LocalHost", "-p", "1-100"}));
    EXPECT_EQ("port,service\r\n", console.Out);
    EXPECT_EQ("lanwick-cli: " + oneHost + "\n", console.Err);
    EXPECT_EQ(ExitNoAnswer, Run({"--json", "scanport", "LocalHost", "-p", "1-100"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ(TJson::array(), document["results"]);
    EXPECT_EQ(TJson::array({oneHost}), document["messages"]);
    EXPECT_EQ("", console.Err);

    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "127.0.0.0/30", "-p", "98-99"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: scanport: 127.0.0.0/30: none of 2 ports open on 4 hosts (3 refused, 5 silent)\n",
              console.Err);
    // Found open ports need no such line.
    ports.Respond = nullptr;
    EXPECT_EQ(ExitAnswered, Run({"scanport", "LocalHost", "-p", "22"}));
    EXPECT_EQ("", console.Err);
}

// A network's open ports: one line or record per port with its host and
// round trip, the hosts in address order; those without an open port only
// with --all.
TEST_F(ConsoleProgram, ScanPortOverANetworkListsEachOpenPortWithItsHost)
{
    ports.Respond = [](const TNetAddress& host, int port, uint32_t) -> std::optional<TFakePortProbe::TAnswer> {
        const uint8_t number = host.Bytes[3];
        if (number == 2)
            return std::nullopt;
        bool open = (number == 1 && port == 80) || (number == 3 && port != 443);
        return TFakePortProbe::TAnswer{number, open ? TConnectEnd::Open : TConnectEnd::Closed};
    };
    EXPECT_EQ(ExitAnswered, Run({"scanport", "10.78.3.0/30", "-p", "22,80,443"}));
    EXPECT_EQ("10.78.3.1       80     http            1 ms\n"
              "10.78.3.3       22     ssh             3 ms\n"
              "10.78.3.3       80     http            3 ms\n",
              console.Out);
    EXPECT_EQ(ExitAnswered, Run({"scanport", "10.78.3", "1", "2", "-p", "22,80,443", "--all"}));
    EXPECT_EQ("10.78.3.1       80     http            1 ms\n"
              "10.78.3.2       no open port (0 refused, 3 silent)\n",
              console.Out);
    EXPECT_EQ(ExitAnswered, Run({"--csv", "scanport", "10.78.3.0/30", "-p", "80"}));
    EXPECT_EQ("host,port,service,rtt_ms\r\n10.78.3.1,80,http,1\r\n10.78.3.3,80,http,3\r\n", console.Out);
    EXPECT_EQ(ExitAnswered, Run({"--json", "scanport", "10.78.3.0/30", "-p", "80,443", "--all"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ((TJson{{"network", "10.78.3.0/30"}, {"ports", "80,443"}, {"timeout_ms", 1000}, {"family", "ipv4"},
                     {"all", true}}),
              document["parameters"]);
    ASSERT_EQ(4u, document["results"].size());
    EXPECT_EQ((TJson{{"host", "10.78.3.0"}, {"port", nullptr}, {"service", nullptr}, {"rtt_ms", nullptr}}),
              document["results"][0]);
    EXPECT_EQ((TJson{{"host", "10.78.3.1"}, {"port", 80}, {"service", "http"}, {"rtt_ms", 1}}), document["results"][1]);
    EXPECT_EQ("10.78.3.3", document["results"][3]["host"]);
    // Every host by port, at once.
    std::set<std::string> asked;
    for (const TNetAddress& host : ports.ConnectedHosts)
        asked.insert(AddressText(host));
    EXPECT_EQ((std::set<std::string>{"10.78.3.0", "10.78.3.1", "10.78.3.2", "10.78.3.3"}), asked);

    EXPECT_EQ(ExitTrouble, Run({"scanport", "LocalHost", "1", "2"}));
    EXPECT_EQ(ExitTrouble, Run({"scanport", "10.78.0.0/15"}));
    EXPECT_EQ(ExitTrouble, Run({"scanport", "10.78.0.0/16", "-p", "0-64"}));
    EXPECT_EQ("lanwick-cli: scanport: a network's scan asks at most 4194304 host and port pairs (a /24 with 16384 "
              "ports, a /16 with 64); see lanwick-cli scanport --help\n",
              console.Err);
}

// The addresses from a.b.c.d on, count of them.
std::set<std::string> AddressesFrom(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t count)
{
    std::set<std::string> addresses;
    uint32_t first = uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
    for (uint32_t address = first; address < first + count; ++address)
        addresses.insert(AddressToText({static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                                        static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)}));
    return addresses;
}

TEST_F(ConsoleProgram, ScanIPTakesAPrefixWithADotAndNetworksOf16To32Bits)
{
    const struct {
        std::vector<std::string> arguments;
        std::set<std::string> asked;
    } cases[] = {
        {{"scanip", "127.0.0.", "0", "20"}, AddressesFrom(127, 0, 0, 0, 21)},
        {{"scanip", "127.0.0"}, AddressesFrom(127, 0, 0, 0, 256)},
        {{"scanip", "127.0.0.0/24"}, AddressesFrom(127, 0, 0, 0, 256)},
        {{"scanip", "127.0.1.99/23"}, AddressesFrom(127, 0, 0, 0, 512)},
        {{"scanip", "127.0.0.9/30"}, AddressesFrom(127, 0, 0, 8, 4)},
        {{"scanip", "127.0.0.0/16", "10", "263"}, AddressesFrom(127, 0, 0, 10, 254)},
        {{"scanip", "127.0.0.10/32"}, AddressesFrom(127, 0, 0, 10, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        resolver.ClearAsked();
        Run(c.arguments);
        std::vector<std::string> asked = resolver.Asked();
        EXPECT_EQ(c.asked.size(), asked.size());
        EXPECT_EQ(c.asked, std::set<std::string>(asked.begin(), asked.end()));
    }
    EXPECT_EQ("127.0.0.10    ten\n", console.Out);
    Run({"--json", "scanip", "127.0.0.0/16", "10", "263"});
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ("127.0.0.0/16", document["parameters"]["network"]);
    EXPECT_EQ(263, document["parameters"]["last"]);
    EXPECT_EQ(2u, document["results"].size());
}

// The network's addresses asked (FIRST and LAST counted within it); the
// devices with their names from the resolver and their vendors from the
// registry's files (one that is missing passed over); status 1 and nothing
// on standard output when nothing showed itself.
TEST_F(ConsoleProgram, DiscoverListsTheDevicesWithNamesAndVendors)
{
    const std::string registry = ::testing::TempDir() + "lanwick-oui.csv";
    std::ofstream(registry) << "Registry,Assignment,Organization Name,Organization Address\n"
                               "MA-L,B827EB,Raspberry Pi Foundation,Cambridge\n";
    VendorFiles = {::testing::TempDir() + "lanwick-missing.csv", registry};
    devices.Answers[0x7F00000A] = {{SeenByEcho, 1500}, {SeenByArp, 900, {0xb8, 0x27, 0xeb, 0, 0, 0x10}}};
    devices.Answers[0x7F000014] = {{SeenByTcp, 300}};

    EXPECT_EQ(ExitAnswered, Run({"discover", "127.0.0.0/24", "5", "30"}));
    EXPECT_EQ(0x7F000005u, devices.First);
    EXPECT_EQ(0x7F00001Eu, devices.Last);
    EXPECT_EQ(1000, devices.WaitMs);
    EXPECT_EQ(26u, devices.Asked.size());
    EXPECT_EQ(devices.Opens, devices.Closes);
    EXPECT_EQ("IP          MAC                Vendor                   Seen      RTT     Name\n"
              "127.0.0.10  b8:27:eb:00:00:10  Raspberry Pi Foundation  echo,arp  1.5 ms  ten\n"
              "127.0.0.20                                              tcp       0.3 ms\n",
              console.Out);

    Run({"--json", "discover", "127.0.0.", "10", "10"});
    TJson document = TJson::parse(console.Out);
    EXPECT_EQ("127.0.0.", document["parameters"]["network"]);
    EXPECT_EQ(10, document["parameters"]["last"]);
    EXPECT_EQ(1000, document["parameters"]["timeout_ms"]);
    ASSERT_EQ(1u, document["results"].size());
    EXPECT_EQ((TJson{{"address", "127.0.0.10"}, {"name", "ten"}, {"mac", "b8:27:eb:00:00:10"},
                     {"vendor", "Raspberry Pi Foundation"}, {"seen_by", "echo,arp"}, {"rtt_ms", 1.5},
                     {"name_source", "dns"}, {"mdns_name", nullptr}, {"netbios_name", nullptr},
                     {"llmnr_name", nullptr}}),
              document["results"][0]);

    EXPECT_EQ(ExitNoAnswer, Run({"discover", "127.0.0.", "40", "50"}));
    EXPECT_EQ("", console.Out);
    std::remove(registry.c_str());
}

// On a terminal a sweep tells how far it has got: asked of all, found, and
// about how long is left.
TEST_F(ConsoleProgram, DiscoverTellsWhatIsLeftOnATerminal)
{
    devices.Answers[0x7F00000A] = {{SeenByEcho, 1500}};
    const auto start = console.Clock;
    devices.OnAwait = [&] { console.Clock = start + std::chrono::microseconds(devices.Now); };
    console.Terminal = true;
    EXPECT_EQ(ExitAnswered, Run({"discover", "127.0.0.0/24", "1", "200", "-w", "3000"}));
    EXPECT_NE(std::string::npos, console.Err.find("\rdiscover: 200 of 200 asked, 1 found, about 3 s left")) << console.Err;
    EXPECT_NE(std::string::npos, console.Err.find("\rdiscover: 200 of 200 asked, 1 found, about 1 s left")) << console.Err;
}

// --tcp traces with the TCP probe, to the port asked for (80 unless -p
// says), through the same engine; JSON names the protocol and port.
TEST_F(ConsoleProgram, TraceOverTcpUsesTheTcpProbeAndNamesItsPort)
{
    tcpPaths.Hops = paths.Hops;
    EXPECT_EQ(ExitAnswered, Run({"--json", "trace", "target", "--tcp", "-p", "443"}));
    EXPECT_EQ(443, tcpPaths.Port);
    EXPECT_TRUE(paths.Sent.empty());
    EXPECT_FALSE(tcpPaths.Sent.empty());
    TJson parameters = TJson::parse(console.Out)["parameters"];
    EXPECT_EQ("tcp", parameters["protocol"]);
    EXPECT_EQ(443, parameters["port"]);
    EXPECT_EQ(tcpPaths.Opens, tcpPaths.Closes);

    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "--tcp"}));
    EXPECT_EQ(80, tcpPaths.Port);
    EXPECT_EQ(ExitAnswered, Run({"--json", "trace", "target"}));
    EXPECT_EQ("icmp", TJson::parse(console.Out)["parameters"]["protocol"]);
    EXPECT_TRUE(TJson::parse(console.Out)["parameters"]["port"].is_null());
}

// A TCP trace whose routers all stay silent while the target answers says
// that a firewall may be keeping the routers' answers out (a host's firewall
// that keeps out ICMP errors lets the target's own answer in); not when a
// router answered, nor for the ICMP trace.
TEST_F(ConsoleProgram, ATcpTraceWhoseRoutersAllStaySilentSaysAFirewallMayKeepThemOut)
{
    const std::string said = "trace: every router stayed silent while the target answered: a firewall may be keeping "
                             "the routers' answers out";
    const struct {
        std::vector<std::string> arguments;
        bool routerAnswers;
        bool note;
    } cases[] = {{{"trace", "target", "--tcp", "--keep-going", "-w", "500"}, false, true},
                 {{"trace", "target", "--tcp", "--report", "-c", "2", "-w", "500"}, false, true},
                 {{"trace", "target", "--tcp", "--keep-going", "-w", "500"}, true, false},
                 {{"trace", "target", "--keep-going", "-w", "500"}, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.arguments) + (c.routerAnswers ? "a router answers" : "every router silent"));
        tcpPaths.Hops.clear();
        paths.Hops.clear();
        if (c.routerAnswers)
            tcpPaths.Hops[1] = {3000, TReplyKind::ReplyTtlExceeded, "10.78.1.2", 64};
        tcpPaths.Hops[3] = paths.Hops[3] = {3000, TReplyKind::ReplyEcho, "10.78.3.2", 62};
        EXPECT_EQ(ExitAnswered, Run(c.arguments));
        EXPECT_EQ(c.note, console.Err.find(said) != std::string::npos) << console.Err;
    }
}

// Where reverse DNS has no name, the name a device gave itself: multicast
// DNS's first, then NetBIOS's, then LLMNR's (those two marked as such),
// every one of them in CSV and JSON; reverse DNS's first of all. Each
// device is asked once, as it shows itself; a name's control bytes never
// reach the terminal; without a UDP socket the sweep goes on unnamed.
TEST_F(ConsoleProgram, DiscoverNamesWhatNamesItself)
{
    devices.Answers[0x7F00000A] = {{SeenByEcho, 1500}};  // "ten" in the hosts file
    devices.Answers[0x7F00000B] = {{SeenByEcho, 1500}};
    devices.Answers[0x7F00000C] = {{SeenByTcp, 300}};
    devices.Answers[0x7F00000D] = {{SeenByTcp, 300}};
    devices.Answers[0x7F00000E] = {{SeenByTcp, 300}};
    names.Answers[0x7F00000A] = {{TNameWay::Mdns, "pi.local", 2000}};
    names.Answers[0x7F00000B] = {{TNameWay::NetBios, "OFFICE-PC", 2000}, {TNameWay::Mdns, "office.local", 90000}};
    names.Answers[0x7F00000C] = {{TNameWay::NetBios, "NAS", 1000}, {TNameWay::Llmnr, "nas", 1000}};
    names.Answers[0x7F00000D] = {{TNameWay::Llmnr, "printer", 1000}};
    names.Answers[0x7F00000E] = {{TNameWay::Mdns, "evil\x1b[2J.local", 1000}};
    resolver.Names["127.0.0.10"] = "ten";

    EXPECT_EQ(ExitAnswered, Run({"discover", "127.0.0.", "10", "15"}));
    std::vector<std::string> lines = SplitLines(console.Out);
    ASSERT_EQ(6u, lines.size());
    const char* shown[] = {"ten", "office.local", "NAS (NetBIOS)", "printer (LLMNR)", "evil\\x1b[2J.local"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i + 1].size() - std::strlen(shown[i]), lines[i + 1].rfind(shown[i])) << lines[i + 1];
    EXPECT_EQ(std::string::npos, console.Out.find('\x1b'));
    std::sort(names.Asked.begin(), names.Asked.end());
    EXPECT_EQ((std::vector<uint32_t>{0x7F00000A, 0x7F00000B, 0x7F00000C, 0x7F00000D, 0x7F00000E}), names.Asked);
    EXPECT_EQ(names.Opens, names.Closes);

    Run({"--json", "discover", "127.0.0.", "12", "12"});
    TJson device = TJson::parse(console.Out)["results"][0];
    EXPECT_EQ("NAS", device["name"]);
    EXPECT_EQ("netbios", device["name_source"]);
    EXPECT_EQ(nullptr, device["mdns_name"]);
    EXPECT_EQ("NAS", device["netbios_name"]);
    EXPECT_EQ("nas", device["llmnr_name"]);

    Run({"--csv", "discover", "127.0.0.", "14", "14"});
    EXPECT_EQ("address,name,mac,vendor,seen_by,rtt_ms,name_source,mdns_name,netbios_name,llmnr_name\r\n"
              "127.0.0.14,evil\\x1b[2J.local,,,tcp,0.3,mdns,evil\\x1b[2J.local,,\r\n",
              console.Out);

    names.RefuseToOpen = true;
    EXPECT_EQ(ExitAnswered, Run({"discover", "127.0.0.", "12", "12"}));
    EXPECT_NE(std::string::npos, console.Out.find("127.0.0.12 "));
    EXPECT_EQ(std::string::npos, console.Out.find("NAS"));
}

// The socket holds few answers, as a Wi-Fi driver's frames leave room for
// few: names are read as the sweep goes, not only after it, and every
// device is named.
TEST_F(ConsoleProgram, DiscoverReadsNamesAsTheSweepGoes)
{
    names.Clock = &devices.Now;
    names.Holds = 4;
    const uint32_t first = 0x7F000014, count = 40;
    for (uint32_t i = 0; i < count; ++i) {
        devices.Answers[first + i] = {{SeenByEcho, 1000 + 20000u * i}};
        names.Answers[first + i] = {{TNameWay::Mdns, "d" + std::to_string(i) + ".local", 2000}};
    }
    EXPECT_EQ(ExitAnswered, Run({"--json", "discover", "127.0.0.", "20", "59"}));
    TJson results = TJson::parse(console.Out)["results"];
    ASSERT_EQ(count, results.size());
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ("d" + std::to_string(i) + ".local", results[i]["mdns_name"]) << i;
}

// host waits its whole wait for a device's own name: a phone in power save
// answers multicast DNS after 300 to 600 ms.
TEST_F(ConsoleProgram, HostWaitsASecondForADevicesOwnName)
{
    names.Answers[0x7F00000B] = {{TNameWay::Mdns, "phone.local", 600000}};
    EXPECT_EQ(ExitAnswered, Run({"host", "127.0.0.11"}));
    EXPECT_EQ("phone.local\n", console.Out);
    EXPECT_GE(names.Now, 600000u);
    EXPECT_LE(names.Now, 1000000u);
}

// A console whose system texts are Latin-1, as Windows' ANSI code page
// 1252 nearly is: results go out in it, JSON in UTF-8.
class TLatinConsole : public TFakeConsole {
public:
    std::string ToUtf8(const std::string& systemText) const override
    {
        std::string utf8;
        for (unsigned char ch : systemText) {
            if (ch < 0x80) {
                utf8 += static_cast<char>(ch);
            } else {
                utf8 += static_cast<char>(0xC0 | ch >> 6);
                utf8 += static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        return utf8;
    }
    // Only what Latin-1 holds is asked of it here.
    std::string FromUtf8(const std::string& utf8) const override
    {
        std::string latin;
        for (size_t at = 0; at < utf8.size(); ++at) {
            unsigned char ch = static_cast<unsigned char>(utf8[at]);
            latin += static_cast<char>(ch < 0x80 ? ch : (ch & 0x03) << 6 | (utf8[++at] & 0x3F));
        }
        return latin;
    }
    bool TextIsUtf8() const override { return false; }
};

// A name read off the wire is UTF-8: it is shown as the system's text, and
// comes out of JSON as it came, not taken for the system's text twice.
TEST_F(ConsoleProgram, ADevicesOwnNameKeepsItsCharactersWhereTheSystemsTextIsNotUtf8)
{
    TLatinConsole latin;
    TCliSystem system = {latin, sharedResolver, ping, paths, tcpPaths, ports, devices, names, VendorFiles};
    devices.Answers[0x7F00000B] = {{SeenByEcho, 1500}};
    names.Answers[0x7F00000B] = {{TNameWay::Mdns, "K\xC3\xBC" "chen Radio.local", 1000}};
    RunConsoleProgram({"--json", "discover", "127.0.0.", "11", "11"}, system);
    EXPECT_EQ("K\xC3\xBC" "chen Radio.local", TJson::parse(latin.Out)["results"][0]["mdns_name"]);
    EXPECT_EQ("K\xC3\xBC" "chen Radio.local", TJson::parse(latin.Out)["results"][0]["name"]);
    latin.Out.clear();
    RunConsoleProgram({"--json", "host", "127.0.0.11"}, system);
    EXPECT_EQ("K\xC3\xBC" "chen Radio.local", TJson::parse(latin.Out)["results"][0]["name"]);
    latin.Out.clear();
    RunConsoleProgram({"--csv", "discover", "127.0.0.", "11", "11"}, system);
    EXPECT_NE(std::string::npos, latin.Out.find(",K\xFC" "chen Radio.local,")) << latin.Out;
    latin.Out.clear();
    RunConsoleProgram({"host", "127.0.0.11"}, system);
    EXPECT_EQ("K\xFC" "chen Radio.local\n", latin.Out);
}

TEST_F(ConsoleProgram, ALongRunShowsAProgressLineOnATerminalAndTakesItAway)
{
    // Each request takes 200 ms.
    ping.OnEcho = [this](size_t) { console.Clock += std::chrono::milliseconds(200); };
    console.Terminal = true;
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "10"}));
    EXPECT_NE(std::string::npos, console.Err.find("\rping: 3 of 10"));
    EXPECT_EQ(std::string::npos, console.Err.find("ping: 1 of 10"));  // not within half a second
    EXPECT_EQ(std::string::npos, console.Out.find("of 10"));
    const std::string erased = "\r" + std::string(std::string("ping: 10 of 10").size(), ' ') + "\r";
    EXPECT_EQ(erased, console.Err.substr(console.Err.size() - erased.size()));

    // Ctrl+C: the "^C" the terminal showed goes with the progress line.
    ping.Destinations.clear();
    ping.OnEcho = [this](size_t request) {
        console.Clock += std::chrono::milliseconds(200);
        console.Interrupt = request == 6;
    };
    EXPECT_EQ(ExitInterrupted, Run({"ping", "LocalHost", "-n", "10"}));
    const std::string cleared = "\r" + std::string(std::string("ping: 5 of 10").size() + 2, ' ') + "\r";
    EXPECT_EQ(cleared + "lanwick-cli: stopped\n", console.Err.substr(console.Err.rfind(cleared)));

    console.Interrupt = false;
    ping.OnEcho = [this](size_t) { console.Clock += std::chrono::milliseconds(200); };
    EXPECT_EQ(ExitAnswered, Run({"-q", "ping", "LocalHost", "-n", "10"}));
    EXPECT_EQ("", console.Err);
    console.Terminal = false;
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "10"}));
    EXPECT_EQ("", console.Err);
}

} // namespace

namespace {

// A console takes text in pieces; a write it refuses fails the whole text.
TEST(WriteInPieces, WritesEveryUnitInPiecesAndStopsAtAFailure)
{
    const std::u16string text = u"abcdefghij";
    std::vector<std::u16string> pieces;
    auto taking = [&pieces](const char16_t* units, size_t count) {
        pieces.emplace_back(units, count);
        return count;
    };
    EXPECT_TRUE(WriteInPieces<char16_t>(text, 4, taking));
    EXPECT_EQ((std::vector<std::u16string>{u"abcd", u"efgh", u"ij"}), pieces);

    // A write that takes less goes on from where it stopped.
    pieces.clear();
    EXPECT_TRUE(WriteInPieces<char16_t>(text, 4, [&pieces](const char16_t* units, size_t count) {
        pieces.emplace_back(units, std::min<size_t>(count, 3));
        return std::min<size_t>(count, 3);
    }));
    EXPECT_EQ((std::vector<std::u16string>{u"abc", u"def", u"ghi", u"j"}), pieces);

    int writes = 0;
    EXPECT_FALSE(WriteInPieces<char16_t>(text, 4, [&writes](const char16_t*, size_t count) {
        return ++writes == 2 ? 0 : count;
    }));
    EXPECT_EQ(2, writes);
}

TEST(WriteInPieces, NeverSplitsASurrogatePair)
{
    const std::u16string text = u"abc\U0001F600de";  // the emoji is two units, at 3 and 4
    std::vector<std::u16string> pieces;
    EXPECT_TRUE(WriteInPieces<char16_t>(text, 4, [&pieces](const char16_t* units, size_t count) {
        pieces.emplace_back(units, count);
        return count;
    }));
    EXPECT_EQ((std::vector<std::u16string>{u"abc", u"\U0001F600de"}), pieces);
}

// A pair at every place against pieces of every size, its high half at
// either end of its range (U+10000 is D800 DC00, U+10FFFF is DBFF DFFF):
// no piece ends between the halves, and the pieces are the text.
TEST(WriteInPieces, NoPieceEndsInsideAPairWhereverItFalls)
{
    for (const std::u16string pair : {u"\U00010000", u"\U0010FFFF", u"\U0001F600"})
        for (size_t before = 0; before < 8; ++before)
            for (size_t piece = 2; piece <= 5; ++piece) {
                const std::u16string text = std::u16string(before, u'a') + pair + u"bcd";
                std::u16string joined;
                EXPECT_TRUE(WriteInPieces<char16_t>(text, piece, [&](const char16_t* units, size_t count) {
                    EXPECT_LE(count, piece);
                    bool endsInPair = units + count == text.data() + before + 1;
                    EXPECT_FALSE(endsInPair) << before << " before, pieces of " << piece;
                    joined.append(units, count);
                    return count;
                }));
                EXPECT_EQ(text, joined);
            }
}

} // namespace
