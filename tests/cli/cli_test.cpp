// The console program over a fake console and fake probes: its command
// line, the tab's lines, CSV and JSON, corrections, exit statuses, Ctrl+C
// and the progress line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/output.h"
#include "support/fakes.h"

namespace {

using TJson = nlohmann::json;

class ConsoleProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"LocalHost", {127, 0, 0, 1}}, {"target", {10, 78, 3, 2}}};
        resolver.Names = {{"127.0.0.1", "localhost"}, {"127.0.0.10", "ten"}};
        ping.Reply = {IpStatus::Success, 2, 32};
        trace.Replies = {Answer(TReplyKind::ReplyTtlExceeded, "10.78.1.2", 64),
                         Answer(TReplyKind::ReplyEcho, "10.78.3.2", 63)};
        ports.OpenPorts = {22, 80};
        ports.Services = {{22, "ssh"}, {80, "http"}};
    }
    int Run(std::vector<std::string> arguments)
    {
        console.Out.clear();
        console.Err.clear();
        TCliSystem system = {console, sharedResolver, ping, trace, ports};
        return RunConsoleProgram(arguments, system);
    }
    TFakeConsole console;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakePingProbe ping;
    TFakeTraceProbe trace;
    TFakePortProbe ports;
};

TEST_F(ConsoleProgram, AWrongCommandLineIsOneLineOnTheErrorStreamAndStatus2)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"pong", "x"},
        {"ping"},
        {"ping", "a", "b"},
        {"ping", "a", "-n"},
        {"ping", "a", "-n", "abc"},
        {"ping", "a", "-n", "99999999999"},
        {"ping", "a", "-x", "1"},
        {"trace", "a", "-n", "4"},
        {"scanport", "a", "-p", "10-5"},
        {"scanport", "a", "-p", "0-70000"},
        {"scanport", "a", "-p", "x-y"},
        {"scanip", "127.0.0", "a", "5"},
        {"host"},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const std::string& word : arguments)
            shown += word + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(ExitUsage, Run(arguments));
        EXPECT_EQ("", console.Out);
        EXPECT_EQ(1u, SplitLines(console.Err).size());
        EXPECT_EQ(0u, console.Err.rfind("lanwick-cli: ", 0));
    }
    EXPECT_TRUE(ping.Destinations.empty() && trace.Ttls.empty() && ports.Connects.empty());
}

TEST_F(ConsoleProgram, HelpAndVersionGoToStandardOutput)
{
    EXPECT_EQ(ExitAnswered, Run({"--help"}));
    EXPECT_EQ(0u, console.Out.rfind("Usage: lanwick-cli [--csv | --json] [-q] COMMAND", 0));
    for (const char* command : {"ping", "trace", "scanport", "scanip", "host"}) {
        EXPECT_EQ(ExitAnswered, Run({command, "--help"}));
        EXPECT_EQ(0u, console.Out.rfind(std::string("Usage: lanwick-cli ") + command, 0)) << command;
    }
    EXPECT_EQ(ExitAnswered, Run({"--version"}));
    EXPECT_EQ(0u, console.Out.rfind("lanwick-cli ", 0));
    EXPECT_EQ("", console.Err);
}

TEST_F(ConsoleProgram, TheDefaultOutputIsTheTabsLines)
{
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "2"}));
    EXPECT_EQ("IP                Bytes   RTT    Satus\n"
              "127.0.0.1         32      2      OK\n"
              "127.0.0.1         32      2      OK\n",
              console.Out);
    EXPECT_EQ("", console.Err);

    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "-w", "700"}));
    EXPECT_EQ("IP               Time    TTL   Status\n"
              "10.78.1.2        3       64    OK\n"
              "10.78.3.2        3       63    OK\n",
              console.Out);
    EXPECT_EQ(700, trace.Timeouts[0]);

    EXPECT_EQ(ExitAnswered, Run({"scanport", "LocalHost", "-p", "0-100"}));
    EXPECT_EQ("  22     ssh\n  80     http\n", console.Out);
    EXPECT_EQ(101u, ports.Connects.size());

    EXPECT_EQ(ExitAnswered, Run({"scanip", "127.0.0", "0", "20"}));
    EXPECT_EQ("127.0.0.1     localhost\n127.0.0.10    ten\n", console.Out);

    EXPECT_EQ(ExitAnswered, Run({"host", "LocalHost"}));
    EXPECT_EQ("127.0.0.1\n", console.Out);
    EXPECT_EQ(ExitAnswered, Run({"host", " 127.0.0.1 "}));
    EXPECT_EQ("localhost\n", console.Out);
}

TEST_F(ConsoleProgram, CorrectionsAreTheTabsAndAreSaidOnTheErrorStream)
{
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "0", "-l", "70000", "-w", "-5"}));
    EXPECT_EQ((std::vector<std::string>{"lanwick-cli: ping: -l 70000 is out of range; using 65500",
                                        "lanwick-cli: ping: -n 0 is out of range; using 256",
                                        "lanwick-cli: ping: -w -5 is out of range; using 10000"}),
              SplitLines(console.Err));
    EXPECT_EQ(256u, ping.Destinations.size());
    EXPECT_EQ(65500u, ping.Sizes.back());
    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "-h", "5000"}));
    EXPECT_EQ("lanwick-cli: trace: -h 5000 is out of range; using 1000\n", console.Err);
}

