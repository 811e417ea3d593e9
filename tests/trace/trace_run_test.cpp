// The Trace tab's run over fake controls and fake echo requests: hop after
// hop, the hop limit, the end lines, the fields' caps.
#include <gtest/gtest.h>

#include "HostIP/HostIP.h"
#include "support/fakes.h"
#include "trace/trace.h"

namespace {

const char Header[] = "IP               Time    TTL   Status";
const char MaxHopsLine[] = "0.0.0.0          0       0     MAX HOPS EXCEEDED";
const char ErrorLine[] = "0.0.0.0          0       0     ERROR";

TEST(HopLine, KeepsColumnsAt0_17_25_31ForEveryAddressLength)
{
    const struct {
        const char* address;
        uint32_t elapsed;
        int ttl;
        const char* word;
        const char* line;
    } cases[] = {
        {"0.0.0.0", 0, 0, "MAX HOPS EXCEEDED", MaxHopsLine},
        {"0.0.0.0", 0, 0, "ERROR", "0.0.0.0          0       0     ERROR"},
        {"10.0.0.1", 12, 64, "OK", "10.0.0.1         12      64    OK"},
        {"192.168.100.1", 5000, 255, "TIMEOUT", "192.168.100.1    5000    255   TIMEOUT"},
        {"255.255.255.255", 12345678, 1, "UNREACHABLE", "255.255.255.255  123456781     UNREACHABLE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, HopLine(c.address, c.elapsed, c.ttl, c.word));
    for (std::string address = "1.1.1.1"; address.size() <= 15; address.insert(0, "1")) {
        std::string line = HopLine(address, 7, 63, "OK");
        EXPECT_EQ(address, line.substr(0, address.size()));
        EXPECT_EQ("7       63    OK", line.substr(17));
    }
}

class TraceRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"10.78.3.2", {10, 78, 3, 2}}, {"target", {10, 78, 3, 2}}};
        BindResolver(sharedResolver);
        BindTraceTab({host, timeout, maxHops, start, list, pump}, probe);
        probe.Replies = {Answer(TReplyKind::ReplyTtlExceeded, "10.78.1.2", 64),
                         Answer(TReplyKind::ReplyTtlExceeded, "10.78.2.2", 63),
                         Answer(TReplyKind::ReplyEcho, "10.78.3.2", 62)};
    }
    std::vector<std::string> Trace(const char* hostText, const char* timeoutText = "1000",
                                   const char* maxHopsText = "40")
    {
        host.Text = hostText;
        timeout.Text = timeoutText;
        maxHops.Text = maxHopsText;
        probe.Ttls.clear();
        probe.Timeouts.clear();
        TraceFromTab();
        return list.Texts();
    }
    void ExpectIdle()
    {
        for (TFakeWidget* control : {&host, &timeout, &maxHops, &start})
            EXPECT_TRUE(control->Enabled);
        EXPECT_EQ(probe.Opens, probe.Closes);
    }

    TFakeWidget host{"127.0.0.1"}, timeout{"5000"}, maxHops{"40"}, start{"Start"};
    TFakeList list;
    TFakePump pump;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakeTraceProbe probe;
};

TEST_F(TraceRun, OneLinePerHopUntilTheTargetAnswers)
{
    std::vector<std::string> lines = Trace(" \ttarget ");
    EXPECT_EQ((std::vector<std::string>{Header, "10.78.1.2        3       64    OK", "10.78.2.2        3       63    OK",
                                        "10.78.3.2        3       62    OK"}),
              lines);
    EXPECT_EQ("target", resolver.Asked().back());
    EXPECT_EQ("10.78.3.2", probe.Target);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), probe.Ttls);
    EXPECT_EQ((std::vector<int32_t>{1000, 1000, 1000}), probe.Timeouts);
    EXPECT_EQ(-1, list.Current);
    const TRecord& record = list.Lines[2].Record;
    EXPECT_EQ(2, std::get<int64_t>(record[0].Value));
    EXPECT_EQ("10.78.2.2", std::get<std::string>(record[1].Value));
    EXPECT_EQ(63, std::get<int64_t>(record[3].Value));
    EXPECT_EQ("OK", std::get<std::string>(record[4].Value));
    EXPECT_EQ(1, pump.Flushes);
    ExpectIdle();
}

