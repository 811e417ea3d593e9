// The console program's trace over a fake path on a fake clock: many hops
// asked at once, lines in hop order, silent hops given up early once a
// farther hop answered, the tab's rule without --keep-going, late and
// repeated answers, the report's rounds and numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "support/fakes.h"
#include "trace/pathtrace.h"
#include "trace/trace.h"

namespace {

using K = TReplyKind;

const char Header[] = "IP               Time    TTL   Status";

class PathRun : public ::testing::Test {
protected:
    // Routers 1 to routers answer time exceeded, hop k after k ms; the
    // target, one hop further, echoes.
    void Chain(int routers)
    {
        for (int hop = 1; hop <= routers; ++hop)
            probe.Hops[hop] = {1000u * static_cast<uint64_t>(hop), K::ReplyTtlExceeded, Router(hop), uint8_t(65 - hop)};
        probe.Hops[routers + 1] = {1000u * static_cast<uint64_t>(routers + 1), K::ReplyEcho, "10.90.5.2",
                                   uint8_t(64 - routers)};
    }
    static std::string Router(int hop) { return "10.90.0." + std::to_string(hop); }

    // A run on the fake clock that never ends fails here, not at the test
    // runner's limit.
    TPathEnd Trace(bool keepGoing, int32_t maxHops = 40, int32_t timeoutMs = 5000)
    {
        TPathSettings settings;
        settings.KeepGoing = keepGoing;
        settings.MaxHops = maxHops;
        settings.TimeoutMs = timeoutMs;
        TWatchdog watchdog(std::chrono::seconds(5), "a trace on the fake clock");
        return TracePath(probe, TFamily::V4, settings, list, pump);
    }
    // The hop lines, without the header.
    std::vector<std::string> Hops() const
    {
        std::vector<std::string> texts = list.Texts();
        EXPECT_EQ(Header, texts.front());
        return std::vector<std::string>(texts.begin() + 1, texts.end());
    }
    std::vector<int> TtlsSentBy(uint64_t us) const
    {
        std::vector<int> ttls;
        for (const auto& sent : probe.Sent)
            if (sent.AtUs <= us)
                ttls.push_back(sent.Ttl);
        return ttls;
    }

