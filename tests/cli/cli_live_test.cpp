// The live screens over a fake terminal and fake probes: trace --watch over
// the report's rounds, ping of several hosts with its rows and --watch, the
// keys, the window's width and size, and the terminal given back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "support/fakes.h"
#include "ping/pingmany.h"
#include "trace/pathtrace.h"

namespace {

using TJson = nlohmann::json;

const uint64_t Second = 1000000;

class LiveScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"target", {10, 78, 3, 2}}, {"near", {10, 78, 1, 2}}, {"far", {10, 78, 9, 9}}};
        paths.Hops[1] = {3000, TReplyKind::ReplyTtlExceeded, "10.78.1.2", 64};
        paths.Hops[2] = {5000, TReplyKind::ReplyEcho, "10.78.3.2", 63};
        fleet.Hosts["10.78.3.2"] = {2000};
        fleet.Hosts["10.78.1.2"] = {4000};
        console.Live = &terminal;
    }
    int Run(std::vector<std::string> arguments)
    {
        console.Out.clear();
        console.Err.clear();
        TCliSystem system = {console, sharedResolver, ping, paths, tcpPaths, ports, devices, names, {}, &fleet};
        return RunConsoleProgram(arguments, system);
    }
    // Presses key once the clock of the probe reads atUs.
    template <typename TProbe>
    void PressAt(TProbe& probe, std::vector<std::pair<uint64_t, char>> keys)
    {
        probe.OnAwait = [this, &probe, keys]() mutable {
            while (!keys.empty() && probe.Now >= keys.front().first) {
                terminal.Keys += keys.front().second;
                keys.erase(keys.begin());
            }
        };
    }
    std::string Row(const std::string& start) const
    {
        for (const std::string& row : terminal.Screen.Rows())
            if (row.compare(0, start.size(), start) == 0)
                return row;
        return "";
    }

    TFakeConsole console;
    TFakeLiveTerminal terminal;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakePingProbe ping;
    TFakePathProbe paths, tcpPaths;
    TFakePortProbe ports;
    TFakeDeviceProbe devices;
    TFakeNameProbe names;
    TFakeEchoFleetProbe fleet;
};

TEST_F(LiveScreen, WatchWantsATerminalAndTextAndNamesTheWayForAFile)
{
    const struct {
        std::vector<std::string> arguments;
        bool terminal;
        std::string error;
    } cases[] = {
        {{"--json", "trace", "target", "--watch"}, true,
         "trace: --watch draws on the terminal; for CSV or JSON use --report"},
        {{"--csv", "trace", "target", "--watch"}, true,
         "trace: --watch draws on the terminal; for CSV or JSON use --report"},
        {{"trace", "target", "--watch"}, false,
         "trace: --watch needs a terminal on standard output; for a file or a pipe use --report"},
        {{"--json", "ping", "target", "near", "--watch"}, true,
         "ping: --watch draws on the terminal; for CSV or JSON use ping without --watch"},
        {{"ping", "target", "--watch"}, false,
         "ping: --watch needs a terminal on standard output; for a file or a pipe use ping without --watch"},
        {{"trace", "target", "--watch", "--report"}, true, "trace: --report and --watch cannot be used together"},
        {{"trace", "target", "-i", "500"}, true, "trace: -i is the time between the rounds of --watch"},
        {{"ping", "target", "10.0.0.0/21"}, true,
         "ping: a network of at most 1024 addresses (a /22), not '10.0.0.0/21'"},
    };
    for (const auto& c : cases) {
        console.Live = c.terminal ? &terminal : nullptr;
        EXPECT_EQ(ExitTrouble, Run(c.arguments));
        EXPECT_NE(std::string::npos, console.Err.find(c.error)) << console.Err;
        EXPECT_EQ("", console.Out);
    }
    EXPECT_EQ(0, terminal.Begins);
    EXPECT_TRUE(paths.Sent.empty());
    EXPECT_TRUE(fleet.Sent.empty());
}

TEST_F(LiveScreen, TraceWatchRedrawsTheReportEachIntervalUntilQ)
{
    PressAt(paths, {{Second * 7 / 2, 'q'}});
    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "--watch"}));
    EXPECT_EQ(1, terminal.Begins);
    EXPECT_EQ(1, terminal.Ends);
    // Rounds at 0, 1, 2 and 3 s, as mtr's default interval.
    EXPECT_EQ(4, paths.SentTo[1]);
    EXPECT_EQ("trace target (10.78.3.2)  round 4, every 1.0 s  (q quit, p pause, r reset)", terminal.Screen.Rows()[0]);
    EXPECT_EQ(ReportHeader(false), terminal.Screen.Rows()[1]);
    EXPECT_EQ("  1  10.78.1.2         0.0%     4     3.0     3.0     3.0     3.0     0.0", terminal.Screen.Rows()[2]);
    EXPECT_EQ("  2  10.78.3.2         0.0%     4     5.0     5.0     5.0     5.0     0.0", terminal.Screen.Rows()[3]);
    EXPECT_EQ("trace: 4 rounds, the target answered", terminal.Screen.Rows()[4]);
    EXPECT_EQ(5u, terminal.Screen.CursorRow());
    EXPECT_EQ("", console.Out);
}

