// The Scan Port tab's run over fake controls and fake connection tests:
// batches, progress, the timeout's rules, Stop, an unknown host.
#include <gtest/gtest.h>

#include "HostIP/HostIP.h"
#include "scanport/scanport.h"
#include "support/fakes.h"

namespace {

// On this machine's own address a connect can meet one of the scan's own
// sockets instead of a listener: such a port is not open.
TEST(MarkOpen, AConnectThatMetTheScansOwnSocketIsNotAnOpenPort)
{
    using E = TConnectEnd;
    const struct {
        const char* what;
        std::vector<TConnectResult> ended;
        std::vector<TCompleted> completed;  // place among ended, local port
        std::vector<E> outcome;
    } cases[] = {
        {"a listener", {{22, E::Closed}}, {{0, 40000}}, {E::Open}},
        {"its own socket", {{40001, E::Closed}}, {{0, 40001}}, {E::Closed}},
        {"two of its sockets, each other", {{40002, E::Closed}, {40003, E::Closed}}, {{0, 40003}, {1, 40002}},
         {E::Closed, E::Closed}},
        {"a listener beside two that met", {{80, E::Closed}, {40002, E::Closed}, {40003, E::Closed}},
         {{0, 40004}, {1, 40003}, {2, 40002}}, {E::Open, E::Closed, E::Closed}},
        {"a refusal", {{23, E::Closed}}, {}, {E::Closed}},
        {"no route", {{24, E::NoRoute}}, {}, {E::NoRoute}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TConnectResult> ended = c.ended;
        MarkOpen(ended, c.completed);
        ASSERT_EQ(c.outcome.size(), ended.size());
        for (size_t i = 0; i < ended.size(); ++i)
            EXPECT_EQ(c.outcome[i], ended[i].End) << ended[i].Port;
    }
}

TEST(PortLine, PutsTheServiceNameAtTheTenthCharacter)
{
    const struct {
        int port;
        const char* service;
        const char* line;
    } cases[] = {
        {7, "echo", "  7      echo"},      {80, "http", "  80     http"},
        {135, "epmap", "  135    epmap"},  {1023, "x", "  1023   x"},
        {0, "", "  0"},                    {1022, "", "  1022"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, PortLine(c.port, c.service));
}

class PortScanRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.Addresses = {{"127.0.0.1", {127, 0, 0, 1}}, {"gate", {10, 0, 0, 1}}};
        BindResolver(sharedResolver);
        Bind(TPortRange());
        probe.OpenPorts = {0, 7, 80, 1022, 1023, 1024};
        probe.Services = {{7, "echo"}, {80, "http"}, {1023, "lanwick"}};
        // A few hundred pumps end any scan here; connects never given up
        // would keep one going for ever.
        pump.Limit = 100000;
    }
    void TearDown() override { EXPECT_FALSE(pump.Overran) << "the scan did not end on its own"; }
    void Bind(const TPortRange& ports)
    {
        BindPortScanTab({host, timeout, start, stop, label, progress, list, pump, ports}, probe);
    }
    std::vector<std::string> Scan(const char* hostText, const char* timeoutText)
    {
        host.Text = hostText;
        timeout.Text = timeoutText;
        probe.Connects.clear();
        probe.AbandonedAt.clear();
        label.Written.clear();
        RunPortScan();
        return list.Texts();
    }
    void ExpectIdle()
    {
        EXPECT_TRUE(start.Enabled);
        EXPECT_FALSE(stop.Enabled);
        EXPECT_TRUE(host.Enabled);
        EXPECT_TRUE(timeout.Enabled);
        EXPECT_EQ(probe.Opens, probe.Closes);
        EXPECT_TRUE(probe.InFlight.empty());
    }

    TFakeWidget host{"127.0.0.1"}, timeout{"1000"}, start{"Start"}, stop{"Stop", false}, label{"Current ports:"};
    TFakeProgress progress;
    TFakeList list;
    TFakePump pump;
    std::shared_ptr<TFakeResolver> sharedResolver = std::make_shared<TFakeResolver>();
    TFakeResolver& resolver = *sharedResolver;
    TFakePortProbe probe;
};

TEST_F(PortScanRun, TestsPorts0To1023In32BatchesOf32AndListsTheOpenOnesInOrder)
{
    std::vector<std::string> lines = Scan(" \t127.0.0.1 ", "1000");
    EXPECT_EQ((std::vector<std::string>{"  0", "  7      echo", "  80     http", "  1022", "  1023   lanwick"}), lines);
    ASSERT_EQ(1024u, probe.Connects.size());
    for (int port = 0; port < 1024; ++port)
        ASSERT_EQ(port, probe.Connects[static_cast<size_t>(port)]);
    EXPECT_EQ("127.0.0.1", resolver.Asked().back());
    ASSERT_EQ(32u, label.Written.size());
    EXPECT_EQ("Current ports: 0-31", label.Written.front());
    EXPECT_EQ("Current ports: 992-1023", label.Text);
    EXPECT_EQ(31, progress.Maximum);
    EXPECT_EQ(31, progress.Positions.back());
    EXPECT_EQ(4, list.Current);
    EXPECT_EQ(1, list.Clears);
    EXPECT_EQ(1023, std::get<int64_t>(list.Lines[4].Record[0].Value));
    EXPECT_EQ("lanwick", std::get<std::string>(list.Lines[4].Record[1].Value));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(list.Lines[0].Record[1].Value));
    ExpectIdle();
}