    TFakePathProbe probe;
    TFakeList list;
    TFakePump pump;
};

TEST_F(PathRun, ManyHopsGoOutAtOnceAndTheLinesComeInHopOrder)
{
    Chain(5);
    // Hop 2 answers before hop 1.
    probe.Hops[1].AfterUs = 3000;
    EXPECT_EQ(TPathEnd::Target, Trace(false));
    EXPECT_EQ((std::vector<std::string>{"10.90.0.1        3       64    OK", "10.90.0.2        2       63    OK",
                                        "10.90.0.3        3       62    OK", "10.90.0.4        4       61    OK",
                                        "10.90.0.5        5       60    OK", "10.90.5.2        6       59    OK"}),
              Hops());
    // PathWaits::Ahead requests went out at once, then one more for each
    // hop that answered time exceeded; nothing after the target's answer.
    EXPECT_EQ(static_cast<size_t>(PathWaits::Ahead), TtlsSentBy(0).size());
    EXPECT_EQ(TtlsSentBy(0).size() + 5, probe.Sent.size());
    EXPECT_EQ(3, std::get<int64_t>(list.Lines[1].Record[2].Value));
}

// Routers 3 and 4 never answer: with --keep-going their waits end at ten
// times the slowest farther answer (the target's 7 ms), not at the 5 s
// timeout.
TEST_F(PathRun, SilentMiddleHopsAreGivenUpOnceAFartherHopAnswered)
{
    Chain(6);
    probe.Hops.erase(3);
    probe.Hops.erase(4);
    EXPECT_EQ(TPathEnd::Target, Trace(true));
    std::vector<std::string> hops = Hops();
    ASSERT_EQ(7u, hops.size());
    EXPECT_EQ("0.0.0.0          70      0     TIMEOUT", hops[2]);
    EXPECT_EQ("0.0.0.0          70      0     TIMEOUT", hops[3]);
    EXPECT_EQ("10.90.5.2        7       58    OK", hops[6]);
    EXPECT_LE(probe.Now, 100000u);
}

// The same when the hop that answered is the last one asked (the hop limit
// is just past the target): the silent hop below it waits the near wait.
TEST_F(PathRun, ASilentHopJustBelowTheLastAskedIsGivenUpEarlyToo)
{
    Chain(2);
    probe.Hops.erase(2);
    EXPECT_EQ(TPathEnd::Target, Trace(true, 4));
    EXPECT_EQ(3, probe.Sent.back().Ttl);
    EXPECT_EQ((std::vector<std::string>{"10.90.0.1        1       64    OK", "0.0.0.0          50      0     TIMEOUT",
                                        "10.90.5.2        3       62    OK"}),
              Hops());
}

// A busy machine keeps the program from running past the hops' wait while
// their answers arrive: what came is read before any hop is given up.
TEST_F(PathRun, AnswersThatCameWhileTheProgramWasKeptFromRunningCount)
{
    Chain(2);
    probe.StallUs = 400000;
    EXPECT_EQ(TPathEnd::Target, Trace(false, 40, 300));
    std::vector<std::string> hops = Hops();
    ASSERT_EQ(3u, hops.size());
    EXPECT_EQ("10.90.0.1        ", hops[0].substr(0, 17));
    EXPECT_EQ("10.90.5.2        ", hops[2].substr(0, 17));
}

// Without --keep-going the tab's rule: the first silent hop ends the trace
// after its whole wait.
TEST_F(PathRun, WithoutKeepGoingTheFirstSilentHopEndsTheTraceAfterItsWait)
{
    Chain(6);
    probe.Hops.erase(3);
    EXPECT_EQ(TPathEnd::Silent, Trace(false));
    EXPECT_EQ((std::vector<std::string>{"10.90.0.1        1       64    OK", "10.90.0.2        2       63    OK",
                                        "0.0.0.0          5000    0     TIMEOUT"}),
              Hops());
}

// A silent tail up to the hop limit costs one wait: once the requests past
// the farthest answer stayed silent for the near wait, the rest go out.
TEST_F(PathRun, ASilentTailCostsOneWait)
{
    Chain(5);
    probe.Hops.erase(6);
    EXPECT_EQ(TPathEnd::MaxHops, Trace(true));
    std::vector<std::string> hops = Hops();
    ASSERT_EQ(40u, hops.size());
    EXPECT_EQ("0.0.0.0          5000    0     TIMEOUT", hops[5]);
    EXPECT_EQ("0.0.0.0          0       0     MAX HOPS EXCEEDED", hops.back());
    EXPECT_EQ(39u, probe.Sent.size());
    EXPECT_LT(probe.Now, 5000000u + 2 * PathWaits::FloorUs);
}

// An unreachable answer ends the trace, --keep-going or not.
TEST_F(PathRun, AnUnreachableAnswerEndsEvenAKeepGoingTrace)
{
    Chain(4);
    probe.Hops[2] = {2000, K::ReplyUnreachable, "10.90.0.2", 63};
    for (bool keepGoing : {false, true}) {
        EXPECT_EQ(TPathEnd::Unreachable, Trace(keepGoing));
        EXPECT_EQ("10.90.0.2        2       63    UNREACHABLE", Hops().back());
        EXPECT_EQ(2u, Hops().size());
    }
}

// Answers to requests already settled, and second copies, are passed over.
TEST_F(PathRun, LateAndRepeatedAnswersArePassedOver)
{
    Chain(3);
    probe.Twice = true;
    probe.Hops[2].AfterUs = 200000;  // past the near wait of hop 3's answer
    EXPECT_EQ(TPathEnd::Target, Trace(true));
    EXPECT_EQ((std::vector<std::string>{"10.90.0.1        1       64    OK", "0.0.0.0          50      0     TIMEOUT",
                                        "10.90.0.3        3       62    OK", "10.90.5.2        4       61    OK"}),
              Hops());
}

TEST_F(PathRun, TheHopLimitEndsTheTrace)
{
    Chain(10);
    EXPECT_EQ(TPathEnd::MaxHops, Trace(false, 4));
    EXPECT_EQ("0.0.0.0          0       0     MAX HOPS EXCEEDED", Hops().back());
    EXPECT_EQ(4u, Hops().size());
    EXPECT_EQ(4, std::get<int64_t>(list.Lines.back().Record[0].Value));
    for (int32_t none : {1, 0, -3}) {
        probe.Sent.clear();
        EXPECT_EQ(TPathEnd::MaxHops, Trace(false, none));
        EXPECT_EQ(std::vector<std::string>{"0.0.0.0          0       0     MAX HOPS EXCEEDED"}, Hops());
        EXPECT_TRUE(probe.Sent.empty());
    }
}

TEST_F(PathRun, NoRouteIsUnreachableAtOnce)
{
    probe.NoRoute = true;
    EXPECT_EQ(TPathEnd::NoRoute, Trace(true));
    EXPECT_EQ(std::vector<std::string>{"0.0.0.0          0       0     UNREACHABLE"}, Hops());
    EXPECT_EQ(1u, probe.Sent.size());
}

// No more requests in flight than the probe takes: with four, a silent
// path goes out four at a time, each wave after the last one's wait.
TEST_F(PathRun, NoMoreRequestsInFlightThanTheProbeTakes)
{
    probe.Most = 4;
    EXPECT_EQ(TPathEnd::MaxHops, Trace(true, 9, 1000));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), TtlsSentBy(999999));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), TtlsSentBy(1999999));
    EXPECT_EQ(9u, Hops().size());
}