TEST_F(LiveScreen, TraceWatchStopsAfterCountRounds)
{
    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "--watch", "-c", "3", "-i", "200"}));
    EXPECT_EQ(3, paths.SentTo[1]);
    EXPECT_EQ(400000u, paths.Sent.back().AtUs);
    EXPECT_EQ("trace: 3 rounds, the target answered", Row("trace: "));
    EXPECT_EQ(1, terminal.Ends);
}

TEST_F(LiveScreen, TraceWatchEndsOnCtrlCWithTheTableLeft)
{
    paths.OnAwait = [this] { console.Interrupt = paths.Now >= Second * 3 / 2; };
    EXPECT_EQ(ExitInterrupted, Run({"trace", "target", "--watch"}));
    EXPECT_EQ("trace: 2 rounds, the target answered; stopped", Row("trace: "));
    EXPECT_EQ(0u, Row("  2").find("  2  10.78.3.2"));
    EXPECT_EQ(1, terminal.Ends);
}

TEST_F(LiveScreen, PausedRoundsWaitAndResetCountsFromZero)
{
    // p at 1.5 s holds the rounds until p again at 5.5 s; r at 6.5 s.
    PressAt(paths, {{Second * 3 / 2, 'p'}, {Second * 11 / 2, 'p'}, {Second * 13 / 2, 'r'}, {Second * 17 / 2, 'q'}});
    EXPECT_EQ(ExitAnswered, Run({"trace", "target", "--watch"}));
    // Rounds at 0 and 1 s, none while paused, then at 5.5 s, and after the
    // reset at 6.5 s and 7.5 s; q at 8.5 s comes before that round.
    EXPECT_EQ(5, paths.SentTo[1]);
    EXPECT_EQ("  1  10.78.1.2         0.0%     2", Row("  1").substr(0, 33));
    bool pausedShown = false;
    for (const std::string& text : terminal.Writes)
        pausedShown = pausedShown || text.find("PAUSED") != std::string::npos;
    EXPECT_TRUE(pausedShown);
    EXPECT_EQ(std::string::npos, terminal.Screen.Rows()[0].find("PAUSED"));
}

TEST_F(LiveScreen, ANarrowWindowCutsColumnsAndAResizeRedrawsWhole)
{
    terminal.Window = {30, 30};
    PressAt(paths, {{Second * 3 / 2, 'q'}});
    paths.OnAwait = [this, press = paths.OnAwait] {
        press();
        if (paths.Now >= Second / 2)
            terminal.Window = {60, 30};
    };
    terminal.Window = {30, 30};
    Run({"trace", "target", "--watch"});
    bool cut = false, whole = false;
    for (const std::string& text : terminal.Writes) {
        cut = cut || text.find(ReportHeader(false).substr(0, 27) + "\x1b[K") != std::string::npos;
        whole = whole || text.compare(0, 6, "\x1b[H\x1b[J") == 0;
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(whole);
    // At 60 columns: hop, address, loss, sent and three round trips.
    EXPECT_EQ(ReportHeader(false).substr(0, 57), terminal.Screen.Rows()[1]);
    for (const std::string& row : terminal.Screen.Rows())
        EXPECT_LT(row.size(), 60u) << row;
}

TEST_F(LiveScreen, AFrameWithoutChangeWritesNothingAndARoundOnlyItsRows)
{
    PressAt(paths, {{Second * 5 / 2, 'q'}});
    Run({"trace", "target", "--watch"});
    size_t silent = 0, largest = 0;
    for (const std::string& text : terminal.Writes) {
        silent += text.empty();
        largest = std::max(largest, text.size());
    }
    // The screen is looked at ten times a second between rounds.
    EXPECT_GT(silent, 10u);
    // No round rewrites more than the title, the two hops and the summary.
    EXPECT_LT(largest, 4 * 100u);
}

TEST_F(LiveScreen, SeveralHostsEndWithARowEachAndAnUnknownOneListed)
{
    fleet.Hosts.erase("10.78.1.2");
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "target", "near", "nowhere", "-n", "3"}));
    std::vector<std::string> lines = SplitLines(console.Out);
    ASSERT_EQ(4u, lines.size()) << console.Out;
    EXPECT_EQ(0u, lines[0].find("Host"));
    EXPECT_EQ("target            10.78.3.2           3    3   0.0%    2.0    2.0    2.0    2.0",
              lines[1]);
    EXPECT_EQ("near              10.78.1.2           3    0 100.0%", lines[2]);
    EXPECT_EQ("nowhere           unknown host", lines[3]);
    // Each host asked once a second, the two at once.
    ASSERT_EQ(6u, fleet.Sent.size());
    EXPECT_EQ(fleet.Sent[0].AtUs, fleet.Sent[1].AtUs);
    EXPECT_EQ(Second, fleet.Sent[2].AtUs - fleet.Sent[0].AtUs);
    EXPECT_EQ(1, fleet.Opens);
    EXPECT_EQ(1, fleet.Closes);

    fleet.Sent.clear();
    fleet.Hosts["10.78.1.2"] = {4000};
    EXPECT_EQ(ExitAnswered, Run({"ping", "target", "near", "-n", "1"}));
}

