// The Ping tab's run over fake controls and a fake ICMP service: the header
// and one line per request, corrections, the stop after a request.
#include <gtest/gtest.h>

#include <new>

#include "HostIP/HostIP.h"
#include "ping/ping.h"
#include "support/fakes.h"

namespace {

TEST(ReplyLine, PutsColumnsAt0_18_26_33)
{
    const struct {
        const char* ip;
        int32_t bytes, rtt, status;
        const char* line;
    } cases[] = {
        {"127.0.0.1", 32, 0, 0, "127.0.0.1         32      0      OK"},
        {"255.255.255.255", 65500, 9999, 0, "255.255.255.255   65500   9999   OK"},
        {"1.2.3.4", 0, 17, 11010, "1.2.3.4           0       0      TIMEOUT"},
        {"1.2.3.4", 32, 5, 11003, "1.2.3.4           32      0      ERROR (11003)"},
        {"1.2.3.4", 32, 123456789, 0, "1.2.3.4           32      1234567OK"},
        {"1.2.3.4", 32, -1, 0, "1.2.3.4           32      -1     OK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, ReplyLine(c.ip, c.bytes, c.rtt, c.status));
}

class PingRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"LocalHost", {127, 0, 0, 1}}, {" padded ", {10, 0, 0, 9}}};
        BindResolver(sharedResolver);
        BindPingTab({host, bytes, packets, timeout, start, stop, list, pump, TPingPace()}, probe);
        probe.Reply.Status = IpStatus::Success;
        probe.Reply.RoundTripTime = 3;
        probe.Reply.DataSize = 32;
    }

    std::vector<std::string> Run(const char* hostText, const char* bytesText, const char* packetsText,
                                 const char* timeoutText)
    {
        host.Text = hostText;
        bytes.Text = bytesText;
        packets.Text = packetsText;
        timeout.Text = timeoutText;
        probe.Destinations.clear();
        RunPing();
        return list.Texts();
    }

    void ExpectIdle()
    {
        EXPECT_TRUE(start.Enabled);
        EXPECT_FALSE(stop.Enabled);
        for (TFakeWidget* field : {&host, &bytes, &packets, &timeout})
            EXPECT_TRUE(field->Enabled);
        EXPECT_EQ(probe.Opens, probe.Closes);
    }

    TFakeWidget host{"LocalHost"}, bytes{"32"}, packets{"4"}, timeout{"5000"}, start{"Start"}, stop{"Stop", false};
    TFakeList list;
    TFakePump pump;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakePingProbe probe;
};

const char Header[] = "IP                Bytes   RTT    Satus";
const char OkLine[] = "127.0.0.1         32      3      OK";

TEST_F(PingRun, DefaultsGiveTheHeaderAndOneCurrentLinePerRequest)
{
    RunPing();
    EXPECT_EQ((std::vector<std::string>{Header, OkLine, OkLine, OkLine, OkLine}), list.Texts());
    EXPECT_EQ(TLineKind::Header, list.Lines[0].Kind);
    EXPECT_FALSE(list.Lines[0].Current);
    EXPECT_EQ(4, list.Current);
    EXPECT_EQ((std::vector<uint32_t>(4, 32)), probe.Sizes);
    EXPECT_EQ((std::vector<uint32_t>(4, 5000)), probe.Timeouts);
    EXPECT_EQ(TNetAddress::V4({127, 0, 0, 1}), probe.Destinations[0]);
    EXPECT_EQ("127.0.0.1", PingTargetIP);
    EXPECT_EQ(1, probe.Opens);
    // After each request, and once before anything else.
    EXPECT_EQ(5, pump.Pumps);
    EXPECT_EQ(1, pump.Flushes);
    ExpectIdle();

    const TRecord& record = list.Lines[1].Record;
    ASSERT_EQ(PingFields.size(), record.size());
    EXPECT_EQ("127.0.0.1", std::get<std::string>(record[0].Value));
    EXPECT_EQ(32, std::get<int64_t>(record[1].Value));
    EXPECT_EQ(3, std::get<int64_t>(record[2].Value));
    EXPECT_EQ("OK", std::get<std::string>(record[3].Value));
    EXPECT_EQ(0, std::get<int64_t>(record[4].Value));
}