TEST_F(PathRun, CtrlCEndsTheTraceWithTheLinesSoFar)
{
    Chain(3);
    probe.Hops.erase(2);
    pump.OnPump = [this] { pump.Gone = probe.Now >= 1000000; };
    EXPECT_EQ(TPathEnd::Stopped, Trace(false));
    EXPECT_EQ(std::vector<std::string>{"10.90.0.1        1       64    OK"}, Hops());
}

// Whatever ends a request's wait (a silent hop given up, the target's
// answer lowering the ceiling, the first silent hop ending a trace,
// Ctrl+C), the run gives it up: nothing a probe holds outlives the run.
TEST_F(PathRun, EveryRequestIsAnsweredOrGivenUpWhenTheRunEnds)
{
    struct TCase {
        const char* Name;
        bool KeepGoing;
        std::vector<int> SilentHops;
        TPathEnd End;
        uint64_t StopAtUs;
    };
    for (const TCase& run : {TCase{"silent hops passed", true, {3, 4}, TPathEnd::Target, 0},
                             TCase{"the target first", true, {}, TPathEnd::Target, 0},
                             TCase{"a silent hop ends it", false, {3}, TPathEnd::Silent, 0},
                             TCase{"Ctrl+C", false, {3}, TPathEnd::Stopped, 1000000}}) {
        SCOPED_TRACE(run.Name);
        probe = TFakePathProbe();
        Chain(6);
        for (int hop : run.SilentHops)
            probe.Hops.erase(hop);
        pump.OnPump = [this, &run] { pump.Gone = run.StopAtUs && probe.Now >= run.StopAtUs; };
        EXPECT_EQ(run.End, Trace(run.KeepGoing));
        EXPECT_TRUE(probe.Held.empty()) << probe.Held.size() << " requests still held";
    }
    pump.OnPump = nullptr;
}

// A silent hop's request is given up when the hop is settled, not kept to
// the end of the run: the 70 ms near wait of the target's answer.
TEST_F(PathRun, ASilentHopsRequestIsGivenUpWhenTheHopIsSettled)
{
    Chain(6);
    probe.Hops.erase(3);
    EXPECT_EQ(TPathEnd::Target, Trace(true));
    // Hop 3's request is the third sent.
    auto hop3 = std::find_if(probe.Forgotten.begin(), probe.Forgotten.end(),
                             [](const TFakePathProbe::TForgotten& request) { return request.Probe == 2; });
    ASSERT_NE(probe.Forgotten.end(), hop3);
    EXPECT_EQ(70000u, hop3->AtUs);
}