// A system full of requests holds the next back; none is lost for it.
TEST_F(LiveScreen, ARequestTheSystemHasNoRoomForGoesLater)
{
    fleet.FullSends = 3;
    EXPECT_EQ(ExitAnswered, Run({"ping", "target", "near", "-n", "2"}));
    ASSERT_EQ(4u, fleet.Sent.size());
    EXPECT_EQ(3 * FleetPace::FullWaitUs, fleet.Sent[0].AtUs);
    EXPECT_NE(std::string::npos, console.Out.find("10.78.1.2           2    2   0.0%")) << console.Out;
}

TEST_F(LiveScreen, SeveralHostsInJsonAreOneRecordEach)
{
    fleet.Drops = [](const std::string& host, int nth) { return host == "10.78.1.2" && nth == 2; };
    EXPECT_EQ(ExitNoAnswer, Run({"--json", "ping", "near", "nowhere", "10.78.3.0/31", "-n", "2", "-i", "300"}));
    TJson document = TJson::parse(console.Out);
    const TJson& results = document["results"];
    ASSERT_EQ(4u, results.size()) << console.Out;
    EXPECT_EQ("near", results[0]["host"]);
    EXPECT_EQ("ipv4", results[0]["family"]);
    EXPECT_EQ(2, results[0]["sent"]);
    EXPECT_EQ(1, results[0]["received"]);
    EXPECT_EQ(50.0, results[0]["loss_percent"]);
    EXPECT_EQ(4.0, results[0]["avg_ms"]);
    EXPECT_EQ("unknown host", results[1]["error"]);
    EXPECT_TRUE(results[1]["address"].is_null());
    EXPECT_EQ("10.78.3.0", results[2]["host"]);
    EXPECT_TRUE(results[2]["min_ms"].is_null());
    EXPECT_EQ("10.78.3.1", results[3]["host"]);
    EXPECT_EQ(300, document["parameters"]["interval_ms"]);
}

TEST_F(LiveScreen, AHostOfAFamilyNothingSendsToIsListedWithItsError)
{
    fleet.RefuseV6 = true;
    fleet.Hosts["fd00::2"] = {1000};
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "10.78.3.2", "fd00::2", "-n", "1"}));
    std::vector<std::string> lines = SplitLines(console.Out);
    ASSERT_EQ(3u, lines.size()) << console.Out;
    EXPECT_EQ("fd00::2           no ICMPv6 socket", lines[2]);
    EXPECT_NE(std::string::npos, lines[1].find("10.78.3.2  "));
}

TEST_F(LiveScreen, SeveralHostsWatchedShowTheirRowsLive)
{
    fleet.Hosts.erase("10.78.1.2");
    PressAt(fleet, {{Second * 5 / 2, 'q'}});
    EXPECT_EQ(ExitNoAnswer, Run({"ping", "target", "near", "-t", "--watch", "-w", "500"}));
    EXPECT_EQ(1, terminal.Ends);
    EXPECT_EQ("", console.Out);
    EXPECT_EQ("ping 2 hosts  (q quit, p pause, r reset)", terminal.Screen.Rows()[0]);
    EXPECT_EQ(0u, terminal.Screen.Rows()[1].find("Host"));
    EXPECT_EQ(0u, Row("target").find("target            10.78.3.2           3    3   0.0%"));
    EXPECT_EQ(0u, Row("near").find("near              10.78.1.2           3    0 100.0%"));
    EXPECT_EQ("ping: 1 of 2 hosts answered", terminal.Screen.Rows()[4]);
}

} // namespace