TEST_F(PingRun, OutOfRangeFieldsAreCorrectedAndWrittenBack)
{
    const struct {
        const char *bytes, *packets, *timeout;
        size_t requests;
        uint32_t size, wait;
        const char *bytesLeft, *packetsLeft, *timeoutLeft;
    } cases[] = {
        {"0", "256", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "257", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "0", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "-3", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "abc", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", " 5", "5000", 256, 0, 5000, "0", "256", "5000"},
        {"0", "3x", "5000", 3, 0, 5000, "0", "3x", "5000"},
        {"70000", "1", "5000", 1, 65500, 5000, "65500", "1", "5000"},
        {"-1", "1", "5000", 1, 65500, 5000, "65500", "1", "5000"},
        {"", "1", "5000", 1, 0, 5000, "", "1", "5000"},
        {"7y", "1", "5000", 1, 7, 5000, "7y", "1", "5000"},
        {"32", "1", "20000", 1, 32, 10000, "32", "1", "10000"},
        {"32", "1", "-5", 1, 32, 10000, "32", "1", "10000"},
        {"32", "1", "", 1, 32, 0, "32", "1", ""},
        {"32", "1", "9999", 1, 32, 9999, "32", "1", "9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " / " << c.packets << " / " << c.timeout);
        probe.Sizes.clear();
        probe.Timeouts.clear();
        std::vector<std::string> lines = Run("LocalHost", c.bytes, c.packets, c.timeout);
        EXPECT_EQ(c.requests + 1, lines.size());
        EXPECT_EQ(c.requests, probe.Destinations.size());
        EXPECT_EQ(c.size, probe.Sizes.back());
        EXPECT_EQ(c.wait, probe.Timeouts.back());
        EXPECT_EQ(c.bytesLeft, bytes.Text);
        EXPECT_EQ(c.packetsLeft, packets.Text);
        EXPECT_EQ(c.timeoutLeft, timeout.Text);
    }
}

TEST_F(PingRun, AnUnresolvedHostGivesOneLineAndLeavesPacketsAndTimeoutAsTyped)
{
    Run("LocalHost", "32", "4", "5000");
    std::vector<std::string> lines = Run("nosuch.lanwick.test", "70000", "0", "20000");
    EXPECT_EQ(std::vector<std::string>{"Unknow nosuch.lanwick.test"}, lines);
    EXPECT_EQ(TLineKind::UnknownHost, list.Lines[0].Kind);
    EXPECT_TRUE(probe.Destinations.empty());
    EXPECT_EQ("65500", bytes.Text);
    EXPECT_EQ("0", packets.Text);
    EXPECT_EQ("20000", timeout.Text);
    ExpectIdle();
}

TEST_F(PingRun, TheHostTextGoesToTheResolverAsTyped)
{
    std::vector<std::string> lines = Run(" padded ", "32", "1", "5000");
    EXPECT_EQ(" padded ", resolver.Asked().back());
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("10.0.0.9          32      3      OK", lines[1]);
}

TEST_F(PingRun, StopEndsTheRunAfterTheCurrentRequest)
{
    // Pressed while the second request waits: that request still gets its line.
    probe.OnEcho = [this](size_t request) {
        if (request == 2)
            StopPing();
    };
    std::vector<std::string> lines = Run("LocalHost", "32", "256", "5000");
    EXPECT_EQ(3u, lines.size());
    EXPECT_EQ(2u, probe.Destinations.size());
    ExpectIdle();
}

TEST_F(PingRun, AWindowClosedInThePumpEndsTheRunAfterOneRequest)
{
    // A closed window's controls read disabled.
    pump.OnPump = [this] { stop.Enabled = false; };
    std::vector<std::string> lines = Run("LocalHost", "32", "256", "5000");
    EXPECT_EQ(1u, probe.Destinations.size());
    EXPECT_EQ(2u, lines.size());
}

TEST_F(PingRun, AWindowGoneInTheRunsFirstPumpSendsNothing)
{
    pump.OnPump = [this] { pump.Gone = true; };
    Run("LocalHost", "32", "4", "5000");
    EXPECT_TRUE(probe.Destinations.empty());
    EXPECT_TRUE(resolver.Asked().empty());
    ExpectIdle();
}

TEST_F(PingRun, FailedRequestsShowTheirStatusWithZeroRtt)
{
    probe.Reply = {IpStatus::ReqTimedOut, 17, 0};
    EXPECT_EQ("127.0.0.1         0       0      TIMEOUT", Run("LocalHost", "32", "1", "5000")[1]);
    probe.Reply = {IpStatus::DestHostUnreachable, 17, 0};
    EXPECT_EQ("127.0.0.1         0       0      ERROR (11003)", Run("LocalHost", "32", "1", "5000")[1]);
    EXPECT_EQ("ERROR", std::get<std::string>(list.Lines[1].Record[3].Value));
    EXPECT_EQ(11003, std::get<int64_t>(list.Lines[1].Record[4].Value));
}

TEST_F(PingRun, AFailureInsideTheRunLeavesTheTabIdleAndTheServiceClosed)
{
    probe.OnEcho = [](size_t) { throw std::bad_alloc(); };
    EXPECT_THROW(Run("LocalHost", "32", "4", "5000"), std::bad_alloc);
    ExpectIdle();
    EXPECT_EQ(1, pump.Flushes);
}

} // namespace