// A request that cannot be made (no socket may be had) is an error of the
// run, with the system's reason, never a request counted as sent; what was
// in flight is given up.
TEST_F(PathRun, ARequestThatCannotBeMadeEndsTheRunWithTheSystemsReason)
{
    Chain(5);
    probe.MostHeld = 2;
    try {
        Trace(true);
        ADD_FAILURE() << "the trace ended without an error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(EMFILE, error.code().value());
    }
    EXPECT_EQ(2u, probe.Sent.size());
    EXPECT_TRUE(probe.Held.empty());
}

// A target behind a firewall that rejects the request answers unreachable
// from its own address: the path's end, reached, its code beside it, as
// traceroute -T marks codes (port unreachable unmarked, as a target with
// nothing listening answers); a router's unreachable still ends unreached.
TEST_F(PathRun, TheTargetsOwnRefusalEndsThePathReached)
{
    struct TCase {
        TFamily Family;
        const char* Target;
        uint8_t Code;
        const char* Line;
    };
    for (const TCase& refusal :
         {TCase{TFamily::V4, "10.90.5.2", 13, "10.90.5.2        4       61    OK !X"},
          TCase{TFamily::V4, "10.90.5.2", 3, "10.90.5.2        4       61    OK"},
          TCase{TFamily::V4, "10.90.5.2", 1, "10.90.5.2        4       61    OK !H"},
          TCase{TFamily::V4, "10.90.5.2", 10, "10.90.5.2        4       61    OK !X"},
          TCase{TFamily::V6, "fd00:95:5::2", 1, "fd00:95:5::2                             4       61    OK !X"},
          TCase{TFamily::V6, "fd00:95:5::2", 4, "fd00:95:5::2                             4       61    OK"},
          TCase{TFamily::V6, "fd00:95:5::2", 5, "fd00:95:5::2                             4       61    OK !<5>"}}) {
        for (bool keepGoing : {false, true}) {
            SCOPED_TRACE(std::string(refusal.Line) + (keepGoing ? ", keep going" : ""));
            probe = TFakePathProbe();
            Chain(3);
            probe.Hops[4] = {4000, K::ReplyUnreachable, refusal.Target, 61, refusal.Code, true};
            TPathSettings settings;
            settings.KeepGoing = keepGoing;
            EXPECT_EQ(TPathEnd::Target, TracePath(probe, refusal.Family, settings, list, pump));
            EXPECT_EQ(5u, list.Lines.size());
            EXPECT_EQ(refusal.Line, list.Texts().back());
            EXPECT_EQ(std::string(refusal.Line).substr(std::string(refusal.Line).find("OK")),
                      std::get<std::string>(list.Lines.back().Record[4].Value));
        }
    }
}

TEST(PathLines, AnIpv6AddressHasAColumnWideEnoughForIt)
{
    EXPECT_EQ("IP                                       Time    TTL   Status", TraceHeader(true));
    EXPECT_EQ("2001:db80:ffff:ffff:ffff:ffff:ffff:ffff  12      63    OK",
              HopLine("2001:db80:ffff:ffff:ffff:ffff:ffff:ffff", 12, 63, "OK", true));
    EXPECT_EQ("fd00:92::2                               0       64    OK", HopLine("fd00:92::2", 0, 64, "OK", true));
    EXPECT_EQ("10.0.0.1         12      63    OK", HopLine("10.0.0.1", 12, 63, "OK"));
}

class PathReport : public PathRun {
protected:
    TPathReport Report(int rounds, int32_t timeoutMs = 5000)
    {
        TPathSettings settings;
        settings.TimeoutMs = timeoutMs;
        TWatchdog watchdog(std::chrono::seconds(5), "a report on the fake clock");
        return ReportPath(probe, settings, rounds, pump);
    }
    std::vector<std::string> Texts(const TPathReport& report) const
    {
        std::vector<std::string> texts;
        for (const TResultLine& line : ReportLines(report, false))
            texts.push_back(line.Text.substr(0, 33));
        return texts;
    }
};