TEST_F(ConsoleProgram, TheExitStatusSaysWhetherTheTargetAnswered)
{
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "nosuch"}));
    EXPECT_EQ("Unknow nosuch\n", console.Out);
    ping.Reply = {IpStatus::ReqTimedOut, 0, 0};
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "LocalHost"}));
    ping.Reply = {IpStatus::DestHostUnreachable, 0, 0};
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "LocalHost", "-n", "1"}));

    trace.Replies[1] = Answer(TReplyKind::ReplyUnreachable, "10.78.5.2", 63);
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target"}));
    trace.Replies.resize(1);
    EXPECT_EQ(ExitNoAnswer, Run({"trace", "target"}));

    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "LocalHost", "-p", "1000-1023"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "nosuch"}));
    EXPECT_EQ("Unknow nosuch\n", console.Out);
    EXPECT_EQ(ExitNoAnswer, Run({"scanip", "10.0.0", "0", "5"}));

    EXPECT_EQ(ExitNoAnswer, Run({"host", "nosuch"}));
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("lanwick-cli: host: nosuch has no address\n", console.Err);
    EXPECT_EQ(ExitNoAnswer, Run({"host", "127.0.0.9"}));
    EXPECT_EQ("lanwick-cli: host: 127.0.0.9 has no name\n", console.Err);
}

TEST_F(ConsoleProgram, CsvHasAHeaderAndOneRowPerResultQuotedAsRfc4180Says)
{
    ports.Services = {{22, "a,b"}, {80, "say \"hi\""}};
    ports.OpenPorts = {7, 22, 80};
    EXPECT_EQ(ExitAnswered, Run({"--csv", "scanport", "LocalHost"}));
    EXPECT_EQ("port,service\r\n7,\r\n22,\"a,b\"\r\n80,\"say \"\"hi\"\"\"\r\n", console.Out);

    EXPECT_EQ(ExitNoAnswer, Run({"scanport", "nosuch", "--csv"}));
    EXPECT_EQ("port,service\r\n", console.Out);
    EXPECT_EQ("lanwick-cli: Unknow nosuch\n", console.Err);

    const struct {
        const char *text, *field;
    } cases[] = {{"plain", "plain"}, {"", ""}, {"a\"b", "\"a\"\"b\""}, {"line\r\nnext", "\"line\r\nnext\""},
                 {"x,", "\"x,\""}, {" spaced ", " spaced "}};
    for (const auto& c : cases)
        EXPECT_EQ(c.field, CsvField(c.text)) << c.text;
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

    EXPECT_EQ(ExitAnswered, Run({"--json", "scanport", "LocalHost"}));
    document = TJson::parse(console.Out);
    EXPECT_EQ(80, document["results"][1]["port"]);
    EXPECT_EQ("http", document["results"][1]["service"]);
    EXPECT_EQ(1023, document["parameters"]["last_port"]);
    ports.Services.clear();
    Run({"--json", "scanport", "LocalHost"});
    EXPECT_TRUE(TJson::parse(console.Out)["results"][0]["service"].is_null());

    EXPECT_EQ(ExitNoAnswer, Run({"--json", "ping", "nosuch"}));
    document = TJson::parse(console.Out);
    EXPECT_EQ(TJson::array({"Unknow nosuch"}), document["messages"]);
    EXPECT_TRUE(document["results"].empty());
    EXPECT_EQ("", console.Err);
}

TEST_F(ConsoleProgram, CtrlCEndsTheRunAfterTheCurrentStepWithWhatWasFound)
{
    ping.OnEcho = [this](size_t request) { console.Interrupt = request == 2; };
    EXPECT_EQ(ExitInterrupted, Run({"ping", "LocalHost", "-n", "256"}));
    EXPECT_EQ(3u, SplitLines(console.Out).size());
    EXPECT_EQ(2u, ping.Destinations.size());

    console.Interrupt = false;
    ping.Destinations.clear();
    EXPECT_EQ(ExitInterrupted, Run({"--json", "ping", "LocalHost", "-n", "256"}));
    TJson document = TJson::parse(console.Out);
    EXPECT_TRUE(document["stopped"]);
    EXPECT_EQ(2u, document["results"].size());

    console.Interrupt = false;
    ports.OnAwait = [this] { console.Interrupt = true; };
    EXPECT_EQ(ExitInterrupted, Run({"scanport", "LocalHost", "-p", "0-2000"}));
    EXPECT_EQ("  22     ssh\n", console.Out);

    // Trace has no Stop button: Ctrl+C ends it before its next hop.
    console.Interrupt = false;
    trace.Replies.assign(10, Answer(TReplyKind::ReplyTtlExceeded, "10.0.0.1", 64));
    trace.OnEcho = [this](int32_t ttl) { console.Interrupt = ttl == 3; };
    EXPECT_EQ(ExitInterrupted, Run({"trace", "target"}));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), trace.Ttls);
    EXPECT_EQ(4u, SplitLines(console.Out).size());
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

    EXPECT_EQ(ExitAnswered, Run({"-q", "ping", "LocalHost", "-n", "10"}));
    EXPECT_EQ("", console.Err);
    console.Terminal = false;
    EXPECT_EQ(ExitAnswered, Run({"ping", "LocalHost", "-n", "10"}));
    EXPECT_EQ("", console.Err);
}

} // namespace