// A host that drops every connect: the batches after the one being listed
// are already connecting, as many at once as the probe allows, and each
// connect is given the timeout from its own start.
TEST_F(PortScanRun, ConnectsOfLaterBatchesAreUnderWayAndEachHasItsOwnTimeout)
{
    probe.Silent = true;
    probe.OpenPorts.clear();
    probe.Max = 300;
    probe.Answers = {{700, {900, TConnectEnd::Open}}, {701, {1001, TConnectEnd::Open}}};
    size_t connectsAtFirstLabel = 0;
    pump.OnPump = [&] {
        if (connectsAtFirstLabel == 0 && label.Text == "Current ports: 0-31")
            connectsAtFirstLabel = probe.Connects.size();
    };
    EXPECT_EQ(std::vector<std::string>{"  700"}, Scan("127.0.0.1", "1000"));
    EXPECT_EQ(300u, probe.MostInFlight);
    EXPECT_GE(connectsAtFirstLabel, 300u);
    ASSERT_EQ(1023u, probe.AbandonedAt.size());
    for (const auto& [port, at] : probe.AbandonedAt)
        ASSERT_EQ(1000u, at - probe.ConnectedAt[port]) << port;
    // Four waves of a second, not 32 batches of a second each.
    EXPECT_LE(probe.Now, 4000u);
    ExpectIdle();
}

TEST_F(PortScanRun, TheTimeoutIsReadOnceAndLimitedTo10Seconds)
{
    probe.Silent = true;
    probe.Max = 1024;
    const struct {
        const char* text;
        uint32_t wait;
        const char* shown;
    } cases[] = {
        {"0", 0, "0"},         {"", 0, ""},           {"250ms", 250, "250ms"}, {"10000", 10000, "10000"},
        {"-5", 0, "-5"},       {"abc", 0, "abc"},     {"+30", 30, "+30"},
        {"10001", 10000, "10000"}, {"99999999", 10000, "10000"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = Scan("127.0.0.1", c.text);
        ASSERT_EQ(1024u - 5, probe.AbandonedAt.size()) << c.text;
        for (const auto& [port, at] : probe.AbandonedAt)
            ASSERT_EQ(c.wait, at - probe.ConnectedAt[port]) << c.text;
        EXPECT_EQ(c.shown, timeout.Text) << c.text;
        // What answered at once is listed even with no time to wait.
        EXPECT_EQ(5u, lines.size()) << c.text;
    }
}

TEST_F(PortScanRun, StopEndsTheScanAfterTheCurrentBatchAndClosesTheConnectsInFlight)
{
    probe.Silent = true;
    pump.OnPump = [this] {
        if (label.Text == "Current ports: 64-95")
            StopPortScan();
    };
    std::vector<std::string> lines = Scan("127.0.0.1", "1000");
    EXPECT_EQ((std::vector<std::string>{"  0", "  7      echo", "  80     http"}), lines);
    EXPECT_EQ("Current ports: 64-95", label.Text);
    EXPECT_EQ(2, progress.Positions.back());
    // The connects of later batches still under way were given up.
    EXPECT_GT(probe.AbandonedAt.size(), 96u);
    EXPECT_EQ(0u, probe.InFlightAtClose);
    ExpectIdle();
}

TEST_F(PortScanRun, ClosingTheWindowDuringAWaitEndsTheRunAtOnce)
{
    probe.Silent = true;
    probe.OnAwait = [this] {
        if (probe.Now >= 500)
            pump.Gone = true;
    };
    std::vector<std::string> lines = Scan("127.0.0.1", "1000");
    EXPECT_TRUE(lines.empty());
    EXPECT_LT(probe.Now, 600u);
    EXPECT_TRUE(label.Written.empty());
    ExpectIdle();
}

TEST_F(PortScanRun, AnUnknownHostIsSaidSoAndNothingIsTested)
{
    list.Lines.push_back(HeaderLine("old line"));
    std::vector<std::string> lines = Scan(" nosuch", "1000");
    EXPECT_EQ(std::vector<std::string>{"Unknow  nosuch"}, lines);
    EXPECT_EQ(TLineKind::UnknownHost, list.Lines[0].Kind);
    EXPECT_TRUE(probe.Connects.empty());
    EXPECT_EQ("Current ports:", label.Text);
    EXPECT_TRUE(progress.Positions.empty());
    ExpectIdle();
}

TEST_F(PortScanRun, AHostWithoutARouteIsToldApartFromOneWithEveryPortClosed)
{
    probe.NoRoute = true;
    EXPECT_TRUE(Scan("gate", "1000").empty());
    EXPECT_TRUE(PortScanNoRoute);
    probe.NoRoute = false;
    probe.OpenPorts.clear();
    EXPECT_TRUE(Scan("gate", "1000").empty());
    EXPECT_FALSE(PortScanNoRoute);
}

TEST_F(PortScanRun, AnyRangeInBatchesOfAnyWidthKeepsThePortOrder)
{
    Bind({PortSpan(1000, 1100), 40});
    std::vector<std::string> lines = Scan("gate", "5");
    EXPECT_EQ((std::vector<std::string>{"  1022", "  1023   lanwick", "  1024"}), lines);
    EXPECT_EQ(101u, probe.Connects.size());
    EXPECT_EQ((std::vector<std::string>{"Current ports: 1000-1039", "Current ports: 1040-1079",
                                        "Current ports: 1080-1100"}),
              label.Written);
    EXPECT_EQ(2, progress.Maximum);

    Bind({PortSpan(65535, 65535), 1000});
    Scan("gate", "5");
    EXPECT_EQ(std::vector<int>{65535}, probe.Connects);
}

} // namespace