// Loss, last, average, best, worst and deviation per hop, over five rounds
// of a path whose second router drops every other answer and whose third
// never answers.
TEST_F(PathReport, EachHopsLossAndDelay)
{
    Chain(3);
    probe.Hops.erase(3);
    probe.Drops = [](int ttl, int nth) { return ttl == 2 && nth % 2 == 0; };
    // The target's round trips: 1, 2, 3, 4 and 5 ms, one a round.
    probe.Hops[4].AfterUs = 1000;
    pump.OnPump = [this] { probe.Hops[4].AfterUs = 1000u * static_cast<uint64_t>(probe.SentTo[4] + 1); };
    TPathReport report = Report(5);
    EXPECT_EQ(TPathEnd::Target, report.End);
    ASSERT_EQ(4u, report.Hops.size());
    const THopStats& first = report.Hops[0];
    EXPECT_EQ(5u, first.Sent);
    EXPECT_DOUBLE_EQ(0, first.LossPercent());
    const THopStats& lossy = report.Hops[1];
    EXPECT_EQ(5u, lossy.Sent);
    EXPECT_DOUBLE_EQ(40, lossy.LossPercent());
    EXPECT_FALSE(report.Hops[2].Answered);
    EXPECT_DOUBLE_EQ(100, report.Hops[2].LossPercent());
    const THopStats& target = report.Hops[3];
    EXPECT_EQ(5u, target.Received);
    EXPECT_DOUBLE_EQ(3, target.AverageMs());
    EXPECT_EQ(1000u, target.BestUs);
    EXPECT_EQ(5000u, target.WorstUs);
    EXPECT_EQ(5000u, target.LastUs);
    EXPECT_NEAR(1.5811, target.StDevMs(), 0.0001);
    std::vector<TResultLine> lines = ReportLines(report, false);
    EXPECT_EQ("Hop  Address          Loss%  Sent    Last     Avg    Best   Worst   StDev", lines[0].Text);
    EXPECT_EQ("  2  10.90.0.2        40.0%     5     2.0     2.0     2.0     2.0     0.0", lines[2].Text);
    EXPECT_EQ("  3  ???             100.0%     5", lines[3].Text);
    EXPECT_EQ("  4  10.90.5.2         0.0%     5     5.0     3.0     1.0     5.0     1.6", lines[4].Text);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lines[3].Record[1].Value));
    EXPECT_DOUBLE_EQ(3.0, std::get<double>(lines[4].Record[5].Value));
}