TEST_F(TraceRun, EveryOtherAnswerEndsTheTraceWithItsWord)
{
    const struct {
        TReplyKind kind;
        const char* line;
    } cases[] = {
        {TReplyKind::ReplyUnreachable, "10.78.5.2        3       63    UNREACHABLE"},
        {TReplyKind::ReplyError, "10.78.5.2        3       63    ERROR"},
        {TReplyKind::ReplyEcho, "10.78.5.2        3       63    OK"},
    };
    for (const auto& c : cases) {
        probe.Replies[1] = Answer(c.kind, "10.78.5.2", 63);
        std::vector<std::string> lines = Trace("target");
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ(c.line, lines[2]);
    }
    probe.Replies.resize(1);
    std::vector<std::string> lines = Trace("target");
    EXPECT_EQ("0.0.0.0          3       0     TIMEOUT", lines.back());
}

TEST_F(TraceRun, MaxHopsNAllowsNMinusOneProbes)
{
    probe.Replies.assign(50, Answer(TReplyKind::ReplyTtlExceeded, "10.0.0.1", 64));
    const struct {
        const char* maxHops;
        size_t probes;
        const char* shown;
    } cases[] = {{"40", 39, "40"}, {"3", 2, "3"}, {"2", 1, "2"}, {"1", 0, "1"}, {"0", 0, "0"},
                 {"-5", 0, "-5"},  {"abc", 0, "abc"}, {"", 0, ""}};
    for (const auto& c : cases) {
        std::vector<std::string> lines = Trace("target", "1000", c.maxHops);
        EXPECT_EQ(c.probes, probe.Ttls.size()) << c.maxHops;
        EXPECT_EQ(c.probes + 2, lines.size()) << c.maxHops;
        EXPECT_EQ(MaxHopsLine, lines.back()) << c.maxHops;
        EXPECT_EQ(c.shown, maxHops.Text) << c.maxHops;
    }
    probe.Replies.assign(1200, Answer(TReplyKind::ReplyTtlExceeded, "10.0.0.1", 64));
    Trace("target", "1000", "5000");
    EXPECT_EQ("1000", maxHops.Text);
    EXPECT_EQ(999u, probe.Ttls.size());
}

TEST_F(TraceRun, TheTimeoutIsCappedAt10SecondsAndANegativeOnePollsOnce)
{
    Trace("target", "20000");
    EXPECT_EQ("10000", timeout.Text);
    EXPECT_EQ(10000, probe.Timeouts[0]);
    Trace("target", "-2");
    EXPECT_EQ("-2", timeout.Text);
    EXPECT_EQ(0, probe.Timeouts[0]);
}

TEST_F(TraceRun, AFailureEndsTheTraceWithTheErrorLine)
{
    probe.FailAtHop = 2;
    std::vector<std::string> lines = Trace("target");
    EXPECT_EQ((std::vector<std::string>{Header, "10.78.1.2        3       64    OK", ErrorLine}), lines);
    ExpectIdle();

    probe.FailAtHop = 0;
    probe.RefuseToOpen = true;
    EXPECT_EQ((std::vector<std::string>{Header, ErrorLine}), Trace("target"));
    ExpectIdle();
}

// A name that does not exist is said so at once, as Ping and Scan Port say
// it: no probe, no route that timed out.
TEST_F(TraceRun, AnUnknownHostIsSaidSoAndNothingIsSent)
{
    Trace("target");
    std::vector<std::string> lines = Trace(" nosuch\t", "20000");
    EXPECT_EQ(std::vector<std::string>{"Unknow  nosuch\t"}, lines);
    EXPECT_EQ(TLineKind::UnknownHost, list.Lines[0].Kind);
    EXPECT_TRUE(probe.Ttls.empty());
    EXPECT_EQ(1, probe.Opens);
    EXPECT_EQ("20000", timeout.Text);
    ExpectIdle();
}

TEST_F(TraceRun, AClosedWindowEndsTheTraceBeforeTheNextProbe)
{
    pump.OnPump = [this] {
        if (probe.Ttls.size() == 2)
            pump.Gone = true;
    };
    std::vector<std::string> lines = Trace("target");
    EXPECT_EQ((std::vector<int32_t>{1, 2}), probe.Ttls);
    EXPECT_EQ(3u, lines.size());
    ExpectIdle();
}

} // namespace