// The report's rounds one at a time, as a live screen takes them: each
// round counts as the report counts it, and a restart keeps the path and
// counts from zero, a late answer of the rounds before it not counted and
// its request given up.
TEST_F(PathReport, RoundsOneAtATimeCountAsTheReportAndRestartFromZero)
{
    Chain(2);
    probe.Drops = [](int ttl, int nth) { return ttl == 2 && nth == 2; };
    TPathSettings settings;
    TWatchdog watchdog(std::chrono::seconds(5), "rounds on the fake clock");
    TPathRounds rounds(probe, settings);
    ASSERT_TRUE(rounds.First(pump));
    ASSERT_TRUE(rounds.Next(pump));
    ASSERT_TRUE(rounds.WaitUntil(rounds.RoundStartUs() + PathRounds::IntervalUs, pump));
    ASSERT_TRUE(rounds.Next(pump));
    EXPECT_EQ(3, rounds.Rounds());
    EXPECT_EQ(TPathEnd::Target, rounds.Report().End);
    ASSERT_EQ(3u, rounds.Report().Hops.size());
    EXPECT_EQ(3u, rounds.Report().Hops[1].Sent);
    EXPECT_EQ(2u, rounds.Report().Hops[1].Received);
    EXPECT_GE(probe.Sent.back().AtUs, PathRounds::IntervalUs);

    // Hop 2 answers its next request only after the restart.
    probe.Hops[2].AfterUs = 3000000;
    ASSERT_TRUE(rounds.Next(pump));
    rounds.Restart();
    // The slow request is given up with the counts it would have gone to.
    EXPECT_TRUE(probe.Held.empty()) << probe.Held.size() << " requests still held";
    EXPECT_EQ(0, rounds.Rounds());
    ASSERT_EQ(3u, rounds.Report().Hops.size());
    for (const THopStats& hop : rounds.Report().Hops) {
        EXPECT_EQ(0u, hop.Sent);
        EXPECT_FALSE(hop.Answered);
    }
    probe.Hops[2].AfterUs = 2000;
    ASSERT_TRUE(rounds.WaitUntil(rounds.NowUs() + 4000000, pump));
    EXPECT_EQ(0u, rounds.Report().Hops[1].Received);
    ASSERT_TRUE(rounds.Next(pump));
    EXPECT_EQ(1, rounds.Rounds());
    EXPECT_EQ(1u, rounds.Report().Hops[1].Sent);
    EXPECT_EQ(1u, rounds.Report().Hops[1].Received);
    EXPECT_EQ(2000u, rounds.Report().Hops[1].LastUs);
    EXPECT_EQ(3, rounds.Report().Hops[2].Hop);
}

// A router answers a burst of six, then one a second: after the first
// five rounds each round starts a second after the one before.
TEST_F(PathReport, RoundsPastTheBurstAreASecondApart)
{
    Chain(2);
    Report(8);
    std::vector<uint64_t> firstHop;
    for (const auto& sent : probe.Sent)
        if (sent.Ttl == 1)
            firstHop.push_back(sent.AtUs);
    ASSERT_EQ(8u, firstHop.size());
    EXPECT_LT(firstHop[4] - firstHop[0], 100000u);
    for (size_t round = 5; round < 8; ++round)
        EXPECT_GE(firstHop[round] - firstHop[round - 1], PathRounds::IntervalUs) << round;
}

// A path that goes silent is asked a few hops past its last answer, and
// the report says where it went silent.
TEST_F(PathReport, ASilentTailIsAskedAFewHopsPastTheLastAnswer)
{
    Chain(4);
    probe.Hops.erase(5);
    TPathReport report = Report(3);
    EXPECT_EQ(TPathEnd::Silent, report.End);
    EXPECT_EQ(4, report.SilentAfter);
    EXPECT_EQ(static_cast<size_t>(4 + PathRounds::SilentTail), report.Hops.size());
    EXPECT_EQ(0, probe.SentTo[4 + PathRounds::SilentTail + 1] - 1);
}

// The path's end is found past silent routers, as a trace that keeps
// going finds it: four of them between the first router and the target.
TEST_F(PathReport, TheTargetIsFoundBehindFourSilentRouters)
{
    Chain(5);
    for (int hop = 2; hop <= 5; ++hop)
        probe.Hops.erase(hop);
    TPathReport report = Report(3);
    EXPECT_EQ(TPathEnd::Target, report.End);
    EXPECT_EQ((std::vector<std::string>{"Hop  Address          Loss%  Sent", "  1  10.90.0.1         0.0%     3",
                                        "  2  ???             100.0%     3", "  3  ???             100.0%     3",
                                        "  4  ???             100.0%     3", "  5  ???             100.0%     3",
                                        "  6  10.90.5.2         0.0%     3"}),
              Texts(report));
}

// A path that becomes 200 ms slower after the first rounds: later rounds
// give up at the near wait of the first round's round trips, but an answer
// that comes within the request's whole wait is an answer, the last
// round's too (with -w 300, past half its wait); one that comes after it
// is lost.
TEST_F(PathReport, AnAnswerWithinItsWaitCountsHoweverMuchSlowerThePathBecame)
{
    for (int32_t timeoutMs : {5000, 300, 150}) {
        probe = TFakePathProbe();
        Chain(2);
        probe.OnAwait = [this] {
            if (probe.Now >= 500000 && probe.Hops[1].AfterUs < 200000)
                for (auto& [ttl, hop] : probe.Hops)
                    hop.AfterUs += 200000;
        };
        TPathReport report = Report(10, timeoutMs);
        ASSERT_EQ(3u, report.Hops.size()) << timeoutMs;
        for (const THopStats& hop : report.Hops) {
            EXPECT_EQ(10u, hop.Sent) << hop.Hop;
            EXPECT_EQ(timeoutMs > 203 ? 10u : 5u, hop.Received) << hop.Hop << ", -w " << timeoutMs;
        }
        EXPECT_EQ(timeoutMs > 203 ? 203000u : 3000u, report.Hops[2].WorstUs) << timeoutMs;
    }
}

// A long report past a silent target: each request is given up once its
// whole wait is over, so a probe that holds a socket per request never runs
// out of them, and the answering hops lose nothing.
TEST_F(PathReport, ALongReportPastSilentHopsHoldsFewRequests)
{
    Chain(2);
    probe.Hops.erase(3);
    // The first round asks up to the hop limit, 39 at once.
    probe.MostHeld = 48;
    TPathReport report = Report(60, 1000);
    EXPECT_EQ(TPathEnd::Silent, report.End);
    ASSERT_EQ(static_cast<size_t>(2 + PathRounds::SilentTail), report.Hops.size());
    for (int hop : {0, 1}) {
        EXPECT_EQ(60u, report.Hops[hop].Sent);
        EXPECT_DOUBLE_EQ(0, report.Hops[hop].LossPercent()) << hop + 1;
    }
    EXPECT_TRUE(probe.Held.empty()) << probe.Held.size() << " requests still held";
}

// The target's refusal is its answer in a report too: the path's end,
// reached, its line marked with the code as a trace line marks it.
TEST_F(PathReport, ARefusingTargetIsReachedAndMarked)
{
    for (const auto& [code, line] : {std::pair<uint8_t, std::string>{13, "  3  10.90.5.2 !X      0.0%     3     3.0"},
                                     {3, "  3  10.90.5.2         0.0%     3     3.0"}}) {
        SCOPED_TRACE(line);
        probe = TFakePathProbe();
        Chain(2);
        probe.Hops[3] = {3000, K::ReplyUnreachable, "10.90.5.2", 62, code, true};
        TPathReport report = Report(3);
        EXPECT_EQ(TPathEnd::Target, report.End);
        ASSERT_EQ(3u, report.Hops.size());
        EXPECT_EQ(line, ReportLine(report.Hops[2], false).substr(0, 41));
        EXPECT_EQ("10.90.5.2", std::get<std::string>(ReportLines(report, false)[3].Record[1].Value));
    }
}

// Loss in tenths of a percent: one request of three lost is 33.3 %.
TEST_F(PathReport, LossIsShownToATenthOfAPercent)
{
    Chain(2);
    probe.Drops = [](int ttl, int nth) { return ttl == 2 && nth == 2; };
    TPathReport report = Report(3);
    EXPECT_NEAR(100.0 / 3, report.Hops[1].LossPercent(), 1e-9);
    EXPECT_EQ("  2  10.90.0.2        33.3%     3", Texts(report)[2]);
}

// Routers answering out of hop order (the nearest slowest): the path is
// known to answer as far as its farthest answer, whatever came last.
TEST_F(PathReport, AnswersOutOfHopOrderDoNotShortenThePath)
{
    Chain(3);
    probe.Hops.erase(4);
    for (int hop = 1; hop <= 3; ++hop)
        probe.Hops[hop].AfterUs = 1000u * static_cast<uint64_t>(10 - 3 * hop);
    TPathReport report = Report(2);
    EXPECT_EQ(TPathEnd::Silent, report.End);
    EXPECT_EQ(3, report.SilentAfter);
    EXPECT_EQ(static_cast<size_t>(3 + PathRounds::SilentTail), report.Hops.size());
}

} // namespace
